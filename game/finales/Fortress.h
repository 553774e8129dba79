#pragma once
// A finale target of up to three layers labelled with the multipliers X6, X8 and X10 in an order
// drawn at start. Struck, its labels clear.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"

namespace shardshot {
class TextLabel3D;
}

namespace shardshot::EndGame {

class BonusInformation;

class Fortress : public Component {
  SHARDSHOT_COMPONENT(Fortress)
 public:
  /// The multipliers a fortress hands out, one per layer.
  static constexpr int Multipliers[] = {6, 8, 10};

  struct FortressLayer {
    std::string name;                        // authored
    Ref<TextLabel3D> textLabel;              // authored: shows the layer's multiplier
    Ref<BonusInformation> bonusInformation;  // authored: carries the layer's multiplier

    void Describe(Fields& f);
  };

  std::vector<FortressLayer> fortressLayers;  // authored

  void Describe(Fields& f) override;
  void CheckContent(ContentErrors& errors, const std::string& file, const std::string& path) const override;
  /// Offers "DestroyText".
  void Awake() override;
  /// Gives every layer its multiplier and label.
  void Start() override;
  /// Clears every layer's label.
  void DestroyText();

 private:
  std::vector<int> _bonusesList{std::begin(Multipliers), std::end(Multipliers)};
};

}  // namespace shardshot::EndGame
