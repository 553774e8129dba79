#pragma once
// The device in the frame: at input time it reads the window's events (pointer, resizes, the
// request to quit), then every added pointer source, then any window events those sources raised,
// into one Input the game reads.
#include <memory>
#include <vector>

#include "engine/core/EngineModule.h"
#include "engine/device/Haptics.h"
#include "engine/device/Input.h"
#include "engine/device/PointerSource.h"
#include "engine/device/SdlPointer.h"
#include "engine/device/Window.h"

namespace shardshot {

class DeviceModule : public EngineModule {
 public:
  /// Without a window (headless): a screen of the given size; only pointer sources move the pointer.
  explicit DeviceModule(int screenWidth = 720, int screenHeight = 1280);
  /// Reads `window`'s events; the screen is its drawable surface.
  explicit DeviceModule(std::shared_ptr<Window> window);

  /// The pointer and screen the game reads.
  Input& GetInput() { return _input; }
  /// The phone's (or controller's) vibration; headless it only logs and counts pulses.
  Haptics& GetHaptics() { return *_haptics; }
  /// The window, or null when headless.
  const std::shared_ptr<Window>& GetWindow() const { return _window; }
  /// Adds a source polled after the window's events every frame.
  void AddPointerSource(std::shared_ptr<PointerSource> source);
  void RemovePointerSource(const PointerSource* source);

  /// Frame step 1: window events, then the pointer sources.
  void PollInput(Engine& engine) override;

 private:
  void RefreshSizes();
  void ReadWindowEvents(Engine& engine);
  std::shared_ptr<Window> _window;
  std::unique_ptr<Haptics> _haptics;
  SdlPointer _sdlPointer;
  Input _input;
  std::vector<std::shared_ptr<PointerSource>> _sources;
};

}  // namespace shardshot
