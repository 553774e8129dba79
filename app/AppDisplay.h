#pragma once
// The executable's screen: which device, UI and render modules a run gets. A window run draws
// into a window; a headless run with --screenshot draws offscreen at --width x --height so it
// can write its last frame; any other headless run draws nothing.
#include <filesystem>
#include <memory>
#include <string>

#include "app/AppOptions.h"

namespace shardshot {

class Engine;
class Window;
class RenderModule;

class AppDisplay {
 public:
  /// Adds the modules the options ask for (device first, then UI, then rendering). Returns
  /// false, with a log line, when a window was needed and none could be opened.
  bool Install(Engine& engine, const AppOptions& options, const std::filesystem::path& contentDir);
  /// Writes the last frame to the --screenshot path when one was given; false if that failed.
  bool WriteScreenshot(const AppOptions& options);

 private:
  std::shared_ptr<Window> _window;
  RenderModule* _render = nullptr;
};

}  // namespace shardshot
