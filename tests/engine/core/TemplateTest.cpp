// Templates and scenes from content files: building live trees, references by relative path,
// reading data without building, nested templates, scene loads, and one clear message per fault.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Dump.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

using namespace shardshot;
namespace fs = std::filesystem;

namespace {

enum class Mood { Calm, Angry };
}  // namespace
// The specialization stands outside the unnamed namespace because it has to be declared in a
// namespace that encloses shardshot.
template <>
struct shardshot::EnumNames<Mood> {
  // Names are listed in the order of the enum's values, so Calm is 0 and Angry is 1. A new value
  // needs its name at the same position, or content would read as the wrong mood. The size also
  // sets the range: 2 is already outside.
  static constexpr std::array<const char*, 2> names{"Calm", "Angry"};
};

namespace {

// A nested record: it has its own Describe, so a list of them can be a field of a component, and a
// fault inside is named by its index, as in stats[1].hp. Fields may be left out, as the second
// entry of the sample does with speed.
struct Stats {
  int hp = 0;
  float speed = 0;
  void Describe(Fields& f) {
    f("hp", hp);
    f("speed", speed);
  }
};

// Has a field of each kind the tests read: numbers, text, an enum, vectors, a colour, a list of
// records, and references to a transform, a component and a list of objects.
class Walker : public Component {
  SHARDSHOT_COMPONENT(Walker)
 public:
  float speed = 1;
  std::string label;
  Mood mood = Mood::Calm;
  Vec3 offset{0};
  Color tint{1};
  std::vector<Stats> stats;
  Ref<Transform> head;
  Ref<Walker> buddy;
  std::vector<Ref<SceneObject>> parts;
  // Kept out of Describe, so it is neither read from content nor part of a dump; only Awake sets
  // it.
  bool awokeWithHead = false;
  // The strings are the keys used in the content files. A key that is not described here is
  // refused as an unknown field, so renaming one breaks the JSON in these tests.
  void Describe(Fields& f) override {
    f("speed", speed);
    f("label", label);
    f("mood", mood);
    f("offset", offset);
    f("tint", tint);
    f("stats", stats);
    f("head", head);
    f("buddy", buddy);
    f("parts", parts);
  }
  // Records whether the reference was already resolved at this moment. Checking head after
  // Instantiate could not tell whether it was set before or after Awake.
  void Awake() override { awokeWithHead = head.IsAlive(); }
};

class ContentFixture : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run side by side out of each other's
    // files.
    dir = fs::temp_directory_path() / ("shardshot-templates-" + std::to_string(::getpid()) + "-" +
                                       testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an aborted run with the same process id may have left, so no old file can stand
    // in for a missing one.
    fs::remove_all(dir);
    fs::create_directories(dir / "scenes");
    // The registry is global and outlives the fixture, so within one process this adds Walker
    // again for each test.
    ComponentRegistry::Global().Add<Walker>();
  }
  void TearDown() override { fs::remove_all(dir); }
  // Takes the name as LoadTemplate does, without the extension. Folders in the name are created on
  // the way.
  void Write(const std::string& name, const std::string& text) {
    fs::create_directories((dir / name).parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before it is loaded.
    std::ofstream(dir / (name + ".json")) << text;
  }
  fs::path dir;
};

// Paths in this sample start below the root and leave out its name: "Body/Head" is Enemy's
// grandchild. Body carries a second Walker, so that buddy has a component to point to, and Head
// has none.
const char* kEnemy = R"({
  "name": "Enemy", "tag": "Enemy", "layer": "Enemy",
  "components": [ { "type": "Walker", "speed": 2.5, "label": "blue", "mood": "Angry",
                    "offset": [1, 2, 3], "tint": "#ff8000", "stats": [ {"hp": 3, "speed": 1.5}, {"hp": 4} ],
                    "head": "Body/Head", "buddy": "Body", "parts": ["Body", "Body/Head"] } ],
  "children": [ { "name": "Body", "position": [0, 1, 0],
                  "components": [ { "type": "Walker" } ],
                  "children": [ { "name": "Head", "position": [0, 0.5, 0], "rotation": [0, 90, 0] } ] } ]
})";

}  // namespace

TEST_F(ContentFixture, InstantiatingBuildsAFreshTreeWithResolvedReferences) {
  Write("enemies/Blue", kEnemy);
  Resources res(dir);
  Engine engine;
  auto t = res.LoadTemplate("enemies/Blue");
  ASSERT_TRUE(t);
  // Two instances come from one template, the first at a given pose. With only one, a reference
  // that led into the wrong tree would go unnoticed.
  SceneObject& a = t->Instantiate(engine, Vec3(10, 0, 0), math::Identity());
  SceneObject& b = t->Instantiate(engine);
  auto* wa = a.GetComponent<Walker>();
  ASSERT_TRUE(wa);
  EXPECT_EQ(a.Tag(), "Enemy");
  EXPECT_EQ(a.Layer(), 12);
  EXPECT_FLOAT_EQ(wa->speed, 2.5f);
  EXPECT_EQ(wa->mood, Mood::Angry);
  EXPECT_EQ(wa->offset, Vec3(1, 2, 3));
  // Green is the middle pair of #ff8000: hex 80 is 128, and 128 / 255 is about 0.502.
  EXPECT_NEAR(wa->tint.y, 128 / 255.0f, 1e-6f);
  ASSERT_EQ(wa->stats.size(), 2u);
  EXPECT_EQ(wa->stats[1].hp, 4);
  // References point into the instance they belong to, and were set before Awake.
  EXPECT_EQ(wa->head.Get(), a.GetTransform().Find("Body/Head"));
  EXPECT_EQ(b.GetComponent<Walker>()->head.Get(), b.GetTransform().Find("Body/Head"));
  EXPECT_TRUE(wa->awokeWithHead);
  // The path names an object, but the field refers to a component, so it resolves to the Walker on
  // Body and not to the one on the root.
  EXPECT_EQ(wa->buddy.Get(), a.GetTransform().Find("Body")->Object().GetComponent<Walker>());
  ASSERT_EQ(wa->parts.size(), 2u);
  EXPECT_EQ(wa->parts[1]->Name(), "Head");
  EXPECT_NEAR(wa->head->Position().x, 10, 1e-5f);
  // Heights add up along the chain: root 0, Body 1 and Head 0.5 give 1.5, while x comes from the
  // instance position alone.
  EXPECT_NEAR(wa->head->Position().y, 1.5f, 1e-5f);
}

TEST_F(ContentFixture, DataIsReadWithoutBuildingTheTree) {
  Write("enemies/Blue", kEnemy);
  Resources res(dir);
  Engine engine;
  auto t = res.LoadTemplate("enemies/Blue");
  ASSERT_TRUE(t);
  // Gives the component's plain data without an instance. The head reference stays empty because
  // there is no tree for it to point into, and the engine still holds no objects.
  auto w = t->ReadComponent<Walker>();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->label, "blue");
  EXPECT_EQ(w->stats[0].hp, 3);
  EXPECT_FALSE(w->head);
  EXPECT_EQ(engine.ObjectCount(), 0u);
  EXPECT_TRUE(t->ReadComponent<Walker>("Body"));
  // Head exists in the template but has no components, so the result is empty.
  EXPECT_FALSE(t->ReadComponent<Walker>("Body/Head"));
}

TEST_F(ContentFixture, NestedTemplatesKeepTheirOwnReferencesAndTakeOverrides) {
  Write("enemies/Blue", kEnemy);
  Write("squads/Pair", R"({ "name": "Pair", "children": [
      { "template": "enemies/Blue", "name": "Left", "position": [-1, 0, 0] },
      { "template": "enemies/Blue", "name": "Right", "position": [1, 0, 0], "active": false } ] })");
  Resources res(dir);
  Engine engine;
  auto t = res.LoadTemplate("squads/Pair");
  ASSERT_TRUE(t);
  SceneObject& pair = t->Instantiate(engine);
  Transform* left = pair.GetTransform().Find("Left");
  ASSERT_TRUE(left);
  // The nested template's "Body/Head" is resolved from Left, not from Pair, so each nested copy
  // keeps to its own part of the tree.
  EXPECT_EQ(left->Object().GetComponent<Walker>()->head.Get(), left->Find("Body/Head"));
  // The outer file's "active" applies to this copy only. Find still reaches the object although it
  // is switched off.
  EXPECT_FALSE(pair.GetTransform().Find("Right")->Object().ActiveSelf());
  // What the outer file does not mention, such as the tag, comes through from the nested template.
  EXPECT_EQ(left->Object().Tag(), "Enemy");
}

TEST_F(ContentFixture, EachFaultGetsOneMessageNamingFileAndPath) {
  // Each case is a content name, its text and a part of the expected message. A null text means
  // that no file is written. In the malformed case, column 32 is the closing brace that stands
  // where the list should have an entry or its end.
  struct Case {
    const char* name;
    const char* text;
    const char* message;
  } cases[] = {
      {"bad/Malformed", "{ \"name\": \"X\", \"components\": [ }", "bad/Malformed.json: line 1, column 32: malformed JSON"},
      {"bad/UnknownType", R"({ "components": [ { "type": "Walker" }, { "type": "Flier" } ] })",
       "bad/UnknownType.json: components[1].type: unknown component type 'Flier'"},
      {"bad/UnknownField", R"({ "components": [ { "type": "Walker", "sped": 3 } ] })",
       "bad/UnknownField.json: components[0].sped: unknown field"},
      {"bad/BadPath", R"({ "children": [ { "name": "Body", "components": [ { "type": "Walker", "head": "Body/Hed" } ] } ] })",
       "bad/BadPath.json: children[0].components[0].head: reference 'Body/Hed' names no object in the template"},
      {"bad/WrongType", R"({ "components": [ { "type": "Walker", "speed": "fast" } ] })",
       "bad/WrongType.json: components[0].speed: expected a number"},
      {"bad/BadEnum", R"({ "components": [ { "type": "Walker", "mood": "Sleepy" } ] })",
       "bad/BadEnum.json: components[0].mood: 'Sleepy' is not one of Calm, Angry"},
      {"bad/EnumPastTheEnd", R"({ "components": [ { "type": "Walker", "mood": 2 } ] })",
       "bad/EnumPastTheEnd.json: components[0].mood: enum value 2 is out of range"},
      {"bad/NegativeEnum", R"({ "components": [ { "type": "Walker", "mood": -1 } ] })",
       "bad/NegativeEnum.json: components[0].mood: enum value -1 is out of range"},
      {"bad/HugeEnum", R"({ "components": [ { "type": "Walker", "mood": 4294967296 } ] })",
       "bad/HugeEnum.json: components[0].mood: enum value 4294967296 is out of range"},
      {"bad/NestedStat", R"({ "components": [ { "type": "Walker", "stats": [ {"hp": 1}, {"hp": 1.5} ] } ] })",
       "bad/NestedStat.json: components[0].stats[1].hp: expected a whole number"},
      {"bad/Missing", nullptr, "bad/Missing.json: file not found"},
      {"bad/SelfInclude", R"({ "children": [ { "template": "bad/SelfInclude" } ] })", "template includes itself"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.text) Write(c.name, c.text);
    // Refusals are remembered by Resources, so each case starts with a new one; the repeated load
    // below then tests the memory of this case alone.
    Resources res(dir);
    Engine engine;
    LogCapture log;
    EXPECT_EQ(res.LoadTemplate(c.name), nullptr);
    // Exactly one: none would hide the fault, and a second would mean it was reported again on the
    // way out. If the count is wrong, the first logged line is shown to help find out why.
    EXPECT_EQ(log.Count(c.message), 1) << (log.Lines().empty() ? "no message" : log.Lines()[0].text);
    EXPECT_EQ(engine.ObjectCount(), 0u);
    // A refused template is remembered: asking again neither crashes nor repeats the message.
    EXPECT_EQ(res.LoadTemplate(c.name), nullptr);
    EXPECT_EQ(log.Count(c.message), 1);
  }
}

// Code that switches or indexes on an enum checks its value first: the named values pass, a
// number cast past either end does not.
TEST(EnumInRange, OnlyTheNamedValuesAreInRange) {
  const struct {
    long long value;
    // 1LL << 32 has all its low 32 bits clear, so a check made after narrowing to int would see 0
    // and take it for Calm. The value has to be compared at full width.
    bool inRange;
  } cases[] = {{-1, false}, {0, true}, {1, true}, {2, false}, {1LL << 32, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(EnumInRange<Mood>(c.value), c.inRange);
    // Only values that fit Mood's int are cast. Casting 1LL << 32 would turn it into 0, which is
    // in range, and contradict the table.
    if (c.value >= -1 && c.value <= 2) {
      EXPECT_EQ(EnumInRange(static_cast<Mood>(c.value)), c.inRange);
    }
  }
}

TEST_F(ContentFixture, ContentNamesStayInsideTheContentFolder) {
  Resources res(dir);
  LogCapture log;
  // One name climbs out with "..", the other is absolute. Both must be refused with the same
  // message, hence the count of 2.
  EXPECT_EQ(res.LoadTemplate("../outside"), nullptr);
  EXPECT_EQ(res.LoadTemplate("/etc/passwd"), nullptr);
  EXPECT_EQ(log.Count("content names are paths inside the content folder"), 2);
}

TEST_F(ContentFixture, SceneLoadsReplaceEverythingButSurvivors) {
  // A scene has no single root object, so the path begins with the name of one, "Hud/Label",
  // although the component sits on Hub.
  Write("scenes/First", R"({ "children": [ { "name": "Hub", "components": [ { "type": "Walker", "head": "Hud/Label" } ] },
                                          { "name": "Hud", "children": [ { "name": "Label" } ] } ] })");
  Write("scenes/Second", R"({ "children": [ { "name": "Fresh" } ] })");
  Resources res(dir);
  Engine engine;
  // Connects the engine's scene loading to these content files, so it has to come before the first
  // load.
  res.InstallSceneLoader(engine);
  // The order of this list gives the indices: First is 0 and Second is 1, which is what
  // LoadScene(1) asks for below.
  engine.SetBuildScenes({"First", "Second"});
  ASSERT_TRUE(engine.LoadSceneNow("First"));
  SceneObject* hub = engine.Find("Hub");
  ASSERT_TRUE(hub);
  // A scene's references start from its root objects.
  EXPECT_EQ(hub->GetComponent<Walker>()->head.Get(), &engine.Find("Label")->GetTransform());
  auto& survivor = engine.CreateObject("Survivor");
  survivor.DontDestroyOnLoad();
  // Hub is destroyed by the scene change, so its plain pointer must not be used after the step;
  // the reference can still be asked whether it is alive.
  auto hubRef = hub->GetRef();

  EXPECT_TRUE(engine.LoadScene(1));  // at the end of the frame
  // LoadScene only books the change. The old scene stays whole until the step ends, unlike with
  // LoadSceneNow above.
  EXPECT_TRUE(hubRef.IsAlive());
  engine.Step();
  EXPECT_FALSE(hubRef.IsAlive());
  EXPECT_EQ(engine.ActiveSceneName(), "Second");
  EXPECT_EQ(engine.ActiveSceneIndex(), 1);
  EXPECT_TRUE(engine.Find("Survivor"));
  EXPECT_TRUE(engine.Find("Fresh"));

  LogCapture log;
  // The list has two entries, so index 7 is past its end. A refused load returns false for an
  // index as for a name.
  EXPECT_FALSE(engine.LoadScene(7));
  EXPECT_FALSE(engine.LoadScene("Nowhere"));
  EXPECT_TRUE(log.Contains("Scene 'Nowhere' is not in the build list"));
}

TEST_F(ContentFixture, BuildersMakeTemplatesFromParameters) {
  // Builders are registered globally and stay so after the test, so their names must not clash
  // with those of other tests.
  TemplateBuilders::Add("Column", [](const nlohmann::json& p, const std::string& file, const std::string& path,
                                     ContentErrors& errors) {
    TemplateNode root;
    root.name = "Column";
    // A missing count reads as 0 and so ends in the same message as a count of 0.
    int count = p.value("count", 0);
    // Adding an error is enough to have the template refused. The function still returns a node,
    // and the loop below does nothing for a count of zero or less.
    if (count <= 0) errors.Add(file, path + ".count", "expected a count above zero");
    for (int i = 0; i < count; ++i) {
      auto& c = root.AddChild("Block" + std::to_string(i));
      c.position = {0, static_cast<float>(i), 0};
      // Block i sits at height i and has speed i, so Block2 must read back a speed of 2. The
      // parameters go through the same described fields as JSON from a file.
      c.Add("Walker", {{"speed", i}});
    }
    return root;
  });
  Write("props/Tower", R"({ "builder": "Column", "params": { "count": 3 }, "name": "Tower" })");
  Write("props/Broken", R"({ "builder": "Column", "params": { "count": 0 } })");
  Resources res(dir);
  Engine engine;
  auto t = res.LoadTemplate("props/Tower");
  ASSERT_TRUE(t);
  SceneObject& tower = t->Instantiate(engine);
  // The file's name replaces the one the builder gave its root, Column.
  EXPECT_EQ(tower.Name(), "Tower");
  EXPECT_EQ(tower.GetTransform().ChildCount(), 3);
  EXPECT_FLOAT_EQ(tower.GetTransform().Find("Block2")->Object().GetComponent<Walker>()->speed, 2);
  LogCapture log;
  EXPECT_FALSE(res.LoadTemplate("props/Broken"));
  // The path handed to the builder is "params", and the builder adds ".count", so the message
  // leads to the faulty value in the file.
  EXPECT_TRUE(log.Contains("props/Broken.json: params.count: expected a count above zero"));
}

TEST_F(ContentFixture, PatchesReachIntoANestedTreeAndNameTheirFaults) {
  TemplateBuilders::Add("Pillar", [](const nlohmann::json&, const std::string&, const std::string&, ContentErrors&) {
    TemplateNode root;
    root.name = "Pillar";
    // AddChild returns the new node, so the chained call puts Top under Base and not beside it.
    root.AddChild("Base").AddChild("Top");
    return root;
  });
  // The patch path starts below the root, like a reference. The patch sets tag and layer, and adds
  // a component and a child to an object that the builder made without them.
  Write("props/Marked", R"({ "builder": "Pillar", "patches": [
      { "path": "Base/Top", "tag": "Reactor", "layer": "Enemy", "components": [ { "type": "Walker", "speed": 4 } ],
        "children": [ { "name": "Lamp" } ] } ] })");
  Write("props/Lost", R"({ "builder": "Pillar", "patches": [ { "path": "Base/Nowhere", "tag": "Reactor" } ] })");
  Write("props/BadPatch", R"({ "builder": "Pillar", "patches": [ { "path": "Base", "components": [ { "type": "Walker", "speed": "fast" } ] } ] })");
  Resources res(dir);
  Engine engine;
  auto t = res.LoadTemplate("props/Marked");
  ASSERT_TRUE(t);
  SceneObject& pillar = t->Instantiate(engine);
  Transform* top = pillar.GetTransform().Find("Base/Top");
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->Object().Tag(), "Reactor");
  EXPECT_EQ(top->Object().Layer(), Layers::Enemy);
  ASSERT_NE(top->Object().GetComponent<Walker>(), nullptr);
  EXPECT_FLOAT_EQ(top->Object().GetComponent<Walker>()->speed, 4);
  EXPECT_NE(top->Find("Lamp"), nullptr);
  EXPECT_EQ(pillar.GetTransform().Find("Base")->Object().Tag(), "Untagged") << "only the named object changes";

  LogCapture log;
  EXPECT_FALSE(res.LoadTemplate("props/Lost"));
  // A path that leads nowhere refuses the whole template, and the message points at the patch's
  // own path entry.
  EXPECT_TRUE(log.Contains("props/Lost.json: patches[0].path: 'Base/Nowhere' names no object of the tree"));
  EXPECT_FALSE(res.LoadTemplate("props/BadPatch"));
  // Components in a patch are checked like those in a plain node, with the patch's index in front
  // of the path.
  EXPECT_TRUE(log.Contains("props/BadPatch.json: patches[0].components[0].speed"));
}

TEST_F(ContentFixture, ADumpReadsBackAsTheSameTree) {
  Write("enemies/Blue", kEnemy);
  Resources res(dir);
  Engine engine;
  SceneObject& original = res.LoadTemplate("enemies/Blue")->Instantiate(engine);
  nlohmann::json dump = DumpTree(original);
  // The dump's path starts with the root's name, Enemy, which a template reference leaves out.
  EXPECT_EQ(dump["components"][0]["head"], "Enemy/Body/Head");
  // References in a dump are paths from the root; make them relative again to rebuild.
  dump["components"][0]["head"] = "Body/Head";
  // buddy and parts hold references too, so they need the same change as head; left as dumped,
  // they would name no object below the new root.
  dump["components"][0]["buddy"] = "Body";
  dump["components"][0]["parts"] = {"Body", "Body/Head"};
  Write("dumped/Blue", dump.dump());
  auto again = res.LoadTemplate("dumped/Blue");
  ASSERT_TRUE(again);
  SceneObject& copy = again->Instantiate(engine);
  auto* w = copy.GetComponent<Walker>();
  EXPECT_EQ(w->mood, Mood::Angry);
  EXPECT_EQ(w->stats[1].hp, 4);
  EXPECT_EQ(w->head.Get(), copy.GetTransform().Find("Body/Head"));
  EXPECT_NEAR(copy.GetTransform().Find("Body/Head")->EulerAngles().y, 90, 1e-3f);
  // Comparing the full text covers the fields not checked one by one. The copy keeps the root name
  // Enemy, so even the reference paths come out the same.
  EXPECT_EQ(DumpTree(copy).dump(), DumpTree(original).dump());
}
