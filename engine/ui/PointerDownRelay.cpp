/*
 * Exposes the touch-zone mark as a field, leaving both events to code.
 */
#include "engine/ui/PointerDownRelay.h"

#include "engine/core/Fields.h"

namespace shardshot {

void PointerDownRelay::Describe(Fields& f) { f("touchZone", _touchZone); }

}  // namespace shardshot
