#pragma once
// A debug dump of a live object tree in the template format: names, tags, layers, poses and every
// component's described fields. References are written as paths from their root object.
#include <nlohmann/json.hpp>

namespace shardshot {

class SceneObject;

/// The object and its children as a template node.
nlohmann::json DumpTree(const SceneObject& object);

}  // namespace shardshot
