#pragma once
// One chest of the chests screen. A press opens it: the closed look gives way to the open one,
// the screen decides the prize, the money is paid and shown on the chest ("+{0}{1}"), the chest
// shines, and it stays on screen open and inert (its component goes).
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace shardshot {

class Button;
class ChestsScreenUc;
class Image;
class Text;

class ChestButtonUc : public Component {
  SHARDSHOT_COMPONENT(ChestButtonUc)
 public:
  Ref<Text> moneyText;      // the money the chest paid
  std::string unlockImage;  // sprite of the open chest, put on the button's own image
  Ref<Image> opened;        // shown once open
  Ref<Image> closed;        // shown while closed
  Ref<Image> shine;         // its object is shown once open

  void Describe(Fields& f) override;
  /// Takes its own button and image and the screen above it, shows the chest closed and binds
  /// the press.
  void Start() override;
  /// Opens the chest and pays its prize.
  void Open();

 private:
  Ref<ChestsScreenUc> _chestsScreenUc;
  Ref<Button> _button;
  Ref<Image> _image;
};

}  // namespace shardshot
