#pragma once
// The error the entity store raises when it is used wrongly: a missing component, a dead
// entity, an unbound filter, a system group driven out of order. These are programming faults.
#include <stdexcept>

namespace shardshot {

class EcsError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

}  // namespace shardshot
