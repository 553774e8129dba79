// What synthesizing the game's sounds costs: the effects, made by a few workers while the game
// starts up (the argument: how many; 12 is one each), and the lands' loops side by side.
#include <benchmark/benchmark.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/SoundSynthesizer.h"

namespace shardshot {
namespace {

using Maker = std::shared_ptr<const AudioClip> (*)(std::string_view);

// Makes every named sound afresh, all at once, and waits for the last.
size_t MakeAll(const std::vector<std::string>& names, Maker make) {
  std::vector<std::future<std::shared_ptr<const AudioClip>>> pending;
  for (const std::string& name : names) pending.push_back(std::async(std::launch::async, make, std::string_view(name)));
  size_t frames = 0;
  for (auto& p : pending) frames += p.get()->Frames();
  return frames;
}

// Makes every named sound afresh with `workers` threads taking them in turn.
size_t MakeWithWorkers(const std::vector<std::string>& names, Maker make, int workers) {
  std::atomic<size_t> next{0};
  std::atomic<size_t> frames{0};
  std::vector<std::future<void>> running;
  for (int w = 0; w < workers; ++w)
    running.push_back(std::async(std::launch::async, [&] {
      for (size_t i = next++; i < names.size(); i = next++) frames += make(names[i])->Frames();
    }));
  for (auto& r : running) r.get();
  return frames;
}

void BM_SynthesizeEffects(benchmark::State& state) {
  const int workers = static_cast<int>(state.range(0));
  for (auto _ : state)
    benchmark::DoNotOptimize(MakeWithWorkers(SoundSynthesizer::EffectNames(), &SoundSynthesizer::Make, workers));
}
BENCHMARK(BM_SynthesizeEffects)->Arg(1)->Arg(2)->Arg(12)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SynthesizeLoops(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(MakeAll(SoundSynthesizer::LoopNames(), &SoundSynthesizer::MakeLoop));
}
BENCHMARK(BM_SynthesizeLoops)->Unit(benchmark::kMillisecond)->UseRealTime();

// One loop at a time, for the cost of each land's pair.
void BM_SynthesizeOneLoop(benchmark::State& state) {
  const std::string& name = SoundSynthesizer::LoopNames()[static_cast<size_t>(state.range(0))];
  state.SetLabel(name);
  for (auto _ : state) benchmark::DoNotOptimize(SoundSynthesizer::MakeLoop(name));
}
BENCHMARK(BM_SynthesizeOneLoop)->DenseRange(0, 9)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace shardshot

BENCHMARK_MAIN();
