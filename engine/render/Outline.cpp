/*
 * Passes the outline's colour and pixel width to Fields with ranges.
 */
#include "engine/render/Outline.h"

#include "engine/core/Fields.h"

namespace shardshot {

void Outline::Describe(Fields& f) {
  f("color", color, Between(0, 1));
  f("width", width, Between(0, 100));
}

}  // namespace shardshot
