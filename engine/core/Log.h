#pragma once
// The engine log: plain lines at five levels. Lines go to the console (stderr) and, once a file
// is opened, to that file too; each has its own lowest level, so a run can keep the console to
// warnings and what the player must see while the file holds everything. Tests capture lines to
// read what the game said.
#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace shardshot {

// Notice: a line the player needs on the console even when the chatter goes to the file (where
// progress is saved, where the log is).
enum class LogLevel { Debug, Info, Notice, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  /// Writes one line at the given level.
  static void Write(LogLevel level, std::string_view text);

  template <typename... Args>
  static void Info(fmt::format_string<Args...> f, Args&&... args) {
    Write(LogLevel::Info, fmt::format(f, std::forward<Args>(args)...));
  }
  template <typename... Args>
  static void Notice(fmt::format_string<Args...> f, Args&&... args) {
    Write(LogLevel::Notice, fmt::format(f, std::forward<Args>(args)...));
  }
  template <typename... Args>
  static void Warning(fmt::format_string<Args...> f, Args&&... args) {
    Write(LogLevel::Warning, fmt::format(f, std::forward<Args>(args)...));
  }
  template <typename... Args>
  static void Error(fmt::format_string<Args...> f, Args&&... args) {
    Write(LogLevel::Error, fmt::format(f, std::forward<Args>(args)...));
  }
  template <typename... Args>
  static void Debug(fmt::format_string<Args...> f, Args&&... args) {
    Write(LogLevel::Debug, fmt::format(f, std::forward<Args>(args)...));
  }

  /// Lines below this level are dropped everywhere (default Info; Debug keeps everything).
  static void SetMinimumLevel(LogLevel level);
  /// Lines below this level stay off the console but still reach the file (default Debug: the
  /// console shows every line that is not dropped).
  static void SetConsoleLevel(LogLevel level);
  /// Lines are echoed to stderr unless quiet (tests and benchmarks keep the console clean).
  static void SetQuiet(bool quiet);

  /// Starts writing every line that is not dropped to `path`, emptied first. Each line is handed
  /// to the system as it is written, so a run that is killed keeps its log up to that moment.
  /// False when the file cannot be opened; the log then goes on as before.
  static bool OpenFile(const std::string& path);
  /// Stops writing to the file (also done when another one is opened).
  static void CloseFile();
  /// The file being written, or "" when none is.
  static const std::string& FilePath();
};

/// Records every line written while it lives, whatever the minimum level. Used by tests.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& Lines() const { return _lines; }
  /// True when some captured line contains the text.
  bool Contains(std::string_view text) const;
  /// How many captured lines contain the text.
  int Count(std::string_view text) const;
  void Clear() { _lines.clear(); }

 private:
  friend class Log;
  std::vector<LogLine> _lines;
  LogCapture* _previous = nullptr;
};

}  // namespace shardshot
