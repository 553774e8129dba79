#include "engine/core/PrefsStore.h"

#include <fmt/chrono.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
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

// Row ids tried one by one past a damaged stretch of a file; the game keeps far fewer keys.
constexpr sqlite3_int64 kMaxSalvageProbes = 10000;

bool IsDamage(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// A lock held by another process passes; any other refusal may leave the file readable.
bool IsBusy(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool IsAccessFault(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR || primary == SQLITE_FULL ||
         primary == SQLITE_READONLY || primary == SQLITE_PERM;
}

bool Exists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

// Why the file system keeps the store (or the journal next to it) from being written, asked
// of the file system itself: SQLite's last system error often belongs to a companion file.
std::string WriteBlocker(const std::filesystem::path& path) {
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  struct statvfs disk {};
  if (statvfs(folder.c_str(), &disk) == 0) {
    if (disk.f_flag & ST_RDONLY) return fmt::format("the file system holding {} is mounted read-only", folder.string());
    if (disk.f_bavail == 0) return fmt::format("the disk holding {} is full", folder.string());
  }
  // Asked as the user the game runs as, which is what opening the file is checked against.
  if (Exists(path) && faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
    return fmt::format("no permission to write {} ({})", path.string(), std::strerror(errno));
  if (faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0 && errno != ENOENT)
    return fmt::format("no permission to create files in {} ({})", folder.string(), std::strerror(errno));
  return {};
}

// A "file:" name for SQLite, with the characters a name may not hold escaped.
std::string FileUri(const std::filesystem::path& path, std::string_view query) {
  std::string uri = "file:";
  for (const unsigned char c : path.string()) {
    if (c == '%' || c == '?' || c == '#' || c < 0x21 || c > 0x7e)
      uri += fmt::format("%{:02X}", c);
    else
      uri += static_cast<char>(c);
  }
  return fmt::format("{}?{}", uri, query);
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
    int code = SQLITE_OK;  // SQLite's code, when SQLite refused
  };
  // Write: the game's own connection. Read: reading only, journal included. Immutable:
  // reading the database file alone, for a folder where not even the journal's index opens.
  enum class Access { Write, Read, Immutable };

  // Opens and checks the file and reads its rows; null with the fault when that fails. A
  // connection opened to read only holds no statements: it writes nothing.
  static std::unique_ptr<Disk> Open(const std::filesystem::path& path, Access access, KeyMap& rows, Fault& fault);
  // Reads the rows of a file that cannot be written, journal included where SQLite can.
  static bool ReadOnly(const std::filesystem::path& path, KeyMap& rows, Fault& fault);
  // Every key a damaged file still holds, read row by row, skipping what fails.
  static KeyMap Salvage(const std::filesystem::path& path);
  ~Disk();

  // Writes the changes in one transaction; on failure nothing is written.
  bool Write(bool cleared, const KeySet& dirty, const KeyMap& values, std::string& fault);
  // Moves the journal's pages into the database file and empties the journal.
  bool Checkpoint(std::string& fault);

 private:
  Disk(sqlite3* db, const std::filesystem::path& path) : _db(db), _path(path) {}
  static int Connect(const std::filesystem::path& path, Access access, sqlite3** db);
  std::unique_ptr<Disk> Abandon();
  std::string Describe(int code) const { return Explain(_db ? sqlite3_errmsg(_db) : sqlite3_errstr(code), code); }
  std::string Explain(std::string text, int code) const;
  Fault FaultOf(int code) const { return {Describe(code), IsDamage(code), code}; }
  bool SalvageRows(KeyMap& rows);
  bool Rows(const char* sql, const std::function<void(sqlite3_stmt*)>& onRow, Fault& fault);
  bool CheckIntegrity(Fault& fault);
  bool CheckShape(bool& hasTable, Fault& fault);
  bool Configure(bool hasTable, Fault& fault);
  bool Prepare(Fault& fault);
  bool Load(KeyMap& rows, Fault& fault);
  static std::optional<Value> Decode(sqlite3_stmt* row, std::string& problem);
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

int PrefsStore::Disk::Connect(const std::filesystem::path& path, Access access, sqlite3** db) {
  if (access == Access::Write)
    return sqlite3_open_v2(path.c_str(), db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (access == Access::Read)
    return sqlite3_open_v2(path.c_str(), db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  return sqlite3_open_v2(FileUri(path, "immutable=1").c_str(), db,
                         SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
}

std::unique_ptr<PrefsStore::Disk> PrefsStore::Disk::Open(const std::filesystem::path& path, Access access,
                                                         KeyMap& rows, Fault& fault) {
  sqlite3* db = nullptr;
  const int opened = Connect(path, access, &db);
  std::unique_ptr<Disk> disk(new Disk(db, path));
  if (opened != SQLITE_OK) {
    fault = disk->FaultOf(opened);
    return disk->Abandon();
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  const bool write = access == Access::Write;
  // SQLite quietly opens a file it may not write for reading only.
  if (write && sqlite3_db_readonly(db, "main") == 1) {
    fault = {disk->Explain(sqlite3_errstr(SQLITE_READONLY), SQLITE_READONLY), false, SQLITE_READONLY};
    return disk->Abandon();
  }
  // The checks only read, so a damaged file reaches its new name exactly as it was found.
  bool hasTable = false;
  if (!disk->CheckIntegrity(fault) || !disk->CheckShape(hasTable, fault)) return disk->Abandon();
  if (!write) return hasTable && !disk->Load(rows, fault) ? disk->Abandon() : std::move(disk);
  if (!disk->Configure(hasTable, fault) || !disk->Prepare(fault) || !disk->Load(rows, fault)) return disk->Abandon();
  return disk;
}

bool PrefsStore::Disk::ReadOnly(const std::filesystem::path& path, KeyMap& rows, Fault& fault) {
  for (const Access access : {Access::Read, Access::Immutable}) {
    rows.clear();
    if (Open(path, access, rows, fault)) {  // the rows are kept, the connection closed
      fault = {};
      return true;
    }
  }
  rows.clear();
  return false;
}

PrefsStore::KeyMap PrefsStore::Disk::Salvage(const std::filesystem::path& path) {
  KeyMap rows;
  for (const Access access : {Access::Read, Access::Immutable}) {
    sqlite3* db = nullptr;
    const int opened = Connect(path, access, &db);
    Disk disk(db, path);
    disk.Abandon();
    if (opened == SQLITE_OK && disk.SalvageRows(rows)) break;
  }
  return rows;
}

bool PrefsStore::Disk::SalvageRows(KeyMap& rows) {
  Fault fault;
  bool hasTable = false;
  // Lets SQLite read a file shorter than its header says; the connection still only reads.
  if (!Rows("PRAGMA writable_schema=ON", nullptr, fault) || !CheckShape(hasTable, fault) || !hasTable) return false;
  sqlite3_stmt* forward = nullptr;
  sqlite3_stmt* backward = nullptr;
  sqlite3_stmt* single = nullptr;
  constexpr const char* kSelect = "SELECT key, kind, value, rowid FROM prefs ";
  const bool prepared =
      sqlite3_prepare_v2(_db, fmt::format("{}ORDER BY rowid", kSelect).c_str(), -1, &forward, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(_db, fmt::format("{}ORDER BY rowid DESC", kSelect).c_str(), -1, &backward, nullptr) ==
          SQLITE_OK &&
      sqlite3_prepare_v2(_db, fmt::format("{}WHERE rowid = ?1", kSelect).c_str(), -1, &single, nullptr) == SQLITE_OK;
  // Steps through a statement's rows until it ends (true) or fails; last is the last row id read.
  const auto walk = [&](sqlite3_stmt* statement, sqlite3_int64& last) {
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
      std::string problem;
      if (auto value = Decode(statement, problem)) rows.insert_or_assign(Text(statement, 0), std::move(*value));
      last = sqlite3_column_int64(statement, 3);
    }
    sqlite3_reset(statement);
    return rc == SQLITE_DONE;
  };
  // A table scan stops at the first unreadable page; the rows past it are read from the end
  // backwards and one by one between, so one bad page costs only the rows it held.
  sqlite3_int64 low = 0;
  sqlite3_int64 high = std::numeric_limits<sqlite3_int64>::max();
  if (prepared && !walk(forward, low) && !walk(backward, high)) {
    for (sqlite3_int64 id = low + 1; id < high && id - low <= kMaxSalvageProbes; ++id) {
      sqlite3_bind_int64(single, 1, id);
      sqlite3_int64 ignored = 0;
      walk(single, ignored);
    }
  }
  for (sqlite3_stmt* statement : {forward, backward, single}) sqlite3_finalize(statement);
  return prepared;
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

std::string PrefsStore::Disk::Explain(std::string text, int code) const {
  if (!IsAccessFault(code)) return text;
  if (const std::string blocker = WriteBlocker(_path); !blocker.empty()) return fmt::format("{} ({})", text, blocker);
  // A journal file's absence says nothing when the database file itself is there.
  const int systemError = _db ? sqlite3_system_errno(_db) : 0;
  if (systemError != 0 && !(systemError == ENOENT && Exists(_path)))
    text += fmt::format(" ({})", std::strerror(systemError));
  return text;
}

bool PrefsStore::Disk::Rows(const char* sql, const std::function<void(sqlite3_stmt*)>& onRow, Fault& fault) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(_db, sql, -1, &statement, nullptr);
  if (rc == SQLITE_OK)
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
      if (onRow) onRow(statement);
  const bool ok = rc == SQLITE_DONE;
  if (!ok) fault = FaultOf(rc);
  sqlite3_finalize(statement);
  return ok;
}

bool PrefsStore::Disk::CheckIntegrity(Fault& fault) {
  std::vector<std::string> answer;
  if (!Rows("PRAGMA integrity_check", [&](sqlite3_stmt* row) { answer.push_back(Text(row, 0)); }, fault)) return false;
  if (answer.size() == 1 && answer[0] == "ok") return true;
  fault = {fmt::format("integrity check failed: {}", answer.empty() ? "no answer" : answer[0]), true, SQLITE_CORRUPT};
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
           true, SQLITE_CORRUPT};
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
      fault = FaultOf(rc);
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

std::optional<PrefsStore::Value> PrefsStore::Disk::Decode(sqlite3_stmt* row, std::string& problem) {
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
    fault = Describe(sqlite3_extended_errcode(_db));
    if (!sqlite3_get_autocommit(_db)) Run(_rollback);
  }
  return ok;
}

bool PrefsStore::Disk::Checkpoint(std::string& fault) {
  const int rc = sqlite3_wal_checkpoint_v2(_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  if (rc == SQLITE_OK) return true;
  fault = Describe(rc);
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
  if (_readOnly || (!_disk && !Open())) return false;
  std::string fault;
  if (!_disk->Write(_cleared, _dirty, _values, fault)) {
    ReportFailure(fmt::format("Could not save progress to {}: {}; progress will not be saved until it can be "
                              "written, the changes are kept and retried every frame",
                              _path.string(), fault));
    return false;
  }
  _dirty.clear();
  _cleared = false;
  ++_diskWrites;
  if (!_lastFault.empty()) {
    Log::Info("Saved progress {} is being written again", _path.string());
    _lastFault.clear();
  }
  return true;
}

bool PrefsStore::Flush() {
  const bool saved = Commit();
  std::string fault;
  if (_disk) ++_diskWrites;  // even a failed fold may have moved pages
  if (_disk && !_disk->Checkpoint(fault))
    Log::Warning("Saved progress {}: could not fold the journal into the file ({}); the values are safe in the journal",
                 _path.string(), fault);
  return saved;
}

bool PrefsStore::Open() {
  std::error_code error;
  if (std::filesystem::is_regular_file(_path, error) && std::filesystem::file_size(_path, error) == 0 &&
      !AnyExists(_path.string() + "-wal"))
    Log::Warning("Saved progress {} is an empty file (0 bytes): it holds no keys, so a fresh store starts in it",
                 _path.string());
  KeyMap rows;
  Disk::Fault fault;
  auto disk = Disk::Open(_path, Disk::Access::Write, rows, fault);
  // A file that cannot be written may still be read; the damage may only show then.
  if (!disk && !fault.damaged && !IsBusy(fault.code) && Exists(_path)) {
    const std::string refusal = fault.text;
    _readOnly = Disk::ReadOnly(_path, rows, fault);
    if (_readOnly)
      Log::Warning("Saved progress {} can be read but not written: {}; playing on with it, but progress will not be "
                   "saved this run",
                   _path.string(), refusal);
    else if (!fault.damaged)
      fault.text = refusal;
  }
  KeySet salvaged;  // keys read from a damaged file that the fresh one must be given
  if (!disk && !_readOnly && fault.damaged) {
    rows = Disk::Salvage(_path);
    if (MoveAside(fault.text, rows.size())) {
      for (const auto& entry : rows) salvaged.insert(entry.first);
      KeyMap fresh;
      disk = Disk::Open(_path, Disk::Access::Write, fresh, fault);
    } else {
      _readOnly = true;  // the damaged file stays exactly as it was found
    }
  }
  // Changes made while the file could not be opened win over what it holds.
  if (!_cleared)
    for (auto& [key, value] : rows) {
      if (_dirty.contains(key)) continue;
      _values.insert_or_assign(key, std::move(value));
      if (salvaged.contains(key)) _dirty.insert(key);
    }
  if (_readOnly) return false;
  if (!disk) {
    ReportFailure(fmt::format("Could not open saved progress {}: {}; changes are kept in memory and retried",
                              _path.string(), fault.text));
    return false;
  }
  _disk = std::move(disk);
  if (!salvaged.empty()) Commit();
  return true;
}

bool PrefsStore::MoveAside(const std::string& reason, std::size_t salvaged) {
  const std::filesystem::path aside = FreeDamagedName(_path);
  std::error_code error;
  for (const char* suffix : kCompanionSuffixes) {
    const std::filesystem::path from = _path.string() + suffix;
    if (!error && std::filesystem::exists(from, error)) std::filesystem::rename(from, aside.string() + suffix, error);
  }
  if (error) {
    ReportFailure(fmt::format("Saved progress {} is damaged ({}) and could not be moved to {}: {}; it is left "
                              "untouched, {} key(s) still read from it are played on, and progress is not being saved",
                              _path.string(), reason, aside.string(), error.message(), salvaged));
    return false;
  }
  Log::Error("Saved progress {} is damaged ({}); moved it to {} and started a fresh store with the {} key(s) that "
             "could still be read from it",
             _path.string(), reason, aside.string(), salvaged);
  return true;
}

void PrefsStore::ReportFailure(std::string text) {
  if (text == _lastFault) return;
  Log::Error("{}", text);
  _lastFault = std::move(text);
}

}  // namespace shardshot
