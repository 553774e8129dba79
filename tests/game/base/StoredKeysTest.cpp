// The keys of saved progress: players' saves are read by these exact strings, so each one is
// pinned here and a rename fails the build's tests instead of losing progress.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "game/base/StoredKeys.h"

using namespace shardshot;

// Compares each listed key constant with the literal text its value is saved under, checks that no
// two of the listed keys are equal, and pins how a gun name and a track name are joined into an
// upgrade key.
TEST(StoredKeys, EveryKeyKeepsItsSavedSpelling) {
  const struct {
    std::string_view key;
    const char* saved;
  } cases[] = {
      {StoredKeys::Level, "Level"},
      {StoredKeys::RewardedLevel, "RewardedLevel"},
      {StoredKeys::RewardedNumber, "RewardedNumber"},
      {StoredKeys::FakeLevel, "FakeLevel"},
      {StoredKeys::Money, "Money"},
      {StoredKeys::Key, "Key"},
      {StoredKeys::KeyReceived, "KeyReceived"},
      {StoredKeys::Bomb, "Bomb"},
      {StoredKeys::Gun, "Gun"},
      {StoredKeys::RewardedGun, "RewardedGun"},
      {StoredKeys::GunPopup, "GunPopup"},
      {StoredKeys::Tutorial, "Tutorial"},
      {StoredKeys::RateScreen, "RateScreen"},
      {StoredKeys::HideShop, "HideShop"},
      {StoredKeys::LastSession, "LastSession"},
      {StoredKeys::FirstStart, "First start"},
      {StoredKeys::TestCamera, "test_camera"},
      {StoredKeys::Achievements, "achievements"},
      {StoredKeys::CameraAngle, "camera_angle"},
      {StoredKeys::SmallPieces, "small_pieces"},
      {StoredKeys::EndGame, "end_game"},
      {StoredKeys::SettingsSound, "Settings.Sound"},
      {StoredKeys::SettingsVibration, "Settings.Vibration"},
      {StoredKeys::ReviewAsked, "Review.Asked"},
  };
  std::set<std::string_view> seen;
  for (const auto& c : cases) {
    EXPECT_EQ(c.key, c.saved);
    // The second part of insert's result is false when the key is already in the set. Two
    // constants sharing one spelling would overwrite each other's saved value, and the comparison
    // above misses that if both rows expect the same text.
    EXPECT_TRUE(seen.insert(c.key).second) << "two values would share the key '" << c.key << "'";
  }
}

// The names go in as they stand, with one underscore between them: the space in "Mini Gun" stays,
// and an empty gun name leaves a key that begins with the underscore.
TEST(StoredKeys, AnUpgradeTrackIsTheGunNameAndTheTrack) {
  EXPECT_EQ(StoredKeys::UpgradeTrack("Pistol", "Damage"), "Pistol_Damage");
  EXPECT_EQ(StoredKeys::UpgradeTrack("Mini Gun", "Earnings"), "Mini Gun_Earnings");
  EXPECT_EQ(StoredKeys::UpgradeTrack("", "Reload"), "_Reload") << "the orphan tracks of old saves";
}
