#include "game/screens/OfferScreen.h"

#include "engine/anim/AnimController.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"

namespace shardshot::OfferScreen {

void LoadNextScreen(SceneObject& screen, const Ref<SceneObject>& chestsScreen) {
  screen.SetActive(false);
  if (chestsScreen) {
    chestsScreen->SetActive(true);
    return;
  }
  // The level counters were advanced when the level was won: reloading plays the next one.
  Engine& engine = Engine::Current();
  if (!engine.SceneLoadPending()) engine.LoadScene(engine.ActiveSceneIndex());
}

void ShowButton(const Ref<Button>& button, const Ref<AnimController>& animator, int showKey) {
  if (button) button->Object().SetActive(true);
  if (animator) animator->SetTrigger(showKey);
}

Ref<AnimController> ControllerOf(const Ref<Button>& button) {
  return button ? MakeRef(button->GetComponent<AnimController>()) : Ref<AnimController>{};
}

}  // namespace shardshot::OfferScreen
