#pragma once
// A scene's sky, ambient light and fog, authored on an object: when it becomes active its
// settings become the render module's. Switching between environments is switching objects.
#include "engine/core/Component.h"
#include "engine/render/RenderSettings.h"

namespace shardshot {

class Environment : public Component {
  SHARDSHOT_COMPONENT(Environment)
 public:
  RenderSettings settings;

  void Describe(Fields& f) override { settings.Describe(f); }
  void OnEnable() override { Apply(); }
  /// Makes these settings the scene's now.
  void Apply();
};

}  // namespace shardshot
