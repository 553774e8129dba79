// The voxel model builder: merged meshes that cover exactly their boxes, painted colours and
// shades, glowing boxes, parts as child objects, and the faults its params can have.
#include <gtest/gtest.h>

#include <set>

#include "RenderFixture.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/render/VoxelModel.h"

namespace shardshot {
namespace {

class VoxelModelTest : public testing::RenderFixture {
 protected:
  // Runs before each test, so both registrations are repeated on shared state when the tests run
  // in one process. The global registry is used because templates are parsed against it below.
  void SetUp() override {
    RegisterRenderComponents(ComponentRegistry::Global());
    RegisterRenderBuilders();
  }

  /// A live model built from these params; the test fails on any fault.
  SceneObject& Model(const nlohmann::json& params) {
    ContentErrors errors;
    // The template is local and gone on return, so the live object has to keep its meshes alive by
    // itself.
    Template t(VoxelModel::Build(params, "content/test.json", "params", errors), "content/test.json");
    EXPECT_TRUE(errors.Empty()) << errors.Messages().front();
    return t.Instantiate(engine);
  }
  // Picks a renderer by its order on the object. With too few renderers the expectation reports
  // the object's name, then at() throws instead of reading past the end. The reference lasts as
  // long as the mesh is held.
  static const Mesh& MeshOf(const SceneObject& o, size_t renderer = 0) {
    auto renderers = o.GetComponents<MeshRenderer>();
    EXPECT_GT(renderers.size(), renderer) << o.Name();
    return *renderers.at(renderer)->GetMesh();
  }
};

// Every triangle must face outward (clockwise from outside) along its flat normal, and every
// face must lie on the surface of the filled voxels, never between two of them.
void ExpectOutwardFlatFaces(const Mesh& m) {
  // A failed ASSERT leaves only this helper, not the calling test; it stops the loop from indexing
  // normals that are not there.
  ASSERT_EQ(m.normals.size(), m.positions.size());
  ASSERT_EQ(m.colors.size(), m.positions.size());
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const Vec3 &a = m.positions[m.indices[i]], &b = m.positions[m.indices[i + 1]], &c = m.positions[m.indices[i + 2]];
    const Vec3& n = m.normals[m.indices[i]];
    // Compared exactly: a flat face gives its corners one identical normal, so vertices cannot be
    // shared round an edge.
    EXPECT_EQ(n, m.normals[m.indices[i + 1]]);
    EXPECT_EQ(n, m.normals[m.indices[i + 2]]);
    EXPECT_NEAR(glm::length(n), 1.0f, 1e-6f);
    EXPECT_GT(glm::dot(glm::cross(b - a, c - a), n), 0) << "triangle " << i / 3 << " faces inward";
  }
}

TEST_F(VoxelModelTest, MeshesCoverTheirBoxesWithMergedOutwardFaces) {
  // One model with its expected bounds in world units, measured from the pivot, and the number of
  // rectangles left after merging.
  struct Case {
    const char* name;
    const char* params;
    Vec3 min, max;
    size_t quads;
  };
  // Bounds are (voxel - pivot) * voxelSize: with pivot x 2 and size 0.1, voxels 0 to 4 run from
  // -0.2 to 0.2. A lone box has 6 quads. Two colours end to end have 2 ends and 4 sides split in
  // two, so 10. The L has 6 faces round its outline, and its front and back need 2 rectangles
  // each, also 10. Boxes apart keep 6 each, so 12.
  const Case cases[] = {
      {"one box",
       R"({"voxelSize": 0.1, "boxes": [{"from": [0,0,0], "size": [4,2,3], "color": "#ff0000"}]})",
       {0, 0, 0},
       {0.4f, 0.2f, 0.3f},
       6},
      {"a pivot moves the origin",
       R"({"voxelSize": 0.1, "pivot": [2, 1, 0.5],
         "boxes": [{"from": [0,0,0], "size": [4,2,3], "color": "#ff0000"}]})",
       {-0.2f, -0.1f, -0.05f},
       {0.2f, 0.1f, 0.25f},
       6},
      {"touching boxes of one colour merge",
       R"({"voxelSize": 0.5, "boxes": [
         {"from": [0,0,0], "size": [2,1,1], "color": "#00ff00"}, {"from": [2,0,0], "size": [2,1,1], "color": "#00ff00"}]})",
       {0, 0, 0},
       {2, 0.5f, 0.5f},
       6},
      {"touching boxes of two colours",
       R"({"voxelSize": 0.5, "boxes": [
         {"from": [0,0,0], "size": [2,1,1], "color": "#00ff00"}, {"from": [2,0,0], "size": [2,1,1], "color": "#0000ff"}]})",
       {0, 0, 0},
       {2, 0.5f, 0.5f},
       10},
      {"an L of two boxes",
       R"({"voxelSize": 1, "boxes": [
         {"from": [0,0,0], "size": [3,1,1], "color": "#ffffff"}, {"from": [0,1,0], "size": [1,2,1], "color": "#ffffff"}]})",
       {0, 0, 0},
       {3, 3, 1},
       10},
      {"a box on a distant box",
       R"({"voxelSize": 1, "boxes": [
         {"from": [-5,0,0], "size": [1,1,1], "color": "#ffffff"}, {"from": [5,0,0], "size": [1,1,1], "color": "#ffffff"}]})",
       {-5, 0, 0},
       {6, 1, 1},
       12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Mesh& m = MeshOf(Model(nlohmann::json::parse(c.params)));
    EXPECT_NEAR(glm::distance(m.bounds.min, c.min), 0, 1e-5f);
    EXPECT_NEAR(glm::distance(m.bounds.max, c.max), 0, 1e-5f);
    // A quad is two triangles, hence 6 indices, over 4 vertices of its own.
    EXPECT_EQ(m.indices.size(), c.quads * 6);
    EXPECT_EQ(m.positions.size(), c.quads * 4);
    ExpectOutwardFlatFaces(m);
  }
}

TEST_F(VoxelModelTest, TheFaceBetweenTwoColoursIsHidden) {
  const Mesh& m = MeshOf(Model(nlohmann::json::parse(R"({"voxelSize": 1, "boxes": [
      {"from": [0,0,0], "size": [2,1,1], "color": "#00ff00"}, {"from": [2,0,0], "size": [2,1,1], "color": "#0000ff"}]})")));
  // Only faces looking along x are tested. The top, bottom, front and back may well have corners
  // at x = 2, since that is where their colours change.
  for (size_t i = 0; i < m.positions.size(); ++i)
    if (m.normals[i].x != 0) {
      EXPECT_NE(m.positions[i].x, 2.0f) << "a face lies between the two boxes";
    }
}

TEST_F(VoxelModelTest, ColoursComeFromTheBoxesThePaletteAndTheLaterBoxWins) {
  // The second box overwrites voxel x = 1 of the first, and the colours come both as a palette
  // name and as an array of channels.
  SceneObject& o = Model(nlohmann::json::parse(R"({"voxelSize": 1, "palette": {"steel": "#404850"},
      "boxes": [{"from": [0,0,0], "size": [3,1,1], "color": "steel"},
                {"from": [1,0,0], "size": [1,1,1], "color": [1, 0.8, 0]}]})"));
  const Mesh& m = MeshOf(o);
  const Color steel(0x40 / 255.0f, 0x48 / 255.0f, 0x50 / 255.0f, 1), gold(1, 0.8f, 0, 1);
  int goldQuads = 0;
  // Relies on the four vertices of a quad being stored one after another.
  for (size_t q = 0; q < m.positions.size(); q += 4) {
    // The mean x of the corners is the quad's centre: 1.5 for the middle voxel, 0.5 and 2.5 for
    // its neighbours, 0 and 3 for the ends. None falls on the limits 1 and 2.
    float middle = (m.positions[q].x + m.positions[q + 1].x + m.positions[q + 2].x + m.positions[q + 3].x) / 4;
    bool overGold = middle > 1 && middle < 2;  // faces of the middle voxel
    for (size_t i = q; i < q + 4; ++i) EXPECT_EQ(m.colors[i], overGold ? gold : steel) << "quad at x " << middle;
    goldQuads += overGold;
  }
  EXPECT_EQ(goldQuads, 4) << "the middle voxel shows its top, bottom, front and back";
  // Three voxels with 4 open sides each, plus the 2 ends: 3 * 4 + 2 = 14 quads. Neighbours of
  // different colour do not merge.
  EXPECT_EQ(m.positions.size(), 14u * 4);
  EXPECT_TRUE(o.GetComponent<MeshRenderer>()->GetMaterial().vertexColors);
  EXPECT_TRUE(o.GetComponent<MeshRenderer>()->GetMaterial().lit);
}

TEST_F(VoxelModelTest, JitterShadesEachVoxelTheSameWayForTheSameSeed) {
  // Builds a slab of 6 x 1 x 6 voxels and returns the vertex colours of its top. Mesh order is
  // kept, so two results can be compared element by element.
  auto shades = [&](int seed, float jitter) {
    nlohmann::json params = nlohmann::json::parse(
        R"({"voxelSize": 1, "boxes": [{"from": [0,0,0], "size": [6,1,6], "color": [0.5, 0.6, 0.7]}]})");
    params["seed"] = seed;
    params["jitter"] = jitter;
    const Mesh& m = MeshOf(Model(params));
    std::vector<Color> colours;
    for (size_t i = 0; i < m.positions.size(); ++i)
      if (m.normals[i] == math::Up) colours.push_back(m.colors[i]);
    return colours;
  };
  auto plain = shades(1, 0);
  EXPECT_EQ(plain.size(), 4u) << "without jitter the top is one quad";
  // Two builds with one seed must agree exactly, while a third with another seed must differ.
  auto a = shades(7, 0.1f), b = shades(7, 0.1f), c = shades(8, 0.1f);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  // 6 * 6 = 36 voxels, each left as a quad of 4 vertices because differing shades keep them from
  // merging.
  ASSERT_EQ(a.size(), 36u * 4) << "with jitter every voxel of the top has its own shade";
  std::set<float> reds;
  for (const Color& col : a) {
    // Dividing by the base red recovers the factor: a shade of 1.05 turns red 0.5 into 0.525 and
    // green 0.6 into 0.63, and both give 1.05 back. Jitter 0.1 bounds it to 0.9 to 1.1.
    float shade = col.x / 0.5f;
    EXPECT_NEAR(shade, col.y / 0.6f, 1e-5f) << "one factor for every channel";
    EXPECT_GE(shade, 0.9f - 1e-5f);
    EXPECT_LE(shade, 1.1f + 1e-5f);
    reds.insert(col.x);
  }
  // At most 36 distinct values are possible; more than 20 shows the shade varies from voxel to
  // voxel, with room for some to coincide.
  EXPECT_GT(reds.size(), 20u);

  // A box may turn the jitter off for itself.
  const Mesh& m = MeshOf(Model(nlohmann::json::parse(
      R"({"voxelSize": 1, "jitter": 0.2, "boxes": [{"from": [0,0,0], "size": [4,4,4], "color": "#808080", "jitter": 0}]})")));
  // The box's 0 beats the model's 0.2, so the cube has one colour and merges to 6 quads of 4
  // vertices.
  EXPECT_EQ(m.positions.size(), 24u);
}

TEST_F(VoxelModelTest, GlowingBoxesGetARendererOfTheirOwnAfterThePlainOne) {
  // Three glowing boxes but two glow colours: boxes with the same emissive share a mesh and
  // renderer, even when they do not touch.
  SceneObject& o = Model(nlohmann::json::parse(R"({"voxelSize": 1, "lit": false, "boxes": [
      {"from": [0,0,0], "size": [2,1,1], "color": "#303030"},
      {"from": [2,0,0], "size": [1,1,1], "color": "#ffffff", "emissive": "#ff4000"},
      {"from": [0,1,0], "size": [1,1,1], "color": "#ffffff", "emissive": "#ff4000"},
      {"from": [1,1,0], "size": [1,1,1], "color": "#ffffff", "emissive": [0, 0.5, 1]}]})"));
  auto renderers = o.GetComponents<MeshRenderer>();
  // One renderer for the plain bar and one for each glow colour, here in the order those colours
  // first appear.
  ASSERT_EQ(renderers.size(), 3u);
  EXPECT_EQ(Vec3(renderers[0]->GetMaterial().emissive), Vec3(0));
  EXPECT_EQ(Vec3(renderers[1]->GetMaterial().emissive), Vec3(1, 0x40 / 255.0f, 0));
  EXPECT_EQ(Vec3(renderers[2]->GetMaterial().emissive), Vec3(0, 0.5f, 1));
  // The model's "lit": false reaches the glowing renderers as well as the plain one.
  for (MeshRenderer* r : renderers) EXPECT_FALSE(r->GetMaterial().lit);
  const Mesh& plain = MeshOf(o, 0);
  const Mesh& glow = MeshOf(o, 1);
  EXPECT_EQ(plain.bounds.max, Vec3(2, 1, 1));
  EXPECT_EQ(glow.bounds.min, Vec3(0, 0, 0));
  // The first glow mesh holds the boxes at (2,0,0) and (0,1,0), so its bounds run from 0 to 3 in x
  // and 0 to 2 in y, though the space between is not filled by it.
  EXPECT_EQ(glow.bounds.max, Vec3(3, 2, 1));
  // The glowing cube at the end shows five faces: the one against the plain bar is hidden.
  int endFaces = 0;
  // Walks quad by quad. The other box in this mesh ends at x = 1, so a quad with three corners at
  // 2 or more belongs to the end cube. Three are enough to place a rectangle that lies along the
  // axes. A face kept against the bar at x = 2 would make the count 6.
  for (size_t i = 0; i < glow.positions.size(); i += 4)
    if (glow.positions[i].x >= 2 && glow.positions[i + 1].x >= 2 && glow.positions[i + 2].x >= 2) ++endFaces;
  EXPECT_EQ(endFaces, 5);
  ExpectOutwardFlatFaces(glow);
}

TEST_F(VoxelModelTest, PartsAreChildObjectsAtTheirPivotsInTheModelsGrid) {
  ContentErrors errors;
  // Mixes a builder with an ordinary child. The params count in voxels, whereas the child's
  // position is in world units: z 1.4 is the barrel's far end, (6 + 8) * 0.1.
  nlohmann::json node = nlohmann::json::parse(R"({
    "name": "Model", "builder": "VoxelModel",
    "params": {"voxelSize": 0.1, "pivot": [2, 0, 0],
               "boxes": [{"from": [0,0,0], "size": [4,2,6], "color": "#ff0000"}],
               "parts": [{"name": "Drum", "pivot": [2, 3, 2],
                          "boxes": [{"from": [1,2,1], "size": [2,2,2], "color": "#ffd000"}]},
                         {"name": "Barrel", "pivot": [2, 1, 6],
                          "boxes": [{"from": [1,0,6], "size": [2,2,8], "color": "#202020"}]}]},
    "children": [{"name": "Muzzle", "position": [0, 0.1, 1.4]}]})");
  TemplateNode root =
      ParseTemplateNode(node, "content/guns/Test.json", "", errors, nullptr, ComponentRegistry::Global());
  ValidateTemplate(root, errors, ComponentRegistry::Global());
  ASSERT_TRUE(errors.Empty()) << errors.Messages()[0];
  // Moves the tree into the template, so `root` must not be used after this.
  Template t(std::move(root), "content/guns/Test.json");
  SceneObject& a = t.Instantiate(engine);
  SceneObject& b = t.Instantiate(engine);
  EXPECT_EQ(a.Name(), "Model");
  Transform& model = a.GetTransform();
  // The two parts from the builder and the Muzzle written by hand; the builder's children must not
  // replace the authored one.
  ASSERT_EQ(model.ChildCount(), 3);
  Transform* drum = model.Find("Drum");
  Transform* barrel = model.Find("Barrel");
  ASSERT_TRUE(drum && barrel && model.Find("Muzzle"));
  // A part sits at (its pivot - the model's pivot) * voxelSize: (2 - 2, 3 - 0, 2 - 0) * 0.1 = (0,
  // 0.3, 0.2).
  EXPECT_NEAR(glm::distance(drum->LocalPosition(), Vec3(0, 0.3f, 0.2f)), 0, 1e-5f);
  EXPECT_NEAR(glm::distance(barrel->LocalPosition(), Vec3(0, 0.1f, 0.6f)), 0, 1e-5f);
  // In the model's space every part's mesh lands on its boxes.
  Bounds drumBox = drum->Object().GetComponent<MeshRenderer>()->WorldBounds();
  // The drum's voxels run from (1,2,1) to (3,4,3). Less the model's pivot of 2 in x and times 0.1,
  // that is (-0.1, 0.2, 0.1) to (0.1, 0.4, 0.3). World bounds serve here because the model itself
  // has not been moved.
  EXPECT_NEAR(glm::distance(drumBox.min, Vec3(-0.1f, 0.2f, 0.1f)), 0, 1e-5f);
  EXPECT_NEAR(glm::distance(drumBox.max, Vec3(0.1f, 0.4f, 0.3f)), 0, 1e-5f);
  Bounds barrelBox = barrel->Object().GetComponent<MeshRenderer>()->WorldBounds();
  EXPECT_NEAR(glm::distance(barrelBox.max, Vec3(0.1f, 0.2f, 1.4f)), 0, 1e-5f);
  EXPECT_NEAR(glm::distance(a.GetComponent<MeshRenderer>()->WorldBounds().min, Vec3(-0.2f, 0, 0)), 0, 1e-5f);
  // Every instance shares the meshes, so copies batch together.
  EXPECT_EQ(a.GetComponent<MeshRenderer>()->GetMesh(), b.GetComponent<MeshRenderer>()->GetMesh());
  EXPECT_EQ(drum->Object().GetComponent<MeshRenderer>()->GetMesh(),
            b.GetTransform().Find("Drum")->Object().GetComponent<MeshRenderer>()->GetMesh());
}

TEST_F(VoxelModelTest, AColliderCoversEveryBoxOfTheModel) {
  ContentErrors errors;
  // Looks at the component specs Build returns, without making live objects. The boxes of the body
  // and of the part are both given in the model's grid, so one collider can span them.
  TemplateNode root =
      VoxelModel::Build(nlohmann::json::parse(R"({"voxelSize": 0.5, "pivot": [1, 0, 0], "collider": true,
      "boxes": [{"from": [0,0,0], "size": [2,2,1], "color": "#ffffff"}],
      "parts": [{"name": "Tip", "pivot": [1, 1, 1], "boxes": [{"from": [0,0,1], "size": [2,1,3], "color": "#ffffff"}]}]})"),
                        "content/test.json", "params", errors);
  ASSERT_TRUE(errors.Empty()) << errors.Messages()[0];
  const ComponentSpec* collider = nullptr;
  // The pointer leads into root.components, so the tree must stay unchanged while it is used.
  for (const ComponentSpec& c : root.components)
    if (c.type == "BoxCollider") collider = &c;
  ASSERT_TRUE(collider);
  // Together the boxes fill voxels (0,0,0) to (2,2,4). Less the pivot and times 0.5, that is
  // (-0.5, 0, 0) to (0.5, 1, 2), with centre (0, 0.5, 1) and size (1, 1, 2).
  EXPECT_EQ(collider->fields["center"], nlohmann::json({0.0, 0.5, 1.0}));
  EXPECT_EQ(collider->fields["size"], nlohmann::json({1.0, 1.0, 2.0}));
  // The collider is on the root alone; the part carries just its renderer.
  EXPECT_TRUE(root.children[0].components.size() == 1 && root.children[0].components[0].type == "MeshRenderer");
}

// Faulty params and a piece of text that the first error has to contain.
struct ParamFault {
  const char* params;
  const char* message;
};
// GoogleTest finds this by argument lookup, so it must stay in the namespace of ParamFault. It
// makes a failing case print its JSON.
void PrintTo(const ParamFault& f, std::ostream* out) { *out << f.params; }

// Needs no engine, since Build returns a plain tree and reports its faults through the collector.
class VoxelModelFaults : public ::testing::TestWithParam<ParamFault> {};

TEST_P(VoxelModelFaults, AreNamedWithTheFileAndThePlace) {
  ContentErrors errors;
  TemplateNode root = VoxelModel::Build(nlohmann::json::parse(GetParam().params), "content/guns/Odd.json",
                                        "children[0].params", errors);
  ASSERT_FALSE(errors.Empty());
  // Only the first message is read, so a new case should hold a single fault or have the expected
  // one reported first.
  EXPECT_NE(errors.Messages()[0].find(GetParam().message), std::string::npos) << errors.Messages()[0];
  // Holds even when other boxes in the params are valid, as in the case where only the second box
  // is off the grid.
  EXPECT_TRUE(root.components.empty() && root.children.empty()) << "a faulty model builds nothing";
}

// One valid box, so that a case fails for its own fault alone. It is a string literal, and the
// compiler joins it to the literals beside it; it has to stand between them, as a macro is not
// expanded inside quotes.
#define BOX R"({"from": [0,0,0], "size": [1,1,1], "color": "#ffffff"})"
// The expected texts pin the full path to a fault, with indices counted from 0. Missing and empty
// "boxes" give the same message, "voxelsize" is refused for its lower-case s, and params that are
// not an object are reported at the path of the params themselves.
INSTANTIATE_TEST_SUITE_P(
    Params, VoxelModelFaults,
    ::testing::Values(
        ParamFault{R"({"voxelSize": -0.1, "boxes": [)" BOX "]}",
                   "content/guns/Odd.json: children[0].params.voxelSize: must be more than 0 and at most 10, not -0.1"},
        ParamFault{R"({"boxes": []})", "children[0].params.boxes: the model has no boxes"},
        ParamFault{R"({})", "children[0].params.boxes: the model has no boxes"},
        ParamFault{R"({"boxes": [{"from": [0,0,0], "size": [1,1,1], "color": "#ff00zz"}]})",
                   "children[0].params.boxes[0].color: expected a colour"},
        ParamFault{R"({"boxes": [{"from": [0,0,0], "size": [1,1,1], "color": "steel"}]})",
                   "children[0].params.boxes[0].color: 'steel' is neither a colour"},
        ParamFault{R"({"boxes": [{"from": [0,0,0], "size": [1,1,1]}]})",
                   "children[0].params.boxes[0].color: a box needs a colour"},
        ParamFault{R"({"boxes": [{"from": [0,0,0], "size": [1,1,1], "color": [2, 0, 0]}]})",
                   "children[0].params.boxes[0].color: colour channels run from 0 to 1"},
        ParamFault{R"({"boxes": [{"from": [0,0,0], "size": [1,1,1], "color": "#ffffff80"}]})",
                   "children[0].params.boxes[0].color: voxels are opaque"},
        ParamFault{R"({"boxes": [{"from": [0,0,0], "size": [1,1,1], "color": "#ffffff", "emissive": [-1, 0, 0]}]})",
                   "children[0].params.boxes[0].emissive[0]: must be from 0 to 100, not -1"},
        ParamFault{R"({"palette": {"steel": "grey"}, "boxes": [)" BOX "]}", "children[0].params.palette.steel"},
        ParamFault{R"({"boxes": [)" BOX R"(, {"from": [0,0.5,0], "size": [1,1,1], "color": "#ffffff"}]})",
                   "children[0].params.boxes[1].from: must be whole voxels"},
        ParamFault{R"({"boxes": [{"from": [0,0,0], "size": [1,0,1], "color": "#ffffff"}]})",
                   "children[0].params.boxes[0].size: must be whole voxels, at least 1 each way"},
        ParamFault{R"({"boxes": [{"from": [0,0,0], "size": [100,100,100], "color": "#ffffff"}]})",
                   "children[0].params.boxes: the boxes span 100 x 100 x 100 voxels"},
        ParamFault{R"({"jitter": 2, "boxes": [)" BOX "]}", "children[0].params.jitter: must be from 0 to 1"},
        ParamFault{R"({"parts": [{"pivot": [0,0,0], "boxes": [)" BOX "]}]}",
                   "children[0].params.parts[0].name: a part needs a name"},
        ParamFault{R"({"parts": [{"name": "A", "boxes": [)" BOX R"(]}, {"name": "A", "boxes": [)" BOX "]}]}",
                   "children[0].params.parts[1].name: another part is already called 'A'"},
        ParamFault{R"({"parts": [{"name": "A/B", "boxes": [)" BOX "]}]}", "children[0].params.parts[0].name: 'A/B'"},
        ParamFault{R"({"boxes": [)" BOX R"(], "parts": [{"name": "Empty", "boxes": []}]})",
                   "children[0].params.parts[0].boxes: a part needs at least one box"},
        ParamFault{R"({"parts": [{"name": "A", "boxes": [{"from": [0,0,0], "size": [1,1,1], "color": "rust"}]}]})",
                   "children[0].params.parts[0].boxes[0].color: 'rust'"},
        ParamFault{R"({"voxelsize": 0.1, "boxes": [)" BOX "]}", "children[0].params.voxelsize: unknown field"},
        ParamFault{R"([1, 2])", "children[0].params: expected an object"}));
#undef BOX

}  // namespace
}  // namespace shardshot
