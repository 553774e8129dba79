// Whole runs of the game played by its bot, headless, from a fresh store: what a frame costs in
// real play and how much memory a run holds.
//   BM_TenLevelRun: ten levels; the goals are a simulation p99 under 4 ms per frame (a quarter
//     of a 60 Hz frame) and peak memory under 300 MB.
//   BM_ThirtyLevelSoak: thirty levels; the memory held after each win should stop growing once
//     the first levels have loaded everything they share.
// Each runs once (a run is seconds long and the same every time); the counters are the report's.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/AppOptions.h"
#include "app/GameRun.h"
#include "app/GameSetup.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace fs = std::filesystem;
using namespace shardshot;

namespace {

nlohmann::json PlayLevels(benchmark::State& state, int levels) {
  Log::SetQuiet(true);
  RegisterGameTypes();
  fs::path dir = fs::temp_directory_path() / ("shardshot-bench-" + std::to_string(levels));
  fs::remove_all(dir);
  fs::create_directories(dir);
  AppOptions options;
  options.headless = true;
  options.autoplay = true;
  options.levels = levels;
  options.seed = 1;
  options.reportPath = (dir / "report.json").string();
  Resources resources(SHARDSHOT_SOURCE_DIR "/content");
  int status = RunGame(options, resources, (dir / "progress.db").string());
  nlohmann::json report = nlohmann::json::parse(std::ifstream(options.reportPath), nullptr, false);
  if (status != kRunOk || report.is_discarded()) state.SkipWithError("the run failed");
  fs::remove_all(dir);
  return report;
}

void ReportCounters(benchmark::State& state, const nlohmann::json& report) {
  if (report.is_discarded()) return;
  const auto& perf = report["performance"];
  state.counters["levels_won"] = report["levelsWon"].get<double>();
  state.counters["frames"] = report["frames"].get<double>();
  state.counters["sim_p50_ms"] = perf["simulationMs"]["p50"].get<double>();
  state.counters["sim_p99_ms"] = perf["simulationMs"]["p99"].get<double>();
  state.counters["sim_max_ms"] = perf["simulationMs"]["max"].get<double>();
  state.counters["peak_rss_mb"] = perf["peakRssMb"].get<double>();
}

void BM_TenLevelRun(benchmark::State& state) {
  nlohmann::json report;
  for (auto _ : state) report = PlayLevels(state, 10);
  ReportCounters(state, report);
}
BENCHMARK(BM_TenLevelRun)->Iterations(1)->Unit(benchmark::kSecond);

void BM_ThirtyLevelSoak(benchmark::State& state) {
  nlohmann::json report;
  for (auto _ : state) report = PlayLevels(state, 30);
  ReportCounters(state, report);
  if (report.is_discarded()) return;
  // Memory in use after the 5th, 15th and 30th win.
  const auto& rss = report["performance"]["rssMbAfterEachWin"];
  if (rss.size() < 30) return state.SkipWithError("fewer than 30 levels were won");
  state.counters["rss_after_5_mb"] = rss[4].get<double>();
  state.counters["rss_after_15_mb"] = rss[14].get<double>();
  state.counters["rss_after_30_mb"] = rss[29].get<double>();
}
BENCHMARK(BM_ThirtyLevelSoak)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
