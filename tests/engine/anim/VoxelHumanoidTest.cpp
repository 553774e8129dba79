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
      EXPECT_EQ(p->GetTransform().Parent()->Object().Name(), "Layer_" + std::to_string(layer));
      ++perLayer[layer];
      ASSERT_EQ(p->bones.size(), 1u);
      EXPECT_EQ(p->bones[0].Get(), p->GetTransform().Parent()->Parent()) << "a piece moves with the body it hangs under";
      EXPECT_EQ(p->Object().Layer(), Layers::VisiblePart);
      if (layer == 0) ++corePerBone[p->bones[0]->Object().Name()];
    }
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
  EXPECT_GT(core.Size().y, 0.8f * all.Size().y);
  EXPECT_GT(core.Size().x, 0.6f * all.Size().x);
}

TEST_F(VoxelHumanoidTest, EqualPiecesShareOneMeshAcrossFigures) {
  SceneObject& a = Figure();
  SceneObject& b = Figure(nlohmann::json::object(), Vec3(2, 0, 0));
  auto pa = a.GetComponentsInChildren<SkinnedMeshRenderer>();
  auto pb = b.GetComponentsInChildren<SkinnedMeshRenderer>();
  ASSERT_EQ(pa.size(), pb.size());
  for (size_t i = 0; i < pa.size(); ++i) EXPECT_EQ(pa[i]->SharedMesh(), pb[i]->SharedMesh());
}

TEST_F(VoxelHumanoidTest, AFigureWithoutAPuppetHangsItsPartsOnTheAnimatedBones) {
  SceneObject& figure = Figure(nlohmann::json{{"puppet", false}});
  EXPECT_FALSE(figure.GetTransform().Find("Puppet"));
  EXPECT_FALSE(figure.GetComponent<Rigidbody>());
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
  ValidateTemplate(root, errors, ComponentRegistry::Global());
  ASSERT_TRUE(errors.Empty()) << errors.Messages()[0];
  EXPECT_EQ(root.name, "Grunt");
}

// A figure's whole build as text: every node of the template with its pose, layer and
// component fields, then every piece's mesh and colour once instantiated. Numbers are rounded to
// a tenth of a millimetre, so the text stands for what is built rather than for a float's last bit.
void Write(std::string& out, const nlohmann::json& j) {
  if (j.is_number_float()) {
    char number[32];
    std::snprintf(number, sizeof number, "%.4f", j.get<double>());
    out += number;
  } else if (j.is_array() || j.is_object()) {
    out += j.is_array() ? "[" : "{";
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

void Write(std::string& out, const TemplateNode& node, int depth) {
  out += std::string(depth, ' ') + node.name + " tag " + node.tag + " layer " + std::to_string(node.layer) +
         (node.active ? " active" : " inactive") + " at ";
  Write(out, node.position);
  Write(out, Vec4(node.rotation.x, node.rotation.y, node.rotation.z, node.rotation.w));
  Write(out, node.scale);
  out += " " + node.source + " " + node.jsonPath + "\n";
  for (const ComponentSpec& c : node.components) {
    out += std::string(depth + 1, ' ') + "+" + c.type + (c.init ? " (set in code) " : " ");
    Write(out, c.fields);
    out += "\n";
  }
  for (const TemplateNode& child : node.children) Write(out, child, depth + 1);
}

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
      for (size_t i = 0; i < mesh.positions.size(); ++i) {
        Write(text, mesh.positions[i]);
        Write(text, mesh.normals[i]);
        Write(text, Vec4(mesh.colors[i]));
      }
      for (uint32_t i : mesh.indices) text += std::to_string(i) + ",";
      text += "\n";
    }
    EXPECT_EQ(Digest(text), c.digest);
    engine.DestroyImmediate(built);
  }
}

struct ParamFault {
  const char* params;
  const char* message;
};
void PrintTo(const ParamFault& f, std::ostream* out) { *out << f.params; }

class VoxelHumanoidFaults : public test::AnimTestWorld, public testing::WithParamInterface<ParamFault> {};

TEST_P(VoxelHumanoidFaults, AreNamedWithTheirPlace) {
  ContentErrors errors;
  VoxelHumanoid::Build(nlohmann::json::parse(GetParam().params), "enemies/Odd.json", "children[0].params", errors);
  ASSERT_FALSE(errors.Empty());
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
        ParamFault{R"({"wings": 2})", "children[0].params.wings"}));

}  // namespace
