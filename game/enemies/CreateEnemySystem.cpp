/*
 * Runs the enemy groups of a level as a queue. PoolEnemy creates the objects and stores each in
 * its EnemyData record, SpawnEnemy activates the group at _enemyIndex, and each death comes back
 * through KillEnemy, which removes the entity and calls SpawnEnemy again. An enemy counts as alive
 * while its entity is in _enemyFilter, so that filter decides when the next group may come. Run
 * handles the one-off events of the frame: the golden offer's answer, freezing, thawing and gun
 * mode changes.
 */
#include "game/enemies/CreateEnemySystem.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/ecs/Injector.h"
#include "game/enemies/EnemyUc.h"
#include "game/base/GEventPool.h"
#include "game/level/GameEvents.h"
#include "game/screens/EmitterUc.h"
#include "game/services/PlayStats.h"

namespace shardshot {

void CreateEnemySystem::Inject(Injector& in) {
  in(_playerObject);
  in(_enemyData);
  in(_enemyListData);
  in(_emitterUc);
  in(_world);
  in(_enemyFilter);
  in(_gunFilter);
  in(_loseFilter);
  in(_hostageKillFilter);
  in(_shopFilter);
  in(_continueFilter);
  in(_changeGunModeFilter);
  in(_cameraMoveFilter);
  in(_spawnGoldenFilter);
  in(_skipGoldenFilter);
  in(_killEnemyFilter);
}

// The pool must exist before the first spawn, because SpawnOne only activates objects that
// PoolEnemy has stored.
void CreateEnemySystem::Init() {
  SubscribePauseEvents();
  PoolEnemy();
  SpawnEnemy();
}

void CreateEnemySystem::SubscribePauseEvents() {
  GEventPool::AddListener<AchievementEvents::PauseEvent>(*_emitterUc, [this](const auto&) {
    _pause = true;
    FreezeAll();
  });
  GEventPool::AddListener<AchievementEvents::ContinueEvent>(*_emitterUc, [this](const auto&) {
    _pause = false;
    ContinueAll();
  });
}

void CreateEnemySystem::PoolEnemy() {
  Engine& engine = _emitterUc->Object().GetEngine();
  for (size_t g = 0; g < _enemyData->enemyPoints.size(); ++g) {
    for (EnemyData::TransformData& enemy : _enemyData->enemyPoints[g].transformData) {
      // The catalogue is scanned to its end: a type listed twice spawns its last entry.
      const EnemyListData::EnemyDataStruct* entry = nullptr;
      for (const auto& e : _enemyListData->enemyList)
        if (e.enemyType == enemy.enemyType) entry = &e;
      if (!entry) {
        Log::Error("CreateEnemySystem: group {} has an enemy {} that the enemy catalogue lacks; it is left out", g,
                   EnemyTypeName(enemy.enemyType));
        continue;
      }
      auto enemyTemplate = Resources::Current().Load(entry->enemyTemplate);
      if (!enemyTemplate) {
        Log::Error("CreateEnemySystem: the template '{}' of enemy {} did not load; it is left out",
                   entry->enemyTemplate.name, EnemyTypeName(enemy.enemyType));
        continue;
      }
      // The object starts a tenth of the up vector above its authored position.
      SceneObject& object =
          enemyTemplate->Instantiate(engine, enemy.position + math::Up / 10.0f, math::Euler(enemy.rotation));
      object.SetActive(false);
      // SpawnOne finds the object again through this reference; an enemy left out above never gets
      // one here and is reported when its group spawns.
      enemy.enemyObject = object.GetRef();
      if (EnemyUc* uc = object.GetComponent<EnemyUc>()) _enemy.push_back(MakeRef(uc));
    }
  }
}

bool CreateEnemySystem::IsBonusGroup(const EnemyData::EnemyPoint& group) const {
  // The first enemy decides for the whole group, and an empty group is never a bonus group.
  return !group.transformData.empty() && group.transformData.front().bonus;
}

void CreateEnemySystem::SpawnEnemy() {
  // Loops only to step over empty groups and declined bonus groups; at most one group is brought
  // to life per call. While an enemy lives, or a lose or hostage kill event exists, the call does
  // nothing, so callers need not check first.
  while (_loseFilter.IsEmpty() && _enemyFilter.IsEmpty() && _hostageKillFilter.IsEmpty()) {
    if (_enemyIndex >= static_cast<int>(_enemyData->enemyPoints.size())) return;
    const EnemyData::EnemyPoint& group = _enemyData->enemyPoints[static_cast<size_t>(_enemyIndex)];
    if (group.transformData.empty()) {
      Log::Error("CreateEnemySystem: group {} has no enemies; it is skipped", _enemyIndex);
      ++_enemyIndex;
      continue;
    }
    if (!IsBonusGroup(group) || _spawnBonuses) {
      // The index moves on before the group comes to life, so a further SpawnEnemy call made
      // meanwhile would look at the next group and not at this one again.
      const int groupIndex = _enemyIndex++;
      SpawnGroup(group, groupIndex);
      return;
    }
    Log::Info("return spawn bonus enemy");
    // The index stays on the bonus group, so later calls stop here again until an answer comes.
    // With groups normal, bonus, normal it waits at 1; accepting spawns group 1, declining moves
    // on to group 2.
    if (!_skipGolden) return;  // the bonus group waits for the player's answer
    ++_enemyIndex;
  }
}

void CreateEnemySystem::SpawnGroup(const EnemyData::EnemyPoint& group, int groupIndex) {
  for (size_t i = 0; i < group.transformData.size(); ++i) SpawnOne(group.transformData[i], groupIndex, i);
}

void CreateEnemySystem::SpawnOne(const EnemyData::TransformData& enemy, int groupIndex, size_t enemyIndex) {
  SceneObject* object = enemy.enemyObject.Get();
  if (!object) {
    Log::Error("CreateEnemySystem: enemy {} of group {} has no pooled object; it does not spawn", enemyIndex,
               groupIndex);
    return;
  }
  object->SetActive(true);
  EnemyUc* uc = object->GetComponent<EnemyUc>();
  if (uc) {
    uc->ReceiveDamage.AddListener(_life.Watch(), [this](Transform* t) { KillEnemy(t); });
    _spawned.push_back(MakeRef(uc));
    uc->player = _playerObject ? _playerObject->GetRef() : Ref<SceneObject>();
    // Several enemies may report the loss together; the check keeps it to one LoseEvent at a time.
    uc->onLose.AddListener(_life.Watch(), [this] {
      if (_loseFilter.IsEmpty()) _world->NewEntityWith(LoseEvent{});
    });
  }
  // From here on the enemy counts as alive: _enemyFilter needs both components, and the next group
  // waits until KillEnemy deletes this entity.
  Entity e = _world->NewEntityWith(EnemyComponent{MakeRef(uc)});
  _world->Add<ObjectComponent>(e) = ObjectComponent{object->GetRef(), object->GetTransformRef()};
}

void CreateEnemySystem::KillEnemy(Transform* transform) {
  // Kills share one pending event: a second kill before it is consumed raises Count to 2 and adds
  // no second entity.
  if (_killEnemyFilter.IsEmpty())
    _world->NewEntityWith(KillEnemyEvent{1});
  else
    ++_killEnemyFilter.Get<KillEnemyEvent>(_killEnemyFilter.First()).Count;

  // A body part's high-damage report names no enemy: it is counted and nothing more.
  if (!transform) return;
  ++PlayStats::Current().enemiesKilled;
  // Leaving out the first letter matches both "Golden" and "golden"; enemies so named send no kill
  // message to the hostages.
  if (transform->Object().Name().find("olden") == std::string::npos)
    GEventPool::SendMessage(HostageEvents::KillEnemyEvent{});
  // With no living enemy on record the kill is still counted above, but it moves no camera and
  // spawns nothing.
  if (_enemyFilter.IsEmpty()) return;

  if (_cameraMoveFilter.IsEmpty())
    _world->NewEntityWith(CameraMoveEvent{1});
  else
    ++_cameraMoveFilter.Get<CameraMoveEvent>(_cameraMoveFilter.First()).MoveCount;

  // A lone entity is removed without comparing transforms; among several, the one holding the dead
  // enemy's transform is looked up.
  if (_enemyFilter.Count() == 1) {
    _world->DelEntity(_enemyFilter.First());
  } else {
    for (auto entry : _enemyFilter) {
      if (entry.Get<ObjectComponent>().Transform.RawUnchecked() == transform) {
        _world->DelEntity(entry);
        break;
      }
    }
  }
  // Has an effect only after the group's last death, since SpawnEnemy returns while _enemyFilter
  // still holds an enemy.
  SpawnEnemy();
}

void CreateEnemySystem::SpawnGoldenEnemy() {
  _spawnBonuses = true;
  SpawnEnemy();
}

void CreateEnemySystem::KillGoldenEnemy() {
  // Set before SpawnEnemy runs, so that bonus groups further on are stepped over without another
  // answer.
  _skipGolden = true;
  // Counts enemies, not groups: two bonus groups of one enemy each give 2, and a pending camera
  // move of 1 becomes 3.
  const int bonuses = GetBonusesCount();
  ++_enemyIndex;
  if (bonuses > 0 && _killEnemyFilter.IsEmpty()) _world->NewEntityWith(KillEnemyEvent{1});
  // The rig passes over every bonus stop at once; a move still pending keeps its own count.
  if (_cameraMoveFilter.IsEmpty())
    _world->NewEntityWith(CameraMoveEvent{bonuses});
  else
    _cameraMoveFilter.Get<CameraMoveEvent>(_cameraMoveFilter.First()).MoveCount += bonuses;
  // The answer is used up here; left in place, it would run this again on the next frame and
  // advance the index once more.
  for (Entity e : _skipGoldenFilter) _world->DelEntity(e);
  SpawnEnemy();
}

int CreateEnemySystem::GetBonusesCount() const {
  int count = 0;
  for (const auto& group : _enemyData->enemyPoints)
    for (const auto& enemy : group.transformData)
      if (enemy.bonus) ++count;
  return count;
}

void CreateEnemySystem::FreezeAll() {
  for (const Ref<EnemyUc>& enemy : std::vector<Ref<EnemyUc>>(_spawned))
    if (EnemyUc* uc = enemy.Get()) uc->onFreeze.Invoke();
}

void CreateEnemySystem::ContinueAll() {
  // A thawed enemy may die at once and bring the next group to life: walk a copy.
  for (const Ref<EnemyUc>& enemy : std::vector<Ref<EnemyUc>>(_spawned))
    if (EnemyUc* uc = enemy.Get()) uc->onContinue.Invoke();
}

void CreateEnemySystem::Run() {
  if (_pause) {
    // The summon lasts one frame; one that comes under a reward panel (its advertisement ended
    // after the panel opened) is kept for when the panel closes.
    if (!_spawnGoldenFilter.IsEmpty()) _goldenSummoned = true;
    return;
  }
  if (!_spawnBonuses && (_goldenSummoned || !_spawnGoldenFilter.IsEmpty())) SpawnGoldenEnemy();
  // A kept summon is used on the first frame after the pause and then forgotten; _spawnBonuses
  // remembers the acceptance from there on.
  _goldenSummoned = false;
  if (!_skipGoldenFilter.IsEmpty()) KillGoldenEnemy();
  if (!_loseFilter.IsEmpty() || !_shopFilter.IsEmpty() || !_hostageKillFilter.IsEmpty()) FreezeAll();
  // Thawing comes after freezing, so when both kinds of event exist in one frame the enemies end
  // up thawed.
  if (!_continueFilter.IsEmpty()) {
    ContinueAll();
    for (Entity e : _continueFilter) _world->DelEntity(e);
  }
  if (!_changeGunModeFilter.IsEmpty()) {
    for (auto gun : _gunFilter) {
      const bool queue = gun.Get<GunComponent>().QueueShoot;
      // Goes through the whole pool and not just the spawned enemies, so groups still to come
      // already have the right mode. With several guns, the last one in the filter decides.
      for (const Ref<EnemyUc>& enemy : _enemy)
        if (EnemyUc* uc = enemy.Get()) uc->SetGunTypeMode(queue);
    }
  }
}

}  // namespace shardshot
