#include "engine/ui/DragArea.h"

#include "engine/core/Fields.h"

namespace shardshot {

void DragArea::Describe(Fields& f) { f("dragThreshold", _dragThreshold); }

}  // namespace shardshot
