/*
 * Applies a shot's effect when GunSystem's delay has run out. Resolve rules out a vanished target
 * and bare scenery first, then picks a branch by tag; hostages and the start button come before
 * the check that play has started. A start button hit goes through StartByShooting, which starts
 * play at once, and then StartStep, which closes the shop when the bullet would arrive. The
 * outcome goes back through the gun system: world events, StartPlay and ContinuePlay.
 */
#include "game/player/ShotResolution.h"

#include <string>

#include "engine/anim/AnimController.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "game/economy/UpgradeManager.h"
#include "game/enemies/BodyColliderUc.h"
#include "game/enemies/EnemyUc.h"
#include "game/enemies/ShieldUc.h"
#include "game/enemies/SmartBodyColliderUc.h"
#include "game/base/GInvoke.h"
#include "game/player/BulletUc.h"
#include "game/player/GunSystem.h"
#include "game/player/GunUc.h"
#include "game/player/StartButtonUc.h"
#include "game/screens/HitMarkerUc.h"
#include "game/services/PlayStats.h"
#include "game/services/SoundManager.h"

namespace shardshot {

namespace {
// The hit counted: the reticle's cross says so at once (the banner adds the strong one).
void FlashHitMarker() {
  // Does nothing when no marker exists, so hits still count without one.
  if (HitMarkerUc::Exists()) HitMarkerUc::Instance().Flash(false);
}
}  // namespace

void ShotResolution::Resolve(GunSystem& guns, const ShotHit& shot) {
  SceneObject* target = shot.hitObject.Get();
  if (!target) return;  // destroyed since the shot
  const std::string& tag = target->Tag();
  if (IsScenery(*target)) {
    // Before play a shot at scenery leaves no dust.
    if (guns.GameStarted()) MissPuff(guns, shot.hit);
    return;
  }
  // An object with no tag gets this far only when it belongs to an enemy, since IsScenery took the
  // others.
  if (tag.empty()) return;

  if (tag == "Hostage") {
    guns.GetWorld().NewEntityWith(HostageKillEvent{});
  } else if (tag == "StartButton") {
    if (!guns.GameStarted()) StartByShooting(guns, shot);
  } else if (!guns.GameStarted()) {
    return;  // before play starts only the start button and hostages react
  } else if (tag == "Enemy") {
    // The two gun kinds need different components on the same enemy part. Hits are counted only
    // once the right one is found, so a part set up wrongly is logged and leaves the statistics
    // alone.
    if (guns.QueueShoot()) {
      // A queue gun has no damage: the part follows the ray to the one piece it breaks.
      SmartBodyColliderUc* smart = target->GetComponent<SmartBodyColliderUc>();
      if (!smart) {
        Log::Error("Shot at '{}' with a queue gun: an enemy part without a SmartBodyColliderUc", target->Name());
        return;
      }
      ++PlayStats::Current().hits;
      ++PlayStats::Current().queueHits;
      FlashHitMarker();
      smart->Shoot(shot.ray);
      return;
    }
    BodyColliderUc* part = target->GetComponent<BodyColliderUc>();
    if (!part) {
      Log::Error("Shot at '{}': an enemy part without a BodyColliderUc", target->Name());
      return;
    }
    ++PlayStats::Current().hits;
    FlashHitMarker();
    // The damage is looked up now, by the equipped gun's name, not stored with the shot.
    part->Destroy(UpgradeManager::GetDamage(guns.CurrentGun().gunName), BodyColliderUc::DamageAnimationType::Default);
  } else if (tag == "Shield") {
    ShieldUc* shield = target->GetComponent<ShieldUc>();
    if (!shield) {
      Log::Error("Shot at '{}': a shield without a ShieldUc", target->Name());
      return;
    }
    shield->Destroy(shot.hit.point);
  } else if (tag == "Chain") {
    ++PlayStats::Current().propHits;
    // The distance was taken at the shot. A chain 14.9 units away breaks and one at exactly 15
    // holds, while both count as prop hits.
    if (shot.distance < ChainReach) target->SendMessage("Destroy");
  } else if (tag == "Barrel" || tag == "Box" || tag == "Stone" || tag == "Key") {
    ++PlayStats::Current().propHits;
    // Sent by name, so this code needs no knowledge of the component types behind the props.
    target->SendMessage("Destroy");
  } else if (tag == "Reactor") {
    target->SendMessage("Destroy");
  }
}

bool ShotResolution::IsScenery(const SceneObject& object) {
  const std::string& tag = object.Tag();
  // The tag alone is not enough: an untagged collider under an enemy would otherwise raise dust
  // like a wall.
  return (tag.empty() || tag == "Untagged") && !object.GetComponentInParent<EnemyUc>();
}

void ShotResolution::MissPuff(GunSystem& guns, const RaycastHit& hit) {
  const auto puff = Resources::Current().Load(guns.MissPuffTemplate());
  if (!puff) return;  // no dust in this land (an unknown name is reported by the content check)
  Engine& engine = Engine::Current();
  // Lifted off the surface a little so the dust is not half inside it.
  const Vec3 normal = glm::length(hit.normal) > 0 ? glm::normalize(hit.normal) : math::Up;
  puff->Instantiate(engine, hit.point + normal * 0.05f, math::LookRotation(normal, math::Up));
  ++PlayStats::Current().missPuffs;
}

// Fire spawns no bullet before play, so the starting shot's bullet, animation and sound are made
// here. If the gun is gone, nothing happens and play does not start.
void ShotResolution::StartByShooting(GunSystem& guns, const ShotHit& shot) {
  GunUc* gun = shot.gun.Get();
  if (!gun) return;
  Engine& engine = gun->Object().GetEngine();
  const bool travelling = guns.PhysicShoot();
  const float travel = shot.distance / GunSystem::BulletTravelSpeed;
  if (auto t = Resources::Current().Load(guns.CurrentGun().bulletTemplate); t && gun->shootPoint) {
    SceneObject& b = t->Instantiate(engine, gun->shootPoint->Position(), gun->shootPoint->Rotation());
    if (auto* bullet = b.GetComponent<BulletUc>()) {
      bullet->SetTarget(glm::normalize(shot.hit.point - bullet->GetTransform().Position()));
      // A travelling bullet lives as long as StartStep is delayed: 6.5 units give 0.5 seconds for
      // both.
      if (travelling) bullet->Destroy(travel);
    }
  }
  if (gun->animator) gun->animator->SetTrigger(GunSystem::Shoot);
  SoundManager::Instance().PlayShot();
  GunSystem* system = &guns;
  GInvoke::Delay(*gun, [system, shot] { StartStep(*system, shot); }, travelling ? travel : 0);
  // Runs without waiting for the bullet. GameStarted is then true, so a second hit on the button
  // cannot start the level again while the first is still travelling.
  guns.StartPlay();
}

void ShotResolution::StartStep(GunSystem& guns, const ShotHit& shot) {
  // The button may be gone by the time the bullet arrives; the shop is closed and play continues
  // all the same.
  if (SceneObject* target = shot.hitObject.Get()) {
    StartButtonUc* button = target->GetComponent<StartButtonUc>();
    if (!button) {
      Log::Error("Shot at '{}': a start button without a StartButtonUc", target->Name());
      return;
    }
    button->Destroy();
  }
  guns.ContinuePlay();
}

}  // namespace shardshot
