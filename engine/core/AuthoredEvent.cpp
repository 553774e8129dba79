#include "engine/core/AuthoredEvent.h"

#include "engine/core/SceneObject.h"

namespace shardshot {

void MessageCall::Describe(Fields& f) {
  f("target", target, Required());
  f("call", call, NotEmpty().Required());
}

void AuthoredEvent::Describe(Fields& f) { f("calls", calls); }

void AuthoredEvent::Invoke() {
  // A call may destroy objects the later calls name; each target is checked when its turn comes.
  const std::vector<MessageCall> snapshot = calls;
  for (const MessageCall& c : snapshot)
    if (SceneObject* target = c.target.Get()) target->SendMessage(c.call);
  listeners.Invoke();
}

}  // namespace shardshot
