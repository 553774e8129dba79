/*
 * Looks enemies up by type with a linear scan, so the first entry wins if a type is listed twice.
 * Find answers null for a type that is absent, while GetHeight, built on it, throws; callers
 * choose between them by whether absence is an error.
 */
#include "game/level/EnemyListData.h"

#include <set>
#include <stdexcept>

namespace shardshot {

void EnemyListData::EnemyDataStruct::Describe(Fields& f) {
  f("name", name);
  f("enemyTemplate", enemyTemplate);
  f("enemyType", enemyType);
  f("addHeight", addHeight, Between(-100, 100));
}

void EnemyListData::Describe(Fields& f) { f("enemyList", enemyList); }

// The pointer leads into enemyList, so it must not be kept across a change to that list.
const EnemyListData::EnemyDataStruct* EnemyListData::Find(EnemyType type) const {
  for (const auto& e : enemyList)
    if (e.enemyType == type) return &e;
  return nullptr;
}

float EnemyListData::GetHeight(EnemyType type) const {
  if (const auto* e = Find(type)) return e->addHeight;
  throw std::out_of_range(std::string("the enemy catalogue has no enemy of type ") + EnemyTypeName(type));
}

void EnemyListData::CheckContent(ContentErrors& errors, const std::string& file) const {
  std::set<EnemyType> seen;
  for (size_t i = 0; i < enemyList.size(); ++i) {
    const auto& e = enemyList[i];
    std::string path = "enemyList[" + std::to_string(i) + "]";
    if (!seen.insert(e.enemyType).second)
      errors.Add(file, path + ".enemyType", std::string("type ") + EnemyTypeName(e.enemyType) + " is listed twice");
    if (e.enemyTemplate.Empty()) errors.Add(file, path + ".enemyTemplate", "no template");
  }
}

const char* EnemyTypeName(EnemyListData::EnemyType type) {
  // The range test comes first because a value outside the enum would index past the name table.
  return EnumInRange(type) ? EnumNames<EnemyListData::EnemyType>::names[static_cast<size_t>(type)] : "?";
}

}  // namespace shardshot
