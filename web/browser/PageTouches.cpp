/*
 * Runs the wrapped bot on a copied Input whose observer turns pointer events into canvas touches.
 */
#include "web/browser/PageTouches.h"

#include "web/browser/Page.h"

namespace shardshot {

void PageTouches::Poll(Input& input) {
  Input played = input;
  played.SetObserver([&input](const PointerEvent& event) {
    // Pixels become fractions of the screen: x 320 on a 640-wide screen sends 0.5.
    Page::Touch(event.kind == PointerEvent::Kind::Down ? "touchstart"
                : event.kind == PointerEvent::Kind::Up ? "touchend"
                                                       : "touchmove",
                event.position.x / input.ScreenWidth(), event.position.y / input.ScreenHeight());
  });
  _bot->Poll(played);
}

}  // namespace shardshot
