#pragma once
// A level system: game logic that runs over the world once per frame inside a SystemGroup.
// Every phase is optional. A system lists its injectable fields once, in Inject:
//   void Inject(Injector& in) override { in(_world); in(_camera); in(_touchFilter); }
#include <string>

namespace shardshot {

class Injector;

class System {
 public:
  virtual ~System() = default;

  /// Hands each injectable field to the injector; called once, before any system's Init.
  virtual void Inject(Injector&) {}
  /// Runs once when the group is initialised, in the order systems were added.
  virtual void Init() {}
  /// Runs once per group run, in the order systems were added.
  virtual void Run() {}
  /// Runs once when the group is destroyed, in the order systems were added.
  virtual void Destroy() {}
  /// The name used in log lines; by default the class name.
  virtual std::string Name() const;
};

}  // namespace shardshot
