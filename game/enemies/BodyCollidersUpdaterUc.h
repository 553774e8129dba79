#pragma once
// The collider tool: an authoring component put on an enemy template to fill in the layer lists
// of its body parts. For every part with a capsule it finds the mesh pieces inside the capsule
// and sorts them into the shells "Layer_0" (the core) to "Layer_5" (the outermost coat) by the
// names of the objects they hang under. It writes the part's BodyColliderUc layers (outermost
// first) and the SmartBodyColliderUc piece lists beside it. The game never adds it at run time;
// `shardshot --bake-colliders` runs it on a template and writes the result back into the file.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace shardshot {

class CapsuleCollider;
class SkinnedMeshRenderer;
class Transform;

class BodyCollidersUpdaterUc : public Component {
  SHARDSHOT_COMPONENT(BodyCollidersUpdaterUc)
 public:
  /// The capsule's direction values.
  enum class Axis { XAxis = 0, YAxis = 1, ZAxis = 2 };

  /// The shell names and their numbers, in order.
  const std::vector<std::pair<std::string, int>> _layers{{"Layer_0", 0}, {"Layer_1", 1}, {"Layer_2", 2},
                                                         {"Layer_3", 3}, {"Layer_4", 4}, {"Layer_5", 5}};

  bool updateBodyCollider = true;       // rewrite every part's BodyColliderUc layers
  bool updateSmartBodyCollider = false;  // rewrite every part's SmartBodyColliderUc lists
  bool successfully = false;            // set once a run of ConfigureColliders has finished

  void Describe(Fields& f) override;

  /// The whole run over the object this sits on and everything below it. Throws
  /// std::runtime_error, naming the part, when `updateSmartBodyCollider` meets a part without a
  /// SmartBodyColliderUc; the temporary piece colliders are gone either way.
  void ConfigureColliders();
  /// Gives every skinned piece below a convex collider of its current pose (temporary).
  void BakeAndCollider();
  /// The skinned pieces whose colliders overlap the capsule, in overlap order.
  std::vector<SkinnedMeshRenderer*> GetMeshColliders(CapsuleCollider& mainCollider);
  /// The capsule's two end-sphere centres in world space. An x or y capsule has them along its
  /// own x or y axis; a z capsule along its own z axis, so that it gets the same end points as
  /// an x or y capsule turned to lie the same way.
  static void GetCapsuleSettings(CapsuleCollider& capsule, float radius, Axis axis, Vec3& point0, Vec3& point1);
  /// The target's name, then its parents' names up to the root, joined by a single space.
  static std::string GetPath(const Transform& target);
  /// Removes the temporary piece colliders at once.
  void RemoveCollider();

  /// The pieces sorted by shell, index k for "Layer_k"; a piece whose path names several shells
  /// is in each of them, one that names none logs "MB ERROR?" and is in none.
  std::vector<std::vector<SkinnedMeshRenderer*>> SortIntoLayers(const std::vector<SkinnedMeshRenderer*>& pieces) const;

  /// The most colliders one capsule query returns.
  static constexpr size_t kMaxOverlaps = 1000;
};

}  // namespace shardshot
