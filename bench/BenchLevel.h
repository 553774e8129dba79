#pragma once
// The level scene booted headless as the game runs it, for the benchmarks that measure play in
// it: the store in memory, the device with a scripted finger, the UI, the game's physics and
// silent audio. `beforeFirstFrame` runs once the scene is loaded and before its first frame (the
// switches a level start reads). And the percentile of a run's frame costs.
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "app/GameSetup.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Resources.h"
#include "engine/device/DeviceModule.h"
#include "engine/device/ScriptedPointer.h"
#include "engine/ui/UiModule.h"
#include "game/base/GEventPool.h"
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
};

/// The value below which a share `p` of `v` lies (0 for none).
inline double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

}  // namespace shardshot
