// Fuzz target: bytes as a --bot-settings file, laid over the shipped bot settings. Every input
// either gives settings or a fault naming the file; nothing crashes.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/AutoplayBot.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace fs = std::filesystem;

namespace {
std::unique_ptr<shardshot::Resources> g_resources;
std::string g_patch;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  shardshot::Log::SetQuiet(true);
  g_resources = std::make_unique<shardshot::Resources>(SHARDSHOT_SOURCE_DIR "/content");
  g_patch = (fs::temp_directory_path() / ("shardshot-fuzz-bot-" + std::to_string(::getpid()) + ".json")).string();
  std::atexit([] {
    std::error_code ec;
    fs::remove(g_patch, ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::ofstream(g_patch, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  shardshot::LoadAutoplaySettings(*g_resources, g_patch);
  return 0;
}
