// What the two rewarded offers give, seen in the levels that follow: a lent gun is in hand for the
// next level only, and a taken bonus-level offer makes the next load play the bonus level.
#include <gtest/gtest.h>

#include <memory>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/level/LevelManager.h"
#include "game/player/GunSystem.h"
#include "game/screens/RewardedGunUc.h"
#include "game/screens/RewardedLevelScreenUc.h"
#include "game/services/AdsManager.h"
#include "game/screens/EmitterUc.h"
#include "game/startup/EcsStartup.h"
#include "tests/game/fixture/LevelFixture.h"
#include "tests/game/screens/ScriptedAdNetwork.h"

using namespace shardshot;

namespace {

class OfferPrize : public LevelFixture {
 protected:
  OfferPrize() {
    ads = std::make_shared<ScriptedAdNetwork>();
    ads->interstitialReady = false;
    AdsManager::Instance().SetNetwork(ads, AdUnits{"key", "rewarded", "interstitial", "banner"});
  }
  // An offer screen of type T added to the running level, with its two buttons, shown.
  template <typename T>
  T& ShowOffer() {
    SceneObject& root = engine->CreateObject("Offer");
    root.AddComponent<RectTransform>();
    root.SetActive(false);
    auto& offer = root.AddComponent<T>();
    for (Ref<Button>* button : {&offer.rewardedButton, &offer.noThanks}) {
      SceneObject& o = engine->CreateObject("Button", &root.GetTransform());
      o.AddComponent<RectTransform>();
      o.AddComponent<Image>();
      *button = MakeRef(&o.AddComponent<Button>());
    }
    return offer;
  }
  // Plays the advertisement to the end; the offer then loads the next level (no chests screen).
  void Watch(Component& offer, Button& watch) {
    offer.Object().SetActive(true);
    Step();
    watch.onClick.Invoke();
    ads->FinishRewarded();
    Step();  // the load happens
    Step();
  }
  // The gun the level's spawn puts in hand (the shop asks for it).
  std::string GunInHand() {
    Startup().emitterUc->spawnGun.Invoke();
    Step();
    return Guns().CurrentGun().gunName;
  }

  std::shared_ptr<ScriptedAdNetwork> ads;
};

TEST_F(OfferPrize, ALentGunIsInHandForTheNextLevelOnly) {
  StartLevel();
  EXPECT_EQ(GunInHand(), "Single");
  auto& offer = ShowOffer<RewardedGunUc>();
  offer.gunSprites = {"ui/guns/Gun5.png"};  // the test guns end at index 5
  Watch(offer, *offer.rewardedButton);
  EXPECT_EQ(GunInHand(), "Six");
  EXPECT_EQ(prefs.GetInt("RewardedGun"), 0) << "cleared once in hand";
  StartLevel();
  EXPECT_EQ(GunInHand(), "Single") << "the level after gets the player's own gun back";
}

TEST_F(OfferPrize, ATakenBonusLevelOfferPlaysTheBonusLevelNextAndThenTheDueLevel) {
  prefs.SetInt("Level", 2);
  StartLevel();
  auto& offer = ShowOffer<RewardedLevelScreenUc>();
  Watch(offer, *offer.rewardedButton);
  ASSERT_TRUE(Level().IsRewardedLevel());
  EXPECT_EQ(Level().GetLocationTemplate().name, "locations/R1");
  Level().FinishCurrentLevel();
  StartLevel();
  EXPECT_FALSE(Level().IsRewardedLevel());
  EXPECT_EQ(Level().GetLevelIndex(), 2);
}

}  // namespace
