#pragma once
// Every key of saved progress, in one place: the whole saved schema of the game. Players' saves
// are read by these exact strings, so a key is never renamed; a new one is added here. Each line
// says what the key holds and the values the game writes; the readers check a value against
// its range and report one outside it.
#include <string>
#include <string_view>

namespace shardshot::StoredKeys {

// Level progression.
/// int: index of the ordinary level to play, 0 to the number of levels − 1; while a rewarded
/// level is due it holds the level after it minus one, so −1 then.
inline constexpr std::string_view Level = "Level";
/// int: 1 while a rewarded level is due or playing, else 0.
inline constexpr std::string_view RewardedLevel = "RewardedLevel";
/// int: which rewarded level comes next, 1 to 3 (0 before the first, played as the first).
inline constexpr std::string_view RewardedNumber = "RewardedNumber";
/// int: ordinary levels completed, from 0; the HUD shows it plus one.
inline constexpr std::string_view FakeLevel = "FakeLevel";

// Currencies and stock.
/// int: the money balance, 0 or more.
inline constexpr std::string_view Money = "Money";
/// int: the keys held, 0 or more.
inline constexpr std::string_view Key = "Key";
/// int: 1 once the key of the level being played was shot, else 0; back to 0 only when the
/// chests screen moves on, so a lost and replayed level does not offer its key again.
inline constexpr std::string_view KeyReceived = "KeyReceived";
/// int: the bombs in stock, 0 or more.
inline constexpr std::string_view Bomb = "Bomb";

// Guns.
/// int: index of the saved gun in the level's gun list; nothing writes it, so it reads 0.
inline constexpr std::string_view Gun = "Gun";
/// int: index of the gun chosen for the next spawn in the level's gun list; 0 is no choice.
inline constexpr std::string_view RewardedGun = "RewardedGun";
/// float, 0 or more: the integer part counts the popup guns unlocked by playing, the fraction
/// is the progress of the next one.
inline constexpr std::string_view GunPopup = "GunPopup";
/// int: the level of one upgrade track of a gun, 0 to the track's cap − 1, under
/// "<gunName>_<track>" ("Pistol_Damage"); the tracks are Damage, Reload and Earnings.
inline std::string UpgradeTrack(std::string_view gunName, std::string_view track) {
  std::string key(gunName);
  key += '_';
  key += track;
  return key;
}

// Screens.
/// int: level starts that showed the tutorial hint, 0 or more; it shows while below 4.
inline constexpr std::string_view Tutorial = "Tutorial";
/// int: 0 until the first win, then 1 (later wins show an interstitial first).
inline constexpr std::string_view RateScreen = "RateScreen";
/// int: 1 once a level was won; written, not read.
inline constexpr std::string_view HideShop = "HideShop";
/// string: the local date-time of the last welcome-back gift, "YYYY-MM-DD HH:MM:SS"; written at
/// the first level start and whenever the gift is offered. A value that does not read as a date
/// counts as long ago.
inline constexpr std::string_view LastSession = "LastSession";

// Analytics.
/// int: 1 once the first game start was reported (the install), absent before.
inline constexpr std::string_view FirstStart = "First start";
/// string: the camera variant reported to analytics, "dynamic_aim"; written at every start.
inline constexpr std::string_view TestCamera = "test_camera";
/// Remote switches, each stored under the name of the game parameter that sets it the first
/// time it arrives: int 1 for "yes", 0 for "no", absent until then.
/// The achievements switch (absent plays as yes).
inline constexpr std::string_view Achievements = "achievements";
/// The camera angle switch (absent plays as no).
inline constexpr std::string_view CameraAngle = "camera_angle";
/// The small pieces switch (absent plays as no).
inline constexpr std::string_view SmallPieces = "small_pieces";
/// int: the bonus finale schedule, stored once from the game parameter "end_game": 0 for "no"
/// (no finale ever), 5 for "yes", N (1 to 100) for the string "N"; a finale follows every N-th
/// ordinary level, kick and sword taking turns. Absent plays as 5.
inline constexpr std::string_view EndGame = "end_game";

// Player settings, kept apart from progress: the settings panel's switches.
/// int: 1 while game sounds play, 0 when the player turned them off; absent reads as on.
inline constexpr std::string_view SettingsSound = "Settings.Sound";
/// int: 1 while the phone pulses on impacts, 0 when the player turned it off; absent reads as on.
inline constexpr std::string_view SettingsVibration = "Settings.Vibration";
/// int: 1 once the game asked for a store review by itself (it asks once per install), absent before.
inline constexpr std::string_view ReviewAsked = "Review.Asked";

}  // namespace shardshot::StoredKeys
