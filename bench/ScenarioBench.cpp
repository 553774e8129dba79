// Whole runs of the game played by its bot, headless, from a fresh store: what a frame costs in
// real play and how much memory a run holds.
//   BM_TenLevelRun: ten levels; the goals are a simulation p99 under 4 ms per frame (a quarter
//     of a 60 Hz frame) and peak memory under 300 MB.
//   BM_FullRunSoak: the full run, every ordinary level of the list won in a row with the bonus
//     levels offered on the way (--levels all); the memory held after each win should stop
//     growing once the first levels have loaded everything they share. The memory after every
//     win is printed on the error stream, beside the level won.
// Each runs once (a run is seconds long and the same every time); the counters are the report's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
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

// `levels` won levels, or with -1 the whole level list.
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
  options.allLevels = levels < 0;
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

void BM_FullRunSoak(benchmark::State& state) {
  nlohmann::json report;
  for (auto _ : state) report = PlayLevels(state, -1);
  ReportCounters(state, report);
  if (report.is_discarded()) return;
  const auto& rss = report["performance"]["rssMbAfterEachWin"];
  const auto& levels = report["levels"];
  if (rss.size() < 5) return state.SkipWithError("fewer than 5 levels were won");
  for (size_t i = 0; i < rss.size(); ++i) {
    const bool entry = i < levels.size();
    std::fprintf(stderr, "soak: win %zu, %s: %.1f MB\n", i + 1,
                 entry ? levels[i]["location"].get<std::string>().c_str() : "?", rss[i].get<double>());
  }
  // Memory in use after the 5th win, the middle one and the last.
  state.counters["rss_after_5_mb"] = rss[4].get<double>();
  state.counters["rss_after_middle_mb"] = rss[rss.size() / 2].get<double>();
  state.counters["rss_after_last_mb"] = rss.back().get<double>();
  state.counters["rss_max_after_win_mb"] = [&] {
    double most = 0;
    for (const auto& mb : rss) most = std::max(most, mb.get<double>());
    return most;
  }();
}
BENCHMARK(BM_FullRunSoak)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
