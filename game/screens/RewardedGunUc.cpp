/*
 * Draws one gun when the screen awakes and keeps its index, so the picture shown and the gun lent
 * by Reward are the same one.
 */
#include "game/screens/RewardedGunUc.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/economy/GunManager.h"
#include "game/services/PlayStats.h"

namespace shardshot {

void RewardedGunUc::Describe(Fields& f) {
  f("chestsScreen", chestsScreen);
  f("rewardedButton", rewardedButton);
  f("noThanks", noThanks);
  f("gunSprites", gunSprites);
  f("gunImage", gunImage);
}

void RewardedGunUc::CheckContent(ContentErrors& errors, const std::string& file, const std::string& path) const {
  if (gunSprites.empty()) errors.Add(file, path + ".gunSprites", "the gun offer needs at least one gun picture");
}

void RewardedGunUc::Awake() {
  OfferScreen::Awake();
  // With no pictures HasOffer is false and _gunIndex stays 0, which names no drawn gun.
  if (gunSprites.empty()) {
    Log::Error("RewardedGunUc on '{}': no gun pictures, so no gun to offer", Object().Name());
    return;
  }
  // The result indexes gunSprites directly: four pictures allow 0 to 3.
  _gunIndex = Engine::Current().GetRandom().Range(0, static_cast<int>(gunSprites.size()));
  if (gunImage) gunImage->SetSprite(gunSprites[static_cast<size_t>(_gunIndex)]);
}

void RewardedGunUc::Reward() {
  // Sprite 2 lends gun 7 (2 + 5), so gunSprites must follow the gun list without gaps.
  GunManager::SetRewardedGun(_gunIndex + FirstOfferedGun);
  ++PlayStats::Current().gunOffersTaken;
}

}  // namespace shardshot
