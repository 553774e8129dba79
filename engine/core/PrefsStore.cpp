#include "engine/core/PrefsStore.h"

#include <fmt/chrono.h>
#include <sqlite3.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace shardshot {
namespace {

// A frame's commit must not stall the game for long when another process holds the file.
constexpr int kBusyTimeoutMs = 50;

// The files SQLite keeps next to a database; they belong to it and move with it.
constexpr const char* kCompanionSuffixes[] = {"", "-wal", "-shm", "-journal"};

// Kind names stored next to each value, in the order of the Value alternatives.
constexpr const char* kKindNames[] = {"int", "float", "string"};

bool IsDamage(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// SQLite's message, with the system's reason when the file system refused.
std::string Describe(sqlite3* db, int code) {
  std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  const int primary = code & 0xff;
  const int systemError = db ? sqlite3_system_errno(db) : 0;
  if ((primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR || primary == SQLITE_FULL) && systemError != 0)
    text += fmt::format(" ({})", std::strerror(systemError));
  return text;
}

std::string Text(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text ? std::string(text, sqlite3_column_bytes(statement, column)) : std::string();
}

bool AnyExists(const std::filesystem::path& base) {
  std::error_code error;
  for (const char* suffix : kCompanionSuffixes)
    if (std::filesystem::exists(base.string() + suffix, error)) return true;
  return false;
}

// "<name>.damaged-<local time>", with a counter when that name is already taken.
std::filesystem::path FreeDamagedName(const std::filesystem::path& path) {
  const std::string base =
      fmt::format("{}.damaged-{:%Y%m%d-%H%M%S}", path.string(), fmt::localtime(std::time(nullptr)));
  std::string candidate = base;
  for (int n = 2; AnyExists(candidate); ++n) candidate = fmt::format("{}-{}", base, n);
  return candidate;
}

}  // namespace

// One open SQLite connection to the saved-progress file, with its prepared statements.
class PrefsStore::Disk {
 public:
  // Why opening failed; a damaged file is moved aside rather than retried.
  struct Fault {
    std::string text;
    bool damaged = false;
  };

  // Opens and checks the file and reads its rows; null with the fault when that fails.
  static std::unique_ptr<Disk> Open(const std::filesystem::path& path, KeyMap& rows, Fault& fault);
  ~Disk();

  // Writes the changes in one transaction; on failure nothing is written.
  bool Write(bool cleared, const KeySet& dirty, const KeyMap& values, std::string& fault);
  // Moves the journal's pages into the database file and empties the journal.
  bool Checkpoint(std::string& fault);

 private:
  Disk(sqlite3* db, const std::filesystem::path& path) : _db(db), _path(path) {}
  std::unique_ptr<Disk> Abandon();
  bool Rows(const char* sql, const std::function<void(sqlite3_stmt*)>& onRow, Fault& fault);
  bool CheckIntegrity(Fault& fault);
  bool CheckShape(bool& hasTable, Fault& fault);
  bool Configure(bool hasTable, Fault& fault);
  bool Prepare(Fault& fault);
  bool Load(KeyMap& rows, Fault& fault);
  std::optional<Value> Decode(sqlite3_stmt* row, std::string& problem) const;
  bool Run(sqlite3_stmt* statement);
  bool Upsert(const std::string& key, const Value& value);
  bool Delete(const std::string& key);

  sqlite3* _db;
  std::filesystem::path _path;
  sqlite3_stmt* _begin = nullptr;
  sqlite3_stmt* _commit = nullptr;
  sqlite3_stmt* _rollback = nullptr;
  sqlite3_stmt* _upsert = nullptr;
  sqlite3_stmt* _delete = nullptr;
  sqlite3_stmt* _deleteAll = nullptr;
};

std::unique_ptr<PrefsStore::Disk> PrefsStore::Disk::Open(const std::filesystem::path& path, KeyMap& rows,
                                                         Fault& fault) {
  sqlite3* db = nullptr;
  const int opened = sqlite3_open_v2(path.c_str(), &db,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  std::unique_ptr<Disk> disk(new Disk(db, path));
  if (opened != SQLITE_OK) {
    fault = {Describe(db, opened), IsDamage(opened)};
    return disk->Abandon();
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  // The checks only read, so a damaged file reaches its new name exactly as it was found.
  bool hasTable = false;
  if (!disk->CheckIntegrity(fault) || !disk->CheckShape(hasTable, fault) || !disk->Configure(hasTable, fault) ||
      !disk->Prepare(fault) || !disk->Load(rows, fault))
    return disk->Abandon();
  return disk;
}

PrefsStore::Disk::~Disk() {
  for (sqlite3_stmt* statement : {_begin, _commit, _rollback, _upsert, _delete, _deleteAll})
    sqlite3_finalize(statement);
  sqlite3_close(_db);
}

std::unique_ptr<PrefsStore::Disk> PrefsStore::Disk::Abandon() {
  // Closing would otherwise fold a journal into the file, changing what is moved aside.
  if (_db) sqlite3_db_config(_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  return nullptr;
}

bool PrefsStore::Disk::Rows(const char* sql, const std::function<void(sqlite3_stmt*)>& onRow, Fault& fault) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(_db, sql, -1, &statement, nullptr);
  if (rc == SQLITE_OK)
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
      if (onRow) onRow(statement);
  const bool ok = rc == SQLITE_DONE;
  if (!ok) fault = {Describe(_db, rc), IsDamage(rc)};
  sqlite3_finalize(statement);
  return ok;
}

bool PrefsStore::Disk::CheckIntegrity(Fault& fault) {
  std::vector<std::string> answer;
  if (!Rows("PRAGMA quick_check", [&](sqlite3_stmt* row) { answer.push_back(Text(row, 0)); }, fault)) return false;
  if (answer.size() == 1 && answer[0] == "ok") return true;
  fault = {fmt::format("integrity check failed: {}", answer.empty() ? "no answer" : answer[0]), true};
  return false;
}

bool PrefsStore::Disk::CheckShape(bool& hasTable, Fault& fault) {
  std::vector<std::string> names;
  std::vector<int> keyed;
  const bool read = Rows("SELECT name, pk FROM pragma_table_info('prefs') ORDER BY cid",
                         [&](sqlite3_stmt* row) {
                           names.push_back(Text(row, 0));
                           keyed.push_back(sqlite3_column_int(row, 1));
                         },
                         fault);
  if (!read) return false;
  hasTable = !names.empty();
  const bool expected = names == std::vector<std::string>{"key", "kind", "value"} && keyed == std::vector{1, 0, 0};
  if (!hasTable || expected) return true;
  fault = {fmt::format("table prefs has columns ({}) instead of (key, kind, value) keyed by key",
                       fmt::join(names, ", ")),
           true};
  return false;
}

bool PrefsStore::Disk::Configure(bool hasTable, Fault& fault) {
  // WAL with NORMAL sync: a commit is safe once written, even if the game is killed the
  // next moment; only a power cut can lose the last frames, and never corrupts the file.
  return Rows("PRAGMA journal_mode=WAL", nullptr, fault) && Rows("PRAGMA synchronous=NORMAL", nullptr, fault) &&
         (hasTable ||
          Rows("CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value)", nullptr, fault));
}

bool PrefsStore::Disk::Prepare(Fault& fault) {
  const std::pair<sqlite3_stmt**, const char*> statements[] = {
      {&_begin, "BEGIN IMMEDIATE"},
      {&_commit, "COMMIT"},
      {&_rollback, "ROLLBACK"},
      {&_upsert,
       "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
       "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value"},
      {&_delete, "DELETE FROM prefs WHERE key = ?1"},
      {&_deleteAll, "DELETE FROM prefs"},
  };
  for (const auto& [statement, sql] : statements) {
    const int rc = sqlite3_prepare_v2(_db, sql, -1, statement, nullptr);
    if (rc != SQLITE_OK) {
      fault = {Describe(_db, rc), IsDamage(rc)};
      return false;
    }
  }
  return true;
}

bool PrefsStore::Disk::Load(KeyMap& rows, Fault& fault) {
  return Rows("SELECT key, kind, value FROM prefs",
              [&](sqlite3_stmt* row) {
                std::string key = Text(row, 0);
                std::string problem;
                if (auto value = Decode(row, problem))
                  rows.insert_or_assign(std::move(key), std::move(*value));
                else
                  Log::Warning("Saved progress {}: key '{}' ignored, {}; the row is left in the file", _path.string(),
                               key, problem);
              },
              fault);
}

std::optional<PrefsStore::Value> PrefsStore::Disk::Decode(sqlite3_stmt* row, std::string& problem) const {
  const std::string kind = Text(row, 1);
  const int type = sqlite3_column_type(row, 2);
  if (kind == "int" && type == SQLITE_INTEGER) {
    const sqlite3_int64 value = sqlite3_column_int64(row, 2);
    if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
      return static_cast<int>(value);
    problem = fmt::format("integer {} is out of range", value);
    return std::nullopt;
  }
  if (kind == "float" && (type == SQLITE_FLOAT || type == SQLITE_INTEGER))
    return static_cast<float>(sqlite3_column_double(row, 2));
  if (kind == "string" && type == SQLITE_TEXT) return Text(row, 2);
  static constexpr const char* kTypeNames[] = {"", "integer", "real", "text", "blob", "null"};
  problem = fmt::format("kind '{}' with a {} value", kind, kTypeNames[type]);
  return std::nullopt;
}

bool PrefsStore::Disk::Run(sqlite3_stmt* statement) {
  const int rc = sqlite3_step(statement);
  sqlite3_reset(statement);  // keeps the error message on the connection
  return rc == SQLITE_DONE;
}

bool PrefsStore::Disk::Upsert(const std::string& key, const Value& value) {
  sqlite3_bind_text(_upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  sqlite3_bind_text(_upsert, 2, kKindNames[value.index()], -1, SQLITE_STATIC);
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, int>)
          sqlite3_bind_int(_upsert, 3, v);
        else if constexpr (std::is_same_v<T, float>)
          sqlite3_bind_double(_upsert, 3, v);  // a float converts to double and back exactly
        else
          sqlite3_bind_text(_upsert, 3, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
      },
      value);
  return Run(_upsert);
}

bool PrefsStore::Disk::Delete(const std::string& key) {
  sqlite3_bind_text(_delete, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  return Run(_delete);
}

bool PrefsStore::Disk::Write(bool cleared, const KeySet& dirty, const KeyMap& values, std::string& fault) {
  bool ok = Run(_begin) && (!cleared || Run(_deleteAll));
  for (auto key = dirty.begin(); ok && key != dirty.end(); ++key) {
    const auto found = values.find(*key);
    ok = found == values.end() ? Delete(*key) : Upsert(*key, found->second);
  }
  ok = ok && Run(_commit);
  if (!ok) {
    fault = Describe(_db, sqlite3_extended_errcode(_db));
    if (!sqlite3_get_autocommit(_db)) Run(_rollback);
  }
  return ok;
}

bool PrefsStore::Disk::Checkpoint(std::string& fault) {
  const int rc = sqlite3_wal_checkpoint_v2(_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  if (rc == SQLITE_OK) return true;
  fault = Describe(_db, rc);
  return false;
}

PrefsStore::PrefsStore(std::filesystem::path path) : _path(std::move(path)) { Open(); }

PrefsStore::~PrefsStore() {
  Flush();
  if (HasUnsavedChanges())
    Log::Error("Saved progress {}: closing with {} change(s) that could not be written", _path.string(),
               _dirty.size() + (_cleared ? 1 : 0));
}

template <typename T>
T PrefsStore::Get(std::string_view key, T fallback) const {
  const auto found = _values.find(key);
  if (found == _values.end()) return fallback;
  const T* value = std::get_if<T>(&found->second);
  return value ? *value : fallback;
}

int PrefsStore::GetInt(std::string_view key, int fallback) const { return Get(key, fallback); }
float PrefsStore::GetFloat(std::string_view key, float fallback) const { return Get(key, fallback); }
std::string PrefsStore::GetString(std::string_view key, std::string_view fallback) const {
  const auto found = _values.find(key);
  const std::string* value = found == _values.end() ? nullptr : std::get_if<std::string>(&found->second);
  return value ? *value : std::string(fallback);
}

void PrefsStore::Set(std::string_view key, Value value) {
  const auto found = _values.find(key);
  if (found == _values.end()) {
    _values.emplace(std::string(key), std::move(value));
  } else {
    // Setting what is already there changes nothing, so the next commit has nothing to do.
    const float* old = std::get_if<float>(&found->second);
    const float* now = std::get_if<float>(&value);
    const bool same = old && now ? std::bit_cast<std::uint32_t>(*old) == std::bit_cast<std::uint32_t>(*now)
                                 : found->second == value;
    if (same) return;
    found->second = std::move(value);
  }
  if (!_dirty.contains(key)) _dirty.emplace(key);
}

void PrefsStore::SetInt(std::string_view key, int value) { Set(key, value); }
void PrefsStore::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }
void PrefsStore::SetFloat(std::string_view key, float value) {
  // SQLite would store NaN as nothing at all; refusing it keeps the last sane progress.
  if (std::isnan(value)) {
    Log::Warning("Saved progress {}: refused NaN for key '{}', the previous value is kept", _path.string(), key);
    return;
  }
  Set(key, value);
}

bool PrefsStore::HasKey(std::string_view key) const { return _values.contains(key); }

void PrefsStore::DeleteKey(std::string_view key) {
  // Before the file could be read a missing key may still be on disk, so the delete is kept.
  const auto found = _values.find(key);
  if (found != _values.end())
    _values.erase(found);
  else if (_disk)
    return;
  if (!_dirty.contains(key)) _dirty.emplace(key);
}

void PrefsStore::DeleteAll() {
  _values.clear();
  _dirty.clear();
  _cleared = true;
}

bool PrefsStore::Commit() {
  if (!HasUnsavedChanges()) return true;
  if (!_disk && !Open()) return false;
  std::string fault;
  if (!_disk->Write(_cleared, _dirty, _values, fault)) {
    ReportFailure(fmt::format("Could not save progress to {}: {}; the changes are kept and retried next frame",
                              _path.string(), fault));
    return false;
  }
  _dirty.clear();
  _cleared = false;
  if (!_lastFault.empty()) {
    Log::Info("Saved progress {} is being written again", _path.string());
    _lastFault.clear();
  }
  return true;
}

bool PrefsStore::Flush() {
  const bool saved = Commit();
  std::string fault;
  if (_disk && !_disk->Checkpoint(fault))
    Log::Warning("Saved progress {}: could not fold the journal into the file ({}); the values are safe in the journal",
                 _path.string(), fault);
  return saved;
}

bool PrefsStore::Open() {
  KeyMap rows;
  Disk::Fault fault;
  auto disk = Disk::Open(_path, rows, fault);
  if (!disk && fault.damaged) {
    if (!MoveAside(fault.text)) return false;
    rows.clear();
    disk = Disk::Open(_path, rows, fault);
  }
  if (!disk) {
    ReportFailure(fmt::format("Could not open saved progress {}: {}; changes are kept in memory and retried",
                              _path.string(), fault.text));
    return false;
  }
  // Changes made while the file could not be opened win over what it holds.
  if (!_cleared)
    for (auto& [key, value] : rows)
      if (!_dirty.contains(key)) _values.insert_or_assign(key, std::move(value));
  _disk = std::move(disk);
  return true;
}

bool PrefsStore::MoveAside(const std::string& reason) {
  const std::filesystem::path aside = FreeDamagedName(_path);
  std::error_code error;
  for (const char* suffix : kCompanionSuffixes) {
    const std::filesystem::path from = _path.string() + suffix;
    if (!error && std::filesystem::exists(from, error)) std::filesystem::rename(from, aside.string() + suffix, error);
  }
  if (error) {
    ReportFailure(fmt::format("Saved progress {} is damaged ({}) and could not be moved to {}: {}; it is left "
                              "untouched and progress is not being saved",
                              _path.string(), reason, aside.string(), error.message()));
    return false;
  }
  Log::Error("Saved progress {} is damaged ({}); moved it to {} and started a fresh store", _path.string(), reason,
             aside.string());
  return true;
}

void PrefsStore::ReportFailure(std::string text) {
  if (text == _lastFault) return;
  Log::Error("{}", text);
  _lastFault = std::move(text);
}

}  // namespace shardshot
