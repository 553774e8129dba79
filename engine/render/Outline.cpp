#include "engine/render/Outline.h"

#include "engine/core/Fields.h"

namespace shardshot {

void Outline::Describe(Fields& f) {
  f("color", color);
  f("width", width);
}

}  // namespace shardshot
