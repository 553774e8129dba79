/*
 * Routes every line through Log::Write, which hands it to the active capture first, then drops it
 * or passes it to the file and the console. The levels, the open file and the current capture are
 * globals shared by all callers.
 */
#include "engine/core/Log.h"

#include <cstdio>

namespace shardshot {
namespace {
LogLevel g_minimum = LogLevel::Info;
LogLevel g_console = LogLevel::Debug;
bool g_quiet = false;
LogCapture* g_capture = nullptr;
std::FILE* g_file = nullptr;
std::string g_filePath;

const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "[debug] ";
    case LogLevel::Info: return "";
    case LogLevel::Notice: return "";
    case LogLevel::Warning: return "[warning] ";
    case LogLevel::Error: return "[error] ";
  }
  return "";
}

void WriteLine(std::FILE* to, LogLevel level, std::string_view text) {
  // The length is passed along because a string_view need not end in a null character.
  std::fprintf(to, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
}
}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
  // Only the innermost capture records; an outer one misses the lines written while an inner one
  // lives.
  if (g_capture) g_capture->_lines.push_back({level, std::string(text)});
  if (level < g_minimum) return;
  if (g_file) WriteLine(g_file, level, text);
  if (!g_quiet && level >= g_console) WriteLine(stderr, level, text);
}

void Log::SetMinimumLevel(LogLevel level) { g_minimum = level; }
void Log::SetConsoleLevel(LogLevel level) { g_console = level; }
void Log::SetQuiet(bool quiet) { g_quiet = quiet; }

bool Log::OpenFile(const std::string& path) {
  CloseFile();
  g_file = std::fopen(path.c_str(), "w");
  if (!g_file) return false;
  std::setvbuf(g_file, nullptr, _IOLBF, BUFSIZ);  // each line leaves the process as it is written
  // Set only once the file is open, so the path stays empty while g_file is null.
  g_filePath = path;
  return true;
}

void Log::CloseFile() {
  if (g_file) std::fclose(g_file);
  g_file = nullptr;
  g_filePath.clear();
}

const std::string& Log::FilePath() { return g_filePath; }

// Captures nest as a stack through _previous, so they must be destroyed in the reverse order of
// their creation.
LogCapture::LogCapture() : _previous(g_capture) { g_capture = this; }
LogCapture::~LogCapture() { g_capture = _previous; }

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

int LogCapture::Count(std::string_view text) const {
  int n = 0;
  // Counts lines, not occurrences: a line holding the text twice adds one.
  for (const auto& line : _lines)
    if (line.text.find(text) != std::string::npos) ++n;
  return n;
}

}  // namespace shardshot
