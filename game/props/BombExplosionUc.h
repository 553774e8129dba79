#pragma once
// The bomb thrown from the HUD: two seconds of game time after it appears it blasts everything
// within 10 units with damage no body part survives, plays the blast sounds, leaves its explosion
// effect and goes.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace shardshot {

class Routine;

class BombExplosionUc : public Component {
  SHARDSHOT_COMPONENT(BombExplosionUc)
 public:
  static constexpr float FuseSeconds = 2;  // scaled game time: a paused game holds the fuse
  static constexpr float Radius = 10;
  static constexpr int Damage = 10000;

  TemplateRef explosionTemplate;

  void Describe(Fields& f) override;
  /// Lights the fuse (the routine "Explosion").
  void Start() override;

 private:
  Routine Explosion();
};

}  // namespace shardshot
