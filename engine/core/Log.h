#pragma once
// The engine log: plain lines at four levels. Tests capture lines to read what the game said.
#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace shardshot {

enum class LogLevel { Debug, Info, Warning, Error };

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

  /// Lines below this level are dropped (default Info; Debug shows everything).
  static void SetMinimumLevel(LogLevel level);
  /// Lines are echoed to stderr unless quiet (tests and benchmarks keep the console clean).
  static void SetQuiet(bool quiet);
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
