#pragma once
// A button: a press that lands on it and is released over it clicks it. While held it shows the
// pressed look (its target graphic tinted by pressedColor, the element scaled by pressedScale
// about its pivot); a non-interactable button shows disabledColor and ignores presses, though it
// still covers what lies beneath it. The click listeners are replaceable:
//   button.onClick.RemoveAllListeners(); button.onClick.AddListener(...);
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace shardshot {

class Graphic;

class Button : public Component {
  SHARDSHOT_COMPONENT(Button)
 public:
  /// Raised when a press that began on this button is released over it.
  Event<> onClick;

  void Describe(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;

  /// Whether presses reach the button at all.
  bool Interactable() const { return _interactable; }
  /// Making a held button non-interactable lets the press go without a click.
  void SetInteractable(bool interactable);
  /// Held down by a press that began on it.
  bool IsPressed() const { return _pressed; }
  /// The tint of the target graphic while held.
  const Color& PressedColor() const { return _pressedColor; }
  void SetPressedColor(const Color& color);
  /// The tint of the target graphic while not interactable.
  const Color& DisabledColor() const { return _disabledColor; }
  void SetDisabledColor(const Color& color);
  /// How much the element shrinks while held (a look only: presses still land on its full size).
  float PressedScale() const { return _pressedScale; }
  void SetPressedScale(float scale) { _pressedScale = scale; }
  /// The graphic the looks tint: the authored one, else the first graphic on this object.
  Graphic* TargetGraphic() const;

  /// Clicks as a completed press would, when the button is running and interactable.
  void Click();
  /// Pointer routing holds the button down and lets it go.
  void SetPressed(bool pressed);

 private:
  void ApplyLook();

  bool _interactable = true;
  Color _pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color _disabledColor{0.6f, 0.6f, 0.6f, 0.6f};
  float _pressedScale = 0.94f;
  Ref<Graphic> _targetGraphic;
  bool _pressed = false;
};

}  // namespace shardshot
