#pragma once
// Saved progress: a key-value store of integers, floats and strings kept in SQLite.
// Reads come from an in-memory copy; writes change the copy and are written to disk by
// Commit(), once per frame, in one transaction. A file that can be read but not written
// (read-only mount or file, full disk) is read and played on without saving. Main thread only.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>

namespace shardshot {

class PrefsStore {
 public:
  /// Opens the store at path, creating it when missing; a damaged file is moved aside
  /// (renamed, never deleted) and a fresh store started with every key that could still be
  /// read from it. A file that cannot be written is opened read-only. ":memory:" keeps
  /// nothing on disk.
  explicit PrefsStore(std::filesystem::path path);
  /// Flushes; changes that still cannot be written are reported in the log.
  ~PrefsStore();
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  /// The integer at key, or fallback when the key is missing or holds another type.
  int GetInt(std::string_view key, int fallback = 0) const;
  /// The float at key, or fallback when the key is missing or holds another type.
  float GetFloat(std::string_view key, float fallback = 0.0f) const;
  /// The string at key, or fallback when the key is missing or holds another type.
  std::string GetString(std::string_view key, std::string_view fallback = {}) const;

  /// Stores an integer at key, replacing whatever the key held.
  void SetInt(std::string_view key, int value);
  /// Stores a float at key, replacing whatever the key held; NaN is refused with a warning.
  void SetFloat(std::string_view key, float value);
  /// Stores a string at key, replacing whatever the key held.
  void SetString(std::string_view key, std::string_view value);

  /// True when the key holds a value of any type.
  bool HasKey(std::string_view key) const;
  /// Removes the key.
  void DeleteKey(std::string_view key);
  /// Removes every key.
  void DeleteAll();

  /// Writes every change since the last commit in one transaction; does nothing when
  /// nothing changed. On failure the changes stay pending for the next commit.
  /// Returns true when nothing is left unsaved.
  bool Commit();
  /// Commits and folds the journal into the database file (scene load, exit).
  bool Flush();

  /// True while some change has not reached the disk.
  bool HasUnsavedChanges() const { return _cleared || !_dirty.empty(); }
  /// True when the file could be read but not written: changes stay in memory this run.
  bool ReadOnly() const { return _readOnly; }
  /// True when everything this run changed is on disk and later changes will be too.
  bool ProgressSaved() const { return !_readOnly && !HasUnsavedChanges(); }
  /// How many times the files on disk have changed (a commit that wrote, a journal folded in):
  /// the browser copies its saves to lasting storage when this moves.
  std::uint64_t DiskWrites() const { return _diskWrites; }
  /// The database file this store saves to.
  const std::filesystem::path& Path() const { return _path; }

 private:
  class Disk;  // the SQLite connection, private to the source
  using Value = std::variant<int, float, std::string>;
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };
  using KeyMap = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;
  using KeySet = std::unordered_set<std::string, KeyHash, std::equal_to<>>;

  template <typename T>
  T Get(std::string_view key, T fallback) const;
  void Set(std::string_view key, Value value);
  bool Open();
  bool MoveAside(const std::string& reason, std::size_t salvaged);
  void ReportFailure(std::string text);

  std::filesystem::path _path;
  std::unique_ptr<Disk> _disk;
  KeyMap _values;
  KeySet _dirty;           // keys whose value (or absence) is not on disk yet
  std::uint64_t _diskWrites = 0;
  bool _cleared = false;   // DeleteAll since the last successful commit
  bool _readOnly = false;  // read but never written this run
  std::string _lastFault;  // the failure already logged, so a failing disk logs once
};

}  // namespace shardshot
