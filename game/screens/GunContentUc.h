#pragma once
// The pre-game gun carousel: one tile per gun in a row the player drags sideways. When the finger
// lets go the row snaps a tile to the centre, which grows and decides what the shop offers: the
// upgrade cards for the default gun, select for an owned gun, try for an advertisement for a gun
// that can be borrowed, and the level that unlocks a locked one. Select, or try after a watched
// advertisement, lends that gun to this level's spawn. The carousel stays hidden, and the gun
// is spawned at once, before the first won level, on a bonus level and when a gun is already
// chosen for the level.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace shardshot {

class Button;
class DragArea;
class EmitterUc;
class GunBlockUc;
class RectTransform;
class SceneObject;
class Text;
struct ShootData;

class GunContentUc : public Component {
  SHARDSHOT_COMPONENT(GunContentUc)
 public:
  /// How fast the row slides to its snap position: the share of the way covered per second.
  static constexpr float SnapSpeed = 5.0f;

  Ref<EmitterUc> emitterUc;  // the HUD hub; the canvas's own when not set
  Ref<SceneObject> shop;     // the carousel with its offers
  ShootData* shootData = nullptr;  // the level's gun list; the hub's when not set
  TemplateRef buttonTemplate;      // one tile, with a GunBlockUc
  Ref<SceneObject> upgradeInterface;
  Ref<SceneObject> tryGunInterface;
  Ref<SceneObject> selectGunInterface;
  Ref<SceneObject> needLevelGunInterface;
  Ref<Button> selectGunButton;
  Ref<Button> tryGunButton;
  Ref<Text> needLevelText;
  Ref<DragArea> dragArea;  // the strip the finger drags; its begin and end reach Dragged

  void Describe(Fields& f) override;
  /// Refreshes gun ownership, then either hides the shop and spawns the gun, or lays out the
  /// tiles and binds the select and try buttons.
  void Start() override;
  /// While no finger holds it: snaps the row to the nearest tile and shows that gun's offers.
  void Update() override;

  /// A finger starts (true) or stops (false) dragging the row.
  void Dragged(bool state);

  /// The gun of the centred tile.
  int NeedIndex() const { return _needIndex; }
  /// The row's snap target, a whole number of tile widths.
  int NeedPosition() const { return _needPosition; }
  int TemplateWidth() const { return _templateWidth; }
  const std::vector<Ref<GunBlockUc>>& Tiles() const { return _gunsList; }

 private:
  void SpawnChosenGun(int index);
  void TryGun();

  int _templateWidth = 0;
  Ref<RectTransform> _rectTransform;
  bool _dragged = false;
  int _needPosition = 0;
  int _needIndex = 0;
  std::vector<Ref<GunBlockUc>> _gunsList;
};

}  // namespace shardshot
