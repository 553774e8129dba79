// Hostile content files: nesting deep enough to exhaust a small thread stack is refused with a
// message naming the file and the place, and a huge value is quoted cut short, never whole.
#include <gtest/gtest.h>
#include <pthread.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

using namespace shardshot;
namespace fs = std::filesystem;

namespace {

// Writes JSON text into a temporary content folder, reads it through Resources and compares the
// faults with exact strings. Repeat and Nested build inputs of known depth and length, so expected
// columns and cut points can be counted by hand. One path collects messages straight from
// ReadJson; the other expects LoadTemplate or LoadData to return null and finds the message in the
// captured log or the fault list. The last test feeds ContentErrors directly, with no files.
enum class Mood { Calm, Angry };
}  // namespace
// An explicit specialization must sit in a namespace that encloses its template, so the unnamed
// namespace closes above and reopens below. Faults list the names in this order.
template <>
struct shardshot::EnumNames<Mood> {
  static constexpr std::array<const char*, 2> names{"Calm", "Angry"};
};

namespace {

struct Record {
  Mood mood = Mood::Calm;
  std::string label;
  std::vector<std::vector<int>> grid;
  void Describe(Fields& f) {
    f("mood", mood);
    f("label", label);
    f("grid", grid);
  }
};

std::string Repeat(const std::string& s, size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

// `depth` arrays inside one another, the innermost holding `inner`.
std::string Nested(size_t depth, const std::string& inner = "") { return Repeat("[", depth) + inner + Repeat("]", depth); }

// Runs `body` on a thread with a 512 KB stack, the size phones give secondary threads.
void OnSmallStack(const std::function<void()>& body) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, 512 * 1024), 0);
  pthread_t thread;
  // A lambda without captures converts to the plain function pointer pthread_create wants, so the
  // body travels through the void pointer. It stays valid because the join ends the thread before
  // this function returns.
  auto run = [](void* arg) -> void* {
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&body)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

class ContentLimits : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests running in parallel out of each other's folder; the
    // removal clears leftovers from an earlier run.
    dir = fs::temp_directory_path() / ("shardshot-limits-" + std::to_string(::getpid()) + "-" +
                                       testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  void Write(const std::string& name, const std::string& text) {
    fs::create_directories((dir / name).parent_path());
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // reader opens it. An existing file is replaced.
    std::ofstream(dir / (name + ".json"), std::ios::binary) << text;
  }
  // Every fault message of reading `text` as content file "x".
  std::vector<std::string> Faults(const std::string& text) {
    Write("x", text);
    Resources resources(dir);
    ContentErrors errors;
    resources.ReadJson("x", errors);
    return errors.Messages();
  }
  std::string File(const std::string& name) { return (dir / (name + ".json")).string(); }
  fs::path dir;
};

// Arrays and objects count together, and the column is that of the bracket opening level 65. Each
// object prefix takes 5 characters, so 64 of them fill 320 columns and the next brace is at 321.
// On the later line the object is level 1, so the 64th square bracket is level 65, after two
// spaces: 2 + 64 = 66.
TEST_F(ContentLimits, NestingDeeperThanTheLimitIsRefusedWithItsPlace) {
  auto deep = [](int line, int column) {
    return ": line " + std::to_string(line) + ", column " + std::to_string(column) +
           ": arrays and objects are nested more than 64 deep";
  };
  struct Case {
    const char* name;
    std::string text;
    std::string fault;  // after the file name; empty when the file parses
  } cases[] = {
      {"arrays 10,000 deep", Nested(10000), deep(1, 65)},
      {"arrays one past the limit", Nested(65), deep(1, 65)},
      {"arrays at the limit", Nested(64), ""},
      {"objects one past the limit", Repeat("{\"a\":", 64) + "{}" + Repeat("}", 64), deep(1, 321)},
      {"objects at the limit", Repeat("{\"a\":", 63) + "{}" + Repeat("}", 63), ""},
      {"on a later line", "{\"a\":\n  " + Nested(64) + "}", deep(2, 66)},
      {"brackets in strings do not count", "{\"a\": \"" + Repeat("[", 200) + "\"}", ""},
      {"nor after an escaped quote", "{\"a\": \"\\\"" + Repeat("{", 200) + "\"}", ""},
      {"closed brackets do not add up", "[" + Repeat(Nested(60) + ",", 100) + "0]", ""},
  };
  for (const Case& c : cases) {
    auto faults = Faults(c.text);
    if (c.fault.empty()) {
      EXPECT_TRUE(faults.empty()) << c.name << ": " << (faults.empty() ? "" : faults[0]);
    } else {
      ASSERT_EQ(faults.size(), 1u) << c.name;
      EXPECT_EQ(faults[0], File("x") + c.fault) << c.name;
    }
  }
}

// 1E400 is valid JSON syntax but beyond the largest double, about 1.8e308. The expected text
// includes the JSON library's own wording and changes with it.
TEST_F(ContentLimits, ANumberTooLargeForADoubleIsAFault) {
  auto faults = Faults("{\"speed\": 1E400}");
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0], File("x") + ": malformed JSON: [json.exception.out_of_range.406] number overflow parsing '1E400'");
}

TEST_F(ContentLimits, DeepFilesAreReadSafelyOnASmallStack) {
  // Reading a tree recurses (children in children, an unknown builder quoted in its message).
  // A template 63 deep loads whole; 10,000 deep is refused before any of that starts.
  auto tree = [](int levels) {
    std::string t = "{}";
    for (int i = 0; i < levels; ++i) t = "{\"children\": [" + t + "]}";
    return t;
  };
  // Each level adds an object and an array, and the innermost object one more: 2 * 31 + 1 = 63.
  Write("props/Tall", tree(31));
  Write("props/DeepTree", tree(5000));
  Write("props/DeepBuilder", "{\"builder\": " + Nested(10000) + "}");
  Write("data/Deep", "{\"grid\": " + Nested(10000, "1") + "}");
  Write("data/Grid", "{\"grid\": [[1, 2], [3]]}");
  LogCapture log;
  Log::SetQuiet(true);
  OnSmallStack([&] {
    Resources resources(dir);
    EXPECT_NE(resources.LoadTemplate("props/Tall"), nullptr);
    EXPECT_EQ(resources.LoadTemplate("props/DeepTree"), nullptr);
    EXPECT_EQ(resources.LoadTemplate("props/DeepBuilder"), nullptr);
    EXPECT_EQ(resources.LoadData<Record>("data/Deep"), nullptr);
    auto grid = resources.LoadData<Record>("data/Grid");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->grid, (std::vector<std::vector<int>>{{1, 2}, {3}}));
  });
  Log::SetQuiet(false);
  const std::string deep = ": arrays and objects are nested more than 64 deep";
  // A tree level's prefix is 14 characters, so 32 levels open 64 brackets in 448 columns and the
  // next brace is at 449. The other files begin with one object, so their 64th square bracket is
  // refused: 12 + 64 = 76 and 9 + 64 = 73.
  EXPECT_TRUE(log.Contains(File("props/DeepTree") + ": line 1, column 449" + deep));
  EXPECT_TRUE(log.Contains(File("props/DeepBuilder") + ": line 1, column 76" + deep));
  EXPECT_TRUE(log.Contains(File("data/Deep") + ": line 1, column 73" + deep));
}

// The limit of 80 counts bytes: one x and 39 two-byte characters make 79, and a fortieth would
// reach 81, so the cut falls before it.
TEST_F(ContentLimits, LongValuesAreQuotedCutShort) {
  const std::string x80 = Repeat("x", 80);
  struct Case {
    const char* name;
    std::string text;
    std::string fault;  // after the file name
  } cases[] = {
      {"a value of 5 MB", "{\"mood\": \"" + Repeat("x", 5'000'000) + "\"}",
       ": mood: '" + x80 + "...' is not one of Calm, Angry"},
      {"a short value stays whole", "{\"mood\": \"Sleepy\"}", ": mood: 'Sleepy' is not one of Calm, Angry"},
      {"a value of exactly the limit stays whole", "{\"mood\": \"" + x80 + "\"}",
       ": mood: '" + x80 + "' is not one of Calm, Angry"},
      {"a cut never splits a character", "{\"mood\": \"x" + Repeat("\xc3\xa9", 100) + "\"}",
       ": mood: 'x" + Repeat("\xc3\xa9", 39) + "...' is not one of Calm, Angry"},
      {"a long unknown key", "{\"" + Repeat("k", 1'000'000) + "\": 1}", ": " + Repeat("k", 80) + "...: unknown field"},
  };
  for (const Case& c : cases) {
    Write("data/Bad", c.text);
    LogCapture log;
    Log::SetQuiet(true);
    Resources resources(dir);
    EXPECT_EQ(resources.LoadData<Record>("data/Bad"), nullptr) << c.name;
    // Quiet mode ends before the ASSERTs, because a failing one returns at once and would leave it
    // on for later tests.
    Log::SetQuiet(false);
    ASSERT_EQ(resources.Faults().Size(), 1u) << c.name;
    EXPECT_EQ(resources.Faults().Messages()[0], File("data/Bad") + c.fault) << c.name;
    ASSERT_EQ(log.Lines().size(), 1u) << c.name;
    EXPECT_EQ(log.Lines()[0].text, File("data/Bad") + c.fault) << c.name;
  }
}

// The expected strings show three bounds: 80 bytes for one word or key, 256 for the file name and
// 1024 for the reason. Words of two letters never reach the first, so the spaced text is cut by
// the last: 1 + 341 * 3 = 1024.
TEST(ContentErrorsTest, EveryPartOfAMessageIsBounded) {
  const std::string huge = Repeat("z", 10'000'000);
  struct Case {
    const char* name;
    std::string file, path, reason;
    std::string message;
  } cases[] = {
      {"a quoted value among words", "a.json", "p", "the template '" + huge + "' did not load",
       "a.json: p: the template '" + Repeat("z", 80) + "...' did not load"},
      {"an unquoted value", "a.json", "", "enemy " + huge + " is not in the catalogue",
       "a.json: enemy " + Repeat("z", 80) + "... is not in the catalogue"},
      {"a key in the middle of a path", "a.json", "children[0]." + huge + ".speed", "unknown field",
       "a.json: children[0]." + Repeat("z", 80) + "....speed: unknown field"},
      {"a long path of short keys stays whole", "a.json", Repeat("children[0].", 40) + "name", "expected a string",
       "a.json: " + Repeat("children[0].", 40) + "name: expected a string"},
      {"a file name", huge + ".json", "", "file not found", Repeat("z", 256) + "...: file not found"},
      {"a value with spaces", "a.json", "", "'" + Repeat("ab ", 1'000'000) + "' is not one of A, B",
       "a.json: " + ("'" + Repeat("ab ", 341)).substr(0, 1024) + "..."},
  };
  for (const Case& c : cases) {
    ContentErrors errors;
    errors.Add(c.file, c.path, c.reason);
    ASSERT_EQ(errors.Size(), 1u);
    EXPECT_EQ(errors.Messages()[0], c.message) << c.name;
  }
}

}  // namespace
