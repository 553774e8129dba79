#pragma once
// The achievement tasks offered per level: entry i belongs to level index i.
#include <array>
#include <vector>

#include "engine/core/Fields.h"

namespace shardshot {

struct AchievementData {
  enum class AchievementType {
    None, BarrelDamage, PerfectShot, Headshot, ShootTheHead, ShootTheHand, ShootTheLeg, ShootTheChest,
    HitToPurpleBox, HitToGreenBox, HitToBlueBox, HitToRedBox
  };

  struct AchievementStruct {
    AchievementType type = AchievementType::None;
    int count = 0;        // stored; the task picks its own target
    int pointNumber = 0;  // the path point of the fight the task belongs to; 0 never matches
    void Describe(Fields& f) {
      f("type", type);
      f("count", count, Between(0, 1000000));
      f("pointNumber", pointNumber, Between(0, 1000));
    }
  };

  struct EventsStruct {
    std::vector<AchievementStruct> achievements;
    void Describe(Fields& f) { f("achievements", achievements); }
  };

  std::vector<EventsStruct> achievements;
  void Describe(Fields& f) { f("achievements", achievements); }
};

template <>
struct EnumNames<AchievementData::AchievementType> {
  static constexpr std::array names{"None",          "BarrelDamage",   "PerfectShot",   "Headshot",
                                    "ShootTheHead",  "ShootTheHand",   "ShootTheLeg",   "ShootTheChest",
                                    "HitToPurpleBox", "HitToGreenBox", "HitToBlueBox",  "HitToRedBox"};
};

}  // namespace shardshot
