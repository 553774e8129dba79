#pragma once
// Owns the level's enemies. At level start every enemy of every group is made as an inactive
// object (the pool) and the first group comes to life; each following group comes to life when
// the last enemy of the one before it dies. Kills are counted for the rig (KillEnemyEvent,
// CameraMoveEvent) and for the hostages. Bonus groups wait for the golden offer: accepted, they
// spawn like any other; declined, they are skipped and the rig passes over their stops. Enemies
// freeze while the level is lost, the shop is open, a hostage was shot or a reward panel is up,
// and thaw on continue; each equipped gun's fire mode is passed on to every pooled enemy.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/LifeToken.h"
#include "engine/core/Ref.h"
#include "engine/ecs/Filter.h"
#include "engine/ecs/System.h"
#include "game/level/EcsComponents.h"
#include "game/level/EnemyData.h"
#include "game/level/EnemyListData.h"

namespace shardshot {

class EmitterUc;
class EnemyUc;
class SceneObject;
class Transform;

class CreateEnemySystem : public System {
 public:
  void Inject(Injector& in) override;
  /// Subscribes the pause listeners, builds the pool and spawns the first group.
  void Init() override;
  /// Golden offer answers, freezing and thawing, and the gun's fire mode.
  void Run() override;
  std::string Name() const override { return "CreateEnemySystem"; }

  /// Freezes every spawned enemy while a reward panel is up, and thaws them when it closes.
  void SubscribePauseEvents();
  /// Makes every enemy of the level as an inactive object, kept in its EnemyData record.
  void PoolEnemy();
  /// Brings the next group to life when none is alive and the level is not suspended.
  void SpawnEnemy();
  /// Counts the death of the enemy at `transform` (null: a body part's high-damage report).
  void KillEnemy(Transform* transform);
  /// The player took the golden offer: bonus groups spawn from now on.
  void SpawnGoldenEnemy();
  /// The player declined the golden offer: bonus groups are skipped and the rig passes them.
  void KillGoldenEnemy();
  /// Number of bonus enemies over every group of the level.
  int GetBonusesCount() const;
  /// Every pooled enemy with an EnemyUc, in pooling order.
  const std::vector<Ref<EnemyUc>>& PooledEnemies() const { return _enemy; }

 private:
  bool IsBonusGroup(const EnemyData::EnemyPoint& group) const;
  void SpawnGroup(const EnemyData::EnemyPoint& group, int groupIndex);
  void SpawnOne(const EnemyData::TransformData& enemy, int groupIndex, size_t enemyIndex);
  void FreezeAll();
  void ContinueAll();

  SceneObject* _playerObject = nullptr;
  EnemyData* _enemyData = nullptr;
  EnemyListData* _enemyListData = nullptr;
  EmitterUc* _emitterUc = nullptr;
  World* _world = nullptr;
  Filter<EnemyComponent, ObjectComponent> _enemyFilter;
  Filter<GunComponent, ObjectComponent> _gunFilter;
  Filter<LoseEvent> _loseFilter;
  Filter<HostageKillEvent> _hostageKillFilter;
  Filter<ShopEvent> _shopFilter;
  Filter<ContinueEvent> _continueFilter;
  Filter<ChangeGunModeEvent> _changeGunModeFilter;
  Filter<CameraMoveEvent> _cameraMoveFilter;
  Filter<SpawnGoldenEvent> _spawnGoldenFilter;
  Filter<SkipGoldenEvent> _skipGoldenFilter;
  Filter<KillEnemyEvent> _killEnemyFilter;

  int _enemyIndex = 0;        // the next group to spawn
  bool _spawnBonuses = false;  // the golden offer was taken
  bool _goldenSummoned = false;  // taken while the system was paused
  bool _skipGolden = false;    // the golden offer was declined
  bool _pause = false;         // a reward panel is up
  std::vector<Ref<EnemyUc>> _enemy;    // every pooled enemy with an EnemyUc, in pooling order
  std::vector<Ref<EnemyUc>> _spawned;  // every spawned one, in spawn order: frozen and thawed together

  // Listeners on the enemies' events stop when the system goes.
  LifeToken _life;
};

}  // namespace shardshot
