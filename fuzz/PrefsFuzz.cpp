// Fuzz target: bytes opened as the saved-progress store. Whatever the file holds, opening it
// must not crash, and progress the store says it saved must be there when it is opened again.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/PrefsStore.h"

namespace fs = std::filesystem;
using shardshot::PrefsStore;

namespace {

const fs::path& Folder() {
  static const fs::path folder = fs::temp_directory_path() / ("shardshot-fuzz-prefs-" + std::to_string(::getpid()));
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  shardshot::Log::SetQuiet(true);
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(Folder(), ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A fresh folder each time: a damaged store is moved aside next to the file.
  std::error_code ec;
  fs::remove_all(Folder(), ec);
  fs::create_directories(Folder());
  const fs::path file = Folder() / "progress.db";
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  bool saved = false;
  {
    PrefsStore store(file);
    // Read what the file holds under the keys the game uses, of every type.
    for (const char* key : {"Level", "FakeLevel", "Money", "Keys", "Bombs", "GunName"}) {
      store.GetInt(key);
      store.GetFloat(key);
      store.GetString(key);
      store.HasKey(key);
    }
    store.SetInt("Level", 7);
    store.SetFloat("Volume", 0.5f);
    store.SetString("GunName", "Gun3");
    store.DeleteKey("Keys");
    saved = store.Commit() && store.Flush();
  }
  if (!saved) return 0;  // the store said so (and logged it); only a silent loss is a fault
  PrefsStore reopened(file);
  if (reopened.GetInt("Level") != 7 || reopened.GetFloat("Volume") != 0.5f || reopened.GetString("GunName") != "Gun3" ||
      reopened.HasKey("Keys")) {
    std::fprintf(stderr, "progress saved after opening this store was lost\n");
    std::abort();
  }
  return 0;
}
