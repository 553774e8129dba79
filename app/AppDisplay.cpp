/*
 * Builds the device, UI and render modules for a run and hands each to the engine, keeping raw
 * pointers to wire later modules to earlier ones. Pointer state and screen size flow from the
 * device to the UI, and the UI is drawn as an overlay of the renderer. WriteScreenshot works
 * through the render pointer kept by Install, so the engine must still hold that module.
 */
#include "app/AppDisplay.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceModule.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/UiModule.h"

namespace shardshot {

bool AppDisplay::Install(Engine& engine, const AppOptions& options, const std::filesystem::path& contentDir) {
  const bool picture = !options.headless || !options.screenshotPath.empty();
  if (picture) {
    WindowOptions w;
    w.width = options.width > 0 ? options.width : 720;
    w.height = options.height > 0 ? options.height : 1280;
    w.offscreen = options.headless;
    _window = Window::Open(w);
    // An offscreen window that fails to open does not stop the run: the modules are then built
    // without one.
    if (!_window && !options.headless) {
      Log::Error("shardshot: no window could be opened; use --headless to run without one");
      return false;
    }
  }

  auto device = _window ? std::make_unique<DeviceModule>(_window)
                        : std::make_unique<DeviceModule>(options.width, options.height);
  // Taken before the move below empties `device`.
  DeviceModule* input = device.get();
  engine.AddModule(std::move(device));

  auto ui = std::make_unique<UiModule>(engine, contentDir);
  UiModule* hud = ui.get();
  hud->SetPointerSource([input] {
    const PrimaryPointer& p = input->GetInput().Pointer();
    return PointerState{p.position, p.pressed, p.released, p.held};
  });
  hud->SetScreenSize(input->GetInput().ScreenSize());
  engine.AddModule(std::move(ui));

  auto render = _window ? std::make_unique<RenderModule>(_window) : std::make_unique<RenderModule>();
  _render = render.get();
  _render->AddOverlaySource(hud);
  engine.AddModule(std::move(render));
  engine.SetRendering(_render->HasPicture());
  return true;
}

bool AppDisplay::WriteScreenshot(const AppOptions& options) {
  if (options.screenshotPath.empty()) return true;
  return _render && _render->SaveScreenshot(options.screenshotPath);
}

}  // namespace shardshot
