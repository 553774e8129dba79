/*
 * Routes the pointer through the UI in the input step and draws the UI when the overlay is built.
 * Both passes rebuild the one shared layout before using it, and the input pass works with the
 * screen size last set by the setter or by the previous overlay. The font and its glyph atlas are
 * loaded on first request.
 */
#include "engine/ui/UiModule.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DragArea.h"
#include "engine/ui/Font.h"
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/Image.h"
#include "engine/ui/OverlayBuilder.h"
#include "engine/ui/PointerDownRelay.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace shardshot {

// Members are initialised in declaration order, so _contentDir must stay declared before _sprites,
// which reads it after the argument has been moved from.
UiModule::UiModule(Engine& engine, std::filesystem::path contentDir)
    : _engine(&engine), _contentDir(std::move(contentDir)), _sprites(_contentDir) {}

// Defined here because the unique_ptr members need the full Font and GlyphAtlas types to delete
// them, and the header only declares those.
UiModule::~UiModule() = default;

GlyphAtlas* UiModule::Glyphs() {
  if (!_fontTried) {
    // Set before loading, so a failed load is not repeated every frame; later calls just return
    // null.
    _fontTried = true;
    _font = Font::Load(_contentDir / "fonts" / "DejaVuSans-Bold.ttf");  // logs when it cannot
    if (_font) _glyphs = std::make_unique<GlyphAtlas>(*_font);
  }
  return _glyphs.get();
}

void UiModule::PollInput(Engine& engine) {
  _pointer = _pointerSource ? _pointerSource() : PointerState{};
  // Lay out only when there is something to route: most frames the pointer rests or is up.
  if (_pointer.pressed || _pointer.released || _pointer.held || _router.Active()) {
    _layout.Build(engine, _screenSize);
    if (_pointer.pressed) RaiseButtonPressed();
    _router.Route(_pointer, _layout);
  }
  if (_pointer.pressed) pointerPressed.Invoke(_pointer.position);
  if (_pointer.released) pointerReleased.Invoke(_pointer.position);
}

void UiModule::RaiseButtonPressed() {
  const int hit = PointerRouter::HitTest(_layout, _pointer.position, PointerRouter::FindTouchZone(_layout));
  if (hit < 0) return;
  Button* button = _layout.Elements()[static_cast<size_t>(hit)].button;
  if (button && button->Interactable()) buttonPressed.Invoke(*button);
}

void UiModule::BeforeSceneUnload(Engine& engine) { _router.Cancel(); }

void UiModule::BuildOverlay(OverlayList& out, int screenWidth, int screenHeight) {
  _screenSize = Vec2(static_cast<float>(screenWidth), static_cast<float>(screenHeight));
  GlyphAtlas* glyphs = Glyphs();
  if (glyphs) glyphs->BeginFrame();
  _layout.Build(*_engine, _screenSize);
  OverlayBuilder builder(out, _sprites, glyphs);
  builder.SetScreenSize(_screenSize);
  const auto& graphics = _layout.Graphics();
  for (const UiElement& e : _layout.Elements()) {
    // Each element owns the half-open range [graphicsBegin, graphicsEnd) of the shared graphics
    // list; an empty range has nothing to draw and needs no transform.
    if (e.graphicsBegin == e.graphicsEnd) continue;
    builder.SetElement(e.toScreen, e.canvas->Scale());
    for (int i = e.graphicsBegin; i < e.graphicsEnd; ++i) graphics[i]->Build(builder, e.rect);
  }
}

void RegisterUiComponents(ComponentRegistry& registry) {
  registry.Add<Canvas>();
  registry.Add<RectTransform>();
  registry.Add<Image>();
  registry.Add<Text>();
  registry.Add<Button>();
  registry.Add<PointerDownRelay>();
  registry.Add<DragArea>();
  registry.Add<ProgressBar>();
}

}  // namespace shardshot
