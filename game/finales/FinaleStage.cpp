/*
 * Passes on a stage's start and end, each at most once: Begin fires the authored event, and the
 * offered "Complete" operation notifies the listeners.
 */
#include "game/finales/FinaleStage.h"

namespace shardshot::EndGame {

void FinaleStage::Describe(Fields& f) {
  f("startEvent", startEvent);
  f("cameraTarget", cameraTarget);
  f("cameraShift", cameraShift, Between(-1000, 1000));
  f("cameraRotation", cameraRotation, Between(-90, 90));
}

void FinaleStage::Awake() { Offer("Complete", [this] { Complete(); }); }

void FinaleStage::Begin() {
  if (_begun) return;
  // Set before the event, so a listener that calls Begin again returns at once.
  _begun = true;
  startEvent.Invoke();
}

void FinaleStage::Complete() {
  if (_completed) return;
  _completed = true;
  completeEvent.Invoke();
}

}  // namespace shardshot::EndGame
