#pragma once
// A shotgun shell's volley: when the bullet appears it fans out 8 physical pellets, each with a
// muzzle flash, all pushed along the muzzle's forward with slightly different orientations.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace shardshot {

class ShotgunParticleUc : public Component {
  SHARDSHOT_COMPONENT(ShotgunParticleUc)
 public:
  static constexpr int Pellets = 8;
  static constexpr float PelletForce = 2000;
  static constexpr float Spread = 3;  // degrees either way, per axis

  TemplateRef muzzleFlare;
  TemplateRef bomb;  // one pellet, with a rigid body

  void Describe(Fields& f) override;
  void Start() override;
};

}  // namespace shardshot
