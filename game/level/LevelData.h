#pragma once
// One location's level: the path the rig walks and the enemy groups fought along it. It sits on
// the location's template, and the level start reads it from the template, never from a copy.
#include <array>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "game/level/CameraData.h"
#include "game/level/EnemyListData.h"

namespace shardshot {

class LevelData : public Component {
  SHARDSHOT_COMPONENT(LevelData)
 public:
  enum class SpecificType { None = 0, Physic = 1, Bonus = 2 };

  /// One stop of the path as authored.
  struct PointStruct {
    PointStruct() = default;
    explicit PointStruct(Vec3 pointPosition) : position(pointPosition) {}
    Vec3 position{0};
    Quat rotation = math::Identity();
    bool edit = true;
    CameraData::ActionState actionState = CameraData::ActionState::Empty;
    int enemyCount = 1;  // fight and bonus points: kills to make here
    bool showInInspector = false;
    void Describe(Fields& f);
  };

  /// One enemy of a group.
  struct EnemyStruct {
    EnemyStruct() = default;
    explicit EnemyStruct(Vec3 enemyPosition) : position(enemyPosition) {}
    EnemyListData::EnemyType enemyType = EnemyListData::EnemyType::Blue;
    Vec3 position{0};  // on the ground; spawning adds the type's height
    Quat rotation = math::Identity();
    bool edit = true;
    bool showInInspector = false;
    SpecificType specificType = SpecificType::None;
    void Describe(Fields& f);
  };

  /// Enemies that appear together once the previous group is dead.
  struct GroupStruct {
    std::vector<EnemyStruct> enemyList;
    bool showInInspector = false;
    /// Level editor: appends an enemy of the default type at `position`.
    void AddNewEnemy(Vec3 position, EnemyListData::EnemyType enemyType);
    void Describe(Fields& f);
  };

  bool editRotation = true;
  bool editPosition = true;
  std::vector<PointStruct> pathPoints;
  bool editAllPaths = false;
  bool editAllEnemy = false;
  bool showPlayerSettings = false;
  bool showEnemySettings = false;
  float playerHeight = 1.5f;
  std::vector<GroupStruct> enemyPoints;
  DataRef<EnemyListData> enemyListData;

  void Describe(Fields& f) override;
  /// Every enemy type is in the catalogue, every group holds an enemy, the path has a stop, and
  /// the fight points' kill counts line up with the groups fought there.
  void CheckContent(ContentErrors& errors, const std::string& file, const std::string& path) const override;

  /// Level editor: path point `index` dropped onto the ground (logs "Ground not found :(" and
  /// keeps the point when there is none). Throws std::out_of_range for a bad index.
  Vec3 SnapPlayerPoint(int index) const;
  /// Level editor: enemy `index` of group `group` dropped onto the ground.
  Vec3 SnapEnemyPoint(int group, int index) const;
};

template <>
struct EnumNames<LevelData::SpecificType> {
  static constexpr std::array names{"None", "Physic", "Bonus"};
};

}  // namespace shardshot
