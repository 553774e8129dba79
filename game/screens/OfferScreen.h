#pragma once
// What the win screen's two rewarded offers (a lent gun, a bonus level) share: where they lead
// when they are done, and showing a button with its "Show" animation.
#include "engine/core/Ref.h"

namespace shardshot {

class AnimController;
class Button;
class SceneObject;

namespace OfferScreen {

/// Hides `screen` and shows `chestsScreen`; without one the next level loads, as the win screen's
/// plain path does.
void LoadNextScreen(SceneObject& screen, const Ref<SceneObject>& chestsScreen);
/// Shows the button's object and fires "Show" on its controller.
void ShowButton(const Ref<Button>& button, const Ref<AnimController>& animator, int showKey);
/// The button's own controller, or none.
Ref<AnimController> ControllerOf(const Ref<Button>& button);

}  // namespace OfferScreen
}  // namespace shardshot
