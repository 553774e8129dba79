// The voxel figure builder: bones, body parts with capsules, pieces sorted into shells, and the
// faults its params can have.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "AnimTestWorld.h"
#include "engine/anim/AnimController.h"
#include "engine/anim/RagdollPuppet.h"
#include "engine/anim/SkinnedMeshRenderer.h"
#include "engine/core/Log.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Rigidbody.h"

using namespace shardshot;

namespace {

// The shell a piece belongs to, read from the names on its path the way the damage models do.
int LayerOf(const Transform& piece) {
  // Climbs from the piece to the root, so the nearest name holding "Layer_k", the piece's own
  // included, decides. The numbers tried stop at 5, the most shells the params allow. A piece
  // under no shell gives -1, which one caller treats as a failure and the other as not part of the
  // core.
  for (const Transform* t = &piece; t; t = t->Parent())
    for (int k = 0; k <= 5; ++k)
      if (t->Object().Name().find("Layer_" + std::to_string(k)) != std::string::npos) return k;
  return -1;
}

class VoxelHumanoidTest : public test::AnimTestWorld {};

TEST_F(VoxelHumanoidTest, BuildsBonesBodyPartsAndPiecesInShells) {
  struct Case {
    const char* params;
    int shells;
  };
  // Each case says how many coats to expect over the core: shells 3 must reach Layer_3, and the
  // two cases that leave shells out must come out with 2.
  for (Case c : {Case{"{}", 2}, Case{R"({"shells": 1})", 1}, Case{R"({"shells": 3, "pieceSize": 4})", 3},
                 Case{R"({"height": 2.4, "cubeSize": 0.08})", 2}}) {
    SCOPED_TRACE(c.params);
    SceneObject& figure = Figure(nlohmann::json::parse(c.params));
    Transform& root = figure.GetTransform();
    ASSERT_TRUE(root.Find("Model"));
    EXPECT_TRUE(root.Find("Model")->Object().GetComponent<AnimController>());
    EXPECT_TRUE(figure.GetComponent<Rigidbody>());
    EXPECT_TRUE(figure.GetComponent<RagdollPuppet>());
    EXPECT_EQ(figure.GetComponent<RagdollPuppet>()->muscles.size(), VoxelHumanoid::BoneNames().size());

    for (const std::string& bone : VoxelHumanoid::BoneNames()) {
      Transform* body = root.Find("Puppet/" + bone);
      ASSERT_TRUE(body) << bone;
      EXPECT_TRUE(body->Object().GetComponent<CapsuleCollider>()) << bone;
      EXPECT_TRUE(body->Object().GetComponent<Rigidbody>()) << bone;
      // The hips are the base of the ragdoll and have no hinge, while every other body needs one.
      // Comparing the two truths catches both a missing hinge and one too many on the hips.
      EXPECT_EQ(body->Object().GetComponent<HingeJoint>() != nullptr, bone != "Hips") << bone;
      EXPECT_EQ(body->Object().Layer(), Layers::Enemy);
    }
    EXPECT_TRUE(root.Find("Model/Hips/Chest/Head"));
    EXPECT_TRUE(root.Find("Model/Hips/LeftUpperLeg/LeftLowerLeg"));
    EXPECT_EQ(root.Find("Puppet/Chest")->Object().GetComponent<HingeJoint>()->ConnectedBody(),
              root.Find("Puppet/Hips")->Object().GetComponent<Rigidbody>());

    auto pieces = figure.GetComponentsInChildren<SkinnedMeshRenderer>();
    EXPECT_GE(pieces.size(), 40u);
    EXPECT_LE(pieces.size(), 120u);
    std::map<int, int> perLayer;
    std::map<std::string, int> corePerBone;
    for (SkinnedMeshRenderer* p : pieces) {
      int layer = LayerOf(p->GetTransform());
      ASSERT_GE(layer, 0) << p->GetTransform().PathFromRoot();
      // LayerOf accepts a match anywhere up the path, so this pins the shell as the direct parent.
      // The bone check below relies on it, since it takes the parent's parent as the body.
      EXPECT_EQ(p->GetTransform().Parent()->Object().Name(), "Layer_" + std::to_string(layer));
      ++perLayer[layer];
      ASSERT_EQ(p->bones.size(), 1u);
      EXPECT_EQ(p->bones[0].Get(), p->GetTransform().Parent()->Parent()) << "a piece moves with the body it hangs under";
      EXPECT_EQ(p->Object().Layer(), Layers::VisiblePart);
      if (layer == 0) ++corePerBone[p->bones[0]->Object().Name()];
    }
    // Indexing the map adds a zero entry for a missing shell, so the two checks belong together:
    // this one proves the outermost coat has pieces, and the highest key then proves that no piece
    // lies beyond it. With shells 3, Layer_3 is filled and there is no Layer_4.
    EXPECT_GT(perLayer[c.shells], 0) << "the outermost coat is Layer_" << c.shells;
    EXPECT_EQ(perLayer.rbegin()->first, c.shells);
    // Every body part keeps a core, so the figure still reads once its coats are gone.
    for (const std::string& bone : VoxelHumanoid::BoneNames()) EXPECT_GT(corePerBone[bone], 0) << bone;
    engine.DestroyImmediate(figure);
  }
}

TEST_F(VoxelHumanoidTest, TheCoreAloneStillSpansTheFigure) {
  SceneObject& figure = Figure();
  engine.Step();
  // Both boxes start inside out, min at 1e9 and max at -1e9, so the first corner put in replaces
  // both ends and the origin does not slip in by default.
  Bounds all{Vec3(1e9f), Vec3(-1e9f)}, core{Vec3(1e9f), Vec3(-1e9f)};
  for (SkinnedMeshRenderer* p : figure.GetComponentsInChildren<SkinnedMeshRenderer>()) {
    Bounds b = p->WorldBounds();
    all.Encapsulate(b.min);
    all.Encapsulate(b.max);
    if (LayerOf(p->GetTransform()) == 0) {
      core.Encapsulate(b.min);
      core.Encapsulate(b.max);
    }
  }
  EXPECT_NEAR(all.Size().y, 1.8f, 0.05f);
  // With the plain figure about 1.8 high, the core must be more than about 1.44 high on its own.
  EXPECT_GT(core.Size().y, 0.8f * all.Size().y);
  EXPECT_GT(core.Size().x, 0.6f * all.Size().x);
}

TEST_F(VoxelHumanoidTest, EqualPiecesShareOneMeshAcrossFigures) {
  SceneObject& a = Figure();
  SceneObject& b = Figure(nlohmann::json::object(), Vec3(2, 0, 0));
  auto pa = a.GetComponentsInChildren<SkinnedMeshRenderer>();
  auto pb = b.GetComponentsInChildren<SkinnedMeshRenderer>();
  ASSERT_EQ(pa.size(), pb.size());
  // Pointers are compared, so equal but separate meshes would fail. Pieces are paired by index,
  // which needs both figures to list them in the same order. The second figure stands 2 units
  // away, so a piece's place in the world must not enter its mesh.
  for (size_t i = 0; i < pa.size(); ++i) EXPECT_EQ(pa[i]->SharedMesh(), pb[i]->SharedMesh());
}

TEST_F(VoxelHumanoidTest, AFigureWithoutAPuppetHangsItsPartsOnTheAnimatedBones) {
  SceneObject& figure = Figure(nlohmann::json{{"puppet", false}});
  EXPECT_FALSE(figure.GetTransform().Find("Puppet"));
  EXPECT_FALSE(figure.GetComponent<Rigidbody>());
  // In a full figure the bodies under Puppet carry the capsules. With no puppet, the animated bone
  // itself must hold the capsule and the core shell.
  Transform* head = figure.GetTransform().Find("Model/Hips/Chest/Head");
  ASSERT_TRUE(head);
  EXPECT_TRUE(head->Object().GetComponent<CapsuleCollider>());
  EXPECT_TRUE(head->Find("Layer_0"));
}

TEST_F(VoxelHumanoidTest, ATemplateNamesTheBuilderWithItsParams) {
  Resources own(std::filesystem::temp_directory_path());
  ContentErrors errors;
  nlohmann::json node = {{"name", "Grunt"}, {"builder", "VoxelHumanoid"},
                         {"params", {{"palette", {{"shirt", "#e04040"}}}, {"controller", "Enemy"}}}};
  TemplateNode root = ParseTemplateNode(node, "enemies/Grunt.json", "", errors, nullptr, ComponentRegistry::Global());
  // Parsing and validation add to the same error list, so one check after both covers them. The
  // text streamed into the assertion is evaluated only on failure, so an empty list is never
  // indexed.
  ValidateTemplate(root, errors, ComponentRegistry::Global());
  ASSERT_TRUE(errors.Empty()) << errors.Messages()[0];
  EXPECT_EQ(root.name, "Grunt");
}

// A figure's whole build as text: every node of the template with its pose, layer and
// component fields, then every piece's mesh and colour once instantiated. Numbers are rounded to
// a tenth of a millimetre, so the text stands for what is built rather than for a float's last bit.
void Write(std::string& out, const nlohmann::json& j) {
  // Only floating point numbers are rounded; whole numbers, strings and booleans go through dump
  // unchanged. With four decimals, 0.500004 and 0.5 both become 0.5000, so such a difference
  // leaves the digest alone.
  if (j.is_number_float()) {
    char number[32];
    std::snprintf(number, sizeof number, "%.4f", j.get<double>());
    out += number;
  } else if (j.is_array() || j.is_object()) {
    out += j.is_array() ? "[" : "{";
    // The json library keeps object keys sorted, so the order in which fields were set does not
    // reach the text, while the order of array elements does.
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (j.is_object()) out += it.key() + ":";
      Write(out, *it);
      out += ",";
    }
    out += j.is_array() ? "]" : "}";
  } else {
    out += j.dump();
  }
}
void Write(std::string& out, const Vec3& v) { Write(out, nlohmann::json{v.x, v.y, v.z}); }
void Write(std::string& out, const Vec4& v) { Write(out, nlohmann::json{v.x, v.y, v.z, v.w}); }

// Writes a node, then its components, then its children, depth first. The indent grows with depth,
// so moving a node down a level changes the text even if its own values stay the same. The order
// of siblings and of components counts too.
void Write(std::string& out, const TemplateNode& node, int depth) {
  out += std::string(depth, ' ') + node.name + " tag " + node.tag + " layer " + std::to_string(node.layer) +
         (node.active ? " active" : " inactive") + " at ";
  Write(out, node.position);
  Write(out, Vec4(node.rotation.x, node.rotation.y, node.rotation.z, node.rotation.w));
  Write(out, node.scale);
  out += " " + node.source + " " + node.jsonPath + "\n";
  for (const ComponentSpec& c : node.components) {
    // The mark tells only that the component has a setup in code, not what that does, so the text
    // of the built pieces is needed as well to show its effect.
    out += std::string(depth + 1, ' ') + "+" + c.type + (c.init ? " (set in code) " : " ");
    Write(out, c.fields);
    out += "\n";
  }
  for (const TemplateNode& child : node.children) Write(out, child, depth + 1);
}

// Each byte is XORed in before the multiply, and the product wraps modulo 2^64 as unsigned
// arithmetic does. Reading the text as unsigned char keeps bytes above 127 from being
// sign-extended. The result is padded to 16 digits, so a leading zero survives, as in
// 0b29f7370d869d43 below; the seventeenth char holds the terminator.
std::string Digest(const std::string& text) {
  uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (unsigned char ch : text) h = (h ^ ch) * 1099511628211ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return hex;
}

// The figure a set of params builds, digested. A change here means every enemy's figure changed:
// its bones, its body parts or which cube went into which piece. If that was meant, the new
// digests are printed by the failure.
TEST_F(VoxelHumanoidTest, BuildsTheSameFigureFromTheSameParams) {
  struct Case {
    const char* params;
    const char* digest;
  };
  const Case cases[] = {
      {"{}", "5812955a02627057"},
      {R"({"puppet": false})", "9086a387172a76d3"},
      {R"({"shells": 3, "pieceSize": 4, "mode": "Kinematic"})", "0b29f7370d869d43"},
      {R"({"height": 2.4, "cubeSize": 0.08, "pieceSize": 4, "proportions": {"neck": 0.01}})", "58d9f178911a96c0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params);
    ContentErrors errors;
    Template figure(VoxelHumanoid::Build(nlohmann::json::parse(c.params), "test", "params", errors), "test");
    ASSERT_TRUE(errors.Empty()) << errors.Messages()[0];
    std::string text;
    Write(text, figure.Root(), 0);
    SceneObject& built = figure.Instantiate(engine);
    for (SkinnedMeshRenderer* piece : built.GetComponentsInChildren<SkinnedMeshRenderer>()) {
      text += piece->GetTransform().PathFromRoot() + " colour ";
      Write(text, Vec4(piece->GetMaterial().color));
      const Mesh& mesh = *piece->SharedMesh();
      // One index runs through positions, normals and colours, so a piece's mesh must have a
      // normal and a colour for each vertex. Vertex and index order enter the digest as well: a
      // mesh that looks the same but lists its faces in another order counts as changed.
      for (size_t i = 0; i < mesh.positions.size(); ++i) {
        Write(text, mesh.positions[i]);
        Write(text, mesh.normals[i]);
        Write(text, Vec4(mesh.colors[i]));
      }
      for (uint32_t i : mesh.indices) text += std::to_string(i) + ",";
      text += "\n";
    }
    // EXPECT lets the loop go on after a mismatch, so one run prints the new digest of each case
    // that changed.
    EXPECT_EQ(Digest(text), c.digest);
    engine.DestroyImmediate(built);
  }
}

// The looks a figure can ask for, each off by default (the digests above show the plain figure
// is unchanged): more pairs of arms and wings on bones of their own, a rounded torso with
// hoops, a ring-pull tab, glowing cracks and see-through pieces.
TEST_F(VoxelHumanoidTest, ExtraLooksAddBonesOrChangeOnlyThePiecesThatUseThem) {
  struct Case {
    const char* params;
    std::vector<std::string> extraBones;
  };
  const Case cases[] = {
      {R"({"armPairs": 3, "height": 2.4, "cubeSize": 0.08, "pieceSize": 5})",
       {"LeftUpperArm2", "LeftLowerArm2", "RightUpperArm2", "RightLowerArm2", "LeftUpperArm3", "LeftLowerArm3",
        "RightUpperArm3", "RightLowerArm3"}},
      {R"({"wingSpan": 0.5, "pieceSize": 4})", {"LeftWing", "RightWing"}},
      {R"({"torso": "Barrel", "hoops": 3, "proportions": {"bodyDepth": 0.3}, "pieceSize": 6})", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params);
    const nlohmann::json params = nlohmann::json::parse(c.params);
    VoxelHumanoidParams p;
    {
      ContentErrors errors;
      Fields f(params, "test", "params", errors);
      p.Describe(f);
      f.Finish();
      ASSERT_TRUE(errors.Empty()) << errors.Messages()[0];
    }
    // The standard bones must come first and the extra ones after them, in the order the case
    // lists. armPairs counts the standard pair too: 3 means two more pairs, each with an upper and
    // a lower arm on both sides, hence 8 extra names.
    std::vector<std::string> expected = VoxelHumanoid::BoneNames();
    expected.insert(expected.end(), c.extraBones.begin(), c.extraBones.end());
    EXPECT_EQ(VoxelHumanoid::BoneNames(p), expected);

    SceneObject& figure = Figure(params);
    Transform& root = figure.GetTransform();
    EXPECT_EQ(figure.GetComponent<RagdollPuppet>()->muscles.size(), expected.size());
    std::map<std::string, int> piecesPerBone;
    for (SkinnedMeshRenderer* piece : figure.GetComponentsInChildren<SkinnedMeshRenderer>())
      ++piecesPerBone[piece->bones[0]->Object().Name()];
    for (const std::string& bone : c.extraBones) {
      Transform* body = root.Find("Puppet/" + bone);
      ASSERT_TRUE(body) << bone;
      EXPECT_TRUE(body->Object().GetComponent<CapsuleCollider>()) << bone;
      ASSERT_TRUE(body->Object().GetComponent<HingeJoint>()) << bone;
      EXPECT_GT(piecesPerBone[bone], 0) << bone << " has cubes of its own";
    }
    // An extra arm hangs from the chest (or from its upper arm), a wing from the chest.
    if (!c.extraBones.empty()) {
      // Only the first extra name is looked up straight under the chest, because it is an upper
      // arm or a wing; a lower arm hangs one level deeper, under its upper arm.
      Transform* first = root.Find("Model/Hips/Chest/" + c.extraBones[0]);
      EXPECT_TRUE(first) << "the animated bone of " << c.extraBones[0] << " is the chest's child";
    }
    engine.DestroyImmediate(figure);
  }
}

TEST_F(VoxelHumanoidTest, ARoundTorsoDropsTheCornersAndPaintsItsHoops) {
  // Adds up the vertices of the pieces bound to the chest, so the totals grow by 4 for each
  // visible face, not by 1 for each cube. The share painted in the hair colour goes out through
  // hoopCubes, which is reset on each call.
  auto chestCubes = [&](const nlohmann::json& params, int& hoopCubes) {
    SceneObject& figure = Figure(params);
    int cubes = 0;
    hoopCubes = 0;
    const Color hair = VoxelPalette{}.hair;
    for (SkinnedMeshRenderer* piece : figure.GetComponentsInChildren<SkinnedMeshRenderer>()) {
      if (piece->bones[0]->Object().Name() != "Chest") continue;
      const int n = static_cast<int>(piece->SharedMesh()->positions.size());  // 4 per visible face
      cubes += n;
      if (piece->GetMaterial().color == hair) hoopCubes += n;
    }
    engine.DestroyImmediate(figure);
    return cubes;
  };
  const nlohmann::json box = {{"proportions", {{"bodyDepth", 0.3}}}, {"pieceSize", 5}};
  nlohmann::json keg = box, tin = box;
  keg["torso"] = "Barrel";
  keg["hoops"] = 3;
  tin["torso"] = "Can";
  int boxHoops = 0, kegHoops = 0, tinHoops = 0;
  const int boxFaces = chestCubes(box, boxHoops), kegFaces = chestCubes(keg, kegHoops), tinFaces = chestCubes(tin, tinHoops);
  EXPECT_EQ(boxHoops, 0);
  EXPECT_GT(kegHoops, 0) << "the keg's hoops are painted in the hair colour";
  EXPECT_EQ(tinHoops, 0) << "no hoops were asked for";
  // Only a difference is asked for, not more or fewer, because a dropped corner cube takes its own
  // faces away and can uncover those of its neighbours.
  EXPECT_NE(kegFaces, boxFaces);
  EXPECT_NE(tinFaces, boxFaces);
}

TEST_F(VoxelHumanoidTest, SeeThroughAndGlowingCracksChangeOnlyTheMaterials) {
  SceneObject& plain = Figure();
  SceneObject& ghost = Figure(nlohmann::json{{"opacity", 0.5}}, Vec3(2, 0, 0));
  SceneObject& lava = Figure(nlohmann::json{{"cracks", 4}, {"pieceSize", 4}}, Vec3(4, 0, 0));
  auto pp = plain.GetComponentsInChildren<SkinnedMeshRenderer>();
  auto pg = ghost.GetComponentsInChildren<SkinnedMeshRenderer>();
  ASSERT_EQ(pp.size(), pg.size()) << "the same pieces";
  for (size_t i = 0; i < pp.size(); ++i) {
    // Equal mesh pointers show that opacity stays out of the geometry; it appears only in the
    // blend mode and in the colour's alpha.
    EXPECT_EQ(pp[i]->SharedMesh(), pg[i]->SharedMesh());
    EXPECT_EQ(pp[i]->GetMaterial().blend, BlendMode::Opaque);
    EXPECT_EQ(pg[i]->GetMaterial().blend, BlendMode::Transparent);
    EXPECT_FLOAT_EQ(pg[i]->GetMaterial().color.w, 0.5f);
  }
  int glowing = 0;
  const Color glow = VoxelPalette{}.glow;
  for (SkinnedMeshRenderer* piece : lava.GetComponentsInChildren<SkinnedMeshRenderer>())
    if (piece->GetMaterial().color == glow) {
      ++glowing;
      EXPECT_GT(piece->GetMaterial().emissive.x, 0) << "cracks glow";
    }
  EXPECT_GT(glowing, 0);
}

struct ParamFault {
  const char* params;
  const char* message;
};
// GoogleTest finds this function by argument-dependent lookup, so it must stay in the same
// namespace as ParamFault. A failing case then shows its params instead of raw bytes.
void PrintTo(const ParamFault& f, std::ostream* out) { *out << f.params; }

class VoxelHumanoidFaults : public test::AnimTestWorld, public testing::WithParamInterface<ParamFault> {};

TEST_P(VoxelHumanoidFaults, AreNamedWithTheirPlace) {
  ContentErrors errors;
  // The file and place passed in are what the expected messages build on: shells under
  // children[0].params is reported as children[0].params.shells.
  VoxelHumanoid::Build(nlohmann::json::parse(GetParam().params), "enemies/Odd.json", "children[0].params", errors);
  ASSERT_FALSE(errors.Empty());
  // Only the first message is searched, and only for a part of it, so each case must raise its
  // fault before any other and may leave out the wording that follows.
  EXPECT_NE(errors.Messages()[0].find(GetParam().message), std::string::npos) << errors.Messages()[0];
}

INSTANTIATE_TEST_SUITE_P(
    Params, VoxelHumanoidFaults,
    testing::Values(
        ParamFault{R"({"shells": 7})", "enemies/Odd.json: children[0].params.shells: must be 1 to 5"},
        ParamFault{R"({"height": -1})", "children[0].params.height: must be more than 0 and at most 100, not -1"},
        ParamFault{R"({"pieceSize": 1})", "children[0].params.pieceSize: the figure comes out with"},
        ParamFault{R"({"proportions": {"legLength": 0.9}})", "children[0].params.proportions: legs, hips"},
        ParamFault{R"({"palette": {"shirt": "blue"}})", "children[0].params.palette.shirt"},
        ParamFault{R"({"wings": 2})", "children[0].params.wings"},
        ParamFault{R"({"armPairs": 4})", "children[0].params.armPairs: must be 1 to 3"},
        ParamFault{R"({"hoops": 2})", "children[0].params.hoops: bands go round"},
        ParamFault{R"({"torso": "Cone"})", "children[0].params.torso"},
        ParamFault{R"({"opacity": 0})", "children[0].params.opacity"}));

}  // namespace
