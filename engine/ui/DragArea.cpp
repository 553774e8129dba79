/*
 * Describes the drag threshold as a field limited to 0 to 10000.
 */
#include "engine/ui/DragArea.h"

#include "engine/core/Fields.h"

namespace shardshot {

void DragArea::Describe(Fields& f) { f("dragThreshold", _dragThreshold, Between(0, 10000)); }

}  // namespace shardshot
