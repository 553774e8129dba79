#pragma once
// A chain holding something heavy on a hinge above where enemies walk. It is drawn outlined so a
// player spots it; a shot from close enough cuts it and whatever it holds drops.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"

namespace shardshot {

class BoxCollider;
class HingeJoint;
class Rigidbody;

class ChainUc : public Component {
  SHARDSHOT_COMPONENT(ChainUc)
 public:
  /// The sparks at the cut.
  TemplateRef sparksTemplate;

  void Describe(Fields& f) override;
  /// Offers "Destroy" to shots.
  void Awake() override;
  /// Outlines the chain and gathers its joint, bodies and box colliders.
  void Start() override;
  /// Cuts the chain: the joint goes, sparks fly, the bodies fall and their colliders turn solid.
  void Destroy();

  bool Cut() const { return _cut; }

 private:
  Ref<HingeJoint> _hingeJoint;
  std::vector<Ref<Rigidbody>> _chainRigidbody;
  std::vector<Ref<BoxCollider>> _boxColliders;
  bool _cut = false;
};

}  // namespace shardshot
