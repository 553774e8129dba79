/*
 * Keeps a reference to the camera's animation controller, which Start tries to fill and Trembling
 * looks for again while it is empty; a tremble is then one trigger set on it.
 */
#include "game/services/TremblingManager.h"

#include <fmt/format.h>

#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/services/SettingsSwitches.h"

namespace shardshot {

void TremblingManager::Awake() { SettingsSwitches::ApplyStored(Object().GetEngine()); }

void TremblingManager::Start() { FindCamera(); }

// A missing camera or parent leaves the reference empty without a log; Trembling reports it when a
// tremble is asked for.
void TremblingManager::FindCamera() {
  SceneObject* camera = Object().GetEngine().FindWithTag(PlayerCameraTag);
  if (!camera) return;
  Transform* parent = camera->GetTransform().Parent();
  if (!parent) return;
  _tremblingCamera = MakeRef(parent->Object().GetComponent<AnimController>());
}

void TremblingManager::Trembling(TremblingType tremblingType) {
  if (!_tremblingCamera) FindCamera();
  if (!_tremblingCamera) {
    Log::Error("Trembling camera not found!");
    return;
  }
  switch (tremblingType) {
    case TremblingType::Light: _tremblingCamera->SetTrigger(TremblingLightKey); return;
    case TremblingType::Medium: _tremblingCamera->SetTrigger(TremblingMediumKey); return;
    case TremblingType::Hard: _tremblingCamera->SetTrigger(TremblingHardKey); return;
  }
  // Reached only by a value outside the enum, such as a cast 3, and only once a controller was
  // found.
  throw std::out_of_range(fmt::format("tremblingType: {} is not a tremble", static_cast<int>(tremblingType)));
}

}  // namespace shardshot
