#pragma once
// A breakable shield held by an enemy, built of tiles in two depths: outer tiles tagged
// "Shield_2" in front, inner tiles tagged "Shield_1" behind them. A shot knocks loose the outer
// tiles around the hit point, or the inner ones once the outer layer there is gone. When the
// main piece has come loose the whole shield falls away and the enemy plays its "Shield"
// reaction.
#include <string>

#include "engine/anim/AnimController.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace shardshot {

class Collider;
class Rigidbody;

class ShieldUc : public Component {
  SHARDSHOT_COMPONENT(ShieldUc)
 public:
  static constexpr const char* LAYER1 = "Shield_1";  // inner tiles
  static constexpr const char* LAYER2 = "Shield_2";  // outer tiles
  /// The trigger fired on the holding enemy when the shield falls.
  static inline const int ShieldKey = AnimController::StringToHash("Shield");
  /// Tiles looked at around one hit, at most.
  static constexpr size_t TileLimit = 50;
  /// Seconds a released tile lies about before it is removed.
  static constexpr float TileLifetime = 2;

  float radius = 0.5f;            // around the hit point, in which tiles break
  LayerMask layerMask;            // the layers the tiles are on
  Ref<Rigidbody> mainObject;      // the main piece: once it is loose the shield falls
  Ref<AnimController> enemyAnimator;
  TemplateRef particles;          // spawned at every hit point

  void Describe(Fields& f) override;
  void CheckContent(ContentErrors& errors, const std::string& file, const std::string& path) const override;
  void Start() override;

  /// A shot hit the shield at `point`.
  void Destroy(const Vec3& point);
  /// Lets one tile fall loose; it is removed a little later.
  void SetPhysic(Collider& tile);

 private:
  void Fall();

  Ref<Collider> _collider;
  Ref<Rigidbody> _rigidbody;
};

}  // namespace shardshot
