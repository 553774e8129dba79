#pragma once
// A breakable crate: shots, blasts and a light enemy walking into it break it into its pieces,
// which fall apart under physics. A coloured box also tells the tasks which colour was hit.
#include <array>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Fields.h"
#include "game/level/GameEvents.h"

namespace shardshot {

class BoxCollider;
class Rigidbody;

class BoxUc : public Component {
  SHARDSHOT_COMPONENT(BoxUc)
 public:
  /// The colour a box task asks for; `None` for a plain crate, which tells nobody.
  AchievementEvents::BoxColorType boxColorType = AchievementEvents::BoxColorType::None;
  /// An outer collider (a trigger around the crate, say) removed together with the box's own.
  Ref<BoxCollider> parentCollider;

  void Describe(Fields& f) override;
  /// Offers "Destroy" to shots, blasts and enemies.
  void Awake() override;
  /// Gathers the pieces: every body of the box's hierarchy, its own included.
  void Start() override;
  /// Breaks the box: the colour event, the pieces set loose, the box's colliders removed. The
  /// object itself stays, holding its fallen pieces.
  void Destroy();

  const std::vector<Ref<Rigidbody>>& ChildRigidbodies() const { return _childRigidbody; }
  bool Broken() const { return _broken; }

 private:
  bool _broken = false;
  std::vector<Ref<Rigidbody>> _childRigidbody;
};

/// Box colours as authored in templates.
template <>
struct EnumNames<AchievementEvents::BoxColorType> {
  static constexpr std::array names{"None", "Purple", "Blue", "Green", "Red"};
};

}  // namespace shardshot
