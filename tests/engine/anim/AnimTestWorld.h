#pragma once
// A running engine with physics and the game's content folder, for figure and puppet tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/anim/AnimLibrary.h"
#include "engine/anim/AnimRegistration.h"
#include "engine/anim/VoxelHumanoid.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/ContentLocation.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Resources.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderModule.h"

namespace shardshot::test {

inline void RegisterEverything() {
  auto& r = ComponentRegistry::Global();
  RegisterPhysicsComponents(r);
  RegisterRenderComponents(r);
  RegisterAnimComponents(r);
  RegisterAnimBuilders();
}

class AnimTestWorld : public testing::Test {
 protected:
  void SetUp() override {
    RegisterEverything();
    AnimLibrary::ClearCache();
    engine.AddModule(std::make_unique<PhysicsWorld>());
  }
  void TearDown() override { AnimLibrary::ClearCache(); }

  /// A wide static floor whose top is at y = 0.
  SceneObject& Ground() {
    SceneObject& g = engine.CreateObject("Ground");
    g.SetLayer(Layers::Ground);
    g.GetTransform().SetPosition(Vec3(0, -0.5f, 0));
    g.AddComponent<BoxCollider>(Vec3(0), Vec3(40, 1, 40));
    return g;
  }
  /// A voxel figure built from these params, standing at `position`.
  SceneObject& Figure(const nlohmann::json& params = nlohmann::json::object(), const Vec3& position = Vec3(0)) {
    ContentErrors errors;
    Template t(VoxelHumanoid::Build(params, "test", "params", errors), "test");
    EXPECT_TRUE(errors.Empty()) << (errors.Empty() ? "" : errors.Messages()[0]);
    return t.Instantiate(engine, position, math::Identity());
  }

  Resources resources{DefaultContentDir()};
  Engine engine;
};

}  // namespace shardshot::test
