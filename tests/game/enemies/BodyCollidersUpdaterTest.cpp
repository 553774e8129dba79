// The collider tool and the smart-part conversion on small figures built in code: which pieces a
// part's capsule takes, how they are sorted into shells by the names above them, the order the
// lists are written in, the capsule's end points, and the faults the tool reports.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/anim/SkinnedMeshRenderer.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Primitives.h"
#include "game/enemies/BodyColliderUc.h"
#include "game/enemies/BodyCollidersUpdaterUc.h"
#include "game/enemies/EnemyUpdaterSMR_Uc.h"
#include "game/enemies/SmartBodyColliderUc.h"

namespace shardshot {
namespace {

using Axis = BodyCollidersUpdaterUc::Axis;

// Each test gets its own engine with a physics world, which the tool needs to find what a capsule
// overlaps. The helpers build under root; a test with several cases points it at a new enemy for
// each.
class BodyCollidersUpdaterTest : public ::testing::Test {
 protected:
  BodyCollidersUpdaterTest() {
    Log::SetQuiet(true);
    engine.AddModule(std::make_unique<PhysicsWorld>());
    root = &engine.CreateObject("Enemy");
  }

  /// A body part under the root with a standing capsule (height 2, radius 0.5) at `position`.
  SceneObject& Part(const std::string& name, const Vec3& position, bool smart = false) {
    SceneObject& part = engine.CreateObject(name, &root->GetTransform());
    part.GetTransform().SetLocalPosition(position);
    // The last argument is the axis, 1 for y, so the capsule reaches from 1 below the part to 1
    // above it. The piece positions in the tests are chosen against these limits.
    part.AddComponent<CapsuleCollider>(Vec3(0), 0.5f, 2.0f, 1);
    part.AddComponent<BodyColliderUc>();
    if (smart) part.AddComponent<SmartBodyColliderUc>();
    return part;
  }

  /// A piece of 0.1 a side at `local`, under the objects named in `path` ("Layer_1/Piece").
  SkinnedMeshRenderer& Piece(SceneObject& under, const std::string& path, const Vec3& local) {
    Transform* at = &under.GetTransform();
    // Names before the last are looked up first, so two pieces under Layer_0 share one parent; the
    // last is always created. For "Layer_1/Piece", 13 characters long, the first turn leaves start
    // at 8 and may reuse Layer_1; the second sets it to 14, past the end, which skips the search
    // and ends the loop.
    for (size_t start = 0; start <= path.size();) {
      size_t slash = path.find('/', start);
      std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
      start = slash == std::string::npos ? path.size() + 1 : slash + 1;
      Transform* next = start <= path.size() ? at->Find(name) : nullptr;
      at = next ? next : &engine.CreateObject(name, at).GetTransform();
    }
    // Position and scale go to the last object alone; those between keep their defaults, so the
    // position is measured from the part.
    at->SetLocalPosition(local);
    at->SetLocalScale(Vec3(0.1f));
    SkinnedMeshRenderer& r = at->Object().AddComponent<SkinnedMeshRenderer>();
    r.SetSharedMesh(Primitives::Cube());
    return r;
  }

  // The switches choose which lists a run writes: the layers of the body parts and the renderer
  // lists of the smart parts. Asking for the second on a part without a smart part makes the run
  // throw.
  BodyCollidersUpdaterUc& Tool(bool body, bool smart) {
    BodyCollidersUpdaterUc& tool = root->AddComponent<BodyCollidersUpdaterUc>();
    tool.updateBodyCollider = body;
    tool.updateSmartBodyCollider = smart;
    return tool;
  }

  // Paths make a failed comparison readable, and a dead reference shows up as a text that matches
  // no path instead of being followed.
  static std::vector<std::string> Names(const std::vector<Ref<SkinnedMeshRenderer>>& pieces) {
    std::vector<std::string> out;
    for (const auto& p : pieces) out.push_back(p ? p->GetTransform().PathFromRoot() : "<gone>");
    return out;
  }
  // A map loses the order of the layers, and a repeated name would overwrite the earlier entry.
  // LayerNames below keeps both, so order is checked with that.
  static std::map<std::string, std::vector<std::string>> Layers(const BodyColliderUc& part) {
    std::map<std::string, std::vector<std::string>> out;
    for (const auto& layer : part.layers) out[layer.name] = Names(layer.skinnedMeshRenderers);
    return out;
  }
  static std::vector<std::string> LayerNames(const BodyColliderUc& part) {
    std::vector<std::string> out;
    for (const auto& layer : part.layers) out.push_back(layer.name);
    return out;
  }

  Engine engine;
  SceneObject* root = nullptr;
};

// A piece goes into every shell whose name occurs in its path, its own name included. The part
// lists its shells from the highest number down, without empty ones. The smart part takes Layer_0
// as its main list and puts the others into the external list from Layer_1 up.
TEST_F(BodyCollidersUpdaterTest, PiecesAreSortedIntoTheShellsTheirPathsName) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;  // paths below the part, all inside its capsule
    std::vector<std::string> layerOrder;
    std::map<std::string, std::vector<std::string>> layers;
    std::vector<std::string> external, main;
  };
  const std::string at = "Enemy/Chest/";
  const Case cases[] = {
      {"a core and one coat",
       {"Layer_0/Piece_0", "Layer_3/Piece_1", "Layer_0/Piece_2"},
       {"Layer_3", "Layer_0"},
       {{"Layer_3", {at + "Layer_3/Piece_1"}}, {"Layer_0", {at + "Layer_0/Piece_0", at + "Layer_0/Piece_2"}}},
       {at + "Layer_3/Piece_1"},
       {at + "Layer_0/Piece_0", at + "Layer_0/Piece_2"}},
      {"every shell, outermost first, the smart part's coats innermost first",
       {"Layer_5/P5", "Layer_1/P1", "Layer_4/P4", "Layer_0/P0", "Layer_2/P2", "Layer_3/P3"},
       {"Layer_5", "Layer_4", "Layer_3", "Layer_2", "Layer_1", "Layer_0"},
       {{"Layer_5", {at + "Layer_5/P5"}},
        {"Layer_4", {at + "Layer_4/P4"}},
        {"Layer_3", {at + "Layer_3/P3"}},
        {"Layer_2", {at + "Layer_2/P2"}},
        {"Layer_1", {at + "Layer_1/P1"}},
        {"Layer_0", {at + "Layer_0/P0"}}},
       {at + "Layer_1/P1", at + "Layer_2/P2", at + "Layer_3/P3", at + "Layer_4/P4", at + "Layer_5/P5"},
       {at + "Layer_0/P0"}},
      {"a piece under Layer_1 whose own name has Layer_2 is in both",
       {"Layer_1/Piece_Layer_2", "Layer_0/Core"},
       {"Layer_2", "Layer_1", "Layer_0"},
       {{"Layer_2", {at + "Layer_1/Piece_Layer_2"}},
        {"Layer_1", {at + "Layer_1/Piece_Layer_2"}},
        {"Layer_0", {at + "Layer_0/Core"}}},
       {at + "Layer_1/Piece_Layer_2"},  // once: one breakable piece
       {at + "Layer_0/Core"}},
      {"a shell name deeper down counts too",
       {"Coat/Layer_4/Inner/Piece"},
       {"Layer_4"},
       {{"Layer_4", {at + "Coat/Layer_4/Inner/Piece"}}},
       {at + "Coat/Layer_4/Inner/Piece"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All chests stand at the origin, so pieces left from one case would lie in the next capsule
    // too; each enemy is therefore destroyed at the end of its turn.
    root = &engine.CreateObject("Enemy");
    SceneObject& chest = Part("Chest", Vec3(0), true);
    // Even six pieces run only from y -0.6 to 0.4, inside the capsule's -1 to 1, and cubes of 0.1
    // set 0.2 apart don't touch.
    for (size_t i = 0; i < c.pieces.size(); ++i) Piece(chest, c.pieces[i], Vec3(0, -0.6f + 0.2f * i, 0));
    BodyCollidersUpdaterUc& tool = Tool(true, true);
    tool.ConfigureColliders();
    EXPECT_TRUE(tool.successfully);
    const BodyColliderUc& part = *chest.GetComponent<BodyColliderUc>();
    EXPECT_EQ(LayerNames(part), c.layerOrder);
    EXPECT_EQ(Layers(part), c.layers);
    const SmartBodyColliderUc& smart = *chest.GetComponent<SmartBodyColliderUc>();
    EXPECT_EQ(Names(smart.externalRenderers), c.external);
    EXPECT_EQ(Names(smart.mainRenders), c.main);
    engine.DestroyImmediate(*root);
  }
}

// A piece belongs to the capsule it lies in, whatever it hangs under. The chest's capsule covers y
// 0 to 2 and the head's 2.5 to 4.5. The chin, at 3.5 - 1.6 = 1.9, therefore goes to the chest, and
// the piece at x 0.9, beyond the radius of 0.5, goes to neither.
TEST_F(BodyCollidersUpdaterTest, TheCapsuleTakesWhatItOverlapsAndNothingElse) {
  SceneObject& chest = Part("Chest", Vec3(0, 1, 0));
  SceneObject& head = Part("Head", Vec3(0, 3.5f, 0));
  Piece(chest, "Layer_0/Inside", Vec3(0, 0.4f, 0));
  Piece(chest, "Layer_1/Beside", Vec3(0.9f, 0, 0));  // hangs under the chest, outside its capsule
  Piece(head, "Layer_1/Chin", Vec3(0, -1.6f, 0));     // the head's, inside the chest's capsule
  Piece(head, "Layer_0/Skull", Vec3(0, 0, 0));
  // Its name holds Layer_2 and it lies in the capsule, but without a renderer it must not produce
  // a Layer_2 list.
  SceneObject& bare = engine.CreateObject("Layer_2 Stray", &chest.GetTransform());
  bare.AddComponent<CapsuleCollider>(Vec3(0), 0.1f, 0.2f, 1);  // a collider without a piece

  LogCapture log;
  Tool(true, false).ConfigureColliders();
  EXPECT_EQ(Layers(*chest.GetComponent<BodyColliderUc>()),
            (std::map<std::string, std::vector<std::string>>{{"Layer_1", {"Enemy/Head/Layer_1/Chin"}},
                                                             {"Layer_0", {"Enemy/Chest/Layer_0/Inside"}}}));
  EXPECT_EQ(Layers(*head.GetComponent<BodyColliderUc>()),
            (std::map<std::string, std::vector<std::string>>{{"Layer_0", {"Enemy/Head/Layer_0/Skull"}}}));
  // The chest's capsule meets itself, the stray collider and two pieces.
  EXPECT_TRUE(log.Contains("Size: 4 (Enemy/Chest)")) << log.Lines().size();
  // The temporary piece colliders are gone once the run is over.
  for (SkinnedMeshRenderer* piece : root->GetComponentsInChildren<SkinnedMeshRenderer>(true))
    EXPECT_EQ(piece->GetComponent<MeshCollider>(), nullptr) << piece->GetTransform().PathFromRoot();
}

// A piece that lies in a capsule but names no shell is reported and left out while the run goes
// on. A missing smart part stops the run with an exception instead.
TEST_F(BodyCollidersUpdaterTest, FaultsAreReportedAndLeaveThePartsAsTheyWere) {
  SceneObject& chest = Part("Chest", Vec3(0));
  Piece(chest, "Layer_0/Core", Vec3(0));
  Piece(chest, "Coat/Loose", Vec3(0, 0.3f, 0));  // names no shell
  SceneObject& arm = engine.CreateObject("Arm", &root->GetTransform());
  arm.GetTransform().SetLocalPosition(Vec3(5, 0, 0));
  BodyColliderUc& armPart = arm.AddComponent<BodyColliderUc>();  // no capsule: untouched
  // No piece here names Layer_9, so finding it after the run shows that the list wasn't rebuilt.
  armPart.layers.push_back({"Layer_9", {}});
  Piece(arm, "Layer_1/Sleeve", Vec3(0));

  {
    LogCapture log;
    Tool(true, false).ConfigureColliders();
    EXPECT_TRUE(log.Contains("MB ERROR? (Loose Coat Chest Enemy)"));
    EXPECT_EQ(Layers(*chest.GetComponent<BodyColliderUc>()),
              (std::map<std::string, std::vector<std::string>>{{"Layer_0", {"Enemy/Chest/Layer_0/Core"}}}));
    EXPECT_EQ(LayerNames(armPart), std::vector<std::string>{"Layer_9"});
  }

  // Smart lists asked for on a part without a smart part: refused before anything changes.
  BodyColliderUc& chestPart = *chest.GetComponent<BodyColliderUc>();
  // The first run filled this list. Emptied, it would show a second run that wrote layers before
  // noticing the missing smart part.
  chestPart.layers.clear();
  BodyCollidersUpdaterUc& tool = Tool(true, true);
  // The inner catch checks that the message names the part at fault, then rethrows so that the
  // outer check still sees the exception.
  EXPECT_THROW(
      {
        try {
          tool.ConfigureColliders();
        } catch (const std::runtime_error& e) {
          EXPECT_NE(std::string(e.what()).find("Enemy/Chest"), std::string::npos) << e.what();
          throw;
        }
      },
      std::runtime_error);
  EXPECT_FALSE(tool.successfully);
  EXPECT_TRUE(chestPart.layers.empty());
  for (SkinnedMeshRenderer* piece : root->GetComponentsInChildren<SkinnedMeshRenderer>(true))
    EXPECT_EQ(piece->GetComponent<MeshCollider>(), nullptr);
}

TEST_F(BodyCollidersUpdaterTest, CapsuleEndPointsLieOnItsOwnAxisInsideTheCaps) {
  struct Case {
    const char* name;
    Vec3 position, euler;  // the capsule's object
    Vec3 center;
    float radius, height;
    Axis axis;
    Vec3 local0, local1;  // the end points in the capsule's frame
  };
  const Case cases[] = {
      {"along y at the origin", Vec3(0), Vec3(0), Vec3(0), 0.5f, 2, Axis::YAxis, {0, -0.5f, 0}, {0, 0.5f, 0}},
      {"along y, moved and turned", {3, -2, 5}, {30, 45, 60}, Vec3(0), 0.5f, 2, Axis::YAxis, {0, -0.5f, 0}, {0, 0.5f, 0}},
      {"along x off centre, turned", {1, 2, 3}, {0, 90, 0}, {0.2f, 0.1f, 0}, 0.25f, 1.5f, Axis::XAxis,
       {-0.3f, 0.1f, 0}, {0.7f, 0.1f, 0}},
      {"along z, turned", {0, 1, 0}, {90, 0, 0}, Vec3(0), 0.5f, 3, Axis::ZAxis, {0, 0, -1}, {0, 0, 1}},
      {"shorter than its diameter: a sphere", {2, 0, 0}, Vec3(0), {0, 1, 0}, 0.5f, 0.6f, Axis::YAxis, {0, 1, 0},
       {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject& o = engine.CreateObject("Capsule");
    o.GetTransform().SetPosition(c.position);
    o.GetTransform().SetRotation(math::Euler(c.euler));
    CapsuleCollider& capsule = o.AddComponent<CapsuleCollider>(c.center, c.radius, c.height, static_cast<int>(c.axis));
    Vec3 p0, p1;
    BodyCollidersUpdaterUc::GetCapsuleSettings(capsule, c.radius, c.axis, p0, p1);
    // In the capsule's own frame the points don't depend on where the object stands or how it is
    // turned, so the table can hold plain numbers.
    const Vec3 local0 = o.GetTransform().InverseTransformPoint(p0);
    const Vec3 local1 = o.GetTransform().InverseTransformPoint(p1);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(local0[i], c.local0[i], 1e-4f) << i;
      EXPECT_NEAR(local1[i], c.local1[i], 1e-4f) << i;
    }
    const Vec3 world0 = o.GetTransform().TransformPoint(c.local0);
    EXPECT_NEAR(glm::length(p0 - world0), 0, 1e-4f);
  }
}

// Names run from the object up to the root, the reverse of PathFromRoot, with spaces between them.
// A name may itself hold a space, as "Piece 7" does, so the text can't be split back into names
// reliably.
TEST_F(BodyCollidersUpdaterTest, APathIsTheNamesUpToTheRoot) {
  SceneObject& chest = Part("Chest", Vec3(0));
  SkinnedMeshRenderer& piece = Piece(chest, "Layer_1/Piece 7", Vec3(0));
  EXPECT_EQ(BodyCollidersUpdaterUc::GetPath(piece.GetTransform()), "Piece 7 Layer_1 Chest Enemy");
  EXPECT_EQ(BodyCollidersUpdaterUc::GetPath(root->GetTransform()), "Enemy");
}

// The conversion works from the layer lists already on the part, not from capsules. Layer_0
// becomes the main list and the others join the external list in the order they are listed, here
// Layer_2 before Layer_1, whereas the collider tool starts from Layer_1.
TEST_F(BodyCollidersUpdaterTest, TheConversionGivesEveryPartASmartPartWithTheSamePieces) {
  SceneObject& chest = Part("Chest", Vec3(0));
  auto ref = [](SkinnedMeshRenderer& r) { return MakeRef(&r); };
  BodyColliderUc& part = *chest.GetComponent<BodyColliderUc>();
  part.animationType = BodyColliderUc::AnimationType::LeftKick;
  part.layers = {{"Layer_2", {ref(Piece(chest, "Layer_2/A", Vec3(0))), ref(Piece(chest, "Layer_2/B", Vec3(0)))}},
                 {"Layer_0", {ref(Piece(chest, "Layer_0/Core", Vec3(0)))}},
                 {"Layer_1", {ref(Piece(chest, "Layer_1/C", Vec3(0)))}}};
  SceneObject& head = Part("Head", Vec3(0, 3, 0), true);  // converted already: kept as it is
  // This smart part has an empty main list although the head's layers hold a core piece.
  // Converting the head again would fill it, which the last checks would catch.
  SmartBodyColliderUc& headSmart = *head.GetComponent<SmartBodyColliderUc>();
  headSmart.reactorAnimationType = BodyColliderUc::AnimationType::HeadKick;
  head.GetComponent<BodyColliderUc>()->layers = {{"Layer_0", {ref(Piece(head, "Layer_0/Skull", Vec3(0)))}}};

  LogCapture log;
  root->AddComponent<EnemyUpdaterSMR_Uc>().RefactorOldClass();
  EXPECT_TRUE(log.Contains("Update enemy successful"));
  // The updater takes itself off the enemy once its work is done.
  EXPECT_EQ(root->GetComponent<EnemyUpdaterSMR_Uc>(), nullptr);

  ASSERT_EQ(chest.GetComponents<SmartBodyColliderUc>().size(), 1u);
  const SmartBodyColliderUc& smart = *chest.GetComponent<SmartBodyColliderUc>();
  EXPECT_EQ(Names(smart.externalRenderers),
            (std::vector<std::string>{"Enemy/Chest/Layer_2/A", "Enemy/Chest/Layer_2/B", "Enemy/Chest/Layer_1/C"}));
  EXPECT_EQ(Names(smart.mainRenders), std::vector<std::string>{"Enemy/Chest/Layer_0/Core"});
  EXPECT_EQ(smart.reactorAnimationType, BodyColliderUc::AnimationType::LeftKick);
  // Both the new smart part and the old part are left disabled after the conversion.
  EXPECT_FALSE(smart.Enabled());
  EXPECT_FALSE(part.Enabled());

  ASSERT_EQ(head.GetComponents<SmartBodyColliderUc>().size(), 1u);
  EXPECT_TRUE(headSmart.mainRenders.empty());
  EXPECT_EQ(headSmart.reactorAnimationType, BodyColliderUc::AnimationType::HeadKick);
}

}  // namespace
}  // namespace shardshot
