#pragma once
// The enemy catalogue: for each enemy type, the template spawned and the height it floats at.
#include <array>
#include <string>
#include <vector>

#include "engine/core/Fields.h"

namespace shardshot {

struct EnemyListData {
  /// A catalogue key; nothing branches on it.
  enum class EnemyType {
    Blue, Fly, FlyBoss, Golden, LavaBoss, Light, GladiatorBoss, GhostBoss, DaemonBoss, SuperBarrel,
    Purple, Can, FlyPurple, LightPurple, Desert, FlyDesert, LightDesert, Samurai, FlySamurai,
    LightSamurai, Manyhandsman, Cyclop, Gnaar, GoldGnaar, GoldCyclop, GoldDaemonBoss
  };

  struct EnemyDataStruct {
    std::string name;  // a label for authors
    TemplateRef enemyTemplate;
    EnemyType enemyType = EnemyType::Blue;
    float addHeight = 0;
    void Describe(Fields& f);
  };

  std::vector<EnemyDataStruct> enemyList;

  void Describe(Fields& f);
  /// The addHeight of the first entry of this type; throws std::out_of_range for a type the
  /// catalogue lacks.
  float GetHeight(EnemyType type) const;
  /// The first entry of this type, or null.
  const EnemyDataStruct* Find(EnemyType type) const;
  /// Authoring faults: a type listed twice, an entry without a template.
  void CheckContent(ContentErrors& errors, const std::string& file) const;
};

template <>
struct EnumNames<EnemyListData::EnemyType> {
  static constexpr std::array names{
      "Blue",        "Fly",        "FlyBoss",       "Golden",     "LavaBoss",     "Light",    "GladiatorBoss",
      "GhostBoss",   "DaemonBoss", "SuperBarrel",   "Purple",     "Can",          "FlyPurple", "LightPurple",
      "Desert",      "FlyDesert",  "LightDesert",   "Samurai",    "FlySamurai",   "LightSamurai",
      "Manyhandsman", "Cyclop",    "Gnaar",         "GoldGnaar",  "GoldCyclop",   "GoldDaemonBoss"};
};

/// The type's name ("Blue").
const char* EnemyTypeName(EnemyListData::EnemyType type);

}  // namespace shardshot
