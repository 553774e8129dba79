/*
 * Keeps a fraction and passes it to an image as its fill, on Awake and on each SetValue.
 */
#include "engine/ui/ProgressBar.h"

#include "engine/core/Fields.h"
#include "engine/ui/Image.h"

namespace shardshot {

void ProgressBar::Describe(Fields& f) {
  f("value", _value, Between(0, 1));
  f("fillImage", _fillImage);
  // Reading only stores the value; the fill moves at Awake or at the next SetValue.
  if (f.Reading()) _value = math::Clamp01(_value);
}

void ProgressBar::Awake() { Show(); }

void ProgressBar::SetValue(float value) {
  _value = math::Clamp01(value);
  Show();
}

Image* ProgressBar::FillImage() const {
  if (Image* image = _fillImage.Get()) return image;
  return HasObject() ? GetComponent<Image>() : nullptr;
}

void ProgressBar::Show() {
  if (Image* image = FillImage()) image->SetFillAmount(_value);
}

}  // namespace shardshot
