#pragma once
// The enemies' animator states by name hash, shared by the enemy, its body pieces and the ghost.
#include "engine/anim/AnimController.h"

namespace shardshot::EnemyAnimStates {

inline const int Walk = AnimController::StringToHash("Walk");
inline const int Walk2 = AnimController::StringToHash("Walk_2");
inline const int Crawl = AnimController::StringToHash("Crawl");
inline const int Falling = AnimController::StringToHash("Falling");

}  // namespace shardshot::EnemyAnimStates
