#include "game/props/TemporaryHide.h"

#include "engine/core/Fields.h"
#include "engine/core/Routine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"

namespace shardshot {

void TemporaryHide::Describe(Fields& f) {
  f("boxCollider", boxCollider);
  f("meshRenderer", meshRenderer);
}

void TemporaryHide::Start() {
  // Templates cannot author a component switched off, so the hidden parts are switched off here,
  // before the first frame is drawn.
  if (boxCollider) boxCollider->SetEnabled(false);
  if (meshRenderer) meshRenderer->SetEnabled(false);
  StartRoutine("ShowTimer", ShowTimer());
}

Routine TemporaryHide::ShowTimer() {
  co_await Wait::Seconds(ShowDelay);
  if (boxCollider) boxCollider->SetEnabled(true);
  if (meshRenderer) meshRenderer->SetEnabled(true);
}

}  // namespace shardshot
