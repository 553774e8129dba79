// The content checker: the shipped content passes, and a copy of the test content broken in
// each way the checker knows gets a message naming the file, the place and the fault.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "app/GameSetup.h"
#include "engine/anim/AnimLibrary.h"
#include "engine/core/ContentLocation.h"
#include "engine/core/Resources.h"
#include "game/startup/ContentCheck.h"
#include "tests/game/fixture/LevelFixture.h"

using namespace shardshot;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Runs the content checker over the shipped content and over a throwaway copy of the test content,
// and judges it by the messages it returns. Both setups register the game's types before any
// check. A faulty case starts from a fresh copy, breaks one file, runs the check and searches the
// joined messages for the expected text, so further messages caused by the same break do not fail
// it. The passing cases demand more: no message at all. Joining ends each message with a newline,
// so an empty list gives an empty string.
std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  return all;
}

TEST(ContentCheck, TheShippedContentHasNoFaults) {
  RegisterGameTypes();
  LogCapture quiet;
  Resources resources(DefaultContentDir());
  ContentCheckResult result = CheckAllContent(resources);
  EXPECT_TRUE(result.Ok()) << Joined(result.messages);
  // A check that found nothing to read would have no faults to report either, so the number of
  // files shows that the content was really visited.
  EXPECT_GT(result.files, 100);
}

// A copy of the test content in a temporary folder, edited one file at a time.
class BrokenContent : public ::testing::Test {
 protected:
  // The order matters: dir has to be set before CopyTestContent runs, because that function
  // empties dir and fills it again.
  BrokenContent() {
    RegisterGameTypes();
    // The process id and the test's name keep the folder apart from those of other tests, also
    // when several test processes run at once; otherwise one could delete the copy another is
    // reading. The name is known here because GoogleTest constructs the fixture as part of running
    // the test.
    dir = fs::temp_directory_path() / ("shardshot-content-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    CopyTestContent();
  }
  // The copy goes away after failed expectations too, since GoogleTest destroys the fixture either
  // way. A process that is killed leaves its folder behind.
  ~BrokenContent() override { fs::remove_all(dir); }
  // The linked folders (animation, fonts) are copied too, so their files can be broken.
  void CopyTestContent() {
    // Clearing first lets a test call this again for each case. Without it the copy below would
    // stop with an error at the first file that already exists, and files added by an earlier case
    // would stay.
    fs::remove_all(dir);
    // No symlink option is given, so links are followed and real files are written. An edit then
    // changes the copy and not the source tree the link leads to.
    fs::copy(SHARDSHOT_SOURCE_DIR "/tests/content", dir, fs::copy_options::recursive);
  }
  // Rewrites one JSON file of the copy. The name is relative to the copy and has no extension, as
  // in "locations/L0". The change gets the root by reference and may replace it altogether, as the
  // remote parameters case does when it turns the object into an array.
  void Edit(const std::string& name, const std::function<void(json&)>& change) {
    fs::path file = dir / (name + ".json");
    // The input stream is a temporary and is closed at the end of this statement, before the same
    // file is opened for writing. A file that is missing or does not parse makes json::parse
    // throw, so a wrong name in a case fails the test instead of breaking nothing.
    json j = json::parse(std::ifstream(file));
    change(j);
    // This stream is a temporary as well: it is flushed and closed at the semicolon, so the
    // following check reads the complete file.
    std::ofstream(file) << j.dump(1);
  }
  // Reads the copy as it is on disk at the moment of the call, so edits must be finished before
  // it. Returns the messages alone; an empty list means that no fault was found.
  std::vector<std::string> Check() {
    LogCapture quiet;
    AnimLibrary::ClearCache();  // clips are kept for the whole process; each copy is read afresh
    // Built anew for each call, so nothing this object holds from one case is used for the next.
    Resources resources(dir);
    return CheckAllContent(resources).messages;
  }
  // Root of the copy. It is also the beginning of the expected messages, because the checker names
  // files by their full path.
  fs::path dir;
};

// The baseline for the other tests: because the untouched copy gives no message, a message in a
// broken case can be put down to that case's edit.
TEST_F(BrokenContent, TheUnbrokenCopyPasses) { EXPECT_EQ(Joined(Check()), ""); }

// One way to break the content, and the message that has to come of it.
struct Breakage {
  const char* name;
  // The file to edit, without the ".json" that Edit adds. It need not be the file named in the
  // message: a location stripped of its components is edited in locations/L3 but reported at the
  // entry of scenes/Level.json that uses it.
  const char* file;
  // Applied to the parsed root of the file. Operations such as erase(2) or [1] rely on the order
  // of the lists in the test content, so reordering those lists means adjusting the cases.
  std::function<void(json&)> change;
  const char* message;  // the expected message, after the folder
};

// Goes through the table with one fresh copy per case, so the cases do not depend on their order
// and a new one can be added anywhere. Indexes within messages count from 0, as in the JSON lists.
TEST_F(BrokenContent, EachFaultIsNamedWithItsFileAndPlace) {
  const Breakage cases[] = {
      {"enemy type missing from the catalogue", "locations/L0",
       [](json& j) { j["components"][0]["enemyPoints"][0]["enemyList"][0]["enemyType"] = "Samurai"; },
       "locations/L0.json: components[0].enemyPoints[0].enemyList[0].enemyType: enemy Samurai is not in the "
       "catalogue 'data/EnemyList'"},
      {"fight count that does not match its groups", "locations/L1",
       [](json& j) { j["components"][0]["pathPoints"][1]["enemyCount"] = 3; },
       "locations/L1.json: components[0].pathPoints[1].enemyCount: enemyCount 3 does not match the enemies of the "
       "groups fought here"},
      {"empty group", "locations/L2",
       [](json& j) { j["components"][0]["enemyPoints"].push_back(json{{"enemyList", json::array()}}); },
       "locations/L2.json: components[0].enemyPoints[1].enemyList: is empty"},
      {"location without a path", "locations/L4",
       [](json& j) { j["components"][0]["pathPoints"] = json::array(); },
       "locations/L4.json: components[0].pathPoints: the path has no stop"},
      {"location without LevelData", "locations/L3", [](json& j) { j["components"] = json::array(); },
       "scenes/Level.json: children[0].components[0].levelSettings[3].locationTemplate: the location "
       "'locations/L3' has no LevelData on its root"},
      {"two rewarded levels", "scenes/Level",
       [](json& j) { j["children"][0]["components"][0]["rewardedLevelSettings"].erase(2); },
       "scenes/Level.json: children[0].components[0].rewardedLevelSettings: the rewarded levels number 2; at least 3 "
       "are needed"},
      {"catalogue type listed twice", "data/EnemyList",
       [](json& j) { j["enemyList"].push_back(j["enemyList"][0]); },
       "data/EnemyList.json: enemyList[2].enemyType: type Blue is listed twice"},
      {"default gun outside the list", "data/Shoot", [](json& j) { j["defaultGun"] = 9; },
       "data/Shoot.json: defaultGun: gun index 9 is not in the gun list"},
      {"gun name used twice", "data/Shoot", [](json& j) { j["guns"][1]["gunName"] = "Single"; },
       "data/Shoot.json: guns[1].gunName: 'Single' is used by another gun"},
      {"empty magazine", "data/Shoot", [](json& j) { j["guns"][2]["shootCount"] = 0; },
       "data/Shoot.json: guns[2].shootCount: the magazine must hold at least one shot"},
      {"unknown layer in the aim mask", "data/Shoot", [](json& j) { j["shootMask"] = {"Enemy", "Nope"}; },
       "data/Shoot.json: shootMask[1]: '\"Nope\"' is not a layer name"},
      {"missing gun model", "data/Shoot", [](json& j) { j["guns"][0]["gunTemplate"] = "guns/Missing"; },
       "data/Shoot.json: guns[0].gunTemplate: the template 'guns/Missing' did not load"},
      {"misspelt field", "data/Shoot", [](json& j) { j["guns"][0]["shootCuont"] = 3; },
       "data/Shoot.json: guns[0].shootCuont"},
      {"missing sky", "scenes/Level",
       [](json& j) { j["children"][0]["components"][2]["environmentObjects"][1]["skyboxMaterial"] = "skies/None"; },
       "scenes/Level.json: children[0].components[2].environmentObjects[1].skyboxMaterial: the sky 'skies/None' did "
       "not load"},
      {"three scenery variants", "scenes/Level",
       [](json& j) { j["children"][0]["components"][2]["environmentObjects"].erase(3); },
       "scenes/Level.json: children[0].components[2].environmentObjects: there are 3 variants; levels need 4"},
      // Numbers outside the range in which they make sense.
      {"a body without shoulders", "enemies/Blue",
       [](json& j) { j.update({{"builder", "VoxelHumanoid"}, {"params", {{"proportions", {{"shoulderWidth", 0}}}}}}); },
       "enemies/Blue.json: params.proportions.shoulderWidth: must be more than 0 and at most 1, not 0"},
      {"endless legs", "enemies/Fly",
       [](json& j) { j.update({{"builder", "VoxelHumanoid"}, {"params", {{"proportions", {{"legLength", 1e30}}}}}}); },
       "enemies/Fly.json: params.proportions.legLength: must be more than 0 and at most 1, not 1e+30"},
      {"a body part that cannot be hit", "enemies/Walker",
       [](json& j) { j["components"] = {{{"type", "BodyColliderUc"}, {"layerHealth", 0}}}; },
       "enemies/Walker.json: components[0].layerHealth: must be from 1 to 1000, not 0"},
      {"a body part the collider tool has not reached", "enemies/Walker",
       [](json& j) { j["components"] = {{{"type", "BodyColliderUc"}, {"layerHealth", 10}}}; },
       "enemies/Walker.json: components[0]: the body part 'Walker' has no layers; run `shardshot --bake-colliders "
       "Walker`"},
      {"a body part without its smart part", "enemies/Walker",
       [](json& j) {
         // Unlike the case before, this part has a layer, so the fault looked for is the missing
         // SmartBodyColliderUc beside it. Braces around key and value pairs make a JSON object,
         // and the further braces around that object make a list with one element.
         j["components"] = {{{"type", "BodyColliderUc"},
                             {"layerHealth", 10},
                             {"layers", {{{"name", "Layer_0"}, {"skinnedMeshRenderers", json::array()}}}}}};
       },
       "enemies/Walker.json: components[0]: the body part 'Walker' has no SmartBodyColliderUc beside it; run "
       "`shardshot --bake-colliders Walker`"},
      {"a flat object", "enemies/Bomb", [](json& j) { j["scale"] = {1, 0, 1}; },
       "enemies/Bomb.json: scale[1]: must be more than 0 and at most 1000, not 0"},
      {"a huge object", "effects/Flash", [](json& j) { j["scale"] = {1e30, 1, 1}; },
       "effects/Flash.json: scale[0]: must be more than 0 and at most 1000, not 1e+30"},
      {"particles faster than anything", "effects/Boom",
       [](json& j) { j["components"] = {{{"type", "ParticleSystem"}, {"burst", {{"speedMin", 1e30}}}}}; },
       "effects/Boom.json: components[0].burst.speedMin: must be from 0 to 1000, not 1e+30"},
      {"a clip that moves nothing", "anim/clips/ui/Show", [](json& j) { j["channels"] = json::array(); },
       "anim/clips/ui/Show.json: channels: the clip has no channel"},
      // The daemon's, the fire ball's and the shield's pieces.
      {"a daemon without its fire ball", "enemies/Daemon", [](json& j) { j["components"][1].erase("ballTemplate"); },
       "enemies/Daemon.json: components[1].ballTemplate: no fire-ball template named"},
      {"a daemon with nowhere to throw from", "enemies/Daemon",
       [](json& j) { j["components"][1].erase("ballSpawnPoint"); },
       "enemies/Daemon.json: components[1].ballSpawnPoint: no point named where balls appear"},
      {"a fire ball that cannot fly", "props/TestFireBall", [](json& j) { j["children"][0]["components"].erase(0); },
       "enemies/Daemon.json: components[1].ballTemplate: the fire ball 'props/TestFireBall' has no BallUc to fly it"},
      {"a fire ball that is no enemy", "props/TestFireBall", [](json& j) { j["components"].erase(0); },
       "enemies/Daemon.json: components[1].ballTemplate: the fire ball 'props/TestFireBall' has no EnemyUc at or "
       "above its BallUc"},
      {"a shield without tiles", "enemies/ShieldBearer",
       [](json& j) {
         // The pieces below the shield and its mainObject both go, and the message expected is the
         // one about tiles. The next case drops mainObject alone, keeps the pieces, and expects
         // the message about the main piece.
         j["children"][1]["children"] = json::array();
         j["children"][1]["components"][2].erase("mainObject");
       },
       "enemies/ShieldBearer.json: children[1].components[2]: the shield has no tiles tagged Shield_1 or Shield_2"},
      {"a shield that can never fall", "enemies/ShieldBearer",
       [](json& j) { j["children"][1]["components"][2].erase("mainObject"); },
       "enemies/ShieldBearer.json: children[1].components[2].mainObject: no main piece named; the shield could never "
       "fall"},
      {"a shield whose tiles are on no layer", "enemies/ShieldBearer",
       [](json& j) { j["children"][1]["components"][2]["layerMask"] = json::array(); },
       "enemies/ShieldBearer.json: children[1].components[2].layerMask: names no layer to find the tiles on"},
      // Settings, read by the code the game reads them with.
      {"advertisement key left out", "settings/ads", [](json& j) { j["network"].erase("rewardedFillRate"); },
       "settings/ads.json: network.rewardedFillRate: is missing"},
      {"negative advertisement seconds", "settings/ads", [](json& j) { j["network"]["initSeconds"] = -1; },
       "settings/ads.json: network.initSeconds: must be from 0 to 60, not -1"},
      {"a fill rate past one", "settings/ads", [](json& j) { j["network"]["rewardedFillRate"] = 1e30; },
       "settings/ads.json: network.rewardedFillRate: must be from 0 to 1, not 1e+30"},
      {"an empty advertisement unit", "settings/ads", [](json& j) { j["bannerUnit"] = ""; },
       "settings/ads.json: bannerUnit: is empty"},
      {"load latency range reversed", "settings/ads", [](json& j) { j["network"]["minLoadSeconds"] = 9; },
       "settings/ads.json: network.maxLoadSeconds: must not be less than network.minLoadSeconds"},
      {"bot frames as text", "settings/autoplay", [](json& j) { j["closeAdFrames"] = "90"; },
       "settings/autoplay.json: closeAdFrames: expected a whole number"},
      {"a bot that reaches nothing", "settings/autoplay", [](json& j) { j["reach"] = 0; },
       "settings/autoplay.json: reach: must be more than 0 and at most 1000, not 0"},
      {"misspelt bot setting", "settings/autoplay", [](json& j) { j["watchAdds"] = true; },
       "settings/autoplay.json: watchAdds: unknown field"},
      {"events file outside the data folder", "settings/analytics",
       [](json& j) { j["eventsFile"] = "../events.jsonl"; },
       "settings/analytics.json: eventsFile: '../events.jsonl' is not a plain file name"},
      {"remote parameters that are not an object", "settings/remote_parameters", [](json& j) { j = {1, 2}; },
       "settings/remote_parameters.json: expected an object of parameter names and values"},
      // A level's key, from its one fight stop at z 5 facing +z.
      {"a key behind the fight stop", "locations/L0",
       [](json& j) { j["children"].push_back({{"template", "props/Key"}, {"position", {0, 2, 1}}}); },
       "locations/L0.json: children[1]: the key at (0, 2, 1) is in sight of no fight stop"},
      {"a key beyond the gun's reach", "locations/L0",
       [](json& j) { j["children"].push_back({{"template", "props/Key"}, {"position", {0, 2.5, 30}}}); },
       "locations/L0.json: children[1]: the key at (0, 2.5, 30) is in sight of no fight stop"},
      {"a key off to the side", "locations/L0",
       [](json& j) { j["children"].push_back({{"template", "props/Key"}, {"position", {6, 2.5, 13}}}); },
       "locations/L0.json: children[1]: the key at (6, 2.5, 13) is in sight of no fight stop"},
      {"a key under the ground", "locations/L0",
       [](json& j) { j["children"].push_back({{"template", "props/Key"}, {"position", {0, -0.5, 12}}}); },
       "locations/L0.json: children[1]: the key at (0, -0.5, 12) is in sight of no fight stop"},
      // A level's task is looked up on leaving a fight, for the next fight of the level it belongs to.
      {"a task on a point that is no fight", "data/Achievements",
       [](json& j) { j["achievements"] = {{{"achievements", {{{"type", "Headshot"}, {"pointNumber", 2}}}}}}; },
       "data/Achievements.json: achievements[0].achievements[0].pointNumber: path point 2 of "},
      {"a task on the level's first fight", "data/Achievements",
       [](json& j) {
         // The position in the outer list is the level the tasks belong to. The empty first entry
         // therefore moves this task to index 1, the second level, where path point 1 is the first
         // fight. The expected text stops after "of ", leaving open how the level is named.
         j["achievements"] = {{{"achievements", json::array()}},
                              {{"achievements", {{{"type", "HitToRedBox"}, {"pointNumber", 1}}}}}};
       },
       "data/Achievements.json: achievements[1].achievements[0].pointNumber: path point 1 is the first fight of "},
      // A box or barrel task needs its prop in the level it belongs to; L1 has neither.
      {"a box task in a level without a box of its colour", "data/Achievements",
       [](json& j) {
         // Again an empty entry for the first level, so that the task falls to the second. Path
         // point 1 is also what the case above reports as the first fight, but here just the
         // message about the missing box is looked for.
         j["achievements"] = {{{"achievements", json::array()}},
                              {{"achievements", {{{"type", "HitToGreenBox"}, {"pointNumber", 1}}}}}};
       },
       "data/Achievements.json: achievements[1].achievements[0].type: the task needs a Green box, and "},
      {"a barrel task in a level without a barrel", "data/Achievements",
       [](json& j) {
         // The same placing at index 1, with a task whose prop is a barrel and not a coloured box.
         j["achievements"] = {{{"achievements", json::array()}},
                              {{"achievements", {{{"type", "BarrelDamage"}, {"pointNumber", 1}}}}}};
       },
       "data/Achievements.json: achievements[1].achievements[0].type: the task needs a barrel, and "},
      // A hostage inside a barrel's blast (the test barrel's radius is read from its template).
      {"a hostage beside a barrel", "locations/L0",
       [](json& j) {
         // The barrel sits below a parent, so its place has to be added up along the tree: the
         // parent's (1, 0, 0) and its own (0, 0, 14) give the (1, 0, 14) of the message.
         j["children"].push_back({{"name", "Barrels"},
                                  {"position", {1, 0, 0}},
                                  {"children", {{{"template", "props/Barrel"}, {"position", {0, 0, 14}}}}}});
         // Half a unit to the side and one unit further than the barrel: the square root of 0.25 +
         // 1 is about 1.118, printed as 1.1. The location has one child of its own, so the
         // barrel's parent becomes children[1] and the hostage children[2].
         j["children"].push_back(
             {{"name", "Hostage"}, {"position", {1.5, 0, 15}}, {"components", {{{"type", "HostageUc"}}}}});
       },
       "locations/L0.json: children[2]: the hostage at (1.5, 0, 15) stands 1.1 units from the barrel at (1, 0, 14)"},
      {"tasks for a level the level scene does not list", "data/Achievements",
       [](json& j) {
         // Starts from an empty list, so the index of the last entry depends on this case alone
         // and not on the tasks in the test content.
         j["achievements"] = json::array();
         // Five entries without tasks take the indexes 0 to 4, which puts the next one at 5, where
         // the level scene has no location.
         for (int i = 0; i < 5; ++i) j["achievements"].push_back({{"achievements", json::array()}});
         j["achievements"].push_back({{"achievements", {{{"type", "PerfectShot"}, {"pointNumber", 2}}}}});
       },
       "data/Achievements.json: achievements[5]: level index 5 has no location: "},
      {"two keys", "locations/L0",
       [](json& j) {
         // The keys become children[1] and children[2], one unit apart. The fault is placed on the
         // later of the two, since the first one by itself is allowed.
         j["children"].push_back({{"template", "props/Key"}, {"position", {0, 2.5, 12}}});
         j["children"].push_back({{"template", "props/Key"}, {"position", {1, 2.5, 12}}});
       },
       "locations/L0.json: children[2]: a second key; a level has one key at most"},
      {"golem without its ragdoll", "finales/PurpleGolem",
       [](json& j) { j["components"].erase(2); },
       "data/EndGame.json: purpleGolem: the template's root has no EndGameRagdoll"},
      {"leg without its clip player", "finales/Leg", [](json& j) { j["components"].erase(0); },
       "data/EndGame.json: legTemplate: the template's root has no AnimClipPlayer"},
      {"platforms without a target on the targets' layer", "finales/Platforms",
       [](json& j) {
         // Moves each direct child to layer 0 and leaves its components alone, so what is missing
         // is a target on layer 16 and not the BonusInformation itself. The loop variable must be
         // a reference; a copy would leave the file unchanged.
         for (auto& c : j["children"]) c["layer"] = 0;
       },
       "data/EndGame.json: endGamePlatforms: no bonus target: no BonusInformation on a node of layer 16"},
      {"finale stage without its root component", "finales/TestStage", [](json& j) { j["components"] = json::array(); },
       "data/EndGame.json: swordFinaleTemplate: the template's root has no FinaleStage"},
      {"no finish", "data/EndGame", [](json& j) { j.erase("finishTemplate"); },
       "data/EndGame.json: finishTemplate: no template named"},
      {"a power bar without time", "data/EndGame", [](json& j) { j["barTime"] = 0; },
       "data/EndGame.json: barTime: the power bar needs a time above 0"},
      {"a finale template that is not there", "data/EndGame", [](json& j) { j["legTemplate"] = "finales/None"; },
       "data/EndGame.json: legTemplate: the template 'finales/None' did not load"},
  };
  for (const auto& c : cases) {
    // All cases share one test, so a failure would not tell which row it came from; the trace adds
    // the row's name.
    SCOPED_TRACE(c.name);
    // The constructor's copy would serve the first case only. Copying again undoes the previous
    // edit, which would otherwise add its own messages to this case.
    CopyTestContent();
    Edit(c.file, c.change);
    std::string all = Joined(Check());
    // Joining with dir puts the folder and a separator before the message, which itself begins
    // with the file's path. The search accepts a message that goes on after the expected text,
    // which the shortened ones such as "path point 2 of " need. As an EXPECT it lets the remaining
    // cases run after a failure.
    EXPECT_NE(all.find((dir / c.message).string()), std::string::npos) << all;
  }
}

// Each round restores the copy before it deletes a file, so one settings file is missing at a time
// and a message about it cannot come from an earlier round.
TEST_F(BrokenContent, AMissingSettingsFileIsAFault) {
  for (const char* name : {"settings/ads", "settings/analytics", "settings/autoplay", "settings/review"}) {
    SCOPED_TRACE(name);
    CopyTestContent();
    fs::remove(dir / (std::string(name) + ".json"));
    std::string all = Joined(Check());
    EXPECT_NE(all.find((dir / name).string() + ".json: file not found"), std::string::npos) << all;
  }
}

TEST_F(BrokenContent, AFileThatIsNotJsonIsNamedWithTheParseFault) {
  // Cuts the file off in the middle of an object. It is written directly because Edit could not do
  // it: Edit writes back through dump, which gives well-formed JSON.
  std::ofstream(dir / "locations" / "L4.json") << "{ \"name\": \"L4\", ";
  std::string all = Joined(Check());
  // Looks for the path alone, so the parser's own wording of the fault can change without failing
  // the test.
  EXPECT_NE(all.find((dir / "locations/L4.json").string()), std::string::npos) << all;
}

}  // namespace

// The level generator's curve, when the content has one: each entry in its place, in a land,
// naming a location file of its own.
TEST_F(BrokenContent, TheLevelCurveIsCheckedWhenThereIsOne) {
  // The one entry that satisfies the rules: index 0 in place 0, an existing location file and a
  // known land. Each entry in the fault cases below departs from it in a single field.
  const std::string good = R"({"levels": [{"index": 0, "file": "L0", "land": "Meadow"}]})";
  struct Case {
    const char* name;
    // The whole file as text, not a change to a parsed one, so a case can give the file any shape.
    std::string text;
    const char* message;  // empty: no fault
  };
  const Case cases[] = {
      {"a curve that fits", good, ""},
      {"no list of levels", R"({"levels": 3})", "data/Curve.json: levels: no list of levels"},
      {"an entry out of its place", R"({"levels": [{"index": 1, "file": "L0", "land": "Meadow"}]})",
       "data/Curve.json: levels[0].index: is not 0, the entry's place in the list"},
      {"a land the game has not", R"({"levels": [{"index": 0, "file": "L0", "land": "Moon"}]})",
       "data/Curve.json: levels[0].land: is not one of Meadow, Autumn, Desert, Snow"},
      {"a file that is not there", R"({"levels": [{"index": 0, "file": "L9", "land": "Meadow"}]})",
       "data/Curve.json: levels[0].file: 'L9' names no location of locations/"},
      {"a file name that leaves the folder", R"({"levels": [{"index": 0, "file": "../scenes/Level", "land": "Meadow"}]})",
       "data/Curve.json: levels[0].file: '../scenes/Level' names no location of locations/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CopyTestContent();
    // Written whole and not through Edit, which has to read an existing file first. The temporary
    // stream closes at the semicolon, before the check reads the file.
    std::ofstream(dir / "data" / "Curve.json") << c.text;
    const std::string all = Joined(Check());
    // A curve that fits must give no message at all, which is stricter than the search in the
    // other branch. An empty expected text could not go through that search, since it is found in
    // any string.
    if (std::string(c.message).empty())
      EXPECT_EQ(all, "");
    else
      EXPECT_NE(all.find((dir / c.message).string()), std::string::npos) << all;
  }
}
