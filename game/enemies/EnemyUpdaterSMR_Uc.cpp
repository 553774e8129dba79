/*
 * Builds a SmartBodyColliderUc beside each BodyColliderUc from the same renderers, leaves both
 * switched off and then removes itself.
 */
#include "game/enemies/EnemyUpdaterSMR_Uc.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/enemies/BodyColliderUc.h"
#include "game/enemies/SmartBodyColliderUc.h"

namespace shardshot {

void EnemyUpdaterSMR_Uc::RefactorOldClass() {
  for (BodyColliderUc* part : Object().GetComponentsInChildren<BodyColliderUc>(true)) {
    // One smart part per object: a second would hold the same pieces and break them twice.
    if (part->GetComponent<SmartBodyColliderUc>()) continue;
    SmartBodyColliderUc& smart = part->Object().AddComponent<SmartBodyColliderUc>();
    for (const BodyColliderUc::LayerStruct& layer : part->layers) {
      // Renderers are appended, so every layer other than "Layer_0" ends up in one list, in layer
      // order.
      auto& into = layer.name == "Layer_0" ? smart.mainRenders : smart.externalRenderers;
      into.insert(into.end(), layer.skinnedMeshRenderers.begin(), layer.skinnedMeshRenderers.end());
    }
    smart.reactorAnimationType = part->animationType;
    smart.SetEnabled(false);
    part->SetEnabled(false);
  }
  Log::Info("Update enemy successful");
  // Must stay the last statement, because this component is gone once it returns.
  Object().GetEngine().DestroyImmediate(*this);
}

}  // namespace shardshot
