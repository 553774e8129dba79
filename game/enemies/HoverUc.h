#pragma once
// A flyer's height: it hovers `height` above the ground while far off and swoops down to
// `lowHeight` as it closes in, starting `swoopDistance` from the player. Gravity is off for its
// body while it lives; its height changes by at most `climbSpeed` a second. With no ground to
// stop it, a knock from a shot dies away at `drag` per second, or the flyer would sail on into
// the player. The ground is what lies below it when it first moves.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace shardshot {

class EnemyUc;

class HoverUc : public Component {
  SHARDSHOT_COMPONENT(HoverUc)
 public:
  float height = 2.2f;
  float lowHeight = 0.9f;
  float swoopDistance = 10;
  float climbSpeed = 1.2f;
  float drag = 4;  // per second, on the speed a knock gives it

  void Describe(Fields& f) override;
  void CheckContent(ContentErrors& errors, const std::string& file, const std::string& path) const override;
  void Start() override;
  void Update() override;

  /// The height above the ground it makes for at this distance from the player.
  float HeightAt(float distance) const;
  /// Its height above the ground now.
  float Height() const;

 private:
  Ref<EnemyUc> _enemy;
  float _groundY = 0;
};

}  // namespace shardshot
