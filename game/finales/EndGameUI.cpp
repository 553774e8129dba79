/*
 * Binds the bar's root and the bar itself to authored data, both required.
 */
#include "game/finales/EndGameUI.h"

#include "engine/ui/ProgressBar.h"

namespace shardshot::EndGame {

void EndGameUI::Describe(Fields& f) {
  f("progressBarObject", progressBarObject, Required());
  f("progressBar", progressBar, Required());
}

}  // namespace shardshot::EndGame
