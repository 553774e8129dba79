#pragma once
// A picture, or a part of one, that an Image shows. A sprite with a border is nine-sliced: its
// corners keep their size and its edges and middle stretch, which is how panels get rounded
// corners at any size. Sprites are drawn by code (white shapes, tinted by the image colour) or
// read from PNG files.
#include <filesystem>
#include <memory>

#include "engine/render/Overlay.h"

namespace shardshot {

struct Sprite {
  std::shared_ptr<const OverlayImage> image;
  Vec2 uvMin{0};           // top left of the sprite in the image
  Vec2 uvMax{1};           // bottom right
  Vec4 border{0};          // left, bottom, right, top, in image pixels, kept unstretched
  float pixelsPerUnit = 1; // image pixels per canvas unit, for the size of the border

  /// The sprite's size in image pixels.
  Vec2 PixelSize() const;
  bool Sliced() const { return border != Vec4(0); }

  /// An anti-aliased white disc `size` pixels across, sliced through its middle, so that it
  /// also rounds the corners of panels of any size.
  static std::shared_ptr<const Sprite> Circle(int size);
  /// A white square of `size` pixels with corners rounded by `radius`, sliced at the radius.
  static std::shared_ptr<const Sprite> RoundedRect(int size, int radius);
  /// A white ring `size` pixels across with a band `thickness` pixels wide.
  static std::shared_ptr<const Sprite> Ring(int size, float thickness);
  /// The aim reticle: a ring with four inward ticks and a centre dot.
  static std::shared_ptr<const Sprite> Reticle(int size);
  /// A bold arrow pointing up, `size` pixels square: a triangular head over the top half and
  /// a shaft a third as wide below it, with slightly rounded corners.
  static std::shared_ptr<const Sprite> Arrow(int size);
  /// A padlock, `size` pixels square: a rounded body over the lower half with a keyhole cut in
  /// it, and an arched shackle above.
  static std::shared_ptr<const Sprite> Lock(int size);
  /// A glow along the edges of the screen: white, opaque at the border and fading to clear
  /// `band` pixels in, clear in the middle. Sliced at the band, so it frames any rectangle with a
  /// band of the same width.
  static std::shared_ptr<const Sprite> EdgeGlow(int band);
  /// A hit marker: four short diagonal strokes around an open centre, like an X with its middle
  /// taken out, `size` pixels square.
  static std::shared_ptr<const Sprite> HitCross(int size);
  /// Reads a PNG file; on failure logs the file and the reason and returns null.
  static std::shared_ptr<const Sprite> LoadPng(const std::filesystem::path& file);
};

}  // namespace shardshot
