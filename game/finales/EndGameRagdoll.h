#pragma once
// The giant of the kick finale. Placed, it turns its authored breakable parts into shards that
// ride the body until the kick. Kicked, it flies off with a strength taken from the power bar at
// double game speed, throws its shards loose, sheds body pieces one by one in flight and shakes
// the phone every frame. The first bonus target it hits (or the catch volume tagged "EndGame")
// lands it: a loose ragdoll, normal speed, confetti, the landed camera view, the target's
// multiplier stored, and the finale's completion three seconds of real time later. A giant that
// misses everything completes as soon as it falls below height -10.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Fields.h"
#include "engine/core/Routine.h"

namespace shardshot {

class AnimController;
class BoxCollider;
class CapsuleCollider;
class ConfettiActivateUc;
class MeshHolder;
class MeshRenderer;
class Rigidbody;
class SkinnedMeshRenderer;

namespace KickEndGame {

class EndGameRagdoll : public Component {
  SHARDSHOT_COMPONENT(EndGameRagdoll)
 public:
  static const int KickKey;  // "Kick"
  static constexpr float KickLift = 400;       // upward force per unit of strength
  static constexpr float KickPush = 1600;      // forward force per unit of strength
  static constexpr float KickBase = 0.15f;     // strength added to the bar's value
  static constexpr float FlightTimeScale = 2;  // game speed while the giant flies
  static constexpr float ShedSeconds = 0.05f;  // scaled time between two shed body pieces
  static constexpr float CompleteDelay = 3;    // real seconds from the landing to completion
  static constexpr float FallOutHeight = -10;  // below this the finale completes at once
  static constexpr int BonusLayer = 16;        // the finale targets' layer

  struct ShardStruct {
    Ref<SkinnedMeshRenderer> skinnedMeshRenderer;
    Ref<MeshHolder> meshFilter;
    Ref<MeshRenderer> meshRenderer;
    Ref<BoxCollider> boxCollider;
    Ref<Rigidbody> rigidbody;
  };

  Ref<SceneObject> mainBone;  // authored: what the end-game camera follows
  Event<> completeEvent;      // the finale is over; raised once
  Event<> broadView;          // the giant has landed
  std::vector<Ref<SkinnedMeshRenderer>> skinnedMeshRenderers;      // authored: shards at the kick
  std::vector<Ref<SkinnedMeshRenderer>> bodySkinnedMeshRenderers;  // authored: shed in flight
  Vec3 shift{0};            // authored: correction of a detached piece's position
  bool completeEventInvoked = false;

  void Describe(Fields& f) override;
  /// Prepares the shards and makes every body of the giant kinematic.
  void Start() override;
  /// The fall-out completion.
  void Update() override;
  void OnCollisionEnter(const Collision& c) override;
  void OnTriggerEnter(Component& otherCollider) override;

  /// The playback speed of the giant's animation.
  void SetAnimatorSpeed(float speed);
  /// Kicks the giant with `force`, the power bar's value (0 to 1); once.
  void Kick(float force);
  /// The landing: normal speed, confetti, tremble, the landed view, a loose ragdoll, and the
  /// completion scheduled (once).
  void Collide();
  /// Hands the whole body to physics.
  void ActivateRagdoll();

  bool Kicked() const { return _kicked; }
  const std::vector<ShardStruct>& Shards() const { return _shards; }
  const std::vector<Ref<Rigidbody>>& Rigidbodies() const { return _rigidbodies; }
  Rigidbody* MainRigidbody() const { return _mainRigidbody.Get(); }
  /// The force a kick of strength `force` gives the giant.
  static Vec3 KickForce(float force);

 private:
  void Prepare();
  void ReleaseShard(ShardStruct& shard, const Vec3& offset);
  void ShedPiece(SkinnedMeshRenderer& renderer);
  Routine SlowDestroy();
  Routine Vibration();
  void RaiseComplete();

  std::vector<ShardStruct> _shards;
  Ref<CapsuleCollider> _capsuleCollider;
  std::vector<Ref<Rigidbody>> _rigidbodies;
  Ref<Rigidbody> _mainRigidbody;
  Ref<AnimController> _animator;
  Ref<ConfettiActivateUc> _confettiActivateUc;
  bool _kicked = false;
  bool _prepared = false;
};

}  // namespace KickEndGame
}  // namespace shardshot
