/*
 * Looks up shared objects by exact type for pointer fields; a type that is missing gives null and
 * one warning per injector.
 */
#include "engine/ecs/Injector.h"

#include "engine/core/Log.h"
#include "engine/ecs/TypeName.h"

namespace shardshot {

void* Injector::Find(const std::type_info& type) {
  if (auto found = _objects.find(type); found != _objects.end()) return found->second;
  if (_warned.insert(type).second)
    Log::Warning("{}: no shared object of type {} was injected; the field stays null", _systemName,
                 TypeName(type));
  return nullptr;
}

}  // namespace shardshot
