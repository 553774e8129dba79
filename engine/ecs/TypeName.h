#pragma once
// Readable type names for messages: component types in errors, systems and fields in warnings.
#include <string>
#include <typeinfo>

namespace shardshot {

/// The demangled name of a type ("shardshot::TouchComponent").
std::string TypeName(const std::type_info& type);

/// The demangled name of T, computed once.
template <typename T>
const std::string& TypeName() {
  static const std::string name = TypeName(typeid(T));
  return name;
}

}  // namespace shardshot
