/*
 * Spawns a volley once, in Start, from the object's own position and rotation. Either template may
 * be missing: the flares or the pellets are then left out and the rest still appears.
 */
#include "game/player/ShotgunParticleUc.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/physics/Rigidbody.h"

namespace shardshot {

void ShotgunParticleUc::Describe(Fields& f) {
  f("muzzleFlare", muzzleFlare);
  f("bomb", bomb);
}

void ShotgunParticleUc::Start() {
  Engine& engine = Object().GetEngine();
  auto flare = Resources::Current().Load(muzzleFlare);
  auto pellet = Resources::Current().Load(bomb);
  const Transform& t = GetTransform();
  Vec3 p = t.Position();
  Quat r = t.Rotation();
  Vec3 euler = math::EulerAngles(r);
  Vec3 forward = t.Forward();
  Random& random = engine.GetRandom();
  for (int i = 0; i < Pellets; ++i) {
    if (flare) flare->Instantiate(engine, p, r);
    // Drawn into named locals because C++ leaves the order of evaluating function arguments open,
    // which could swap the axes for the same random sequence.
    float ux = random.Range(-Spread, Spread);
    float uy = random.Range(-Spread, Spread);
    float uz = random.Range(-Spread, Spread);
    if (!pellet) continue;
    // The offsets are added in degrees: a muzzle at (0, 90, 0) with offsets (1, -2, 3) gives a
    // pellet at (1, 88, 3).
    SceneObject& shot = pellet->Instantiate(engine, p, math::Euler(euler + Vec3(ux, uy, uz)));
    if (auto* body = shot.GetComponent<Rigidbody>())
      body->AddForce(forward * PelletForce);
    else
      Log::Warning("ShotgunParticleUc: the pellet '{}' has no rigid body to push", bomb.name);
  }
}

}  // namespace shardshot
