#pragma once
// The enemy groups of one level, built at level start from the location's groups, with each
// type's height already applied.
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "game/level/EnemyListData.h"

namespace shardshot {

class SceneObject;

struct EnemyData {
  struct TransformData {
    TransformData() = default;
    TransformData(Vec3 position, Vec3 rotation, Ref<SceneObject> enemyObject, bool bonus,
                  EnemyListData::EnemyType enemyType)
        : position(position), rotation(rotation), enemyType(enemyType), bonus(bonus), enemyObject(enemyObject) {}
    Vec3 position{0};
    Vec3 rotation{0};  // Euler degrees
    EnemyListData::EnemyType enemyType = EnemyListData::EnemyType::Blue;
    bool bonus = false;
    Ref<SceneObject> enemyObject;  // the pooled enemy, once spawning has made it
  };

  struct EnemyPoint {
    std::vector<TransformData> transformData;
  };

  std::vector<EnemyPoint> enemyPoints;
};

}  // namespace shardshot
