#pragma once
// Routines: resumable per-component tasks on C++20 coroutines, stepped once per frame after the
// updates. A routine waits with `co_await Wait::Seconds(s)` (scaled game time),
// `Wait::RealSeconds(s)`, `Wait::Frames(n)`, `Wait::Until(pred)`, or awaits another routine.
// Write routines as member functions (`Routine Blink();`); a capturing lambda coroutine would
// outlive its captures.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace shardshot {

class Component;

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  /// What a suspended routine waits for.
  struct WaitFor {
    enum class Kind { None, Frames, Seconds, RealSeconds, Until, Child } kind = Kind::None;
    int frames = 0;
    double until = 0;  // deadline in scaled or real seconds
    int setInFrame = -1;  // a wait is first checked in the frame after the one that set it
    std::function<bool()> predicate;
  };

  struct promise_type {
    WaitFor wait;
    std::unique_ptr<Routine> child;
    std::exception_ptr error;
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };

  Routine() = default;
  explicit Routine(Handle h) : _handle(h) {}
  Routine(Routine&& o) noexcept : _handle(std::exchange(o._handle, {})) {}
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  ~Routine();

  bool Valid() const { return static_cast<bool>(_handle); }
  bool Done() const { return !_handle || _handle.done(); }
  /// Resumes when its wait is over (or for the first time); returns true while it still runs.
  /// Rethrows an exception the routine let escape.
  bool Step();

  // Awaiting a routine runs it as a child; the parent resumes once the child ends.
  bool await_ready() const noexcept { return Done(); }
  void await_suspend(Handle parent);
  void await_resume() const noexcept {}

 private:
  bool WaitIsOver(WaitFor& w);
  Handle _handle;
};

/// The waits a routine can co_await.
namespace Wait {
struct Awaiter {
  Routine::WaitFor wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};
/// Scaled game seconds (stands still at time scale 0).
Awaiter Seconds(float seconds);
/// Real seconds, whatever the time scale.
Awaiter RealSeconds(float seconds);
/// A number of frames; Frames(1) resumes in the next frame.
Awaiter Frames(int frames);
inline Awaiter NextFrame() { return Frames(1); }
/// Checks once per frame until the predicate holds.
Awaiter Until(std::function<bool()> predicate);
}  // namespace Wait

/// The engine's list of running routines, stepped once per frame in start order.
class RoutineRunner {
 public:
  void Start(Component& owner, std::string name, Routine routine);
  void Stop(const Component& owner, std::string_view name);
  void StopAll(const Component& owner);
  bool IsRunning(const Component& owner, std::string_view name) const;
  /// Advances every routine whose wait is over; ends those whose owner is gone or inactive.
  void Step();
  size_t Count() const { return _entries.size(); }

 private:
  struct Entry {
    Component* owner;
    std::weak_ptr<const void> ownerLife;
    std::string name;
    Routine routine;
    bool stopped = false;
  };
  bool RunOnce(Entry& e);
  std::vector<std::unique_ptr<Entry>> _entries;
};

}  // namespace shardshot
