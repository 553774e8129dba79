#include "web/browser/BrowserRun.h"

#include <emscripten.h>

#include <memory>

#include "app/AppOptions.h"
#include "app/GameRun.h"
#include "app/RunReport.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/Engine.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Resources.h"
#include "game/base/StoredKeys.h"
#include "web/browser/Page.h"
#include "web/browser/PageTouches.h"

namespace shardshot {

namespace {

// What a run in the page keeps between its frames; it lives as long as the page.
struct BrowserRun {
  BrowserRun(const AppOptions& o, const std::filesystem::path& contentDir, const std::string& prefsPath)
      : options(o), resources(contentDir), run(options, resources, prefsPath) {}
  AppOptions options;
  Resources resources;
  GameRun run;
  std::uint64_t savedWrites = 0;  // the store's disk writes already copied to lasting storage
  bool soundAsked = false;
};

void SyncIfWritten(BrowserRun& page) {
  const std::uint64_t writes = page.run.Prefs().DiskWrites();
  if (writes == page.savedWrites) return;
  page.savedWrites = writes;
  Page::SyncSaves();
}

void PlayFrame(void* arg) {
  auto& page = *static_cast<BrowserRun*>(arg);
  Engine& engine = page.run.GetEngine();
  if (!page.soundAsked && Page::PlayerTouched()) {
    page.soundAsked = true;
    if (auto* audio = engine.GetModule<AudioModule>()) audio->OpenDevice();
  }
  const bool more = page.run.Frame();
  SyncIfWritten(page);
  Page::Frame(engine.GetTime().frameCount, engine.ActiveSceneName(), page.run.Fighting());
  if (more) return;
  emscripten_cancel_main_loop();
  const int status = page.run.Finish();
  SyncIfWritten(page);
  const nlohmann::json& report = page.run.Summary();
  Page::Done(RunReport::Summary(report), report.dump(), status);
}

}  // namespace

bool PlayInBrowser(const AppOptions& options, const std::filesystem::path& contentDir, const std::string& prefsPath) {
  // Never freed: the browser calls its frames until the page goes.
  auto* page = new BrowserRun(options, contentDir, prefsPath);
  const bool started = page->run.Start([](std::shared_ptr<PointerSource> bot) {
    return std::make_shared<PageTouches>(std::move(bot));
  });
  if (!started) {
    Page::Failed("the game could not start; the console says why");
    return false;
  }
  PrefsStore& prefs = page->run.Prefs();
  Page::Started(prefs.GetInt(StoredKeys::FakeLevel), prefs.GetInt(StoredKeys::Money));
  // 0: at the browser's own pace (its animation frames); false: return to the page now.
  emscripten_set_main_loop_arg(PlayFrame, page, 0, false);
  return true;
}

}  // namespace shardshot
