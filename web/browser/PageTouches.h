#pragma once
// The bot's pointer in a page, replayed as the page's own touch events on the canvas: the bot
// decides as on the desktop, and its presses, drags and lifts reach the game the way a
// player's finger does, through the browser's events and SDL's handling of them.
#include <memory>

#include "engine/device/PointerSource.h"

namespace shardshot {

class PageTouches : public PointerSource {
 public:
  explicit PageTouches(std::shared_ptr<PointerSource> bot) : _bot(std::move(bot)) {}
  /// Lets the bot play on a copy of this frame's pointer and sends what it did to the canvas;
  /// `input` itself changes only through the events the page then raises.
  void Poll(Input& input) override;

 private:
  std::shared_ptr<PointerSource> _bot;
};

}  // namespace shardshot
