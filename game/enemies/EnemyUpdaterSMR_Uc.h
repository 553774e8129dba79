#pragma once
// An authoring component that converts an enemy template whose body parts already have their
// BodyColliderUc layers: every part gets a SmartBodyColliderUc with the same pieces (the core
// "Layer_0" as its main meshes, every other layer as its breakable pieces) and the same hit
// reaction, both disabled until the enemy enables the set its gun calls for. It runs on its first
// update and removes itself; `shardshot --bake-colliders` runs it on templates without smart parts.
#include "engine/core/Component.h"

namespace shardshot {

class EnemyUpdaterSMR_Uc : public Component {
  SHARDSHOT_COMPONENT(EnemyUpdaterSMR_Uc)
 public:
  void Update() override { RefactorOldClass(); }
  /// The conversion over the object this sits on and everything below it; then removes this
  /// component at once. A part that has a SmartBodyColliderUc already keeps it as it is.
  void RefactorOldClass();
};

}  // namespace shardshot
