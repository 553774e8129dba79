#pragma once
// The level's coin spawner (one per scene). Broken body parts throw coins out of the level at
// their position; each coin later turns into an icon on the HUD that this pool flies into the
// money counter.
#include "engine/core/Fields.h"
#include "game/base/Singleton.h"

namespace shardshot {

class RectTransform;

class CoinPoolUc : public SingletonDestroy<CoinPoolUc> {
  SHARDSHOT_COMPONENT(CoinPoolUc)
 public:
  static constexpr int FewCoins = 3;
  static constexpr int ManyCoins = 10;

  int preSpawnCount = 0;                     // scene setting, kept for the authors
  TemplateRef coinTemplate{"props/Coin"};    // the physical coin
  float iconFlyTime = 0.5f;                  // real seconds an icon takes to reach the counter

  void Describe(Fields& f) override;
  void CheckContent(ContentErrors& errors, const std::string& file, const std::string& path) const override;
  void Awake() override;

  /// Throws 3 coins (10 with `manyCoins`) out of `position`, each turned a random way about the
  /// vertical; they become children of the pool.
  void SpawnCoins(const Vec3& position, bool manyCoins);
  /// Flies a HUD coin icon from where it stands into the money counter, then removes it.
  void FlyToCounter(RectTransform& icon);

 private:
  Routine Fly(Ref<RectTransform> icon);
  Transform* _transform = nullptr;
  bool _reportedMissingTemplate = false;
};

}  // namespace shardshot
