#pragma once
// Clips and controller definitions by name from the content folder: "enemy/Walk" is
// content/anim/clips/enemy/Walk.json, "Enemy" is content/anim/controllers/Enemy.json. Each is
// read and checked once; a broken file is reported once (file, place, fault) and loads as null.
#include <memory>
#include <string_view>

#include "engine/anim/AnimClip.h"
#include "engine/anim/AnimControllerData.h"

namespace shardshot {

class AnimLibrary {
 public:
  /// The clip named `name`, or null.
  static std::shared_ptr<const AnimClip> Clip(std::string_view name);
  /// The controller definition named `name`, or null.
  static std::shared_ptr<const AnimControllerData> Controller(std::string_view name);
  /// Forgets what was read (tests that rewrite files).
  static void ClearCache();
};

}  // namespace shardshot
