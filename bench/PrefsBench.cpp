// Saved progress on the frame's budget: a frame that changes many keys and commits them,
// a frame that changes nothing, and reads served from the in-memory copy.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/PrefsStore.h"

namespace shardshot {
namespace {

namespace fs = std::filesystem;

// A fresh database file in its own temporary folder, removed when the benchmark ends.
class TempStore {
 public:
  explicit TempStore(const char* name)
      : _dir(fs::temp_directory_path() / fmt::format("shardshot-bench-{}-{}", name, getpid())) {
    fs::remove_all(_dir);
    fs::create_directories(_dir);
    Log::SetQuiet(true);
    _store = std::make_unique<PrefsStore>(_dir / "prefs.db");
  }
  ~TempStore() {
    _store.reset();
    fs::remove_all(_dir);
  }
  PrefsStore& operator*() { return *_store; }

 private:
  fs::path _dir;
  std::unique_ptr<PrefsStore> _store;
};

std::vector<std::string> Keys(int count) {
  std::vector<std::string> keys;
  for (int i = 0; i < count; ++i) keys.push_back(fmt::format("Gun{}_Damage", i));
  return keys;
}

void BM_SetIntAndCommitFrame(benchmark::State& state) {
  TempStore temp("set-commit");
  PrefsStore& store = *temp;
  const auto keys = Keys(static_cast<int>(state.range(0)));
  int frame = 0;
  for (auto _ : state) {
    ++frame;  // a new value each frame, so every key really is written
    for (const auto& key : keys) store.SetInt(key, frame);
    if (!store.Commit()) state.SkipWithError("commit failed");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SetIntAndCommitFrame)->Arg(1)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_CommitWithNothingChanged(benchmark::State& state) {
  TempStore temp("idle-commit");
  PrefsStore& store = *temp;
  for (const auto& key : Keys(1000)) store.SetInt(key, 1);
  store.Commit();
  for (auto _ : state) benchmark::DoNotOptimize(store.Commit());
}
BENCHMARK(BM_CommitWithNothingChanged);

void BM_GetIntFromCache(benchmark::State& state) {
  TempStore temp("get");
  PrefsStore& store = *temp;
  const auto keys = Keys(1000);
  for (std::size_t i = 0; i < keys.size(); ++i) store.SetInt(keys[i], static_cast<int>(i));
  store.Commit();
  for (auto _ : state)
    for (const auto& key : keys) benchmark::DoNotOptimize(store.GetInt(key));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}
BENCHMARK(BM_GetIntFromCache);

}  // namespace
}  // namespace shardshot

BENCHMARK_MAIN();
