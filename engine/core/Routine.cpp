/*
 * Runs coroutine tasks: Step resumes a task once its stored wait is over, and the task runs on
 * until its next co_await writes a new wait into its promise. An awaited task moves into the
 * promise of the one awaiting it, so stepping the outer task drives the whole nest. The runner
 * steps its entries in start order. Stopping only marks an entry, which leaves the list at the end
 * of a pass.
 */
#include "engine/core/Routine.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace shardshot {

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (_handle) _handle.destroy();
    _handle = std::exchange(o._handle, {});
  }
  return *this;
}

Routine::~Routine() {
  if (_handle) _handle.destroy();
}

// Moving *this into the parent's promise makes the parent own the child, so destroying the
// parent's frame destroys the child too. Even a child that finishes in this first Step leaves the
// parent suspended until its own next Step.
void Routine::await_suspend(Handle parent) {
  auto& p = parent.promise();
  p.child = std::make_unique<Routine>(std::move(*this));
  p.wait = {};
  p.wait.kind = WaitFor::Kind::Child;
  // The child runs up to its first wait straight away, as a started routine does.
  p.child->Step();
}

bool Routine::WaitIsOver(WaitFor& w) {
  using K = WaitFor::Kind;
  // The runner may step a routine in the same frame that set its wait, and that pass must not
  // count. Frames(3) set in frame 10 counts down in 11, 12 and 13 and resumes in 13. A Child wait
  // is exempt because the child's own wait makes this check.
  if (w.kind != K::None && w.kind != K::Child && w.setInFrame == Time::Get().frameCount) return false;
  switch (w.kind) {
    case K::None: return true;
    case K::Frames: return --w.frames <= 0;
    case K::Seconds: return Time::Get().time >= w.until;
    case K::RealSeconds: return Time::Get().Realtime() >= w.until;
    case K::Until: return w.predicate();
    case K::Child: {
      auto& child = _handle.promise().child;
      if (child && !child->Done()) child->Step();
      if (child && !child->Done()) return false;
      child.reset();
      return true;
    }
  }
  return true;
}

bool Routine::Step() {
  if (Done()) return false;
  auto& p = _handle.promise();
  if (!WaitIsOver(p.wait)) return true;
  // Cleared before resuming, because the routine writes its next wait while resume() runs;
  // clearing afterwards would erase it.
  p.wait = {};
  _handle.resume();
  if (p.error) std::rethrow_exception(std::exchange(p.error, nullptr));
  return !_handle.done();
}

namespace Wait {
void Awaiter::await_suspend(Routine::Handle h) {
  wait.setInFrame = Time::Get().frameCount;
  h.promise().wait = std::move(wait);
}

Awaiter Seconds(float seconds) {
  Awaiter a;
  a.wait.kind = Routine::WaitFor::Kind::Seconds;
  a.wait.until = Time::Get().time + seconds;
  return a;
}
Awaiter RealSeconds(float seconds) {
  Awaiter a;
  a.wait.kind = Routine::WaitFor::Kind::RealSeconds;
  a.wait.until = Time::Get().Realtime() + seconds;
  return a;
}
Awaiter Frames(int frames) {
  Awaiter a;
  a.wait.kind = Routine::WaitFor::Kind::Frames;
  a.wait.frames = frames;
  return a;
}
Awaiter Until(std::function<bool()> predicate) {
  Awaiter a;
  a.wait.kind = Routine::WaitFor::Kind::Until;
  a.wait.predicate = std::move(predicate);
  return a;
}
}  // namespace Wait

void RoutineRunner::Start(Component& owner, std::string name, Routine routine) {
  if (!routine.Valid()) return;
  auto e = std::make_unique<Entry>(Entry{&owner, owner.Life(), std::move(name), std::move(routine)});
  if (RunOnce(*e)) _entries.push_back(std::move(e));
}

bool RoutineRunner::RunOnce(Entry& e) {
  try {
    return e.routine.Step();
  } catch (const std::exception& ex) {
    Log::Error("Routine '{}' of {} stopped by an exception: {}", e.name, e.owner->TypeName(), ex.what());
  } catch (...) {
    Log::Error("Routine '{}' of {} stopped by an exception", e.name, e.owner->TypeName());
  }
  return false;
}

void RoutineRunner::Stop(const Component& owner, std::string_view name) {
  // A routine may stop itself, and erasing its entry here would destroy the coroutine frame that
  // is still executing.
  for (auto& e : _entries)
    if (e->owner == &owner && e->name == name) e->stopped = true;
}

void RoutineRunner::StopAll(const Component& owner) {
  for (auto& e : _entries)
    if (e->owner == &owner) e->stopped = true;
}

bool RoutineRunner::IsRunning(const Component& owner, std::string_view name) const {
  for (const auto& e : _entries)
    if (e->owner == &owner && e->name == name && !e->stopped && !e->routine.Done()) return true;
  return false;
}

void RoutineRunner::Step() {
  // Routines started during this pass ran to their first wait already; they join next frame.
  size_t count = _entries.size();
  for (size_t i = 0; i < count; ++i) {
    // Entries are held by pointer, so this reference survives the vector growing when a routine
    // starts another one.
    Entry& e = *_entries[i];
    if (e.stopped) continue;
    // The life check comes first, since the owner pointer must not be followed once it has
    // expired. An inactive owner ends the routine for good rather than pausing it.
    if (e.ownerLife.expired() || !e.owner->HasObject() || !e.owner->Object().ActiveInHierarchy()) {
      e.stopped = true;
      continue;
    }
    if (!RunOnce(e)) e.stopped = true;
  }
  std::erase_if(_entries, [](const std::unique_ptr<Entry>& e) { return e->stopped; });
}

}  // namespace shardshot
