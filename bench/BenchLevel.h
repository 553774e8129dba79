#pragma once
// The level scene booted headless as the game runs it, for the benchmarks that measure play in
// it: the store in memory, the device with a scripted finger, the UI, the game's physics and
// silent audio. `beforeFirstFrame` runs once the scene is loaded and before its first frame (the
// switches a level start reads). Shipped enemies placed in rows in front of the rig, as the fights
// the benchmarks measure start. And the percentile of a run's frame costs.
#include <algorithm>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "app/GameSetup.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Resources.h"
#include "engine/device/DeviceModule.h"
#include "engine/device/ScriptedPointer.h"
#include "engine/ui/UiModule.h"
#include "game/base/GEventPool.h"
#include "game/enemies/EnemyUc.h"
#include "game/startup/GamePhysics.h"

namespace shardshot {

struct BenchLevel {
  PrefsStore prefs{":memory:"};
  Resources resources{SHARDSHOT_SOURCE_DIR "/content"};
  std::unique_ptr<Engine> engine;
  std::shared_ptr<ScriptedPointer> finger = std::make_shared<ScriptedPointer>();

  explicit BenchLevel(const std::function<void()>& beforeFirstFrame = {}) {
    Log::SetQuiet(true);
    RegisterGameTypes();
    engine = std::make_unique<Engine>();
    engine->SetPrefs(&prefs);
    auto device = std::make_unique<DeviceModule>(720, 1280);
    device->AddPointerSource(finger);
    engine->AddModule(std::move(device));
    engine->AddModule(std::make_unique<UiModule>(*engine, resources.ContentDir()));
    engine->AddModule(MakeGamePhysics());
    engine->AddModule(std::make_unique<AudioModule>(AudioOutput::Null));
    resources.InstallSceneLoader(*engine);
    engine->SetBuildScenes({"Preload", "Level"});
    engine->LoadSceneNow("Preload");
    engine->LoadSceneNow("Level");
    if (beforeFirstFrame) beforeFirstFrame();
    engine->Step();
  }
  ~BenchLevel() {
    engine.reset();
    GEventPool::Clear();
  }
  BenchLevel(const BenchLevel&) = delete;
  BenchLevel& operator=(const BenchLevel&) = delete;

  /// Where the player looks from: the main camera.
  Vec3 Eye() const {
    SceneObject* camera = engine->FindWithTag("MainCamera");
    return camera ? camera->GetTransform().Position() : Vec3(0, 1.6f, 0);
  }

  /// `count` enemies of `templates` in turn, in rows of `perRow` two units apart, each row
  /// centred on the eye, the first 7 units ahead of it and the next two further each, all facing
  /// the eye; switched to the queue-fire model or the layered one before their first frame as
  /// spawning does, and told where the player is so they walk at it. A template that fails to
  /// load leaves its enemy out.
  std::vector<Ref<EnemyUc>> SpawnRows(std::span<const char* const> templates, int count, int perRow, bool queueFire) {
    std::vector<Ref<EnemyUc>> enemies;
    const Vec3 eye = Eye();
    SceneObject* rig = engine->FindWithTag("Player");
    for (int i = 0; i < count; ++i) {
      auto t = resources.LoadTemplate(templates[static_cast<size_t>(i) % templates.size()]);
      if (!t) continue;
      const int row = i / perRow, column = i % perRow;
      const int inRow = std::min(perRow, count - row * perRow);
      const Vec3 at(eye.x + 2.0f * (static_cast<float>(column) - 0.5f * static_cast<float>(inRow - 1)), 0,
                    eye.z + 7 + 2.0f * static_cast<float>(row));
      SceneObject& o = t->Instantiate(*engine, at, math::Euler(0, 180, 0));
      if (auto* enemy = o.GetComponent<EnemyUc>()) {
        enemy->SetGunTypeMode(queueFire);
        if (rig) enemy->player = rig->GetRef();
        enemies.push_back(MakeRef(enemy));
      }
    }
    return enemies;
  }
};

/// The value below which a share `p` of `v` lies (0 for none).
inline double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

}  // namespace shardshot
