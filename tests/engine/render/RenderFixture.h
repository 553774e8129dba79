#pragma once
// A headless engine with a 720x1280 device and a render module that gathers frames without
// drawing them, with helpers that place a camera and cubes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceModule.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderModule.h"

namespace shardshot::testing {

class RenderFixture : public ::testing::Test {
 protected:
  explicit RenderFixture(std::unique_ptr<RenderModule> module = std::make_unique<RenderModule>()) {
    Log::SetQuiet(true);
    engine.AddModule(std::make_unique<DeviceModule>(720, 1280));
    render = module.get();
    engine.AddModule(std::move(module));
    engine.SetRendering(true);
  }

  /// A main camera at `position` looking at `target`.
  Camera& MakeCamera(const Vec3& position = Vec3(0, 0, -10), const Vec3& target = Vec3(0)) {
    SceneObject& o = engine.CreateObject("Main Camera");
    o.SetTag("MainCamera");
    o.GetTransform().SetPosition(position);
    o.GetTransform().LookAt(target);
    return o.AddComponent<Camera>();
  }

  MeshRenderer& MakeCube(const Vec3& position, const Material& material, Transform* parent = nullptr,
                         float size = 1) {
    SceneObject& o = engine.CreateObject("Cube", parent);
    o.GetTransform().SetPosition(position);
    o.GetTransform().SetLocalScale(Vec3(size));
    return o.AddComponent<MeshRenderer>(Primitives::Cube(), material);
  }

  const RenderFrame& Frame() {
    engine.Step();
    return render->LastFrame();
  }

  Engine engine;
  RenderModule* render = nullptr;
};

}  // namespace shardshot::testing
