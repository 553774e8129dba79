/*
 * Exposes the authored colour and the press-blocking flag as fields; the tint is left out.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Fields.h"

namespace shardshot {

void Graphic::Describe(Fields& f) {
  f("color", _color, Between(0, 1));
  f("blocksPointer", _blocksPointer);
}

}  // namespace shardshot
