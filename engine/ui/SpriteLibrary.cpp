/*
 * Serves sprites by name from a map, drawing or loading a sprite the first time Find is asked for
 * it. Add writes to the same map, so an added sprite takes precedence over a drawn one or a file
 * of that name.
 */
#include "engine/ui/SpriteLibrary.h"

#include "engine/core/Log.h"

namespace shardshot {
namespace {

// Code-drawn sprites are made large enough to stay smooth on a 1440x2560 screen.
constexpr int kCornerDiscSize = 128;

}  // namespace

SpriteLibrary::SpriteLibrary(std::filesystem::path contentDir) : _contentDir(std::move(contentDir)) {}

std::shared_ptr<const Sprite> SpriteLibrary::Find(std::string_view name) {
  if (auto it = _sprites.find(name); it != _sprites.end()) return it->second;
  std::shared_ptr<const Sprite> sprite;
  if (name == "circle") {
    sprite = Sprite::Circle(kCornerDiscSize);
  } else if (name == "roundedRect") {
    sprite = Sprite::RoundedRect(kCornerDiscSize, 32);
  } else if (name == "ring") {
    sprite = Sprite::Ring(256, 20);
  } else if (name == "reticle") {
    sprite = Sprite::Reticle(256);
  } else if (name == "arrow") {
    sprite = Sprite::Arrow(128);
  } else if (name == "lock") {
    sprite = Sprite::Lock(128);
  } else if (name == "edgeGlow") {
    // The argument is the band's width, not the picture's: 160 makes a square of 2 * 160 + 1 = 321
    // pixels.
    sprite = Sprite::EdgeGlow(160);
  } else if (name == "hitCross") {
    sprite = Sprite::HitCross(128);
  } else if (name.ends_with(".png")) {
    sprite = Sprite::LoadPng(_contentDir / name);  // logs the fault itself
  } else {
    Log::Error("sprite '{}': no such sprite (drawn ones are circle, roundedRect, ring, reticle, arrow, lock, edgeGlow, hitCross; files end in .png)",
               name);
  }
  // A null is stored too, so a failed name is not tried again unless Add replaces it.
  _sprites.emplace(std::string(name), sprite);
  return sprite;
}

void SpriteLibrary::Add(std::string name, std::shared_ptr<const Sprite> sprite) {
  _sprites[std::move(name)] = std::move(sprite);
}

// Held apart from the named sprites, so adding another "circle" leaves panel corners unchanged.
const std::shared_ptr<const Sprite>& SpriteLibrary::CornerDisc() {
  if (!_cornerDisc) _cornerDisc = Sprite::Circle(kCornerDiscSize);
  return _cornerDisc;
}

}  // namespace shardshot
