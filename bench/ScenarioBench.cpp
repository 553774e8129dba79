// Whole runs of the game played by its bot, headless, from a fresh store: what a frame costs in
// real play and how much memory a run holds.
//   BM_TenLevelRun: ten levels; the goals are a simulation p99 under 4 ms per frame (a quarter
//     of a 60 Hz frame) in every level and peak memory under 300 MB.
//   BM_TenLevelRunRendered: the same ten levels drawn offscreen at 720x1280 (as --screenshot
//     makes a headless run draw), so every frame pays the renderer too: the goals are a render
//     p99 within a 60 Hz frame (16.7 ms) and a median frame under 10 ms. Minutes long; never
//     part of CI (bench/scenario --rendered).
//   BM_FullRunSoak: the full run, every ordinary level of the list won in a row with the bonus
//     levels offered on the way (--levels all), twice over in one process on one store: the
//     first pass loads every level's content into the content library, so the memory held after
//     each win of the second should stay at the first pass's last figure. The memory after every
//     win is printed on the error stream, beside the level won.
// Each runs once (a run is seconds long and the same every time); the counters are the report's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

#include "app/AppOptions.h"
#include "app/GameRun.h"
#include "app/GameSetup.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace fs = std::filesystem;
using namespace shardshot;

namespace {

// `levels` won levels, or with -1 the whole level list, `passes` times over in one process on
// one store and one content library, drawn offscreen when `rendered`; the report of each pass.
std::vector<nlohmann::json> PlayLevels(benchmark::State& state, int levels, int passes = 1, bool rendered = false) {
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
  if (rendered) options.screenshotPath = (dir / "last.png").string();  // draws every frame offscreen
  Resources resources(SHARDSHOT_SOURCE_DIR "/content");
  std::vector<nlohmann::json> reports;
  for (int pass = 0; pass < passes; ++pass) {
    int status = RunGame(options, resources, (dir / "progress.db").string());
    reports.push_back(nlohmann::json::parse(std::ifstream(options.reportPath), nullptr, false));
    if (status != kRunOk || reports.back().is_discarded()) {
      state.SkipWithError("the run failed");
      break;
    }
  }
  fs::remove_all(dir);
  return reports;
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
  // Play frames only above; the scene loads apart, and the worst level's own p99.
  state.counters["load_sim_max_ms"] = perf["loads"]["simulationMs"]["max"].get<double>();
  double worstLevel = 0;
  for (const auto& level : perf["levels"]) worstLevel = std::max(worstLevel, level["simulationMs"]["p99"].get<double>());
  state.counters["worst_level_sim_p99_ms"] = worstLevel;
  if (perf["firstFrameMs"].is_number()) state.counters["first_frame_ms"] = perf["firstFrameMs"].get<double>();
}

void BM_TenLevelRun(benchmark::State& state) {
  nlohmann::json report;
  for (auto _ : state) report = PlayLevels(state, 10).front();
  ReportCounters(state, report);
}
BENCHMARK(BM_TenLevelRun)->Iterations(1)->Unit(benchmark::kSecond);

void BM_TenLevelRunRendered(benchmark::State& state) {
  nlohmann::json report;
  for (auto _ : state) report = PlayLevels(state, 10, 1, true).front();
  ReportCounters(state, report);
  if (report.is_discarded()) return;
  const auto& perf = report["performance"];
  state.counters["render_p50_ms"] = perf["renderMs"]["p50"].get<double>();
  state.counters["render_p99_ms"] = perf["renderMs"]["p99"].get<double>();
  state.counters["render_max_ms"] = perf["renderMs"]["max"].get<double>();
  state.counters["frame_p50_ms"] = perf["frameMs"]["p50"].get<double>();
  state.counters["frame_p99_ms"] = perf["frameMs"]["p99"].get<double>();
  state.counters["load_render_max_ms"] = perf["loads"]["renderMs"]["max"].get<double>();
}
BENCHMARK(BM_TenLevelRunRendered)->Iterations(1)->Unit(benchmark::kSecond);

void BM_FullRunSoak(benchmark::State& state) {
  std::vector<nlohmann::json> reports;
  for (auto _ : state) reports = PlayLevels(state, -1, 2);
  if (reports.size() < 2 || reports[0].is_discarded() || reports[1].is_discarded()) return;
  ReportCounters(state, reports[0]);
  // Memory after each win of both passes; the first pass loads every level's content once.
  std::vector<std::vector<double>> rss(2);
  for (size_t pass = 0; pass < 2; ++pass) {
    const auto& levels = reports[pass]["levels"];
    const auto& mb = reports[pass]["performance"]["rssMbAfterEachWin"];
    for (size_t i = 0; i < mb.size(); ++i) {
      rss[pass].push_back(mb[i].get<double>());
      std::fprintf(stderr, "soak: pass %zu win %zu, %s: %.1f MB\n", pass + 1, i + 1,
                   i < levels.size() ? levels[i]["location"].get<std::string>().c_str() : "?", rss[pass].back());
    }
  }
  if (rss[0].size() < 5 || rss[1].empty()) return state.SkipWithError("fewer than 5 levels were won");
  state.counters["rss_after_5_mb"] = rss[0][4];
  state.counters["rss_after_pass1_mb"] = rss[0].back();
  state.counters["rss_max_pass2_mb"] = *std::max_element(rss[1].begin(), rss[1].end());
  state.counters["rss_after_pass2_mb"] = rss[1].back();
  state.counters["wins_pass2"] = static_cast<double>(rss[1].size());
}
BENCHMARK(BM_FullRunSoak)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
