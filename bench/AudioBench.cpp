// What synthesizing the game's sounds costs at start-up: the effects and the lands' loops, each
// set made side by side on worker threads as the audio module makes them, once per process.
#include <benchmark/benchmark.h>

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

void BM_SynthesizeEffects(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(MakeAll(SoundSynthesizer::EffectNames(), &SoundSynthesizer::Make));
}
BENCHMARK(BM_SynthesizeEffects)->Unit(benchmark::kMillisecond)->UseRealTime();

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
