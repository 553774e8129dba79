#include "game/screens/CoinPoolUc.h"

#include <algorithm>
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/screens/EmitterUc.h"

namespace shardshot {

void CoinPoolUc::Describe(Fields& f) {
  f("preSpawnCount", preSpawnCount, Between(0, 10000));
  f("coinTemplate", coinTemplate);
  f("iconFlyTime", iconFlyTime, Between(0, 60));
}

void CoinPoolUc::CheckContent(ContentErrors& errors, const std::string& file, const std::string& path) const {
  const std::string at = path.empty() ? "" : path + ".";
  if (coinTemplate.Empty()) errors.Add(file, at + "coinTemplate", "no coin template named");
  if (iconFlyTime < 0) errors.Add(file, at + "iconFlyTime", "is negative");
}

void CoinPoolUc::Awake() { _transform = &GetTransform(); }

void CoinPoolUc::SpawnCoins(const Vec3& position, bool manyCoins) {
  auto coin = Resources::Current().Load(coinTemplate);
  if (!coin) {
    if (!_reportedMissingTemplate)
      Log::Error("CoinPoolUc on '{}': the coin template '{}' did not load; no coins drop", Object().Name(),
                 coinTemplate.name);
    _reportedMissingTemplate = true;
    return;
  }
  Engine& engine = Object().GetEngine();
  const int count = manyCoins ? ManyCoins : FewCoins;
  for (int i = 0; i < count; ++i) {
    const float angle = engine.GetRandom().Range(0.0f, 360.0f);
    coin->Instantiate(engine, position, math::Euler(0, angle, 0), _transform ? _transform : &GetTransform());
  }
}

void CoinPoolUc::FlyToCounter(RectTransform& icon) { StartRoutine(Fly(MakeRef(&icon))); }

namespace {
// Where the icon lands, in the icon's parent: on the money counter's own coin picture (the
// amount's sibling named "Coin"), so the amount stays readable while coins pour in; on the
// amount when the counter has no picture. Empty when there is no counter to fly to.
std::optional<Vec2> CounterPosition(Engine& engine, const RectTransform& icon) {
  SceneObject* hub = engine.FindWithTag("EmitterUi");
  EmitterUc* emitter = hub ? hub->GetComponent<EmitterUc>() : nullptr;
  Text* money = emitter ? emitter->moneyText.Get() : nullptr;
  RectTransform* counter = money ? money->GetComponent<RectTransform>() : nullptr;
  Transform* parent = icon.GetTransform().Parent();
  RectTransform* parentRect = parent ? parent->Object().GetComponent<RectTransform>() : nullptr;
  if (!counter || !parentRect) return std::nullopt;
  if (Transform* panel = counter->GetTransform().Parent())
    if (Transform* picture = panel->Find("Coin"))
      if (RectTransform* pictureRect = picture->Object().GetComponent<RectTransform>()) counter = pictureRect;
  return parentRect->ScreenToLocal(counter->ScreenRect().Center());
}
}  // namespace

Routine CoinPoolUc::Fly(Ref<RectTransform> icon) {
  Engine& engine = Object().GetEngine();
  const Vec3 start = icon->GetTransform().LocalPosition();
  const std::optional<Vec2> target = CounterPosition(engine, *icon);
  // Real time: slow motion and reward panels do not hold the icon in mid-air.
  const double began = engine.GetTime().Realtime();
  while (target && icon) {
    const float t = iconFlyTime > 0 ? static_cast<float>((engine.GetTime().Realtime() - began) / iconFlyTime) : 1.0f;
    // Fast off the mark, slowing into the counter: the icon leaves the fight (where its coin
    // was, under the reticle) at once instead of lingering there.
    const float eased = 1 - (1 - std::min(t, 1.0f)) * (1 - std::min(t, 1.0f));
    icon->GetTransform().SetLocalPosition(glm::mix(start, Vec3(*target, 0), eased));
    co_await Wait::NextFrame();  // the icon is seen on the counter for one frame before it goes
    if (t >= 1) break;
  }
  if (SceneObject* object = icon ? &icon->Object() : nullptr) engine.Destroy(*object);
}

}  // namespace shardshot
