#pragma once
// The game's window with its OpenGL ES 3.0 context, made through SDL. An offscreen window has no
// display at all (SDL's offscreen video driver): headless runs that still want a picture use it.
#include <SDL2/SDL.h>

#include <memory>
#include <string>

#include "engine/core/Math.h"

namespace shardshot {

struct WindowOptions {
  std::string title = "Shardshot";
  int width = 720;  // portrait phone shape by default
  int height = 1280;
  bool offscreen = false;
  bool resizable = true;
  bool vsync = true;  // ignored offscreen, where frames never wait
};

class Window {
 public:
  /// Opens a window and makes its GL context current; null (with a log line) when SDL or the
  /// GL driver refuse.
  static std::shared_ptr<Window> Open(const WindowOptions& options);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// Size in SDL's window units (mouse coordinates).
  Vec2 Size() const;
  /// Size of the GL surface in pixels (larger than Size() on high-density displays).
  Vec2 DrawableSize() const;
  bool IsOffscreen() const { return _offscreen; }
  /// Shows the frame drawn into the default framebuffer.
  void SwapBuffers();
  SDL_Window* Handle() const { return _window; }

 private:
  Window() = default;
  SDL_Window* _window = nullptr;
  SDL_GLContext _context = nullptr;
  bool _offscreen = false;
};

}  // namespace shardshot
