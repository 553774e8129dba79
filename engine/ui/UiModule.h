#pragma once
// The UI's place in the frame. In step 1 (PollInput), on frames when the pointer is down or
// changes, it lays out every canvas and routes the primary pointer: presses to the element under
// them or to the touch zone, releases to whoever follows the press. As an overlay source it draws every canvas, in sorting then hierarchy
// order, for the renderer to put over the 3D scene.
//
// Add it after the device module, whose pointer it reads through the pointer source.
#include <filesystem>
#include <functional>
#include <memory>

#include "engine/core/EngineModule.h"
#include "engine/core/Event.h"
#include "engine/render/Overlay.h"
#include "engine/ui/CanvasLayout.h"
#include "engine/ui/PointerRouter.h"
#include "engine/ui/PointerState.h"
#include "engine/ui/SpriteLibrary.h"

namespace shardshot {

class Button;
class ComponentRegistry;
class Font;
class GlyphAtlas;

class UiModule : public EngineModule, public OverlaySource {
 public:
  /// Sprites and the UI font (fonts/DejaVuSans-Bold.ttf) come from `contentDir`.
  UiModule(Engine& engine, std::filesystem::path contentDir);
  ~UiModule() override;

  /// Where each frame's pointer comes from (the device layer; tests pass their own).
  void SetPointerSource(std::function<PointerState()> source) { _pointerSource = std::move(source); }
  /// The pointer as this frame's routing saw it.
  const PointerState& Pointer() const { return _pointer; }
  /// Raised after routing when the pointer went down this frame, anywhere, with its position.
  Event<Vec2> pointerPressed;
  /// Raised after routing when the pointer went up this frame, anywhere, with its position.
  Event<Vec2> pointerReleased;
  /// Raised when a press lands on an interactable button, before the press is routed (so before
  /// any click it makes): one hook for the feel of every button, such as a tap sound.
  Event<Button&> buttonPressed;

  /// The screen in pixels; the overlay also sets it from the size it is drawn at.
  Vec2 ScreenSize() const { return _screenSize; }
  void SetScreenSize(Vec2 size) { _screenSize = size; }

  SpriteLibrary& Sprites() { return _sprites; }
  /// The glyphs of the UI font, or null when the font cannot be read (logged once).
  GlyphAtlas* Glyphs();
  /// The layout of the last frame that was routed or drawn.
  const CanvasLayout& Layout() const { return _layout; }
  const PointerRouter& Router() const { return _router; }

  void PollInput(Engine& engine) override;
  void BeforeSceneUnload(Engine& engine) override;
  void BuildOverlay(OverlayList& out, int screenWidth, int screenHeight) override;

 private:
  void RaiseButtonPressed();

  Engine* _engine;
  std::filesystem::path _contentDir;
  std::function<PointerState()> _pointerSource;
  PointerState _pointer;
  Vec2 _screenSize{720, 1280};
  CanvasLayout _layout;
  PointerRouter _router;
  SpriteLibrary _sprites;
  std::unique_ptr<Font> _font;
  std::unique_ptr<GlyphAtlas> _glyphs;
  bool _fontTried = false;
};

/// Registers every UI component type for templates.
void RegisterUiComponents(ComponentRegistry& registry);

}  // namespace shardshot
