#pragma once
// Sprites by name, for authored images. "circle", "roundedRect", "ring", "reticle", "arrow", "lock",
// "edgeGlow" and "hitCross" are drawn by code; any other name is a PNG file under the content folder
// ("ui/coin.png"). Each is made once and shared. A name that cannot be served is logged once and reads as null.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/ui/Sprite.h"

namespace shardshot {

class SpriteLibrary {
 public:
  explicit SpriteLibrary(std::filesystem::path contentDir);

  /// The sprite with this name, or null (with one log line) when there is none.
  std::shared_ptr<const Sprite> Find(std::string_view name);
  /// Adds or replaces a sprite under a name (art generated at start-up).
  void Add(std::string name, std::shared_ptr<const Sprite> sprite);
  /// The disc that rounds the corners of plain panels.
  const std::shared_ptr<const Sprite>& CornerDisc();

 private:
  std::filesystem::path _contentDir;
  std::map<std::string, std::shared_ptr<const Sprite>, std::less<>> _sprites;  // null: failed before
  std::shared_ptr<const Sprite> _cornerDisc;
};

}  // namespace shardshot
