#pragma once
// Holds the mesh of an object, apart from how it is drawn: a MeshRenderer on the same object
// without a mesh of its own draws this one, and a baked copy of a skinned piece is put here.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Mesh.h"

namespace shardshot {

class MeshHolder : public Component {
  SHARDSHOT_COMPONENT(MeshHolder)
 public:
  /// The held mesh (may be null).
  const std::shared_ptr<const Mesh>& GetMesh() const { return _mesh; }
  void SetMesh(std::shared_ptr<const Mesh> mesh) { _mesh = std::move(mesh); }

 private:
  std::shared_ptr<const Mesh> _mesh;
};

}  // namespace shardshot
