// The gun carousel in a real level (the test level with a carousel in its shop): the first level
// of a fresh install has no choice and equips the default gun at once, a won level's progress
// owns a gun in the next shop, and a gun picked in the carousel is for one level only.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/level/ShootData.h"
#include "game/player/GunSystem.h"
#include "game/player/GunUc.h"
#include "game/player/StartButtonUc.h"
#include "game/screens/GunBlockUc.h"
#include "game/screens/GunContentUc.h"
#include "game/services/PlayStats.h"
#include "tests/game/screens/HubRig.h"

using namespace shardshot;

namespace {

class GunShopLevel : public HubRig {
 protected:
  GunShopLevel() { engine->SetBuildScenes({"Preload", "ShopLevel"}); }

  void StartShopLevel() {
    engine->LoadSceneNow("ShopLevel");
    engine->Step();
    hub = Startup().emitterUc.Get();
    carousel = engine->FindObjectOfType<GunContentUc>(true);
    ASSERT_NE(hub, nullptr);
    ASSERT_NE(carousel, nullptr);
  }
  bool CarouselShown() const { return carousel->shop && carousel->shop->ActiveInHierarchy(); }
  bool GunInHand() const { return engine->FindObjectOfType<GunUc>() != nullptr; }
  bool Owned(int gun) const {
    const GunBlockUc* tile = carousel->Tiles().at(static_cast<size_t>(gun)).Get();
    return tile && !tile->gunLock->Enabled() && carousel->shootData->guns.at(static_cast<size_t>(gun)).hasGun;
  }
  // Centres `gun` as a finger would: a drag of the row, then the snap.
  void Centre(int gun) {
    carousel->Dragged(true);
    auto* row = carousel->Object().GetComponent<RectTransform>();
    row->SetAnchoredPosition(row->AnchoredPosition() -
                             Vec2(static_cast<float>((gun - carousel->NeedIndex()) * carousel->TemplateWidth()), 0));
    carousel->Dragged(false);
    ASSERT_TRUE(StepUntil([&] { return carousel->NeedIndex() == gun; }));
  }

  GunContentUc* carousel = nullptr;
};

TEST_F(GunShopLevel, AFreshInstallsFirstLevelHasNoCarouselAndTheDefaultGunAtOnce) {
  StartShopLevel();
  EXPECT_FALSE(CarouselShown());
  EXPECT_TRUE(carousel->Tiles().empty());
  ASSERT_TRUE(GunInHand()) << "the default gun is equipped with the level";
  EXPECT_EQ(Guns().CurrentGun().gunName, Startup().GetShootData().guns.at(0).gunName);
  EXPECT_FALSE(Guns().GameStarted()) << "play waits for the start shot";
  StartButtonUc* start = engine->FindObjectOfType<StartButtonUc>();
  ASSERT_NE(start, nullptr);
  EXPECT_TRUE(start->GunSpawnedState()) << "the start button is shot, not touched, with a gun in hand";
}

TEST_F(GunShopLevel, AWinThatCompletesTheProgressOwnsTheGunInTheNextShop) {
  prefs.SetInt("HideShop", 1);
  prefs.SetFloat("GunPopup", 1.75f);  // gun 1 owned, gun 2 three quarters of the way
  StartShopLevel();
  ASSERT_TRUE(CarouselShown());
  EXPECT_TRUE(Owned(1));
  EXPECT_FALSE(Owned(2));

  const int announced = PlayStats::Current().gunsUnlocked;
  hub->ActivateCompleteScreen();  // the win screen adds the entry's half to the three quarters
  ASSERT_TRUE(hub->completeParent->ActiveSelf());
  EXPECT_EQ(PlayStats::Current().gunsUnlocked, announced + 1) << "the win screen announces the new weapon";
  EXPECT_FLOAT_EQ(prefs.GetFloat("GunPopup"), 2.0f) << "no spill-over into the next gun";

  StartShopLevel();  // the next level
  ASSERT_TRUE(CarouselShown());
  EXPECT_TRUE(Owned(2));
  EXPECT_FALSE(Owned(3));
  Centre(2);
  EXPECT_TRUE(carousel->selectGunInterface->ActiveSelf());
}

TEST_F(GunShopLevel, AGunPickedInTheCarouselIsForOneLevel) {
  prefs.SetInt("HideShop", 1);
  prefs.SetFloat("GunPopup", 3.0f);
  StartShopLevel();
  ASSERT_TRUE(CarouselShown());
  EXPECT_FALSE(GunInHand()) << "the shop waits for a choice";
  Centre(3);
  carousel->selectGunButton->Click();
  Step();
  ASSERT_TRUE(GunInHand());
  const std::string picked = Startup().GetShootData().guns.at(3).gunName;
  EXPECT_EQ(Guns().CurrentGun().gunName, picked);
  EXPECT_FALSE(CarouselShown());
  EXPECT_EQ(prefs.GetInt("RewardedGun"), 0) << "the choice is spent on this level's spawn";

  StartShopLevel();  // the next level starts again from the default choice
  ASSERT_TRUE(CarouselShown());
  EXPECT_EQ(carousel->NeedIndex(), 0) << "six guns: the row starts on the default gun too";
  EXPECT_FALSE(GunInHand());
}

}  // namespace
