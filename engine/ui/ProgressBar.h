#pragma once
// A bar showing a value from 0 to 1 as the fill of an image: the authored fillImage (usually a
// child drawn over a rounded background), else the image on this object. Setting up the image
// (its fill method and origin) is the layout's business; the bar only moves the fill.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace shardshot {

class Image;

class ProgressBar : public Component {
  SHARDSHOT_COMPONENT(ProgressBar)
 public:
  void Describe(Fields& f) override;
  void Awake() override;

  /// The shown value, 0 to 1.
  float Value() const { return _value; }
  /// Sets the value, clamped to [0, 1], and shows it.
  void SetValue(float value);
  /// The image whose fill shows the value, or null.
  Image* FillImage() const;

 private:
  void Show();

  float _value = 0;
  Ref<Image> _fillImage;
};

}  // namespace shardshot
