#pragma once
// An event whose listeners are partly authored in content: a list of calls, each naming an object
// of the same template and an operation that a component on it offers (as animation events call
// them), run in order before the listeners added in code. A finale's stage wires its launcher,
// projectile and targets together this way:
//   "rotateGun": { "calls": [ { "target": "Mortar", "call": "Rotate" } ] }
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Fields.h"

namespace shardshot {

class SceneObject;

struct MessageCall {
  Ref<SceneObject> target;
  std::string call;

  void Describe(Fields& f);
};

class AuthoredEvent {
 public:
  std::vector<MessageCall> calls;  // authored
  Event<> listeners;               // added in code

  void Describe(Fields& f);
  /// Sends each authored call to its target (a call whose target is gone is skipped), then runs
  /// the listeners.
  void Invoke();
};

}  // namespace shardshot
