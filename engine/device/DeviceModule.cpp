/*
 * Fills one Input per frame from two directions: window events pass through SdlPointer, which
 * turns them into pointer changes, while pointer sources write to the Input directly. The window's
 * sizes set both SdlPointer's scaling and the Input's screen, so RefreshSizes updates the two
 * together.
 */
#include "engine/device/DeviceModule.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace shardshot {

DeviceModule::DeviceModule(int screenWidth, int screenHeight) : _haptics(std::make_unique<Haptics>(false)) {
  _input.SetScreenSize(screenWidth, screenHeight);
}

DeviceModule::DeviceModule(std::shared_ptr<Window> window)
    : _window(std::move(window)), _haptics(std::make_unique<Haptics>(true)) {
  RefreshSizes();
}

void DeviceModule::AddPointerSource(std::shared_ptr<PointerSource> source) {
  // PollInput calls through each stored pointer without a check, so a null source is dropped here.
  if (source) _sources.push_back(std::move(source));
}

void DeviceModule::RemovePointerSource(const PointerSource* source) {
  std::erase_if(_sources, [source](const auto& s) { return s.get() == source; });
}

void DeviceModule::RefreshSizes() {
  if (!_window) return;
  Vec2 drawable = _window->DrawableSize();
  _sdlPointer.SetSizes(_window->Size(), drawable);
  _input.SetScreenSize(static_cast<int>(drawable.x), static_cast<int>(drawable.y));
}

void DeviceModule::ReadWindowEvents(Engine& engine) {
  if (!_window) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT || event.type == SDL_APP_TERMINATING) {
      engine.RequestQuit();
    } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
      // Pointer events still waiting in the queue are then scaled with the new size.
      RefreshSizes();
    } else if (auto pointer = _sdlPointer.Translate(event)) {
      _input.Apply(*pointer);
    }
  }
}

void DeviceModule::PollInput(Engine& engine) {
  // Comes first because it clears the press and release flags that the steps below may set.
  _input.BeginFrame();
  RefreshSizes();
  ReadWindowEvents(engine);
  for (const auto& source : _sources) source->Poll(_input);
  // A source may raise window events itself (the browser's bot touches the page), and they
  // belong to this frame.
  if (!_sources.empty()) ReadWindowEvents(engine);
}

}  // namespace shardshot
