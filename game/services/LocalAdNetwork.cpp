/*
 * Simulates advertisements with engine UI and delayed calls. Load decides the fill and latency at
 * the request and later marks the unit ready; Show spends that readiness, builds the overlay and
 * starts its countdown. The countdown's end or the close button leads to Close, which removes the
 * overlay and reports it hidden. Results reach the game through Later, so a handler does not run
 * inside the request that caused it. Each show has a number, which delayed closes compare with
 * _shows so that they cannot act on a newer advertisement.
 */
#include "game/services/LocalAdNetwork.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/services/PlayStats.h"

namespace shardshot {

namespace {

// Error codes the network reports, after the mediation services' habits.
constexpr int kErrorNoFill = 204;
// The negative codes mark calls refused up front, as opposed to a load that ran and found no
// advertisement.
constexpr int kErrorNotInitialised = -1;
constexpr int kErrorNotReady = -2;
constexpr int kErrorAlreadyShowing = -3;

const Color kBackdropColor{0.07f, 0.08f, 0.16f, 1};  // opaque, as a real advertisement is
const Color kPanelColor{0.98f, 0.78f, 0.2f, 1};
const Color kInkColor{0.1f, 0.1f, 0.2f, 1};
const Color kCloseColor{1, 1, 1, 0.9f};

// A UI element under `parent`, anchored from `anchorMin` to `anchorMax`.
RectTransform& AddElement(Engine& engine, const std::string& name, Transform& parent, Vec2 anchorMin,
                          Vec2 anchorMax, Vec2 position, Vec2 size) {
  // The size is added to the span between the anchors. With equal anchors it is the element's own
  // size; with anchors {0, 0} to {1, 1} and size {0, 0} the element fills its parent.
  SceneObject& object = engine.CreateObject(name, &parent);
  object.SetLayer(Layers::UI);
  auto& rect = object.AddComponent<RectTransform>();
  rect.SetAnchors(anchorMin, anchorMax);
  rect.SetAnchoredPosition(position);
  rect.SetSizeDelta(size);
  return rect;
}

Text& AddLabel(Engine& engine, const std::string& name, Transform& parent, Vec2 position, Vec2 size,
               std::string text, float fontSize, Color color) {
  // Both anchors sit at the parent's centre, so `position` is an offset from there.
  RectTransform& rect = AddElement(engine, name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
  auto& label = rect.Object().AddComponent<Text>();
  label.SetText(std::move(text));
  label.SetFontSize(fontSize);
  label.SetColor(color);
  return label;
}

// A screen-covering canvas above the game's canvases.
SceneObject& AddCanvas(Engine& engine, const std::string& name, int sortingOrder) {
  SceneObject& root = engine.CreateObject(name);
  root.SetLayer(Layers::UI);
  root.AddComponent<RectTransform>();
  root.AddComponent<Canvas>().SetSortingOrder(sortingOrder);
  // The canvas outlives scene loads, so whoever creates it must destroy it: Close for the overlay,
  // CreateBanner or the destructor for the banner.
  root.DontDestroyOnLoad();
  return root;
}

}  // namespace

// Counts an advertisement down in real time, shows the seconds left, and says once when it is over.
class AdCountdownUc : public Component {
  SHARDSHOT_COMPONENT(AdCountdownUc)
 public:
  void Begin(float seconds, Text& label, std::string format, std::function<void()> over) {
    _remaining = seconds;
    _label = MakeRef(&label);
    _format = std::move(format);
    _over = std::move(over);
    Show();
  }
  void Update() override {
    // An empty callback means the countdown has not begun or is over. Returning here also keeps
    // Show from overwriting a line set later through SetLine.
    if (!_over) return;
    ++PlayStats::Current().adFrames;
    _remaining -= Time::Get().unscaledDeltaTime;
    Show();
    if (_remaining > 0) return;
    // The callback is moved out and the member cleared before the call, so it runs once and stays
    // alive even though it may destroy the overlay that holds this component.
    auto over = std::move(_over);
    _over = nullptr;
    over();
  }
  /// Replaces the countdown line (the reward is earned).
  void SetLine(std::string line) {
    if (Text* label = _label.Get()) label->SetText(std::move(line));
  }

 private:
  void Show() {
    // Rounds up, so 2.1 seconds left reads 3 and 0 appears only once time has run out. The clamp
    // hides the overshoot of the last frame, such as -0.01.
    int seconds = static_cast<int>(std::ceil(std::max(0.0f, _remaining)));
    SetLine(fmt::format(fmt::runtime(_format), seconds));
  }
  float _remaining = 0;
  Ref<Text> _label;
  std::string _format;
  std::function<void()> _over;
};

void LocalAdNetwork::Settings::Describe(Fields& f) {
  f("initSeconds", initSeconds, Between(0, 60).Required());
  f("minLoadSeconds", minLoadSeconds, Between(0, 60).Required());
  f("maxLoadSeconds", maxLoadSeconds, Between(0, 60).Required());
  f("interstitialFillRate", interstitialFillRate, Between(0, 1).Required());
  f("rewardedFillRate", rewardedFillRate, Between(0, 1).Required());
  f("interstitialSeconds", interstitialSeconds, Between(0, 120).Required());
  f("rewardedSeconds", rewardedSeconds, Between(0, 120).Required());
  f("rewardedCloseSeconds", rewardedCloseSeconds, Between(0, 60).Required());
  f("bannerHeight", bannerHeight, Above(0, 960).Required());
}

LocalAdNetwork::LocalAdNetwork(Settings settings) : _settings(settings) {}

LocalAdNetwork::~LocalAdNetwork() {
  Engine* engine = Engine::CurrentOrNull();
  // At shutdown the engine can be gone before the network, and then there is nothing left to
  // remove.
  if (!engine) return;
  if (SceneObject* overlay = _overlay.Get()) engine->Destroy(*overlay);
  if (SceneObject* banner = _banner.Get()) engine->Destroy(*banner);
}

// Every callback comes from the engine's delayed calls: on the main thread, between frames, and
// never inside the call that caused it. Calls still waiting when the network goes are dropped.
void LocalAdNetwork::Later(std::function<void()> action, float seconds) {
  Engine::Current().Delayed().Delay(_life.Watch(), std::move(action), seconds);
}

void LocalAdNetwork::SetSdkKey(const std::string& sdkKey) { _sdkKey = sdkKey; }

// Without a key `initialized` is not called at all, so SetSdkKey has to come first. With one, the
// callback follows after initSeconds.
void LocalAdNetwork::Initialize(std::function<void()> initialized) {
  if (_sdkKey.empty()) {
    Log::Error("AD NETWORK: no SDK key was set; the network does not start");
    return;
  }
  Later(
      [this, initialized = std::move(initialized)] {
        // Set before the callback, so loads requested from inside it are accepted.
        _initialized = true;
        Log::Info("AD NETWORK: initialised");
        if (initialized) initialized();
      },
      _settings.initSeconds);
}

void LocalAdNetwork::CreateBanner(const std::string& unitId, BannerPosition position, Color background) {
  Engine& engine = Engine::Current();
  if (SceneObject* old = _banner.Get()) engine.Destroy(*old);
  SceneObject& root = AddCanvas(engine, "Banner " + unitId, kBannerSortingOrder);
  // The edge serves as both the anchor and the pivot height. At the bottom it is 0 and the strip
  // grows upwards from the screen edge; at the top it is 1 and the strip grows downwards.
  float edge = position == BannerPosition::BottomCenter ? 0.0f : 1.0f;
  RectTransform& strip = AddElement(engine, "Strip", root.GetTransform(), {0, edge}, {1, edge}, {0, 0},
                                    {0, _settings.bannerHeight});
  strip.SetPivot({0.5f, edge});
  auto& image = strip.Object().AddComponent<Image>();
  image.SetColor(background);
  image.SetBlocksPointer(true);
  AddLabel(engine, "Label", strip.GetTransform(), {0, 0}, {1000, _settings.bannerHeight}, "Advertisement",
           _settings.bannerHeight * 0.45f, kInkColor);
  // A ShowBanner that came before the banner existed is remembered in _bannerShown and takes
  // effect here; a replacement banner likewise keeps the state of the old one.
  root.SetActive(_bannerShown);
  _banner = root.GetRef();
}

void LocalAdNetwork::ShowBanner(const std::string& unitId) {
  _bannerShown = true;
  if (SceneObject* banner = _banner.Get()) banner->SetActive(true);
}

void LocalAdNetwork::SetInterstitialCallbacks(InterstitialCallbacks callbacks) { _interstitial = std::move(callbacks); }

void LocalAdNetwork::SetRewardedCallbacks(RewardedCallbacks callbacks) { _rewarded = std::move(callbacks); }

void LocalAdNetwork::LoadInterstitial(const std::string& unitId) { Load(Format::Interstitial, unitId); }

void LocalAdNetwork::LoadRewarded(const std::string& unitId) { Load(Format::Rewarded, unitId); }

bool LocalAdNetwork::IsInterstitialReady(const std::string& unitId) const {
  const Unit* unit = FindUnit(Format::Interstitial, unitId);
  return unit && unit->ready;
}

bool LocalAdNetwork::IsRewardedReady(const std::string& unitId) const {
  const Unit* unit = FindUnit(Format::Rewarded, unitId);
  return unit && unit->ready;
}

void LocalAdNetwork::ShowInterstitial(const std::string& unitId) { Show(Format::Interstitial, unitId); }

void LocalAdNetwork::ShowRewarded(const std::string& unitId) { Show(Format::Rewarded, unitId); }

// Creates an idle unit on first use, while FindUnit leaves the map alone and returns null. The
// format is part of the key, so the same id used for both formats has two separate states.
LocalAdNetwork::Unit& LocalAdNetwork::UnitOf(Format format, const std::string& unitId) {
  return _units[{format, unitId}];
}

const LocalAdNetwork::Unit* LocalAdNetwork::FindUnit(Format format, const std::string& unitId) const {
  auto found = _units.find({format, unitId});
  return found == _units.end() ? nullptr : &found->second;
}

void LocalAdNetwork::Load(Format format, const std::string& unitId) {
  bool interstitial = format == Format::Interstitial;
  // Looks up the callbacks when it runs, not when the load was requested, so handlers installed in
  // between receive the result.
  auto report = [this, interstitial](bool filled, int errorCode) {
    if (interstitial) {
      if (filled && _interstitial.loaded) _interstitial.loaded();
      if (!filled && _interstitial.loadFailed) _interstitial.loadFailed(errorCode);
    } else {
      if (filled && _rewarded.loaded) _rewarded.loaded();
      if (!filled && _rewarded.loadFailed) _rewarded.loadFailed(errorCode);
    }
  };
  // No unit is marked as loading here, so the same load can be requested again once the network
  // has started.
  if (!_initialized) {
    Later([report] { report(false, kErrorNotInitialised); }, 0);
    return;
  }
  Unit& unit = UnitOf(format, unitId);
  // An advertisement that is already loaded is reported again without a new draw, and stays ready.
  if (unit.ready) {
    Later([report] { report(true, 0); }, 0);
    return;
  }
  // The request under way will report for this one too, so a repeated call gets no report of its
  // own.
  if (unit.loading) return;
  unit.loading = true;

  // Both draws happen at the request, so a seed gives the same fills whatever the frame timing.
  Random& random = Engine::Current().GetRandom();
  float rate = interstitial ? _settings.interstitialFillRate : _settings.rewardedFillRate;
  // A rate of 1 fills and a rate of 0 fails without using up a random number. At 0.8, a draw of
  // 0.35 fills and a draw of 0.9 does not.
  bool filled = rate >= 1 || (rate > 0 && random.Value() < rate);
  // When the maximum does not exceed the minimum, the minimum is the latency and nothing is drawn.
  float latency = _settings.maxLoadSeconds > _settings.minLoadSeconds
                      ? random.Range(_settings.minLoadSeconds, _settings.maxLoadSeconds)
                      : _settings.minLoadSeconds;
  Later(
      [this, format, unitId, filled, report] {
        Unit& u = UnitOf(format, unitId);
        // The state is settled before the report, so a handler can ask for another load at once
        // after a failure; with `loading` still set that request would be dropped.
        u.loading = false;
        u.ready = filled;
        report(filled, filled ? 0 : kErrorNoFill);
      },
      latency);
}

void LocalAdNetwork::Show(Format format, const std::string& unitId) {
  bool interstitial = format == Format::Interstitial;
  auto failed = [this, interstitial](int errorCode) {
    Later(
        [this, interstitial, errorCode] {
          if (interstitial && _interstitial.displayFailed) _interstitial.displayFailed(errorCode);
          if (!interstitial && _rewarded.displayFailed) _rewarded.displayFailed(errorCode);
        },
        0);
  };
  Unit& unit = UnitOf(format, unitId);
  if (!unit.ready) return failed(kErrorNotReady);
  // Tested before the unit is spent, so an advertisement refused because another is on screen
  // stays ready for a later show.
  if (_overlay) return failed(kErrorAlreadyShowing);
  // One load pays for one show; the next needs a new load.
  unit.ready = false;
  // The countdown callback keeps this number, and OnCountdownOver ignores it once a later show has
  // raised _shows.
  int show = ++_shows;
  _showingRewarded = !interstitial;
  _rewardGranted = false;

  Engine& engine = Engine::Current();
  SceneObject& root = AddCanvas(engine, "Advertisement " + unitId, kOverlaySortingOrder);
  Transform& parent = root.GetTransform();
  // The backdrop covers the whole screen and catches every press that misses the close button.
  RectTransform& backdrop = AddElement(engine, "Backdrop", parent, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  auto& shade = backdrop.Object().AddComponent<Image>();
  shade.SetColor(kBackdropColor);
  shade.SetBlocksPointer(true);
  AddLabel(engine, "Title", parent, {0, 560}, {1000, 140}, interstitial ? "ADVERTISEMENT" : "REWARDED VIDEO", 96,
           Color{1, 1, 1, 1});
  RectTransform& panel = AddElement(engine, "Panel", parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {860, 860});
  auto& card = panel.Object().AddComponent<Image>();
  card.SetColor(kPanelColor);
  card.SetCornerRadius(60);
  AddLabel(engine, "Message", panel.GetTransform(), {0, 0}, {760, 600},
           interstitial ? "Your game continues shortly" : "Watch to the end for your reward", 72, kInkColor);
  Text& line = AddLabel(engine, "Countdown", parent, {0, -580}, {1000, 120}, "", 72, Color{1, 1, 1, 1});

  RectTransform& close = AddElement(engine, "Close", parent, {1, 1}, {1, 1}, {-40, -40}, {150, 150});
  // Pivot and anchor share the top right corner, so the button sits 40 units in from both edges.
  // The radius of 75 is half its size and makes it round.
  close.SetPivot({1, 1});
  auto& closeImage = close.Object().AddComponent<Image>();
  closeImage.SetColor(kCloseColor);
  closeImage.SetCornerRadius(75);
  auto& button = close.Object().AddComponent<Button>();
  button.onClick.AddListener([this] { CloseOverlay(); });
  AddLabel(engine, "Cross", close.GetTransform(), {0, 0}, {150, 150}, "X", 80, kInkColor);

  auto& countdown = root.AddComponent<AdCountdownUc>();
  float seconds = interstitial ? _settings.interstitialSeconds : _settings.rewardedSeconds;
  // The countdown belongs to the engine's overlay object, not to the network, so its callback
  // needs this token to notice that the network is gone.
  std::weak_ptr<const void> life = _life.Watch();
  countdown.Begin(seconds, line, interstitial ? "Closes in {0}" : "Reward in {0}", [this, life, show] {
    if (!life.expired()) OnCountdownOver(show);
  });
  _overlay = root.GetRef();
  Log::Info("AD NETWORK: showing {0} {1}", interstitial ? "interstitial" : "rewarded", unitId);

  Later(
      [this, interstitial] {
        if (interstitial && _interstitial.displayed) _interstitial.displayed();
        if (!interstitial && _rewarded.displayed) _rewarded.displayed();
      },
      0);
}

void LocalAdNetwork::OnCountdownOver(int show) {
  if (show != _shows || !_overlay) return;
  if (!_showingRewarded) return Close(show);
  // Set at once although the reward is only reported in a later call. A press on the close button
  // in between therefore counts as earned and takes the delayed path in CloseOverlay.
  _rewardGranted = true;
  if (SceneObject* overlay = _overlay.Get())
    if (auto* countdown = overlay->GetComponent<AdCountdownUc>()) countdown->SetLine("Reward earned!");
  // The reward and the close are two reports; the close always comes after the reward.
  Later(
      [this, show] {
        if (_rewarded.rewardReceived) _rewarded.rewardReceived();
        // Queued from inside the reward call, so the closing delay is counted from the reward
        // report, and a delay of 0 still closes after it.
        Later([this, show] { Close(show); }, _settings.rewardedCloseSeconds);
      },
      0);
}

void LocalAdNetwork::CloseOverlay() {
  if (!_overlay) return;
  // A rewarded advertisement closed after its reward still closes only once, after the reward.
  int show = _shows;
  if (_showingRewarded && _rewardGranted) {
    Later([this, show] { Close(show); }, 0);
    return;
  }
  // Before the reward is granted this closes at once. OnCountdownOver then finds no overlay or an
  // outdated number and grants nothing.
  Close(show);
}

// Can be called twice for one show. If show 3 is closed by a press after its reward, the timer
// still calls Close(3) later; it finds no overlay, or show 4 on screen, and returns without a
// second report.
void LocalAdNetwork::Close(int show) {
  SceneObject* overlay = _overlay.Get();
  if (!overlay || show != _shows) return;
  // Copied now, because a new show could change _showingRewarded before the delayed report runs.
  bool rewarded = _showingRewarded;
  Engine::Current().Destroy(*overlay);
  // Cleared at once, so Show accepts the next advertisement without depending on when the engine
  // removes the object.
  _overlay = {};
  Later(
      [this, rewarded] {
        if (rewarded && _rewarded.hidden) _rewarded.hidden();
        if (!rewarded && _interstitial.hidden) _interstitial.hidden();
      },
      0);
}

}  // namespace shardshot
