#pragma once
// The red glow at the screen's edges that warns of an enemy closing in: it comes up as the
// nearest living enemy walks within `startDistance` of the player's rig and is full at
// `fullDistance`, the distance at which the enemy reaches the player and the level is lost. It
// fades in and out smoothly in real time, and is hidden at once while a screen or a reward panel
// covers the level and after the level is complete. It only shows: nothing in the game reads it.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace shardshot {

class EmitterUc;
class EnemyUc;
class Image;

class DangerGlowUc : public Component {
  SHARDSHOT_COMPONENT(DangerGlowUc)
 public:
  /// Enemies are pooled at level start and switched on group by group, which the glow sees at
  /// once; enemies made later (summoned) are picked up within this many frames.
  static constexpr int RefreshFrames = 20;

  Ref<Image> image;             // the full-screen edge glow; its colour's alpha is scaled
  Color color{1, 0.08f, 0.05f, 0.75f};
  float startDistance = 6;      // the glow starts here
  float fullDistance = 2;       // and is full here (an enemy this near has reached the player)
  float fadeInSpeed = 3;        // strength gained per second of real time
  float fadeOutSpeed = 1.5f;    // strength lost per second

  void Describe(Fields& f) override;
  void Start() override;
  void Update() override;

  /// The glow's target strength, 0 to 1, for the nearest enemy at `distance`.
  float StrengthAt(float distance) const;
  /// The strength shown now, 0 to 1.
  float Strength() const { return _strength; }
  /// The distance from the player's rig to the nearest living enemy; a large number when none.
  float NearestEnemyDistance();

 private:
  void RefreshEnemies();
  void Apply();

  Ref<EmitterUc> _hub;
  Ref<SceneObject> _player;
  std::vector<Ref<EnemyUc>> _enemies;  // every enemy of the scene, pooled ones included
  int _framesToRefresh = 0;
  float _strength = 0;
  bool _on = false;  // an enemy is within startDistance
};

}  // namespace shardshot
