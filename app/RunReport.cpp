/*
 * Gathers frame times and memory readings during the run and joins them at its end with the play
 * counters, the saved progress and the level entries in one JSON report. RecordFrame sorts each
 * frame into load or play costs, for the whole run and for its level, and PerformanceJson reads
 * the percentiles back out. ToJson builds the full report around that, and Summary condenses the
 * finished JSON into one console line. Summary finds its values by key, so a key renamed in ToJson
 * must be renamed there as well.
 */
#include "app/RunReport.h"

#include <sys/resource.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/heap.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <fstream>

#include "engine/core/PrefsStore.h"
#include "engine/core/ProcessClock.h"
#include "game/economy/MoneyManager.h"
#include "game/level/LevelManager.h"
#include "game/props/BombManager.h"
#include "game/screens/GunPopupManager.h"
#include "game/economy/KeyManager.h"
#include "game/services/PlayStats.h"

namespace shardshot {

// Counts a frame in the bucket its time falls in: a cost of 2.5 bucket widths goes to bucket 2,
// and whatever lies past the end goes to the last bucket. Zero and negative times go to bucket 0,
// because converting a negative double to size_t is undefined.
void FrameCostHistogram::Add(double ms) {
  size_t bucket = ms <= 0 ? 0 : std::min(kBuckets - 1, static_cast<size_t>(ms / kBucketMs));
  ++_buckets[bucket];
  ++_count;
  _max = std::max(_max, ms);
}

// Walks the buckets from the shortest up until they hold the wanted share of the frames, and
// answers with that bucket's upper edge. For 150 frames and 0.99 the wanted rank is ceil(148.5) =
// 149. The result is exact only to a bucket's width, and an empty histogram gives 0.
double FrameCostHistogram::Percentile(double fraction) const {
  if (_count == 0) return 0;
  const uint64_t wanted = static_cast<uint64_t>(std::ceil(fraction * static_cast<double>(_count)));
  uint64_t seen = 0;
  for (size_t i = 0; i < kBuckets; ++i) {
    seen += _buckets[i];
    // A fraction of 0 would want rank 0, which even an empty first bucket meets; asking for at
    // least 1 finds the first filled one. The answer is also capped at the maximum: if the longest
    // frame took 3.2 widths, bucket 3 reports 3.2 widths and not its edge at 4.
    if (seen < std::max<uint64_t>(wanted, 1)) continue;
    // The last bucket holds every longer frame: its edge says nothing, the maximum does.
    return i + 1 == kBuckets ? _max : std::min(_max, (static_cast<double>(i) + 1) * kBucketMs);
  }
  // Reached only when a fraction above 1 asks for more frames than were counted.
  return _max;
}

// Simulation and render are tracked apart, so the two maxima may come from different loads and
// need not add up to the cost of any one load.
void RunReport::LoadCosts::Add(const Engine::FrameCost& cost) {
  ++count;
  simulationMaxMs = std::max(simulationMaxMs, cost.simulationMs);
  simulationTotalMs += cost.simulationMs;
  renderMaxMs = std::max(renderMaxMs, cost.renderMs);
  renderTotalMs += cost.renderMs;
}

// Books one finished frame. `level` is the position of the frame's entry in the level records; a
// negative one counts towards the run's totals only. `endMs` must come from the same clock on
// every call, since intervals are differences between calls.
void RunReport::RecordFrame(const Engine::FrameCost& cost, int level, double endMs, bool levelScene) {
  // A negative value means not yet seen, so each of these two times is set once and then kept.
  if (_firstFrameMs < 0) _firstFrameMs = endMs;
  if (_firstLevelFrameMs < 0 && levelScene) _firstLevelFrameMs = endMs;
  LevelCosts* levelCosts = nullptr;
  if (level >= 0) {
    // Grows to fit the index, leaving empty costs for any level passed over. The pointer is taken
    // after the resize, which can move the elements, and is not kept beyond this call.
    if (static_cast<size_t>(level) >= _levelCosts.size()) _levelCosts.resize(static_cast<size_t>(level) + 1);
    levelCosts = &_levelCosts[static_cast<size_t>(level)];
  }
  // Loads are counted apart from the play histograms; a single long load would otherwise become
  // the maximum of the play frames.
  if (cost.loadedScene) {
    _loads.Add(cost);
    if (levelCosts) levelCosts->loads.Add(cost);
  } else {
    _simulation.Add(cost.simulationMs);
    _render.Add(cost.renderMs);
    _frame.Add(cost.simulationMs + cost.renderMs);
    // The first frame has no earlier end to measure from, so it adds no interval.
    if (_lastFrameEndMs >= 0) {
      _interval.Add(endMs - _lastFrameEndMs);
      _playWallMs += endMs - _lastFrameEndMs;
    }
    if (levelCosts) {
      levelCosts->simulation.Add(cost.simulationMs);
      levelCosts->render.Add(cost.renderMs);
    }
  }
  // Set after loads too, so the next play frame is measured from the end of the load. If a load
  // ends at 1000 ms and the next frame at 1016, the interval is 16 ms and the load's own time
  // stays out of the frame rate.
  _lastFrameEndMs = endMs;
}

// Takes one memory reading per call, so the list follows the order of the wins.
void RunReport::RecordLevelWon() { _rssAfterLevel.push_back(CurrentRssMb()); }

double RunReport::PeakRssMb() {
#ifdef __EMSCRIPTEN__
  // A page's memory only grows, so its size now is the most it has held.
  return static_cast<double>(emscripten_get_heap_size()) / (1024.0 * 1024.0);
#else
  rusage usage{};
  // The struct starts zeroed, so a failed call reports 0.
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
#endif
}

double RunReport::CurrentRssMb() {
#ifdef __EMSCRIPTEN__
  return PeakRssMb();
#else
  // The first two numbers in this Linux file are the total and the resident size, both in pages.
  // With pages of 4096 bytes, 25600 resident pages make 100 MB.
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  // Where the file is missing or unreadable, the reading is 0.
  if (!(statm >> pages >> resident)) return 0;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
#endif
}

namespace {
// Keeps three decimals, so 1.23456 ms is written as 1.235.
double RoundMs(double ms) { return std::round(ms * 1000.0) / 1000.0; }

// The one shape for all play costs in the report; Summary reads its p50, p99 and max. The
// percentiles are 0 when no frame was added.
nlohmann::json Costs(const FrameCostHistogram& h) {
  return nlohmann::json{{"p50", RoundMs(h.Percentile(0.5))}, {"p99", RoundMs(h.Percentile(0.99))}, {"max", RoundMs(h.Max())}};
}
}  // namespace

// Costs are matched to `levels` by position, not by location, so the list must be in the same
// order as the indexes given to RecordFrame.
nlohmann::json RunReport::PerformanceJson(const std::vector<LevelRecords::Entry>& levels, double wallSeconds) const {
  nlohmann::json rss = nlohmann::json::array();
  for (double mb : _rssAfterLevel) rss.push_back(std::round(mb * 10.0) / 10.0);
  nlohmann::json perLevel = nlohmann::json::array();
  for (size_t i = 0; i < levels.size(); ++i) {
    static const LevelCosts kNone;
    // A level that got no frame has no costs and shows zeros. Costs past the end of `levels`, such
    // as those of an entry dropped for having no frames, appear in the run's totals but not in
    // this list.
    const LevelCosts& c = i < _levelCosts.size() ? _levelCosts[i] : kNone;
    perLevel.push_back({{"location", levels[i].location},
                        {"simulationMs", Costs(c.simulation)},
                        {"renderMs", Costs(c.render)},
                        {"loadFrames", c.loads.count},
                        {"loadMs", RoundMs(c.loads.simulationTotalMs + c.loads.renderTotalMs)}});
  }
  // Writes null for a time that was never set, which keeps "did not happen" apart from a true 0.
  auto startUp = [](double ms) { return ms < 0 ? nlohmann::json(nullptr) : nlohmann::json(std::round(ms * 10.0) / 10.0); };
  nlohmann::json perf = {
      {"simulationMs", Costs(_simulation)},
      {"renderMs", Costs(_render)},
      {"frameMs", Costs(_frame)},
      {"loads",
       {{"count", _loads.count},
        {"simulationMs", {{"max", RoundMs(_loads.simulationMaxMs)}, {"total", RoundMs(_loads.simulationTotalMs)}}},
        {"renderMs", {{"max", RoundMs(_loads.renderMaxMs)}, {"total", RoundMs(_loads.renderTotalMs)}}}}},
      {"firstFrameMs", startUp(_firstFrameMs)},
      {"firstLevelFrameMs", startUp(_firstLevelFrameMs)},
      {"startClock", ProcessClock::CountsFromKernelStart() ? "process" : "main"},
      {"levels", perLevel},
      {"peakRssMb", std::round(PeakRssMb() * 10.0) / 10.0},
      {"rssMbAfterEachWin", rss},
      {"wallSeconds", std::round(wallSeconds * 100.0) / 100.0},
  };
  if (_windowed) {
    // Play frames per second of wall time, and the median frame's pace. The window waits to hold
    // the target rate, so a run that keeps up shows about the target, never much more.
    const double median = _interval.Percentile(0.5);
    // The factor 1e4 turns frames per millisecond into tenths of a frame per second before
    // rounding: 300 intervals in 5000 ms give 600, then 60.0. A median of 16.7 ms gives 59.9. Both
    // divisions are guarded, so a run without play intervals reports 0.
    perf["fps"] = {{"targetFrameRate", _targetFrameRate > 0 ? nlohmann::json(_targetFrameRate) : nlohmann::json(nullptr)},
                   {"perWallSecond", _playWallMs > 0 ? std::round(static_cast<double>(_interval.Count()) / _playWallMs * 1e4) / 10.0 : 0.0},
                   {"medianInterval", median > 0 ? std::round(1000.0 / median * 10.0) / 10.0 : 0.0},
                   {"medianIntervalMs", RoundMs(median)}};
  }
  return perf;
}

// Counters come from the current PlayStats and the stored values from `prefs` as they stand at the
// call. `frames` also closes the open level, so it should be the run's final count. `bot` may be
// null, and its keys are then left out.
nlohmann::json RunReport::ToJson(const PrefsStore& prefs, const AutoplayBot* bot, int frames, double wallSeconds) const {
  const PlayStats& stats = PlayStats::Current();
  nlohmann::json report = {
      {"levelsWon", stats.levelsWon},
      {"levelsLost", stats.levelsLost},
      {"hostageScreens", stats.hostageScreens},
      {"money", prefs.GetInt(MoneyManager::MoneyKey)},
      {"keys", prefs.GetInt(KeyManager::KeyKey)},
      {"storedLevel", prefs.GetInt(LevelManager::LevelKey)},
      {"storedFakeLevel", prefs.GetInt(LevelManager::FakeLevelKey)},
      {"progressSaved", prefs.ProgressSaved()},
      {"shots", stats.shots},
      {"hits", stats.hits},
      {"queueHits", stats.queueHits},
      {"piecesReleased", stats.piecesReleased},
      {"headshots", stats.headshots},
      {"perfectShots", stats.perfectShots},
      {"ads", {{"interstitial", stats.interstitialsShown}, {"rewarded", stats.rewardedShown}, {"rewardsEarned", stats.rewardsEarned}}},
      {"specials",
       {{"fireBallsThrown", stats.fireBallsThrown},
        {"fireBallsShot", stats.fireBallsShot},
        {"shieldTilesReleased", stats.shieldTilesReleased},
        {"shieldsFallen", stats.shieldsFallen},
        {"hostageCheers", stats.hostageCheers},
        {"kegBlasts", stats.kegBlasts},
        {"ghostFades", stats.ghostFades}}},
      {"gunsUnlocked", stats.gunsUnlocked},
      {"gunsSelected", stats.gunsSelected},
      {"gunsTried", stats.gunsTried},
      {"storedGunPopup", prefs.GetFloat(GunPopupManager::GunPopupKey)},
      {"offers",
       {{"gunOffersTaken", stats.gunOffersTaken},
        {"bonusOffersTaken", stats.bonusOffersTaken},
        {"bonusLevelsPlayed", stats.bonusLevelsPlayed},
        {"welcomeGifts", stats.welcomeGifts},
        {"storedRewardedNumber", prefs.GetInt(LevelManager::RewardedNumberKey)},
        {"storedLastSession", prefs.GetString(StoredKeys::LastSession)}}},
      {"frames", frames},
  };
  // The review dialogue and the settings panel (which the bot leaves alone).
  report["reviewPrompts"] = stats.reviewPrompts;
  report["reviewsSubmitted"] = stats.reviewsSubmitted;
  report["settingsOpened"] = stats.settingsOpened;
  // Keys and chests: the saved key count is the keys collected less the keys spent.
  report["keysCollected"] = stats.keysCollected;
  report["keysSpent"] = stats.keysSpent;
  report["chestsScreens"] = stats.chestsScreens;
  report["chestsOpened"] = stats.chestsOpened;
  report["chestSeries"] = stats.chestSeries;
  // The level's tasks, and whether the achievements switch let them run (absent means on).
  report["tasks"] = {{"switchOn", prefs.GetInt(StoredKeys::Achievements, 1) == 1},
                     {"tasksStarted", stats.tasksStarted},
                     {"tasksCompleted", stats.tasksCompleted},
                     {"taskRewardsPaid", stats.taskRewardsPaid},
                     {"taskRewardsDeclined", stats.taskRewardsDeclined}};
  // Written only with a bot, so a missing key means that no bot played, while 0 means that it
  // answered no panel.
  if (bot) report["tasks"]["taskPanelsAnswered"] = bot->GetCounts().taskPanelsAnswered;
  // Barrels and bombs: the stored stock changes by the bombs granted less the bombs thrown.
  report["bombs"] = {{"barrelsExploded", stats.barrelsExploded}, {"bombsDropped", stats.bombsDropped},
                     {"bombsGranted", stats.bombsGranted},       {"bombsThrown", stats.bombsThrown},
                     {"bombPanels", stats.bombPanels},           {"storedBomb", prefs.GetInt(BombManager::BOMB_KEY)}};
  // Props: boxes broken (and of those, coloured ones), chains cut, stone piles shot apart; with
  // the bot, its drags at a task's box and at chains over enemies.
  report["props"] = {{"propHits", stats.propHits},
                     {"boxesBroken", stats.boxesBroken},
                     {"colouredBoxesShot", stats.colouredBoxesShot},
                     {"chainsCut", stats.chainsCut},
                     {"stonesBroken", stats.stonesBroken}};
  if (bot) {
    report["props"]["boxAims"] = bot->GetCounts().boxAims;
    report["props"]["chainAims"] = bot->GetCounts().chainAims;
    report["props"]["stoneAims"] = bot->GetCounts().stoneAims;
  }
  // One entry per level played, won or left, in order.
  const std::vector<LevelRecords::Entry> levels = _levels.Entries(frames);
  // PerformanceJson gets this same list further down, so the two level arrays agree in length and
  // order.
  report["levels"] = LevelRecords::ToJson(levels);
  if (bot) {
    const AutoplayBot::Counts& c = bot->GetCounts();
    report["bot"] = {{"starts", c.starts},       {"aimedShots", c.aimedShots}, {"headAims", c.headAims}, {"fireBallAims", c.fireBallAims},
                     {"upgrades", c.upgrades},   {"continues", c.continues},   {"replays", c.replays},
                     {"collects", c.collects},   {"adsClosed", c.adsClosed},
                     {"reviewsAnswered", c.reviewsAnswered},
                     {"carouselDrags", c.carouselDrags}, {"gunsPicked", c.gunsPicked},
                     {"offersTaken", c.offersTaken}, {"offersDeclined", c.offersDeclined},
                     {"giftsCollected", c.giftsCollected},
                     {"keyAims", c.keyAims},     {"chestTaps", c.chestTaps},
                     {"chestOffersTaken", c.chestOffersTaken}, {"chestOffersDeclined", c.chestOffersDeclined}};
    // Barrels and bombs.
    report["bot"]["barrelAims"] = c.barrelAims;
    report["bot"]["bombThrows"] = c.bombThrows;
    report["bot"]["bossBombs"] = c.bossBombs;
    report["bot"]["bombPanelsAnswered"] = c.bombPanelsAnswered;
    // Spectres and kegs.
    report["bot"]["faintWaits"] = c.faintWaits;
    report["bot"]["kegHolds"] = c.kegHolds;
  }
  // The bonus finales: what they did, each level reward with the multiplier it was paid with,
  // and the stored schedule (null when absent: played as every fifth level).
  {
    nlohmann::json rewards = nlohmann::json::array();
    // One object per reward, in the order they were recorded; without rewards the report has an
    // empty array and not null.
    for (const PlayStats::LevelReward& r : stats.levelRewards)
      rewards.push_back({{"shownLevel", r.shownLevel}, {"bonus", r.bonus}, {"finale", r.finale},
                         {"earned", r.earned}, {"multiplier", r.multiplier}, {"paid", r.paid}});
    report["finales"] = {{"kickFinales", stats.kickFinales},
                         {"swordFinales", stats.swordFinales},
                         {"multipliers", stats.finaleMultipliers},
                         {"targetsHit", stats.finaleTargetsHit},
                         {"powerBarTaps", stats.powerBarTaps},
                         {"swordPieces", stats.swordPieces},
                         {"swordCoins", stats.swordCoins},
                         {"levelRewards", rewards},
                         {"storedEndGame", prefs.HasKey(StoredKeys::EndGame)
                                               ? nlohmann::json(prefs.GetInt(StoredKeys::EndGame))
                                               : nlohmann::json(nullptr)}};
    // The "bot" object already exists here, made above under the same condition, so these lines
    // add to it.
    if (bot) {
      const AutoplayFinales::Counts& f = bot->GetFinaleCounts();
      report["bot"]["powerBarTaps"] = f.powerBarTaps;
      report["bot"]["swordTaps"] = f.swordTaps;
      report["bot"]["steeringDrags"] = f.steeringDrags;
      report["bot"]["coinDetours"] = f.coinDetours;
      // Repeats the bot's own counts beside the game's, so that its taps on the power bar can be
      // compared with those the game registered. The finishes it saw are written only here.
      report["finales"]["bot"] = {{"powerBarTaps", f.powerBarTaps},
                                  {"swordTaps", f.swordTaps},
                                  {"steeringDrags", f.steeringDrags},
                                  {"coinDetours", f.coinDetours},
                                  {"finishesSeen", f.finishesSeen}};
    }
  }
  // The player's feedback: edge glows, hit markers, miss puffs, each land's loops, UI clicks.
  {
    // Starts as an object, so a run without music reports {} where a default value would be null.
    nlohmann::json lands = nlohmann::json::object();
    for (const auto& [land, loops] : stats.musicByLand)
      lands[land] = {{"music", loops.music}, {"ambience", loops.ambience}, {"starts", loops.starts}};
    report["feedback"] = {{"dangerGlows", stats.dangerGlows},     {"hitMarkers", stats.hitMarkers},
                          {"strongHitMarkers", stats.strongHitMarkers}, {"missPuffs", stats.missPuffs},
                          {"musicStarts", stats.musicStarts},     {"lands", lands},
                          {"uiTaps", stats.uiTaps}};
  }
  // Comes last, and the peak memory is read inside the call, so that figure includes the building
  // of the report so far.
  report["performance"] = PerformanceJson(levels, wallSeconds);
  return report;
}

// Expects a report with the keys ToJson writes: looking up a missing key with [] on a const JSON
// value is undefined. The values read through value() have a default and may be absent.
std::string RunReport::Summary(const nlohmann::json& r) {
  const auto& perf = r["performance"];
  const auto& ads = r["ads"];
  const bool saved = r.value("progressSaved", true);
  // The arguments must follow the order of the placeholders; two swapped integers would still
  // compile and print under the wrong label. The ads figure adds both kinds, so 3 interstitial and
  // 2 rewarded show as 5. A first frame time of null is printed as 0.
  const std::string line = fmt::format(
      "shardshot: won {} lost {} | money {} keys {} bombs {} | level {} (shown {}) | {} shots {} hits {} headshots "
      "{} perfect | {} queue hits {} pieces | {} ads | {} frames, sim p50 {:.2f} p99 {:.2f} max {:.2f} ms, render p99 {:.2f} ms, "
      "{} loads, first frame {:.0f} ms, peak {:.0f} MB",
      r["levelsWon"].get<int>(), r["levelsLost"].get<int>(), r["money"].get<int>(), r["keys"].get<int>(),
      r["bombs"]["storedBomb"].get<int>(), r["storedLevel"].get<int>(), r["storedFakeLevel"].get<int>(), r["shots"].get<int>(),
      r["hits"].get<int>(), r["headshots"].get<int>(), r["perfectShots"].get<int>(),
      r.value("queueHits", 0), r.value("piecesReleased", 0),
      ads["interstitial"].get<int>() + ads["rewarded"].get<int>(), r["frames"].get<int>(),
      perf["simulationMs"]["p50"].get<double>(), perf["simulationMs"]["p99"].get<double>(),
      perf["simulationMs"]["max"].get<double>(), perf["renderMs"]["p99"].get<double>(), perf["loads"]["count"].get<int>(),
      perf["firstFrameMs"].is_number() ? perf["firstFrameMs"].get<double>() : 0.0, perf["peakRssMb"].get<double>());
  // The warning is added only when the report says outright that saving failed; a report without
  // that key counts as saved.
  return saved ? line : line + " | progress not saved";
}

}  // namespace shardshot
