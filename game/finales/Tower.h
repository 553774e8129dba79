#pragma once
// A finale target of stacked layers, each labelled with its own multiplier from X5 to X10 drawn
// at start. Struck, it collapses from the struck layer down to the ground layer, a tenth of a
// second apart.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"

namespace shardshot {
class MeshRenderer;
class Rigidbody;
class TextLabel3D;
}  // namespace shardshot

namespace shardshot::EndGame {

class BonusInformation;

class Tower : public Component {
  SHARDSHOT_COMPONENT(Tower)
 public:
  /// The multipliers a tower hands out, one per layer.
  static constexpr int Multipliers[] = {5, 6, 7, 8, 9, 10};

  struct LayerStruct {
    std::string name;                         // authored
    Ref<TextLabel3D> text;                    // authored: shows the layer's multiplier
    std::vector<Ref<MeshRenderer>> objects;   // authored: the layer's pieces
    Ref<BonusInformation> bonusInformation;   // authored: carries the layer's multiplier
    std::vector<Ref<Rigidbody>> rigidbodies;  // the pieces' bodies, filled at start

    void Describe(Fields& f);
  };

  std::vector<LayerStruct> layers;  // authored, ground layer first
  float colliderMultiply = 1;       // authored: scale of each piece's collider

  void Describe(Fields& f) override;
  void CheckContent(ContentErrors& errors, const std::string& file, const std::string& path) const override;
  /// Offers "DestroyLevel" (its argument is the layer index).
  void Awake() override;
  /// Gives every piece a still body and a collider, and every layer its multiplier.
  void Start() override;
  /// Collapses layer `levelIndex` at once and each layer below it 0.1 s of real time after the
  /// one above; a layer's label goes with it.
  void DestroyLevel(int levelIndex);

  /// Whether layer `index` has fallen.
  bool LayerFallen(int index) const;

 private:
  void Collapse(int index);
  std::vector<int> _bonusesList{std::begin(Multipliers), std::end(Multipliers)};
};

}  // namespace shardshot::EndGame
