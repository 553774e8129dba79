/*
 * Names a system after its dynamic type, so derived classes differ.
 */
#include "engine/ecs/System.h"

#include "engine/ecs/TypeName.h"

#include <typeinfo>

namespace shardshot {

std::string System::Name() const { return TypeName(typeid(*this)); }

}  // namespace shardshot
