/*
 * Holds a button's state and keeps the tint of its graphic in step with it. The setters, the
 * enable hooks and SetPressed each change a field and then run ApplyLook, which works out the tint
 * afresh from the whole state.
 */
#include "engine/ui/Button.h"

#include "engine/core/Fields.h"
#include "engine/ui/Graphic.h"

namespace shardshot {

void Button::Describe(Fields& f) {
  f("interactable", _interactable);
  f("pressedColor", _pressedColor, Between(0, 1));
  f("disabledColor", _disabledColor, Between(0, 1));
  f("pressedScale", _pressedScale, Above(0, 10));
  f("targetGraphic", _targetGraphic);
}

void Button::OnEnable() { ApplyLook(); }

void Button::OnDisable() {
  _pressed = false;
  ApplyLook();
}

void Button::SetInteractable(bool interactable) {
  _interactable = interactable;
  if (!interactable) _pressed = false;
  ApplyLook();
}

void Button::SetPressedColor(const Color& color) {
  _pressedColor = color;
  ApplyLook();
}

void Button::SetDisabledColor(const Color& color) {
  _disabledColor = color;
  ApplyLook();
}

// A button not yet attached to an object has no siblings to search; it yields null, and ApplyLook
// then leaves.
Graphic* Button::TargetGraphic() const {
  if (Graphic* g = _targetGraphic.Get()) return g;
  return HasObject() ? GetComponent<Graphic>() : nullptr;
}

void Button::Click() {
  if (IsActiveAndEnabled() && _interactable) onClick.Invoke();
}

void Button::SetPressed(bool pressed) {
  _pressed = pressed && _interactable && IsActiveAndEnabled();
  ApplyLook();
}

void Button::ApplyLook() {
  Graphic* g = TargetGraphic();
  if (!g) return;
  // Tested before _interactable, so a disabled button hands its graphic back untinted.
  if (!IsActiveAndEnabled()) {
    g->SetTint(Color(1));
  } else if (!_interactable) {
    g->SetTint(_disabledColor);
  } else {
    g->SetTint(_pressed ? _pressedColor : Color(1));
  }
}

}  // namespace shardshot
