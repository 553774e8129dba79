/*
 * Lists a level's fields with their allowed ranges, checks that the path and the enemy groups
 * agree, and drops authored points onto the ground for the editor. The check turns the groups into
 * running kill totals, then walks the path in order and compares its own running total with them.
 * Snapping returns the new position and leaves the stored one alone, so the caller has to write it
 * back.
 */
#include "game/level/LevelData.h"

#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/physics/Physics.h"

namespace shardshot {

void LevelData::PointStruct::Describe(Fields& f) {
  f("position", position, Between(-100000, 100000));
  f("rotation", rotation, Between(-360, 360));
  f("edit", edit);
  f("actionState", actionState);
  f("enemyCount", enemyCount, Between(0, 1000));
  f("showInInspector", showInInspector);
}

void LevelData::EnemyStruct::Describe(Fields& f) {
  f("enemyType", enemyType);
  f("position", position, Between(-100000, 100000));
  f("rotation", rotation, Between(-360, 360));
  f("edit", edit);
  f("showInInspector", showInInspector);
  f("specificType", specificType);
}

void LevelData::GroupStruct::AddNewEnemy(Vec3 position, EnemyListData::EnemyType) {
  // The editor always starts a new enemy as the default type; the author picks it afterwards.
  enemyList.emplace_back(position);
}

void LevelData::GroupStruct::Describe(Fields& f) {
  f("enemyList", enemyList);
  f("showInInspector", showInInspector);
}

void LevelData::Describe(Fields& f) {
  f("editRotation", editRotation);
  f("editPosition", editPosition);
  f("pathPoints", pathPoints);
  f("editAllPaths", editAllPaths);
  f("editAllEnemy", editAllEnemy);
  f("showPlayerSettings", showPlayerSettings);
  f("showEnemySettings", showEnemySettings);
  f("playerHeight", playerHeight, Between(0, 100));
  f("enemyPoints", enemyPoints);
  f("enemyListData", enemyListData);
}

void LevelData::CheckContent(ContentErrors& errors, const std::string& file, const std::string& path) const {
  const std::string at = path.empty() ? "" : path + ".";
  if (pathPoints.empty()) errors.Add(file, at + "pathPoints", "the path has no stop");

  // Stays null when the reference is empty, no Resources is current or the load fails. The type
  // check for each enemy is then skipped, so a missing catalogue is not reported again for every
  // enemy.
  std::shared_ptr<const EnemyListData> catalogue;
  if (enemyListData.Empty()) {
    errors.Add(file, at + "enemyListData", "no enemy catalogue");
  } else if (auto* res = Resources::CurrentOrNull()) {
    catalogue = res->Load(enemyListData);
    if (!catalogue)
      errors.Add(file, at + "enemyListData", "the enemy catalogue '" + enemyListData.name + "' did not load");
  }

  // Group sizes, and where each group ends in the run of kills.
  std::vector<int> groupEnds;
  // Groups of 3, 2 and 4 enemies give the ends 3, 5 and 9.
  int kills = 0;
  for (size_t g = 0; g < enemyPoints.size(); ++g) {
    const auto& group = enemyPoints[g];
    std::string gpath = at + "enemyPoints[" + std::to_string(g) + "]";
    if (group.enemyList.empty()) errors.Add(file, gpath + ".enemyList", "is empty");
    for (size_t e = 0; e < group.enemyList.size(); ++e) {
      auto type = group.enemyList[e].enemyType;
      if (catalogue && !catalogue->Find(type))
        errors.Add(file, gpath + ".enemyList[" + std::to_string(e) + "].enemyType",
                   std::string("enemy ") + EnemyTypeName(type) + " is not in the catalogue '" + enemyListData.name + "'");
    }
    kills += static_cast<int>(group.enemyList.size());
    groupEnds.push_back(kills);
  }

  // The rig leaves a fight point after its last kill, so each point's kills must end exactly
  // where a group ends, and the kills of all points must be all the enemies.
  int stops = 0;
  for (size_t i = 0; i < pathPoints.size(); ++i) {
    const auto& p = pathPoints[i];
    if (p.actionState != CameraData::ActionState::Fight && p.actionState != CameraData::ActionState::Bonus) continue;
    // A count of 0 makes no kills, and BuildCameraData gives such a point no stop, so there is
    // nothing to align.
    if (p.enemyCount <= 0) continue;
    stops += p.enemyCount;
    // With ends 3, 5 and 9, points of 5 and 4 kills pass: the first covers two whole groups.
    // Points of 4 and 5 fail at the first, whose total of 4 falls inside the second group.
    bool alignsWithGroup = false;
    for (int end : groupEnds) alignsWithGroup |= end == stops;
    if (!alignsWithGroup)
      errors.Add(file, at + "pathPoints[" + std::to_string(i) + "].enemyCount",
                 "enemyCount " + std::to_string(p.enemyCount) + " does not match the enemies of the groups fought here" +
                     " (the kills up to this point come to " + std::to_string(stops) + ")");
  }
  // Alignment alone misses a path that ends early: with ends 3, 5 and 9, a lone point of 5 aligns
  // but leaves 4 enemies uncounted.
  if (stops != kills)
    errors.Add(file, at + "pathPoints",
               "the fight points count " + std::to_string(stops) + " kills but the groups hold " +
                   std::to_string(kills) + " enemies");
}

namespace {
Vec3 SnapToGround(const Vec3& p) {
  // The ray starts 100 above the point and runs 200 down, so ground more than 100 above or below
  // the point is not found.
  if (auto hit = Physics::Raycast(p + Vec3(0, 100, 0), Vec3(0, -1, 0), 200)) return hit->point;
  Log::Warning("Ground not found :(");
  return p;
}
}  // namespace

// A negative index becomes a huge size_t in the cast, so at() throws for it as well.
Vec3 LevelData::SnapPlayerPoint(int index) const {
  return SnapToGround(pathPoints.at(static_cast<size_t>(index)).position);
}

Vec3 LevelData::SnapEnemyPoint(int group, int index) const {
  return SnapToGround(enemyPoints.at(static_cast<size_t>(group)).enemyList.at(static_cast<size_t>(index)).position);
}

}  // namespace shardshot
