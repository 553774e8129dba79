/*
 * Copies the component's settings as a whole over the render module's, or just logs a debug line
 * when the engine has none.
 */
#include "engine/render/Environment.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/RenderModule.h"

namespace shardshot {

void Environment::Apply() {
  if (auto* render = Object().GetEngine().GetModule<RenderModule>())
    render->Settings() = settings;
  else
    Log::Debug("Environment on '{}': no render module, nothing to apply", Object().Name());
}

}  // namespace shardshot
