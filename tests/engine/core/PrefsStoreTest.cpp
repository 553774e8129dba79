/*
 * Exercises a store of int, float and string values kept in an SQLite file, both in normal use and
 * when the file or its disk fails. The fixture gives each test a folder of its own; many tests
 * write through one PrefsStore, let its destructor save, and open a second one to see what reached
 * the disk. Raw byte edits and a second SQLite connection cause damage or watch for writes, while
 * LogCapture shows what was reported. Faults that need mounts or another user are made in a forked
 * child, which returns its findings as text because gtest failures recorded there would not reach
 * the parent.
 */
#include "engine/core/PrefsStore.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/support/FileBytes.h"

namespace shardshot {
namespace {

using test::ReadBytes;
using test::WriteBytes;

namespace fs = std::filesystem;

// A second connection to the file, as another process would have.
class Observer {
 public:
  // The file is created when it does not exist yet, which the foreign table case uses to build a
  // database in an empty folder.
  explicit Observer(const fs::path& path) { sqlite3_open(path.c_str(), &_db); }
  ~Observer() { sqlite3_close(_db); }
  // Closing leaves the journal as it is instead of folding it into the file.
  void KeepJournalOnClose() { sqlite3_db_config(_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr); }
  // A failed ASSERT returns only from Exec: the calling test records the failure and carries on
  // with its next statement.
  void Exec(const char* sql) { ASSERT_EQ(sqlite3_exec(_db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }
  // The first column of the first row of a query.
  int Number(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(_db, sql, -1, &statement, nullptr);
    // -1 stands for no row as well as for a query that failed to prepare: the statement is then
    // null, stepping it gives an error code, and finalizing it does nothing.
    const int number = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
    sqlite3_finalize(statement);
    return number;
  }
  // Changes whenever another connection commits a transaction.
  int DataVersion() { return Number("PRAGMA data_version"); }

 private:
  sqlite3* _db = nullptr;
};

// The folder name joins the process id and the test name, so test processes running side by side
// do not touch each other's files. Tests that need the database to outlive a store close that
// store in an inner block and open Db() again.
class PrefsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    _dir = fs::temp_directory_path() / fmt::format("shardshot-prefs-{}-{}", getpid(), test->name());
    // A killed run never reaches TearDown, and its process id can come round again, so leftovers
    // are cleared before the folder is made.
    fs::remove_all(_dir);
    fs::create_directories(_dir);
    Log::SetQuiet(true);
  }
  void TearDown() override {
    Log::SetQuiet(false);
    fs::remove_all(_dir);
  }

  fs::path Db() const { return _dir / "prefs.db"; }

  // The moved-aside database files, without the journal files that moved with them.
  std::vector<fs::path> DamagedCopies() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(_dir)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("prefs.db.damaged-") && !name.ends_with("-wal") && !name.ends_with("-shm"))
        found.push_back(entry.path());
    }
    return found;
  }

  fs::path _dir;
};

// Compares floats by representation: 0.0f == -0.0f is true although their sign bits differ, so a
// plain comparison would not notice a lost sign.
std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

TEST_F(PrefsStoreTest, ValuesOfEveryTypeSurviveARestart) {
  const std::vector<std::pair<std::string, int>> ints = {
      {"Level", 7}, {"Money", 0}, {"Debt", -1}, {"Min", std::numeric_limits<int>::min()},
      {"Max", std::numeric_limits<int>::max()}};
  // 0.1f and a third have no exact short decimal form, and the smallest denormal and the infinity
  // sit at the edges of the format, so a detour through rounded text would change the bits.
  const std::vector<std::pair<std::string, float>> floats = {
      {"GunPopup", 0.1f},
      {"Third", 1.0f / 3.0f},
      {"NegativeZero", -0.0f},
      {"Tiny", std::numeric_limits<float>::denorm_min()},
      {"Huge", std::numeric_limits<float>::max()},
      {"Infinite", -std::numeric_limits<float>::infinity()},
      {"Whole", 3.0f}};
  // The explicit length 3 keeps the zero byte inside the string; without it the literal would end
  // after "a". The 20000 characters are more than one 4096-byte database page can hold.
  const std::vector<std::pair<std::string, std::string>> strings = {
      {"LastSession", "2024-05-01 12:30:00"},
      {"Empty", ""},
      {"Unicode", "Привет, 世界"},
      {"Zero byte", std::string("a\0b", 3)},
      {"Long", std::string(20000, 'x')}};
  {
    // Nothing calls Commit here, so the values can reach the file only through the destructor at
    // the end of this block.
    PrefsStore store(Db());
    for (const auto& [key, value] : ints) store.SetInt(key, value);
    for (const auto& [key, value] : floats) store.SetFloat(key, value);
    for (const auto& [key, value] : strings) store.SetString(key, value);
  }
  PrefsStore store(Db());
  for (const auto& [key, value] : ints) EXPECT_EQ(store.GetInt(key), value) << key;
  for (const auto& [key, value] : floats) EXPECT_EQ(Bits(store.GetFloat(key)), Bits(value)) << key;
  for (const auto& [key, value] : strings) EXPECT_EQ(store.GetString(key), value) << key;
}

TEST_F(PrefsStoreTest, MissingKeysAndOtherTypesReadDefaults) {
  // ":memory:" is SQLite's name for a database without a file, so this test leaves nothing on
  // disk.
  PrefsStore store(":memory:");
  EXPECT_FALSE(store.HasKey("Level"));
  EXPECT_EQ(store.GetInt("Level"), 0);
  EXPECT_EQ(store.GetFloat("GunPopup"), 0.0f);
  EXPECT_EQ(store.GetString("LastSession"), "");
  EXPECT_EQ(store.GetInt("Level", 5), 5);
  EXPECT_EQ(store.GetString("LastSession", "never"), "never");

  store.SetInt("Money", 250);
  EXPECT_TRUE(store.HasKey("Money"));
  EXPECT_EQ(store.GetFloat("Money"), 0.0f);
  // A key of another type is treated like a missing one: the caller's default of 2.5 comes back,
  // not 250 converted to a float.
  EXPECT_EQ(store.GetFloat("Money", 2.5f), 2.5f);
  EXPECT_EQ(store.GetString("Money"), "");
  EXPECT_EQ(store.GetInt("Money"), 250) << "reading as another type must not change the value";

  store.SetString("Money", "rich");
  EXPECT_EQ(store.GetInt("Money"), 0) << "a key holds one value of one type";
  EXPECT_EQ(store.GetString("Money"), "rich");
}

TEST_F(PrefsStoreTest, TypeOfAKeySurvivesARestart) {
  {
    PrefsStore store(Db());
    store.SetInt("Gun", 2);
    // The read as a float comes between the set and the save, so it would show up after the
    // restart if it changed the type waiting to be written.
    store.GetFloat("Gun");
    // Two types are set for one key before a single save. The later one must win, leaving no float
    // behind for the next start.
    store.SetFloat("Bomb", 1.5f);
    store.SetString("Bomb", "three");
  }
  PrefsStore store(Db());
  EXPECT_EQ(store.GetInt("Gun"), 2);
  EXPECT_EQ(store.GetFloat("Bomb"), 0.0f);
  EXPECT_EQ(store.GetString("Bomb"), "three");
}

TEST_F(PrefsStoreTest, DeletesPersist) {
  {
    PrefsStore store(Db());
    store.SetInt("Key", 1);
    store.SetInt("Bomb", 2);
    store.SetString("LastSession", "yesterday");
    // This puts Bomb into the file, so deleting it below has to remove a stored row. Level is set
    // and deleted without ever being stored, and deleting NeverSet must do no harm.
    ASSERT_TRUE(store.Commit());
    store.DeleteKey("Bomb");
    store.DeleteKey("NeverSet");
    store.SetInt("Level", 3);
    store.DeleteKey("Level");  // set and deleted in the same frame
  }
  {
    PrefsStore store(Db());
    EXPECT_EQ(store.GetInt("Key"), 1);
    EXPECT_FALSE(store.HasKey("Bomb"));
    EXPECT_FALSE(store.HasKey("Level"));
    EXPECT_EQ(store.GetString("LastSession"), "yesterday");
    // The order of the wipe and the set has to survive until the save: if Tutorial were written
    // first and the wipe applied after it, the key would be lost.
    store.DeleteAll();
    store.SetInt("Tutorial", 1);  // written in the same frame as the wipe
  }
  PrefsStore store(Db());
  EXPECT_FALSE(store.HasKey("Key"));
  EXPECT_FALSE(store.HasKey("LastSession"));
  EXPECT_EQ(store.GetInt("Tutorial"), 1);
}

TEST_F(PrefsStoreTest, CommitWithoutChangesWritesNothing) {
  PrefsStore store(Db());
  store.SetInt("Level", 3);
  store.SetFloat("GunPopup", 0.25f);
  ASSERT_TRUE(store.Commit());
  EXPECT_FALSE(store.HasUnsavedChanges());

  Observer observer(Db());
  // SQLite's data_version can only be compared with earlier values from the same connection, so
  // one observer stays open for the whole test and takes its first reading after the first commit.
  const int before = observer.DataVersion();
  const std::uint64_t writes = store.DiskWrites();
  // Two keys were set but committed together, which counts as one write.
  EXPECT_EQ(writes, 1u);
  for (int frame = 0; frame < 3; ++frame) EXPECT_TRUE(store.Commit());
  store.SetInt("Level", 3);  // the values it already holds
  store.SetFloat("GunPopup", 0.25f);
  EXPECT_FALSE(store.HasUnsavedChanges());
  EXPECT_TRUE(store.Commit());
  EXPECT_EQ(observer.DataVersion(), before);
  EXPECT_EQ(store.DiskWrites(), writes) << "nothing for the browser to copy";

  store.SetFloat("GunPopup", -0.0f);
  store.SetFloat("GunPopup", 0.0f);  // a different float, though it compares equal
  EXPECT_TRUE(store.HasUnsavedChanges());
  EXPECT_TRUE(store.Commit());
  EXPECT_NE(observer.DataVersion(), before) << "the observer must see a real write";
  // Both changes to GunPopup went out in one commit, so the count rises by one.
  EXPECT_EQ(store.DiskWrites(), writes + 1);
}

TEST_F(PrefsStoreTest, FlushFoldsTheJournalIntoTheFile) {
  // SQLite keeps the write-ahead journal beside the database, under the same name with "-wal"
  // added.
  const std::string journal = Db().string() + "-wal";
  PrefsStore store(Db());
  store.SetInt("Level", 9);
  ASSERT_TRUE(store.Commit());
  EXPECT_GT(fs::file_size(journal), 0u) << "a frame's commit only appends to the journal";
  const std::uint64_t writes = store.DiskWrites();
  ASSERT_TRUE(store.Flush());
  EXPECT_EQ(store.DiskWrites(), writes + 1) << "folding the journal changes the files too";
  // The store still has the database open, so the journal is expected to exist with a length of 0
  // rather than to be gone.
  EXPECT_EQ(fs::file_size(journal), 0u);
  // Only the main file is copied. A row left behind in the journal would be missing from the copy,
  // and Level would read 0 instead of 9.
  fs::copy_file(Db(), _dir / "backup.db");  // the database file alone now holds everything
  PrefsStore backup(_dir / "backup.db");
  EXPECT_EQ(backup.GetInt("Level"), 9);
}

// A child process plays frames and reports each committed one through a pipe; the parent kills it
// after 200 reports and checks the file. Value<n> and Frame are set in the same frame, so a commit
// that was saved only in part would leave the two disagreeing.
TEST_F(PrefsStoreTest, KilledGameKeepsEveryCommittedFrame) {
  constexpr int kReportedFrames = 200;
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The game: every frame writes two keys and commits, then says which frame is saved.
    close(report[0]);
    PrefsStore store(Db());
    // The loop has no normal end: the child stops by being killed, or by _exit with 2 for a failed
    // commit and 3 for a failed report. The status in the parent's message tells these apart.
    for (int frame = 1;; ++frame) {
      store.SetInt(fmt::format("Value{}", frame), frame);
      store.SetInt("Frame", frame);
      if (!store.Commit()) _exit(2);
      if (write(report[1], &frame, sizeof frame) != sizeof frame) _exit(3);
    }
  }
  // The parent must give up its own write end. Otherwise the pipe would stay open after the
  // child's death, and the read below would wait forever instead of reporting the end.
  close(report[1]);
  int saved = 0;
  while (saved < kReportedFrames && read(report[0], &saved, sizeof saved) == sizeof saved) {
  }
  // SIGKILL cannot be caught, so the child's store runs no destructor and no closing flush. What
  // is found afterwards comes from its commits alone.
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  close(report[0]);
  ASSERT_EQ(saved, kReportedFrames) << "the game stopped early, status " << status;
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

  PrefsStore store(Db());
  const int last = store.GetInt("Frame");
  // The child goes on committing until the signal lands, so the last frame may be past 200. If it
  // is 207, Value1 to Value207 must be there and Value208 must not.
  EXPECT_GE(last, kReportedFrames);
  for (int frame = 1; frame <= last; ++frame) EXPECT_EQ(store.GetInt(fmt::format("Value{}", frame)), frame);
  EXPECT_FALSE(store.HasKey(fmt::format("Value{}", last + 1))) << "a frame was written only in part";
}

// Saved keys whose rows lie on pages of their own: "Key000" ... with values that name them.
constexpr int kSpreadKeys = 300;
// Three digits give the names one width, so no key is the beginning of another, as "Key1" would be
// of "Key10".
std::string SpreadKey(int i) { return fmt::format("Key{:03}", i); }
// Row 27 gets "value 027 " followed by 200 times 'b'. With its key and kind that makes 222 bytes,
// so 300 rows take over 66000 bytes and spread across many pages.
std::string SpreadValue(int i) { return fmt::format("value {:03} {}", i, std::string(200, 'a' + i % 26)); }
// A row as SQLite lays it out on its page: the key, the kind and the value side by side.
std::string SpreadRow(int i) { return SpreadKey(i) + "string" + SpreadValue(i); }

// Each case leaves a differently damaged file. The test finds the rows still whole in its raw
// bytes, then expects the store to move the file aside unchanged, report it once and carry exactly
// those rows into a fresh file. A second start must then find nothing wrong.
TEST_F(PrefsStoreTest, DamagedFileIsMovedAsideWithEveryKeyStillReadable) {
  const auto spread = [&] {
    PrefsStore store(Db());
    for (int i = 0; i < kSpreadKeys; ++i) store.SetString(SpreadKey(i), SpreadValue(i));
  };
  // The number and size of the database's pages.
  const auto pages = [&] {
    Observer reader(Db());
    return std::pair{reader.Number("PRAGMA page_count"), reader.Number("PRAGMA page_size")};
  };
  // Overwrites the page holding row i with bytes that are no page at all.
  const auto ruinPageOf = [&](int i) {
    const auto [count, pageSize] = pages();
    std::string bytes = ReadBytes(Db());
    const std::size_t at = bytes.find(SpreadRow(i));
    ASSERT_NE(at, std::string::npos);
    // Dividing the byte offset gives a page index counted from 0: with 4096-byte pages, offset
    // 40000 falls in page 9, bytes 36864 to 40959. Page 0 is ruled out because it holds the file
    // header and the schema, whose loss is a different case.
    const std::size_t page = at / pageSize;
    ASSERT_GT(page, 0u);
    ASSERT_LT(page + 1, static_cast<std::size_t>(count)) << "the page must lie in the middle";
    // The replacement is exactly as long as the page, so the file keeps its size and the other
    // pages keep their places.
    bytes.replace(page * pageSize, pageSize, std::string(pageSize, '\x5a'));
    WriteBytes(Db(), bytes);
  };
  // Table pages intact, so every row still reads; only the check finds the broken index.
  const auto brokenIndex = [&] {
    spread();
    int page = 0, pageSize = 0;
    {
      Observer reader(Db());
      page = reader.Number("SELECT rootpage FROM sqlite_schema WHERE type = 'index'");
      pageSize = reader.Number("PRAGMA page_size");
    }
    std::string bytes = ReadBytes(Db());
    // Page 1 belongs to the schema. This also stops the case when no index was found, as Number
    // then answers -1.
    ASSERT_GT(page, 1);
    // SQLite counts pages from 1, hence the subtraction. The 64 bytes cover the start of the
    // index's root page, where its page header lies.
    bytes.replace(static_cast<std::size_t>(page - 1) * pageSize, 64, std::string(64, '\xff'));
    WriteBytes(Db(), bytes);
  };
  const auto foreignTable = [&] {
    Observer other(Db());
    other.Exec("CREATE TABLE prefs (name TEXT, amount INTEGER)");
    // The switch comes after CREATE TABLE, so the table itself is in the main file and only the
    // row inserted later goes to the journal.
    other.Exec("PRAGMA journal_mode=WAL");
    // Without this, closing the last connection would fold the journal into the database and
    // delete it, and there would be no journal left to move along.
    other.KeepJournalOnClose();
    other.Exec("INSERT INTO prefs VALUES ('Key000', 5)");  // only in the journal
  };
  struct Case {
    const char* name;
    std::function<void()> make;  // leaves the damaged file at Db()
    const char* reason;
    // Whether the rows still in the file can be found at all: not when the header or the
    // table's shape is lost.
    bool rowsReachable;
  };
  const Case cases[] = {
      {"garbage", [&] { WriteBytes(Db(), std::string(5000, '\x5a') + "not a database"); }, "file is not a database",
       false},
      {"garbage header",
       [&] {
         // The first 100 bytes are SQLite's file header. The rows behind them are intact, but
         // without the header the file is not recognized as a database.
         spread();
         std::string bytes = ReadBytes(Db());
         bytes.replace(0, 100, std::string(100, '\x5a'));
         WriteBytes(Db(), bytes);
       },
       "file is not a database", false},
      {"truncated",
       [&] {
         spread();
         // The cut falls on a page boundary: of 21 pages, 21 / 2 = 10 whole ones stay. The header
         // still states the old page count.
         const auto [count, pageSize] = pages();
         fs::resize_file(Db(), static_cast<std::uintmax_t>(count / 2) * pageSize);  // file systems lose whole blocks
       },
       "database disk image is malformed", true},
      {"corrupted page in the middle",
       [&] {
         spread();
         ruinPageOf(kSpreadKeys / 2);
       },
       "database disk image is malformed", true},
      {"broken index", brokenIndex, "database disk image is malformed", true},
      {"foreign table with its journal", foreignTable, "table prefs has columns (name, amount)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy moved aside by the previous case would break the check for exactly one, so each case
    // starts from an empty folder.
    fs::remove_all(_dir);
    fs::create_directories(_dir);
    c.make();
    const std::string bytes = ReadBytes(Db());
    const std::string journal = ReadBytes(Db().string() + "-wal");
    ASSERT_FALSE(bytes.empty());
    // What can be saved is exactly the rows the damage left in the file.
    std::vector<int> survivors;
    // A row counts as a survivor when its key, kind and value still lie side by side in the bytes.
    // Cases whose rows cannot be reached expect none, even where the rows are still there.
    for (int i = 0; i < kSpreadKeys && c.rowsReachable; ++i)
      if (bytes.find(SpreadRow(i)) != std::string::npos) survivors.push_back(i);
    // A broken index costs no rows, so all 300 survive and the check for lost rows would fail
    // there.
    if (c.rowsReachable && std::string(c.name) != "broken index") {
      EXPECT_GT(survivors.size(), 0u);
      EXPECT_LT(survivors.size(), static_cast<std::size_t>(kSpreadKeys)) << "the damage must cost some rows";
    }

    {
      LogCapture log;
      PrefsStore store(Db());
      const auto copies = DamagedCopies();
      ASSERT_EQ(copies.size(), 1u);
      EXPECT_EQ(ReadBytes(copies[0]), bytes) << "the damaged bytes must be kept as found";
      EXPECT_EQ(ReadBytes(copies[0].string() + "-wal"), journal) << "the journal moves with its database";
      ASSERT_EQ(log.Count("damaged"), 1);
      for (const auto& line : log.Lines()) {
        if (line.text.find("damaged") == std::string::npos) continue;
        EXPECT_EQ(line.level, LogLevel::Error);
        // The space after the path matters: the copy's path begins with the same text but goes on
        // with ".damaged-", so it cannot pass for the original's.
        EXPECT_NE(line.text.find(Db().string() + " "), std::string::npos) << line.text;
        EXPECT_NE(line.text.find(copies[0].string()), std::string::npos) << line.text;
        EXPECT_NE(line.text.find(c.reason), std::string::npos) << line.text;
        EXPECT_NE(line.text.find(fmt::format("the {} key(s) that could still be read", survivors.size())),
                  std::string::npos)
            << line.text;
      }
      std::size_t kept = 0;
      for (int i = 0; i < kSpreadKeys; ++i) kept += store.HasKey(SpreadKey(i));
      EXPECT_EQ(kept, survivors.size());
      EXPECT_FALSE(store.HasUnsavedChanges()) << "the saved keys are written into the fresh store at once";
      store.SetInt("Level", 2);
    }
    // The second start must be silent and leave the number of copies at one, which shows that the
    // rebuilt file is sound and is not moved aside again.
    LogCapture log;
    PrefsStore store(Db());
    EXPECT_EQ(store.GetInt("Level"), 2);
    for (int i : survivors) EXPECT_EQ(store.GetString(SpreadKey(i)), SpreadValue(i)) << SpreadKey(i);
    EXPECT_EQ(log.Lines().size(), 0u);
    EXPECT_EQ(DamagedCopies().size(), 1u);
  }
}

// SQLite takes a file of zero bytes for a new database and raises no error, so the warning has to
// come from the store's own check.
TEST_F(PrefsStoreTest, EmptyFileIsReportedAndUsedAsAFreshStore) {
  WriteBytes(Db(), "");
  {
    LogCapture log;
    PrefsStore store(Db());
    EXPECT_EQ(log.Count(fmt::format("{} is an empty file", Db().string())), 1);
    EXPECT_TRUE(DamagedCopies().empty()) << "nothing in it to keep";
    store.SetInt("Level", 3);
  }
  LogCapture log;
  PrefsStore store(Db());
  EXPECT_EQ(store.GetInt("Level"), 3);
  EXPECT_EQ(log.Lines().size(), 0u);
}

TEST_F(PrefsStoreTest, DamagedNamesNeverCollide) {
  std::vector<std::string> versions = {"first damaged file", "second damaged file"};
  for (const auto& bytes : versions) {
    // Both files are damaged within moments of each other, so names made from the time in whole
    // seconds could be the same. The filler is cut off again below to leave just the text that
    // tells the copies apart.
    WriteBytes(Db(), std::string(4096, '#') + bytes);
    PrefsStore store(Db());
  }
  std::vector<std::string> kept;
  for (const auto& copy : DamagedCopies()) kept.push_back(ReadBytes(copy).substr(4096));
  // Directory iteration has no fixed order, so the texts are sorted before the comparison. A copy
  // that overwrote the earlier one would leave a single entry.
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, versions);
}

TEST_F(PrefsStoreTest, BadRowsAreReportedSkippedAndKept) {
  {
    PrefsStore store(Db());
    store.SetInt("Money", 10);
  }
  {
    Observer editor(Db());
    // Three ways for a row to be wrong: text under kind 'int', a kind the store does not know, and
    // 99999999999, which is above the int maximum of 2147483647.
    editor.Exec(
        "INSERT INTO prefs VALUES ('Gun', 'int', 'two'), ('Bomb', 'double', 1.0), ('Key', 'int', 99999999999)");
  }
  {
    LogCapture log;
    PrefsStore store(Db());
    EXPECT_EQ(store.GetInt("Money"), 10);
    for (const char* key : {"Gun", "Bomb", "Key"}) {
      EXPECT_FALSE(store.HasKey(key));
      EXPECT_EQ(log.Count(fmt::format("{}: key '{}' ignored", Db().string(), key)), 1) << key;
    }
    EXPECT_TRUE(log.Contains("kind 'int' with a text value"));
    EXPECT_TRUE(log.Contains("kind 'double'"));
    EXPECT_TRUE(log.Contains("out of range"));
    EXPECT_TRUE(DamagedCopies().empty());
    // Saving a good key must leave the bad rows alone. The next start proves it by complaining
    // about the same three again.
    store.SetInt("Money", 11);
  }
  LogCapture log;
  PrefsStore store(Db());
  EXPECT_EQ(store.GetInt("Money"), 11);
  EXPECT_EQ(log.Count("ignored"), 3) << "the rows stay in the file";
}

TEST_F(PrefsStoreTest, KeysAreDataNotSql) {
  const std::vector<std::string> keys = {"it's",
                                         "say \"hi\"",
                                         "x'); DROP TABLE prefs; --",
                                         "a;b;c",
                                         "",
                                         "?1",
                                         "line\nbreak",
                                         std::string("zero\0byte", 9)};
  {
    PrefsStore store(Db());
    store.SetInt("Level", 4);
    // Each value carries the index of its key, so two keys that were mixed up or cut to the same
    // text would show. The empty string is a key like the others.
    for (std::size_t i = 0; i < keys.size(); ++i) store.SetString(keys[i], fmt::format("value {}", i));
    ASSERT_TRUE(store.Commit());
    // This key contains a quote, so the delete is tested with a hostile key as well as the insert.
    store.DeleteKey(keys[0]);
  }
  PrefsStore store(Db());
  EXPECT_EQ(store.GetInt("Level"), 4);
  EXPECT_FALSE(store.HasKey(keys[0]));
  EXPECT_FALSE(store.HasKey("zero")) << "the whole key is kept";
  for (std::size_t i = 1; i < keys.size(); ++i) EXPECT_EQ(store.GetString(keys[i]), fmt::format("value {}", i));
}

TEST_F(PrefsStoreTest, FailedWriteIsLoggedAndRetried) {
  PrefsStore store(Db());
  store.SetInt("Money", 1);
  ASSERT_TRUE(store.Commit());

  Observer other(Db());
  // BEGIN IMMEDIATE takes SQLite's write lock without changing anything, so the store's commit is
  // refused while the file's contents stay as they were.
  other.Exec("BEGIN IMMEDIATE");  // another writer holds the file
  LogCapture log;
  store.SetInt("Money", 2);
  store.SetString("LastSession", "today");
  const std::uint64_t writes = store.DiskWrites();
  EXPECT_FALSE(store.Commit());
  EXPECT_FALSE(store.Commit());
  EXPECT_EQ(store.DiskWrites(), writes) << "a refused write changed nothing on disk";
  EXPECT_TRUE(store.HasUnsavedChanges());
  EXPECT_EQ(store.GetInt("Money"), 2);
  EXPECT_EQ(log.Count(Db().string()), 1) << "a failing disk is reported once, not every frame";
  EXPECT_TRUE(log.Contains("database is locked"));

  other.Exec("ROLLBACK");
  // Both changes refused earlier are still waiting and go out together in this commit, so the
  // write count rises by one.
  EXPECT_TRUE(store.Commit());
  EXPECT_EQ(store.DiskWrites(), writes + 1);
  EXPECT_FALSE(store.HasUnsavedChanges());
  EXPECT_TRUE(log.Contains("written again"));
  // Opened while the first store is still alive, so it sees what Commit wrote and not what a
  // destructor saved later.
  PrefsStore reader(Db());
  EXPECT_EQ(reader.GetInt("Money"), 2);
  EXPECT_EQ(reader.GetString("LastSession"), "today");
}

TEST_F(PrefsStoreTest, UnopenableFileIsRetriedAtTheNextCommit) {
  const fs::path folder = _dir / "not mounted yet";
  const fs::path path = folder / "prefs.db";
  LogCapture log;
  {
    PrefsStore store(path);
    store.SetInt("Level", 5);
    // The store has not seen the file and does not know this key, yet the deletion must be
    // remembered: the file that turns up later holds Bomb = 3.
    store.DeleteKey("Bomb");
    EXPECT_FALSE(store.Commit());
    EXPECT_FALSE(store.Commit());
    EXPECT_EQ(store.GetInt("Level"), 5);
    EXPECT_EQ(log.Count(path.string()), 1);
    EXPECT_TRUE(log.Contains("unable to open database file (No such file or directory)"));

    fs::create_directories(folder);
    {
      PrefsStore earlier(path);  // the saved progress becomes reachable
      earlier.SetInt("Level", 1);
      earlier.SetInt("Bomb", 3);
      earlier.SetInt("Money", 9);
    }
    // This commit opens the file, reads it and lays the waiting changes over it. The file's Level
    // 1, Bomb 3 and Money 9 become Level 5, no Bomb and Money 9.
    EXPECT_TRUE(store.Commit());
    EXPECT_EQ(store.GetInt("Money"), 9) << "what the file holds is read once it opens";
    EXPECT_EQ(store.GetInt("Level"), 5) << "changes made meanwhile win";
    EXPECT_FALSE(store.HasKey("Bomb"));
  }
  PrefsStore store(path);
  EXPECT_EQ(store.GetInt("Money"), 9);
  EXPECT_EQ(store.GetInt("Level"), 5);
  EXPECT_FALSE(store.HasKey("Bomb"));
}

// Runs body in a child process with mount points of its own, so a fault made there (a
// read-only mount, a small full disk, another user) ends with it. The child answers with what
// went wrong, "skip: <why>" when the fault cannot be made here, or nothing.
std::string InChildProcess(const std::function<std::string()>& body) {
  int answer[2];
  // These answers lack the "skip: " prefix, so a missing pipe or fork fails the test instead of
  // skipping it.
  if (pipe(answer) != 0) return "no pipe";
  const pid_t child = fork();
  if (child < 0) return "no fork";
  if (child == 0) {
    close(answer[0]);
    std::string text;
    // The new namespace may still share mount events with the old one. Making the whole tree
    // private keeps the mounts made by body from showing up in the parent.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      text = fmt::format("skip: no mount namespace ({})", std::strerror(errno));
    else
      text = body();
    const ssize_t written = write(answer[1], text.data(), text.size());
    // The child must not return from here, or it would carry on with the rest of the test run
    // beside its parent.
    _exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
  }
  // As long as the parent holds a write end, the read loop below would never see the end of the
  // answer.
  close(answer[1]);
  std::string text;
  char buffer[4096];
  // The answer is read to its end before waitpid: a child blocked on a full pipe would never exit,
  // and both processes would wait for each other.
  for (ssize_t n; (n = read(answer[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  close(answer[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // A crash or abort may leave the answer empty, which would look like success, so a bad ending
  // adds text of its own.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) text += fmt::format("child ended with status {}", status);
  return text;
}

// Acting as another user makes permissions bind even when the tests run as root.
constexpr uid_t kOtherUser = 65534;

// An empty answer means permissions now bind, either because the tests do not run as root or
// because the switch worked. Only the effective user changes, so AsMyself can go back to root.
std::string AsOtherUser() {
  if (geteuid() != 0 || seteuid(kOtherUser) == 0) return {};
  return fmt::format("skip: cannot act as another user ({})", std::strerror(errno));
}

void AsMyself() {
  // Going on as the wrong user would make the later checks meaningless. The abort ends the child
  // with a signal, which InChildProcess reports.
  if (geteuid() == kOtherUser && seteuid(0) != 0) std::abort();
}

// Fills the file system holding folder until it refuses another byte.
std::string FillDisk(const fs::path& folder) {
  const int fd = open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return fmt::format("cannot create the filler: {}", std::strerror(errno));
  const std::string block(4096, 'f');
  // A write may be cut short near the end and still count as progress; the loop stops only when
  // not a single byte fits.
  while (write(fd, block.data(), block.size()) > 0) {
  }
  // Saved before close, which may set errno itself.
  const int error = errno;
  close(fd);
  return error == ENOSPC ? "" : fmt::format("filling stopped with {}", std::strerror(error));
}

// In a child process each case saves some progress, brings on a fault, plays on and lifts the
// fault again. Under the fault the store must read the old values, keep changes in memory, refuse
// to commit and warn once with the real cause. Afterwards the old progress must be intact and
// saving must work again.
TEST_F(PrefsStoreTest, StoreThatCannotBeWrittenIsReadPlayedOnAndKeptIntact) {
  const fs::path folder = _dir / "store";
  const fs::path path = folder / "prefs.db";
  const auto none = [](const fs::path&) { return std::string(); };
  struct Case {
    const char* name;
    std::function<std::string(const fs::path&)> prepare;  // before any progress is saved
    std::function<std::string(const fs::path&)> apply;    // the fault; an answer says why it cannot be made
    std::function<void(const fs::path&)> lift;
    bool faultDuringPlay;  // the store is open before the fault comes
    const char* reason;    // what the log must name as the cause
  };
  const Case cases[] = {
      {"read-only mount", none,
       [](const fs::path& f) -> std::string {
         // The folder is bound onto itself so that it becomes a mount of its own; the second call
         // can then make just that mount read-only and leave the file system around it writable.
         if (mount(f.c_str(), f.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
             mount(nullptr, f.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
           return fmt::format("skip: no read-only bind mount ({})", std::strerror(errno));
         return {};
       },
       [](const fs::path& f) { umount(f.c_str()); }, false, "is mounted read-only"},
      {"read-only file", none,
       [&](const fs::path& f) {
         // The folder is opened to all users, so the file's own permissions are the only thing in
         // the way.
         fs::permissions(f, fs::perms::all);
         fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         return AsOtherUser();
       },
       [&](const fs::path&) {
         // Root comes back first, because the other user does not own the file and may not change
         // its permissions.
         AsMyself();
         fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
       },
       false, "no permission to write"},
      {"read-only folder", none,
       [&](const fs::path& f) {
         // The file itself is writable for all here. What fails is creating new files beside it,
         // which SQLite needs for its journal.
         fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                   fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
         fs::permissions(f, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
         return AsOtherUser();
       },
       [](const fs::path& f) {
         AsMyself();
         fs::permissions(f, fs::perms::owner_all);
       },
       false, "no permission to create files in"},
      {"full disk at start",
       [](const fs::path& f) -> std::string {
         // Mounted before any progress is saved, since a mount hides what the folder held. The
         // limit of 1 MB lets the filler reach the end quickly.
         if (mount("shardshot-test", f.c_str(), "tmpfs", 0, "size=1m") != 0)
           return fmt::format("skip: no small disk to fill ({})", std::strerror(errno));
         return {};
       },
       FillDisk, [](const fs::path& f) { fs::remove(f / "filler"); }, false, "is full"},
      {"disk fills during play",
       [](const fs::path& f) -> std::string {
         if (mount("shardshot-test", f.c_str(), "tmpfs", 0, "size=1m") != 0)
           return fmt::format("skip: no small disk to fill ({})", std::strerror(errno));
         return {};
       },
       FillDisk, [](const fs::path& f) { fs::remove(f / "filler"); }, true, "is full"},
  };
  // Cases that cannot be made on this machine are collected, so the ones after them still run.
  std::vector<std::string> skipped;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string answer = InChildProcess([&]() -> std::string {
      std::string wrong;
      // Findings are gathered as text because this runs in the child; the parent expects the
      // joined text to be empty.
      const auto check = [&](bool ok, std::string_view what) {
        if (!ok) wrong += fmt::format("{}\n", what);
      };
      if (std::string why = c.prepare(folder); !why.empty()) return why;
      {
        PrefsStore store(path);
        store.SetInt("Level", 4);
        store.SetInt("FakeLevel", 7);
        store.SetString("LastSession", "yesterday");
      }
      // An optional lets the same store be opened before the fault or after it, and be destroyed
      // at a chosen moment.
      std::optional<PrefsStore> open;
      if (c.faultDuringPlay) open.emplace(path);
      if (std::string why = c.apply(folder); !why.empty()) return why;
      {
        LogCapture log;
        if (!open) open.emplace(path);
        PrefsStore& store = *open;
        check(store.GetInt("Level") == 4 && store.GetInt("FakeLevel") == 7, "the progress on disk must be read");
        store.SetInt("Level", 5);
        store.SetString("Replay", std::string(300000, 'r'));  // more than fits on a full disk
        // Failing twice gives the store the chance to repeat its warning, which the count below
        // must not find.
        check(!store.Commit() && !store.Commit(), "a commit that cannot reach the disk must fail");
        check(store.GetInt("Level") == 5, "play goes on with the changed values");
        check(!store.ProgressSaved(), "the store must say progress is not saved");
        int told = 0;
        for (const auto& line : log.Lines()) {
          check(line.text.find("No such file or directory") == std::string::npos, "misleading reason: " + line.text);
          if (line.text.find(path.string()) == std::string::npos) continue;
          ++told;
          check(line.level >= LogLevel::Warning, "said as a warning: " + line.text);
          check(line.text.find(c.reason) != std::string::npos, "the real reason must be named: " + line.text);
          check(line.text.find("progress will not be saved") != std::string::npos,
                "the player must learn progress is not saved: " + line.text);
        }
        check(told == 1, fmt::format("said once, not {} times", told));
        // The store has to go while the fault still holds. If it lived until the fault was lifted,
        // its destructor could save Level 5, and the check for the old progress would fail.
        open.reset();
      }
      c.lift(folder);
      LogCapture log;
      PrefsStore store(path);
      check(store.GetInt("Level") == 4 && store.GetInt("FakeLevel") == 7 &&
                store.GetString("LastSession") == "yesterday",
            "the old progress must be intact once the fault is gone");
      check(log.Lines().empty(), "the store must open cleanly again");
      store.SetInt("Level", 5);
      check(store.Commit() && store.ProgressSaved(), "the store must save again");
      return wrong;
    });
    if (answer.starts_with("skip: ")) {
      skipped.push_back(fmt::format("{}: {}", c.name, answer.substr(6)));
      continue;
    }
    EXPECT_EQ(answer, "");
  }
  // Skipping comes last, after the cases that could run; a failure recorded by one of them still
  // makes the test fail.
  if (!skipped.empty()) GTEST_SKIP() << fmt::format("{}", fmt::join(skipped, "; "));
}

TEST_F(PrefsStoreTest, DamagedStoreOnAReadOnlyMountIsPlayedFromWhatCanBeReadAndLeftAsFound) {
  const fs::path folder = _dir / "store";
  const fs::path path = folder / "prefs.db";
  fs::create_directories(folder);
  {
    PrefsStore store(path);
    for (int i = 0; i < kSpreadKeys; ++i) store.SetString(SpreadKey(i), SpreadValue(i));
  }
  std::string bytes = ReadBytes(path);
  // Taken to be the page size of the store's file; the offset of row 150 divided by it gives the
  // page to ruin.
  const std::size_t pageSize = 4096;
  const std::size_t page = bytes.find(SpreadRow(kSpreadKeys / 2)) / pageSize;
  bytes.replace(page * pageSize, pageSize, std::string(pageSize, '\x5a'));
  WriteBytes(path, bytes);
  const std::string answer = InChildProcess([&]() -> std::string {
    if (mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
      return fmt::format("skip: no read-only bind mount ({})", std::strerror(errno));
    std::string wrong;
    LogCapture log;
    PrefsStore store(path);
    if (!store.ReadOnly()) wrong += "the store must be read-only\n";
    // Key000 lies outside the ruined page and must be readable, while Key150 lay on it and must be
    // absent.
    if (store.GetString(SpreadKey(0)) != SpreadValue(0) || store.HasKey(SpreadKey(kSpreadKeys / 2)))
      wrong += "the readable keys, and only those, must be played on\n";
    if (log.Count("could not be moved") != 1) wrong += "the player must learn the file stays as it is\n";
    store.SetInt("Level", 2);
    if (store.Commit()) wrong += "nothing may be written\n";
    return wrong;
  });
  if (answer.starts_with("skip: ")) GTEST_SKIP() << answer.substr(6);
  EXPECT_EQ(answer, "");
  // Checked in the parent, where the mount never existed: neither the rescue of the rows nor the
  // refused commit may have changed the damaged file.
  EXPECT_EQ(ReadBytes(path), bytes);
  EXPECT_TRUE(DamagedCopies().empty());
}

TEST_F(PrefsStoreTest, NanIsRefused) {
  PrefsStore store(":memory:");
  store.SetFloat("GunPopup", 0.5f);
  LogCapture log;
  // SQLite stores a NaN as NULL, so it could not be read back as a float. The store turns it down
  // and keeps the 0.5 it already holds.
  store.SetFloat("GunPopup", std::nanf(""));
  EXPECT_EQ(store.GetFloat("GunPopup"), 0.5f);
  EXPECT_TRUE(log.Contains("NaN for key 'GunPopup'"));
}

}  // namespace
}  // namespace shardshot
