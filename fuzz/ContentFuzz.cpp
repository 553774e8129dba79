// Fuzz target: one content file, checked the way --check-content checks it. An input is the
// content name on the first line ("guns/Gun0") and the file's new text after it; the file
// replaces that one in a copy of the shipped content, so references to the rest still resolve.
// Every input either loads or gets its faults reported; nothing crashes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "app/GameSetup.h"
#include "engine/anim/AnimLibrary.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "game/startup/ContentCheck.h"

namespace fs = std::filesystem;
using namespace shardshot;

namespace {

fs::path g_folder;                          // the copy of the shipped content
std::map<std::string, std::string> g_texts;  // its files' original texts by content name
std::unique_ptr<Engine> g_engine;            // templates with builders run code while loading

void Write(const fs::path& file, std::string_view text) {
  std::ofstream(file, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Log::SetQuiet(true);
  RegisterGameTypes();
  g_engine = std::make_unique<Engine>();
  g_folder = fs::temp_directory_path() / ("shardshot-fuzz-content-" + std::to_string(::getpid()));
  fs::remove_all(g_folder);
  fs::copy(SHARDSHOT_SOURCE_DIR "/content", g_folder, fs::copy_options::recursive);
  for (const auto& entry : fs::recursive_directory_iterator(g_folder)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
    fs::path name = fs::relative(entry.path(), g_folder);
    name.replace_extension();
    std::ostringstream text;
    text << std::ifstream(entry.path(), std::ios::binary).rdbuf();
    g_texts[name.generic_string()] = text.str();
  }
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(g_folder, ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t newline = input.find('\n');
  if (newline == std::string_view::npos) return 0;
  auto original = g_texts.find(std::string(input.substr(0, newline)));
  if (original == g_texts.end()) return 0;  // only files the game has: the name is not fuzzed into paths
  const std::string& name = original->first;
  const fs::path file = g_folder / (name + ".json");
  Write(file, input.substr(newline + 1));
  {
    Resources resources(g_folder);
    AnimLibrary::ClearCache();
    ContentErrors rules;
    if (!CheckContentFile(resources, name, rules)) {
      std::fprintf(stderr, "%s is a content file that --check-content does not check\n", name.c_str());
      std::abort();
    }
    resources.Report(rules);
  }
  AnimLibrary::ClearCache();
  Write(file, original->second);
  return 0;
}
