#pragma once
// Internal to the physics module: contacts and triggers, in two steps after each physics step.
// Collect reads the manifolds Bullet keeps into the step's records (a pair entering, staying or
// exiting) and remembers the pairs across steps; Deliver then calls the call-ins of both objects
// of every record. Apart, a step's contacts can be read before any game code runs, and a
// call-in that changes the world cannot change what the step found.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"

class btCollisionDispatcher;
class btPersistentManifold;

namespace shardshot {

class Collider;
class PhysicsWorldImpl;

class PhysicsContacts {
 public:
  enum class Phase { Enter, Stay, Exit };
  /// One call-in due on both colliders of a pair, from a's side and from b's.
  struct Record {
    Phase phase;
    bool trigger;
    Collider* a;
    Collider* b;
    uint32_t idA, idB;  // the Bullet objects a and b were in when the record was made
    Vec3 point{0};
    Vec3 normal{0};  // from b toward a
    float impulse = 0;
  };

  /// Replaces the records with those of the step Bullet just made: pairs that began touching,
  /// pairs still touching (unless both sides rest) and pairs that parted. A pair ends silently
  /// when one side left the world.
  void Collect(btCollisionDispatcher& dispatcher);
  /// Calls the call-ins of the records on both sides, in record order. Stops when a call-in
  /// empties the world, and skips a record once a side of it has left the world.
  void Deliver(const PhysicsWorldImpl& world);

  /// The records of the last step.
  const std::vector<Record>& Records() const { return _records; }
  /// Forgets every pair, as the world is emptied; nothing exits.
  void Clear() { _pairs.clear(); }

 private:
  struct Pair {
    uint32_t step = 0;
    Collider* a = nullptr;
    Collider* b = nullptr;
    uint32_t idA = 0, idB = 0;  // where a and b were placed: a stale id means one left the world
    std::weak_ptr<const void> lifeA, lifeB;
    bool trigger = false;
    bool compoundA = false, compoundB = false;  // the side's collider may change with the part touched
  };
  struct Touching {
    btPersistentManifold* manifold;
    int id0, id1;
  };

  std::unordered_map<uint64_t, Pair> _pairs;
  std::vector<Touching> _touching;  // manifolds with points this step
  std::vector<Record> _records;
  uint32_t _step = 0;
};

}  // namespace shardshot
