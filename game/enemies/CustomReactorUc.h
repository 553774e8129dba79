#pragma once
// A separate weak point on an enemy's body part, tagged "Reactor". A shot on it shows the banner,
// slows time briefly and destroys the part: in queue-fire mode the part breaks apart (and with
// `fullDestroy` the whole enemy dies); otherwise the part loses all its health at once and goes
// through its own reactor sequence, unless the reactor is `integrated`, which only switches
// itself off.
#include "engine/core/Component.h"
#include "game/enemies/BodyColliderUc.h"

namespace shardshot {

class Collider;

class CustomReactorUc : public Component {
  SHARDSHOT_COMPONENT(CustomReactorUc)
 public:
  /// The body part's object: it carries the part's BodyColliderUc and its queue-fire part.
  Ref<SceneObject> bodyCollider;
  bool fullDestroy = false;  // queue-fire mode: kill the enemy, not just explode
  bool integrated = false;   // ordinary mode: switch off and leave the part alone

  void Describe(Fields& f) override;
  /// Offers "Destroy" to the shot resolution.
  void Awake() override;
  /// Arms the reactor: tags it, makes it the part's reactor, enables its collider.
  void Start() override;
  /// The hit (also delivered by name as the "Destroy" message).
  void Destroy();
  /// Whether start-up found the part.
  bool Armed() const { return static_cast<bool>(_oldBodyColliderUc); }

 private:
  void DestroyPart();

  Ref<BodyColliderUc> _destroyBodyCollider;
  Ref<BodyColliderUc> _oldBodyColliderUc;
  Ref<Collider> _collider;
  BodyColliderUc::AnimationType _animationType = BodyColliderUc::AnimationType::None;
};

}  // namespace shardshot
