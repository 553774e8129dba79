#pragma once
// An image: a sprite (or plain colour) stretched over the element's rectangle and tinted by its
// colour. Without a sprite, cornerRadius rounds the corners (canvas units), which is how the
// HUD's bold panels and pill buttons are drawn. A sprite with a border is nine-sliced. The fill
// shows only part of the image: fillAmount of it from one side (horizontal, vertical) or swept
// round the centre (radial), as progress bars and timers do.
#include <array>
#include <memory>
#include <string>

#include "engine/ui/Graphic.h"

namespace shardshot {

struct Sprite;
template <typename E>
struct EnumNames;

enum class ImageFill { None, Horizontal, Vertical, Radial };

template <>
struct EnumNames<ImageFill> {
  static constexpr std::array names{"None", "Horizontal", "Vertical", "Radial"};
};

class Image : public Graphic {
  SHARDSHOT_COMPONENT(Image)
 public:
  void Describe(Fields& f) override;
  void Build(OverlayBuilder& out, const Rect2D& rect) override;

  /// The sprite's name (see SpriteLibrary); empty for plain colour.
  const std::string& SpriteName() const { return _spriteName; }
  void SetSprite(std::string name);
  /// A sprite made in code; it takes the place of the named one.
  void SetSprite(std::shared_ptr<const Sprite> sprite);

  /// Radius of the rounded corners of a plain panel, canvas units; 0 for square corners.
  float CornerRadius() const { return _cornerRadius; }
  void SetCornerRadius(float radius) { _cornerRadius = radius; }
  /// Fits the sprite inside the rectangle without stretching it.
  bool PreserveAspect() const { return _preserveAspect; }
  void SetPreserveAspect(bool preserve) { _preserveAspect = preserve; }

  /// How the image is partly shown; None shows all of it.
  ImageFill FillMethod() const { return _fillMethod; }
  void SetFillMethod(ImageFill method) { _fillMethod = method; }
  /// The shown part, 0 to 1 (clamped).
  float FillAmount() const { return _fillAmount; }
  void SetFillAmount(float amount);
  /// Where the fill starts: horizontal 0 left, 1 right; vertical 0 bottom, 1 top; radial 0 top,
  /// 1 right, 2 bottom, 3 left.
  int FillOrigin() const { return _fillOrigin; }
  void SetFillOrigin(int origin) { _fillOrigin = origin; }
  /// The direction of a radial sweep.
  bool FillClockwise() const { return _fillClockwise; }
  void SetFillClockwise(bool clockwise) { _fillClockwise = clockwise; }

 private:
  std::string _spriteName;
  std::shared_ptr<const Sprite> _sprite;  // made in code, or the named one once found
  bool _spriteLookedUp = false;
  float _cornerRadius = 0;
  bool _preserveAspect = false;
  ImageFill _fillMethod = ImageFill::None;
  float _fillAmount = 1;
  int _fillOrigin = 0;
  bool _fillClockwise = true;
};

}  // namespace shardshot
