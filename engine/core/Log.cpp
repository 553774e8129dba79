#include "engine/core/Log.h"

#include <cstdio>

namespace shardshot {
namespace {
LogLevel g_minimum = LogLevel::Info;
bool g_quiet = false;
LogCapture* g_capture = nullptr;

const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "[debug] ";
    case LogLevel::Info: return "";
    case LogLevel::Warning: return "[warning] ";
    case LogLevel::Error: return "[error] ";
  }
  return "";
}
}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
  if (g_capture) g_capture->_lines.push_back({level, std::string(text)});
  if (g_quiet || level < g_minimum) return;
  std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
}

void Log::SetMinimumLevel(LogLevel level) { g_minimum = level; }
void Log::SetQuiet(bool quiet) { g_quiet = quiet; }

LogCapture::LogCapture() : _previous(g_capture) { g_capture = this; }
LogCapture::~LogCapture() { g_capture = _previous; }

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

int LogCapture::Count(std::string_view text) const {
  int n = 0;
  for (const auto& line : _lines)
    if (line.text.find(text) != std::string::npos) ++n;
  return n;
}

}  // namespace shardshot
