#pragma once
// The sword finale's corridor, built at start toward +z from this object: `spawnCount` targets
// drawn from `bonuses`, each well off the axis (at least 1.5 in x and in y) and trailed by a line
// of coins, the first at a depth of twice the largest gap, and a finish target at the far end.
// Every draw comes from the engine's shared generator, so a seeded run builds the same corridor.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"

namespace shardshot::EndGame {

class CreateMap : public Component {
  SHARDSHOT_COMPONENT(CreateMap)
 public:
  /// The least distance of a target from the corridor's axis, in x and in y.
  static constexpr float AxisClearance = 1.5f;

  struct BonusStruct {
    TemplateRef template_;  // authored as "template": the target
    int multiply = 1;       // authored: the target's multiplier
    Vec3 position{0};       // authored: offset of the finish target
    Vec3 rotation{0};       // authored: Euler angles of the finish target

    void Describe(Fields& f);
  };

  std::vector<BonusStruct> bonuses;  // authored: the target kinds the corridor draws from
  BonusStruct finishBonus1;          // authored: the target at the corridor's end
  Vec2 spawnDistance{4, 6};          // authored: x the least gap and longest coin trail, y the largest gap
  int spawnCount = 5;                // authored: targets in the corridor
  TemplateRef coinTemplate;          // authored: one coin
  float minDistance = -3;            // authored: range of a target's sideways and vertical offset
  float maxDistance = 3;

  void Describe(Fields& f) override;
  void CheckContent(ContentErrors& errors, const std::string& file, const std::string& path) const override;
  void Start() override;

  /// The corridor's targets in build order, then the finish target.
  const std::vector<Ref<SceneObject>>& Targets() const { return _targets; }
  /// The coins of each target's trail, in build order.
  const std::vector<int>& TrailCoins() const { return _trailCoins; }

 private:
  Transform* _transform = nullptr;
  std::vector<Ref<SceneObject>> _targets;
  std::vector<int> _trailCoins;
};

}  // namespace shardshot::EndGame
