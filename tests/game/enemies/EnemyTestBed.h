#pragma once
// Small enemies built in code inside the booted test level, far from the level's own enemies:
// a root with an EnemyUc and the "Enemy" animation controller, and body parts whose pieces hang
// under "Layer_<n>" children the way the voxel builder lays them out, with their layers listed
// the way the collider tool lists them, and the queue-fire parts that the tool gives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimController.h"
#include "engine/anim/RagdollPuppet.h"
#include "engine/core/Layers.h"
#include "engine/anim/SkinnedMeshRenderer.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshHolder.h"
#include "engine/render/Primitives.h"
#include "game/enemies/BodyColliderUc.h"
#include "game/enemies/EnemyUc.h"
#include "game/enemies/PuppetControllerUc.h"
#include "game/enemies/SmartBodyColliderUc.h"
#include "game/base/GEventPool.h"
#include "game/level/GameEvents.h"
#include "game/level/LevelManager.h"
#include "game/services/AnalyticsManager.h"
#include "game/services/SoundManager.h"
#include "tests/game/fixture/LevelFixture.h"

namespace shardshot {

class EnemyTestBed : public LevelFixture {
 protected:
  void SetUp() override {
    StartLevel();
    // The three-shot rule would end most multi-hit cases early; its own test switches it on.
    AnalyticsManager::Instance()._threeShotsState = ThreeShotsState::No;
    SoundManager::Instance().debug = true;
    Time::Get().timeScale = 1;
  }

  /// An inactive enemy root at `position`; call Activate once its parts are added.
  EnemyUc& MakeEnemy(const Vec3& position, bool animated = true) {
    SceneObject& root = engine->CreateObject("TestEnemy");
    root.SetActive(false);
    root.GetTransform().SetPosition(position);
    EnemyUc& enemy = root.AddComponent<EnemyUc>();
    enemy.explosionTemplate = TemplateRef{"effects/Boom"};
    if (animated) {
      SceneObject& model = engine->CreateObject("Model", &root.GetTransform());
      model.AddComponent<AnimController>().controller = "Enemy";
    }
    return enemy;
  }

  /// A body part under `parent` with `layerCount` layers of `piecesPerLayer` pieces.
  BodyColliderUc& AddPart(Transform& parent, const std::string& name, int layerCount, int layerHealth,
                          const Vec3& localPosition = Vec3(0, 1, 0), int piecesPerLayer = 2) {
    SceneObject& part = engine->CreateObject(name, &parent);
    part.GetTransform().SetLocalPosition(localPosition);
    part.AddComponent<CapsuleCollider>();
    for (int n = 0; n < layerCount; ++n) {
      SceneObject& layer = engine->CreateObject("Layer_" + std::to_string(n), &part.GetTransform());
      for (int p = 0; p < piecesPerLayer; ++p) {
        SceneObject& piece = engine->CreateObject("Piece", &layer.GetTransform());
        piece.GetTransform().SetLocalPosition(Vec3(0.1f * p, 0.1f * n, 0));
        piece.AddComponent<SkinnedMeshRenderer>().SetSharedMesh(Primitives::Cube());
      }
    }
    BodyColliderUc& collider = part.AddComponent<BodyColliderUc>();
    // Outermost first, as the collider tool writes them.
    for (int n = layerCount - 1; n >= 0; --n) {
      BodyColliderUc::LayerStruct& layer = collider.layers.emplace_back();
      layer.name = "Layer_" + std::to_string(n);
      for (SkinnedMeshRenderer* r :
           part.GetTransform().Find(layer.name)->Object().GetComponentsInChildren<SkinnedMeshRenderer>(true))
        layer.skinnedMeshRenderers.push_back(MakeRef(r));
    }
    collider.layerHealth = layerHealth;
    collider.beautifulDestroy = false;
    return collider;
  }

  /// A ragdoll enemy: a floating root body with a puppet and the puppet controller.
  EnemyUc& MakeRagdoll(const Vec3& position) {
    EnemyUc& enemy = MakeEnemy(position);
    SceneObject& root = enemy.Object();
    root.AddComponent<BoxCollider>(Vec3(0, 1, 0), Vec3(0.4f, 1.8f, 0.4f));
    root.AddComponent<Rigidbody>().SetUseGravity(false);
    enemy.puppet = MakeRef(&root.AddComponent<RagdollPuppet>());
    root.AddComponent<PuppetControllerUc>();
    return enemy;
  }

  /// Gives a part made by AddPart its queue-fire model the way the collider tool does: the
  /// pieces of layers 1, 2, ... joined in that order as the breakable ones, and layer 0 as the
  /// core. The pieces go on the "VisiblePart" layer that shots follow.
  SmartBodyColliderUc& AddSmartPart(BodyColliderUc& part) {
    SmartBodyColliderUc& smart = part.Object().AddComponent<SmartBodyColliderUc>();
    smart.reactorAnimationType = part.animationType;
    std::vector<Transform*> layers;
    for (Transform* child : part.GetTransform().Children())
      if (child->Object().Name().rfind("Layer_", 0) == 0) layers.push_back(child);
    std::sort(layers.begin(), layers.end(),
              [](Transform* a, Transform* b) { return a->Object().Name() < b->Object().Name(); });
    for (Transform* layer : layers) {
      const bool core = layer->Object().Name() == "Layer_0";
      for (SkinnedMeshRenderer* r : layer->Object().GetComponentsInChildren<SkinnedMeshRenderer>(true)) {
        r->Object().SetLayer(Layers::VisiblePart);
        (core ? smart.mainRenders : smart.externalRenderers).push_back(MakeRef(r));
      }
    }
    return smart;
  }

  /// Switches the enemy on and runs a frame so that everything has started.
  void Activate(EnemyUc& enemy) {
    enemy.Object().SetActive(true);
    Step();
  }

  /// Objects named `name` alive now.
  int CountObjects(const std::string& name) const {
    int n = 0;
    for (SceneObject* o : engine->Objects())
      if (o->Name() == name && !o->IsDestroyed()) ++n;
    return n;
  }

  /// Frames for `seconds` of real (and, at scale 1, game) time.
  static int Frames(float seconds) { return static_cast<int>(seconds * 60.0f + 0.5f); }
};

/// Counts the achievement banners' events.
struct BannerEvents {
  std::shared_ptr<int> headshots = std::make_shared<int>(0);
  std::shared_ptr<int> perfectShots = std::make_shared<int>(0);
  BannerEvents() {
    GEventPool::AddListener<AchievementEvents::HeadshotEvent>([h = headshots](const auto&) { ++*h; });
    GEventPool::AddListener<AchievementEvents::PerfectShotEvent>([p = perfectShots](const auto&) { ++*p; });
  }
  int Headshots() const { return *headshots; }
  int PerfectShots() const { return *perfectShots; }
};

}  // namespace shardshot
