/*
 * Lays out a row of targets with coin trails and a finish target, working outwards along z. Start
 * keeps a running depth: each pass places a target and its coins at that depth, then advances it
 * by a random gap, and the finish takes the depth left at the end. CheckContent reports values
 * that would break the layout, and Start guards again against the one that would never let its
 * draw loop end.
 */
#include "game/finales/CreateMap.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "game/finales/BonusInformation.h"

namespace shardshot::EndGame {

void CreateMap::BonusStruct::Describe(Fields& f) {
  f("template", template_, Required());
  f("multiply", multiply, Between(1, 1000));
  f("position", position, Between(-1000, 1000));
  f("rotation", rotation, Between(-360, 360));
}

void CreateMap::Describe(Fields& f) {
  f("bonuses", bonuses, NotEmpty().Required());
  f("finishBonus1", finishBonus1, Required());
  f("spawnDistance", spawnDistance, Between(0, 1000));
  f("spawnCount", spawnCount, Between(0, 100));
  f("coinTemplate", coinTemplate, Required());
  f("minDistance", minDistance, Between(-100, 100));
  f("maxDistance", maxDistance, Between(-100, 100));
}

void CreateMap::CheckContent(ContentErrors& errors, const std::string& file, const std::string& path) const {
  const std::string at = path.empty() ? "" : path + ".";
  if (spawnDistance.x < 3)
    errors.Add(file, at + "spawnDistance", "x is below 3, the shortest coin trail; trails would all be 3 long");
  if (spawnDistance.y < spawnDistance.x) errors.Add(file, at + "spawnDistance", "y, the largest gap, is below x");
  if (minDistance > maxDistance) errors.Add(file, at + "minDistance", "is above maxDistance");
  // Offsets are drawn until both clear the axis; a range that cannot would draw forever.
  if (std::max(std::abs(minDistance), std::abs(maxDistance)) < AxisClearance)
    errors.Add(file, at + "maxDistance", "no offset in [minDistance, maxDistance] clears the axis by 1.5");
}

void CreateMap::Start() {
  _transform = &GetTransform();
  Engine& engine = Object().GetEngine();
  Random& random = Random::Get();
  Resources& resources = Resources::Current();
  auto coin = resources.Load(coinTemplate);
  if (!coin) Log::Error("CreateMap on '{}': the coin template '{}' did not load; no coins", Object().Name(), coinTemplate.name);
  // Leaves before anything is spawned, so the finish target is missing too.
  if (std::max(std::abs(minDistance), std::abs(maxDistance)) < AxisClearance) {
    Log::Error("CreateMap on '{}': no offset clears the axis by {}; no corridor", Object().Name(), AxisClearance);
    return;
  }

  // With the default gaps of 4 to 6, the first target stands at depth 12 and the second between 16
  // and 18. An empty bonuses list skips the loop, and the finish then stands at 12.
  float a = 2 * spawnDistance.y;
  for (int n = 0; n < spawnCount && !bonuses.empty(); ++n) {
    const BonusStruct& kind = bonuses[random.Range(0, static_cast<int>(bonuses.size()))];
    float x = 0, y = 0;
    // Both offsets are drawn again if either is too close: x 2 with y 0.5 is rejected as a pair.
    do {
      x = random.Range(minDistance, maxDistance);
      y = random.Range(minDistance, maxDistance);
    } while (std::abs(x) < AxisClearance || std::abs(y) < AxisClearance);
    if (auto target = resources.Load(kind.template_)) {
      SceneObject& spawned = target->Instantiate(engine, _transform);
      spawned.GetTransform().SetLocalPose({x, y, a}, math::Identity());
      if (auto* bonus = spawned.GetComponentInChildren<BonusInformation>(true)) bonus->bonusMultiply = kind.multiply;
      _targets.push_back(spawned.GetRef());
    } else {
      Log::Error("CreateMap on '{}': the target template '{}' did not load", Object().Name(), kind.template_.name);
    }
    // Drawn whether or not the templates loaded, so a failed load does not shift the random
    // sequence for later targets.
    const float cx = random.Range(-0.5f, 0.5f);
    const float cy = random.Range(-0.5f, 0.5f);
    const float c = random.Range(3.0f, spawnDistance.x);
    int coins = 0;
    // Coins lie one unit apart from the target's depth on, and a fraction rounds the count up: c =
    // 3.4 gives 4 coins, at a to a + 3. The count is kept even when no coin template loaded.
    for (int e = 0; e < c; ++e, ++coins)
      if (coin) coin->Instantiate(engine, _transform).GetTransform().SetLocalPose({cx, cy, a + e}, math::Identity());
    _trailCoins.push_back(coins);
    a += random.Range(spawnDistance.x, spawnDistance.y);
  }

  if (auto finish = resources.Load(finishBonus1.template_)) {
    // Spawned without a parent, unlike the corridor's targets, so it is placed from this object's
    // world position.
    SceneObject& spawned = finish->Instantiate(engine);
    Vec3 position = _transform->Position();
    position.z += a;
    spawned.GetTransform().SetPositionAndRotation(position, math::Identity());
    // The component is added here, whereas corridor targets must bring their own to receive a
    // multiplier.
    spawned.AddComponent<BonusInformation>().bonusMultiply = finishBonus1.multiply;
    spawned.GetTransform().SetLocalEulerAngles(finishBonus1.rotation);
    spawned.GetTransform().Translate(finishBonus1.position);
    _targets.push_back(spawned.GetRef());
  } else {
    Log::Error("CreateMap on '{}': the finish template '{}' did not load", Object().Name(), finishBonus1.template_.name);
  }
}

}  // namespace shardshot::EndGame
