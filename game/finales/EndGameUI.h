#pragma once
// The sword finale's HUD holder (tag "EndGameUI"): the bar that shows how far the sword is
// assembled. The bar's root stays hidden until the sword starts assembling.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"

namespace shardshot {
class ProgressBar;
}

namespace shardshot::EndGame {

class EndGameUI : public Component {
  SHARDSHOT_COMPONENT(EndGameUI)
 public:
  Ref<SceneObject> progressBarObject;  // authored: the bar's root, hidden until assembly starts
  Ref<ProgressBar> progressBar;        // authored: the bar, 0 to 1

  void Describe(Fields& f) override;
};

}  // namespace shardshot::EndGame
