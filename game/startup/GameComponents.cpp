/*
 * Fills the registry handed to it with one Add call per component type, without a condition, a
 * loop or state of its own. The type is the only thing a call passes, so the includes below serve
 * to bring those types into view. The calls are grouped by theme rather than by folder or
 * namespace, so a type's header may sit elsewhere than its neighbours' do. A new component needs
 * both its include and its Add line; the include alone compiles but leaves the type out of the
 * registry.
 */
#include "game/startup/GameComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "game/enemies/AnimationForwardUc.h"
#include "game/enemies/BallUc.h"
#include "game/enemies/BodyColliderUc.h"
#include "game/enemies/BodyCollidersUpdaterUc.h"
#include "game/enemies/CustomReactorUc.h"
#include "game/enemies/DaemonUc.h"
#include "game/enemies/EnemyUc.h"
#include "game/enemies/EnemyUpdaterSMR_Uc.h"
#include "game/enemies/GhostUc.h"
#include "game/enemies/HostageLabelUc.h"
#include "game/enemies/HostageUc.h"
#include "game/enemies/HoverUc.h"
#include "game/enemies/KegBlastUc.h"
#include "game/enemies/PhysicUc.h"
#include "game/enemies/PuppetAnimation.h"
#include "game/enemies/PuppetControllerUc.h"
#include "game/enemies/PartColliderUc.h"
#include "game/enemies/ShieldUc.h"
#include "game/enemies/SmartBodyColliderUc.h"
#include "game/enemies/TargetUc.h"
#include "game/props/AreaDestroyerUc.h"
#include "game/props/BarrelUc.h"
#include "game/props/BombController.h"
#include "game/props/BombExplosionUc.h"
#include "game/props/BombUc.h"
#include "game/props/BeautifulDestroyer.h"
#include "game/props/BoltUc.h"
#include "game/props/BoxUc.h"
#include "game/props/ChainUc.h"
#include "game/props/GroundUc.h"
#include "game/props/HideObjectUc.h"
#include "game/startup/EcsStartup.h"
#include "game/base/GInvoke.h"
#include "game/level/LevelData.h"
#include "game/level/LevelManager.h"
#include "game/level/LocationSpawnerUc.h"
#include "game/level/PauseControllerUc.h"
#include "game/level/ShowEnvironmentUc.h"
#include "game/economy/Fragment.h"
#include "game/finales/BonusInformation.h"
#include "game/finales/FinaleStage.h"
#include "game/finales/BonusTrigger.h"
#include "game/finales/CreateMap.h"
#include "game/finales/EndGameUI.h"
#include "game/finales/Fortress.h"
#include "game/finales/Mortar.h"
#include "game/finales/RandomImage.h"
#include "game/finales/RedZone.h"
#include "game/finales/SwordController.h"
#include "game/finales/SwordPart.h"
#include "game/finales/Tower.h"
// The kick finale.
#include "game/finales/CameraController.h"
#include "game/finales/EndGameBar.h"
#include "game/finales/EndGameRagdoll.h"
#include "game/finales/LegController.h"
#include "game/player/BulletUc.h"
#include "game/player/GunUc.h"
#include "game/player/ShotgunParticleUc.h"
#include "game/player/StartButtonUc.h"
#include "game/screens/BarUc.h"
#include "game/screens/CoinPoolUc.h"
#include "game/screens/CoinUc.h"
#include "game/screens/EmitterUc.h"
#include "game/screens/GunBlockUc.h"
#include "game/screens/GunContentUc.h"
#include "game/screens/GunPopupManager.h"
#include "game/screens/HostageScreenUc.h"
#include "game/screens/LoseScreenUc.h"
#include "game/screens/PerfectHit.h"
#include "game/screens/HitMarkerUc.h"
#include "game/enemies/DangerGlowUc.h"
#include "game/screens/RewardedEnemyScreenUc.h"
#include "game/screens/ConfettiActivateUc.h"
#include "game/screens/ReturnScreenUc.h"
#include "game/screens/RewardedGunUc.h"
#include "game/screens/RewardedLevelScreenUc.h"
#include "game/screens/WinScreenUc.h"
#include "game/screens/SettingsPanelUc.h"
#include "game/services/AdsManager.h"
#include "game/services/AppRaterManager.h"
#include "game/services/AnalyticsManager.h"
#include "game/services/CameraShake.h"
#include "game/services/SoundManager.h"
#include "game/services/TremblingManager.h"
// Keys and chests.
#include "game/props/RotateUc.h"
#include "game/props/StonesUc.h"
#include "game/props/TemporaryHide.h"
#include "game/screens/ChestButtonUc.h"
#include "game/screens/ChestsScreenUc.h"
#include "game/screens/KeyUc.h"
#include "game/screens/KeyUiUc.h"
// The level's tasks.
#include "game/achievements/AchievementController.h"

namespace shardshot {

// Needs the full registry type, which ComponentRegistry.h gives. The header only forward-declares
// it, so code that includes the header alone can pass a reference on but not call the registry.
// Nothing here keeps the reference after the last Add.
void RegisterGameComponents(ComponentRegistry& registry) {
  registry.Add<GInvoke>();
  registry.Add<LevelData>();
  // EcsStartup::Start reads the camera data, the enemy data and the level index from this type's
  // instance.
  registry.Add<LevelManager>();
  registry.Add<LocationSpawnerUc>();
  // EcsStartup looks this type up in the scene when it starts the land's music and ambience; with
  // none found, no loops are started.
  registry.Add<ShowEnvironmentUc>();
  registry.Add<PauseControllerUc>();
  // An object carrying this type builds the level's World. The systems it runs, such as AimSystem
  // and GunSystem, are created in code by EcsStartup and so have no line here.
  registry.Add<EcsStartup>();
  registry.Add<GunUc>();
  registry.Add<BulletUc>();
  registry.Add<ShotgunParticleUc>();
  registry.Add<StartButtonUc>();
  registry.Add<EmitterUc>();
  registry.Add<BarUc>();
  registry.Add<GunPopupManager>();
  registry.Add<GunContentUc>();
  registry.Add<GunBlockUc>();
  registry.Add<CoinPoolUc>();
  registry.Add<CoinUc>();
  // EcsStartup calls NextLevel on this type in Awake and LevelStart in Start, the latter only once
  // the data records have passed.
  registry.Add<AnalyticsManager>();
  registry.Add<AdsManager>();
  registry.Add<SoundManager>();
  registry.Add<TremblingManager>();
  registry.Add<CameraShake>();
  registry.Add<EnemyUc>();
  registry.Add<HostageLabelUc>();
  registry.Add<AnimationForwardUc>();
  registry.Add<PuppetAnimation>();
  registry.Add<BodyColliderUc>();
  registry.Add<PuppetControllerUc>();
  registry.Add<CustomReactorUc>();
  registry.Add<SmartBodyColliderUc>();
  registry.Add<BodyCollidersUpdaterUc>();
  registry.Add<EnemyUpdaterSMR_Uc>();
  registry.Add<DaemonUc>();
  registry.Add<BallUc>();
  registry.Add<ShieldUc>();
  registry.Add<HostageUc>();
  registry.Add<TargetUc>();
  // The spectre's fading, the flyer's hover and the walking keg's blast.
  registry.Add<GhostUc>();
  registry.Add<HoverUc>();
  registry.Add<KegBlastUc>();
  registry.Add<PhysicUc>();
  registry.Add<PartColliderUc>();
  registry.Add<PerfectHit>();
  registry.Add<WinScreenUc>();
  registry.Add<LoseScreenUc>();
  registry.Add<HostageScreenUc>();
  registry.Add<RewardedEnemyScreenUc>();
  registry.Add<RewardedGunUc>();
  registry.Add<RewardedLevelScreenUc>();
  registry.Add<ReturnScreenUc>();
  registry.Add<ConfettiActivateUc>();
  registry.Add<AreaDestroyerUc>();
  registry.Add<GroundUc>();
  registry.Add<BeautifulDestroyer>();
  // The settings panel and the review prompt.
  registry.Add<SettingsPanelUc>();
  // AppRaterManager lives in a nested namespace, as do the types written with Achievement, Bomb,
  // EndGame or KickEndGame in front. Only the shardshot part can be left off, since this function
  // is itself inside that namespace.
  registry.Add<AppRater::AppRaterManager>();
  // Keys and chests.
  registry.Add<RotateUc>();
  registry.Add<KeyUc>();
  registry.Add<KeyUiUc>();
  registry.Add<ChestsScreenUc>();
  registry.Add<ChestButtonUc>();
  // The level's tasks.
  registry.Add<Achievement::AchievementController>();
  // Barrels and bombs.
  registry.Add<BarrelUc>();
  registry.Add<BombExplosionUc>();
  // BombController and BombUc sit in Bomb, while BarrelUc and BombExplosionUc sit directly in
  // shardshot, so the prefix follows the declaration and not the theme.
  registry.Add<Bomb::BombController>();
  registry.Add<Bomb::BombUc>();
  registry.Add<EndGame::BonusInformation>();
  registry.Add<EndGame::FinaleStage>();
  // The sword finale.
  registry.Add<Fragment>();
  registry.Add<EndGame::SwordController>();
  registry.Add<EndGame::SwordPart>();
  registry.Add<EndGame::EndGameUI>();
  registry.Add<EndGame::BonusTrigger>();
  registry.Add<EndGame::Tower>();
  registry.Add<EndGame::Fortress>();
  registry.Add<EndGame::Mortar>();
  registry.Add<EndGame::CreateMap>();
  registry.Add<EndGame::RedZone>();
  registry.Add<EndGame::RandomImage>();
  // The kick finale.
  registry.Add<EndGameBar>();
  // The kick finale spans three namespaces: EndGameBar is in shardshot, CameraController in
  // EndGame, and the ragdoll and leg types in KickEndGame. A type added here needs the prefix its
  // own header gives it.
  registry.Add<EndGame::CameraController>();
  registry.Add<KickEndGame::EndGameRagdoll>();
  registry.Add<KickEndGame::LegController>();
  // Breakable, moving and hidden props.
  registry.Add<BoxUc>();
  registry.Add<ChainUc>();
  registry.Add<StonesUc>();
  registry.Add<BoltUc>();
  registry.Add<HideObjectUc>();
  registry.Add<TemporaryHide>();
  // The player's feedback: the danger glow and the hit marker.
  registry.Add<DangerGlowUc>();
  // DangerGlowUc is included from the enemies folder and this type from the screens folder; they
  // stand together because both give the player feedback.
  registry.Add<HitMarkerUc>();
}

}  // namespace shardshot
