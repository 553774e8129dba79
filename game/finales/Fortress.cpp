/*
 * Deals the multipliers 6, 8 and 10 to the layers at random and without repeats. Start draws from
 * a private list and removes what it draws, and CheckContent reports a fortress with more layers
 * than there are multipliers.
 */
#include "game/finales/Fortress.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/TextLabel3D.h"
#include "game/finales/BonusInformation.h"

namespace shardshot::EndGame {

void Fortress::FortressLayer::Describe(Fields& f) {
  f("name", name);
  f("textLabel", textLabel, Required());
  f("bonusInformation", bonusInformation, Required());
}

void Fortress::Describe(Fields& f) { f("fortressLayers", fortressLayers, NotEmpty().Required()); }

void Fortress::CheckContent(ContentErrors& errors, const std::string& file, const std::string& path) const {
  if (fortressLayers.size() > std::size(Multipliers))
    errors.Add(file, (path.empty() ? "" : path + ".") + "fortressLayers",
               fmt::format("has {} layers; a fortress has at most {}, one per multiplier", fortressLayers.size(),
                           std::size(Multipliers)));
}

void Fortress::Awake() { Offer("DestroyText", [this] { DestroyText(); }); }

void Fortress::Start() {
  Random& random = Random::Get();
  for (FortressLayer& layer : fortressLayers) {
    if (_bonusesList.empty()) {
      Log::Error("Fortress '{}': layer '{}' gets no multiplier of its own; a fortress has at most {} layers",
                 Object().Name(), layer.name, std::size(Multipliers));
      // A layer beyond the third keeps its authored label and bonus.
      continue;
    }
    // If index 1 is drawn from 6, 8, 10, this layer gets X8 and the next draws from 6 and 10. The
    // label and the bonus take the same number, so the one shown is the one stored on a hit.
    const int index = random.Range(0, static_cast<int>(_bonusesList.size()));
    const int n = _bonusesList[index];
    _bonusesList.erase(_bonusesList.begin() + index);
    if (layer.textLabel) layer.textLabel->text = fmt::format("X{}", n);
    if (layer.bonusInformation) layer.bonusInformation->bonusMultiply = n;
  }
}

// Only the text goes; each layer's bonusMultiply stays as drawn.
void Fortress::DestroyText() {
  for (FortressLayer& layer : fortressLayers)
    if (layer.textLabel) layer.textLabel->text.clear();
}

}  // namespace shardshot::EndGame
