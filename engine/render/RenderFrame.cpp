/*
 * Resets a frame's gathered lists and counts the mesh copies it holds.
 */
#include "engine/render/RenderFrame.h"

namespace shardshot {

// Size, matrices, light, sky and settings keep their previous values; only the camera flag and the
// lists are reset.
void RenderFrame::Clear() {
  hasCamera = false;
  opaque.clear();
  outlines.clear();
  transparent.clear();
  texts.clear();
  overlay.Clear();
}

size_t RenderFrame::InstanceCount() const {
  size_t n = 0;
  for (const auto* list : {&opaque, &outlines, &transparent})
    for (const MeshBatch& b : *list) n += b.instances.size();
  return n;
}

}  // namespace shardshot
