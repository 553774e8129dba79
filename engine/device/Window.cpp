/*
 * Brings up SDL video, a window and its GL context in that order, and takes them down in reverse.
 * The Window object is made as soon as video runs, so a later failure just returns null and the
 * destructor releases whatever exists by then.
 */
#include "engine/device/Window.h"

#include "engine/core/Log.h"

namespace shardshot {

std::shared_ptr<Window> Window::Open(const WindowOptions& options) {
  // The driver is chosen while the video subsystem starts, so the hint has to be set before that.
  if (options.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  // Under X the context comes from EGL, the same library the renderer links.
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
  int started = SDL_InitSubSystem(SDL_INIT_VIDEO);
  // Reset whether or not the start succeeded, so a later video start in this process is not forced
  // offscreen.
  if (options.offscreen) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  if (started != 0) {
    Log::Error("Window: SDL video did not start: {}", SDL_GetError());
    // No Window exists yet, so the destructor does not quit a subsystem that never started.
    return nullptr;
  }
  std::shared_ptr<Window> window(new Window());
  window->_offscreen = options.offscreen;
  // From here on the destructor undoes whatever was made.

  SDL_GL_ResetAttributes();
  // SDL reads these attributes when it creates the window and the context, so they must be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the renderer draws into its own framebuffer
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  window->_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     options.width, options.height, flags);
  if (!window->_window) {
    Log::Error("Window: cannot open a {}x{} window: {}", options.width, options.height, SDL_GetError());
    return nullptr;
  }
  window->_context = SDL_GL_CreateContext(window->_window);
  if (!window->_context) {
    Log::Error("Window: no OpenGL ES 3.0 context: {}", SDL_GetError());
    return nullptr;
  }
  SDL_GL_MakeCurrent(window->_window, window->_context);
  // The swap interval belongs to the current context, hence after SDL_GL_MakeCurrent. 1 waits for
  // the display's refresh, 0 does not wait.
  SDL_GL_SetSwapInterval(options.vsync && !options.offscreen ? 1 : 0);
  Vec2 d = window->DrawableSize();
  Log::Info("Window: {}x{} pixels, video driver {}", static_cast<int>(d.x), static_cast<int>(d.y),
            SDL_GetCurrentVideoDriver());
  return window;
}

// The context goes before the window it draws to. SDL counts subsystem starts, so the quit undoes
// only the one made in Open.
Window::~Window() {
  if (_context) SDL_GL_DeleteContext(_context);
  if (_window) SDL_DestroyWindow(_window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Vec2 Window::Size() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(_window, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

Vec2 Window::DrawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(_window, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

void Window::SwapBuffers() { SDL_GL_SwapWindow(_window); }

}  // namespace shardshot
