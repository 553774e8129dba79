#include "game/screens/GunContentUc.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/DragArea.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/base/GInvoke.h"
#include "game/base/GamePrefs.h"
#include "game/base/StoredKeys.h"
#include "game/economy/GunManager.h"
#include "game/level/LevelManager.h"
#include "game/level/ShootData.h"
#include "game/screens/EmitterUc.h"
#include "game/screens/GunBlockUc.h"
#include "game/screens/GunPopupManager.h"
#include "game/services/AdsManager.h"
#include "game/services/PlayStats.h"

namespace shardshot {

namespace {
void SetShown(const Ref<SceneObject>& object, bool shown) {
  if (object) object->SetActive(shown);
}

// The width a template's root rectangle is authored with, read without building it.
float AuthoredWidth(const Template& tile) {
  for (const ComponentSpec& c : tile.Root().components) {
    if (c.type != RectTransform::kTypeName) continue;
    auto size = c.fields.find("sizeDelta");
    if (size != c.fields.end() && size->is_array() && !size->empty() && (*size)[0].is_number())
      return (*size)[0].get<float>();
  }
  return 0;
}
}  // namespace

void GunContentUc::Describe(Fields& f) {
  f("emitterUc", emitterUc);
  f("shop", shop);
  f("buttonTemplate", buttonTemplate);
  f("upgradeInterface", upgradeInterface);
  f("tryGunInterface", tryGunInterface);
  f("selectGunInterface", selectGunInterface);
  f("needLevelGunInterface", needLevelGunInterface);
  f("selectGunButton", selectGunButton);
  f("tryGunButton", tryGunButton);
  f("needLevelText", needLevelText);
  f("dragArea", dragArea);
}

void GunContentUc::Start() {
  // The carousel is a part of the HUD canvas; its hub is the canvas's unless a scene says.
  if (!emitterUc) emitterUc = MakeRef(GetComponentInParent<EmitterUc>());
  EmitterUc* hub = emitterUc.Get();
  if (!shootData && hub) shootData = hub->ShopData();
  _rectTransform = MakeRef(GetComponent<RectTransform>());
  if (!hub || !shootData || !_rectTransform) {
    Log::Error("GunContentUc on '{}': {}; the carousel stays hidden", Object().Name(),
               !hub ? "no HUD hub (EmitterUc) above it" : !shootData ? "the level's gun list is not open" : "no RectTransform");
    SetShown(shop, false);
    return;
  }

  // Ownership, from the unlock progress; the level's other parts read the same records.
  GunPopupManager& popups = GunPopupManager::Instance();
  for (size_t i = 0; i < shootData->guns.size(); ++i) shootData->guns[i].hasGun = popups.HasGun(static_cast<int>(i));
  if (shootData->Gun(shootData->defaultGun)) shootData->guns[static_cast<size_t>(shootData->defaultGun)].hasGun = true;

  auto tile = buttonTemplate.Empty() ? nullptr : Resources::Current().Load(buttonTemplate);
  if (!tile && !buttonTemplate.Empty())
    Log::Error("GunContentUc on '{}': the tile template '{}' did not load; the level starts with its gun", Object().Name(),
               buttonTemplate.name);
  const bool chosen = GunManager::GetGunIndex() != 0;
  const bool noWinYet = GamePrefs().GetInt(StoredKeys::HideShop) == 0;
  if (chosen || noWinYet || LevelManager::Instance().IsRewardedLevel() || !tile) {
    SetShown(shop, false);
    // After this frame's starts, so the start button already hears that a gun is in hand.
    GInvoke::Delay(*this, [hub = emitterUc] { if (EmitterUc* h = hub.Get()) h->spawnGun.Invoke(); }, 0);
    return;
  }

  _templateWidth = static_cast<int>(AuthoredWidth(*tile));
  _needPosition = static_cast<int>(_rectTransform->AnchoredPosition().x);
  const int n = static_cast<int>(shootData->guns.size());
  // The row starts with the default gun centred. (Half a tile short of it, at w × (n − 1) / 2,
  // an even number of guns would round to the default gun or its neighbour depending on n.)
  const int startTile = std::clamp(shootData->defaultGun, 0, std::max(0, n - 1));
  _rectTransform->SetAnchoredPosition(Vec2(static_cast<float>(_templateWidth * (n / 2 - startTile)), 0));
  Engine& engine = Object().GetEngine();
  for (int i = 0; i < n; ++i) {
    const ShootData::GunStruct& gun = shootData->guns[static_cast<size_t>(i)];
    SceneObject& made = tile->Instantiate(engine, &GetTransform());
    made.SetName(fmt::format("Gun{}", i));
    // Tile i sits i tiles right of the n/2-th, so a row at x = w × c centres gun n/2 − c.
    if (auto* rect = made.GetComponent<RectTransform>())
      rect->SetAnchoredPosition(Vec2(static_cast<float>((i - n / 2) * _templateWidth), 0));
    GunBlockUc* block = made.GetComponent<GunBlockUc>();
    if (!block) {
      Log::Error("GunContentUc on '{}': the tile template '{}' has no GunBlockUc", Object().Name(), buttonTemplate.name);
      continue;
    }
    if (Image* image = block->gunImage.Get(); image && !gun.gunSprite.empty()) image->SetSprite(gun.gunSprite);
    if (Image* lock = block->gunLock.Get()) lock->SetEnabled(!gun.hasGun);
    if (gun.hideGun)
      for (Image* image : made.GetComponentsInChildren<Image>(true)) image->SetEnabled(false);
    _gunsList.push_back(MakeRef(block));
  }

  if (selectGunButton)
    selectGunButton->onClick.AddListener(Life(), [this] {
      ++PlayStats::Current().gunsSelected;
      SpawnChosenGun(_needIndex);
    });
  if (tryGunButton) tryGunButton->onClick.AddListener(Life(), [this] { TryGun(); });
  if (DragArea* drag = dragArea.Get()) {
    drag->onBeginDrag.AddListener(Life(), [this](const DragInfo&) { Dragged(true); });
    drag->onDrag.AddListener(Life(), [this](const DragInfo& info) {
      if (!_dragged || !_rectTransform) return;
      _rectTransform->SetAnchoredPosition(_rectTransform->AnchoredPosition() + Vec2(info.canvasDelta.x, 0));
    });
    drag->onEndDrag.AddListener(Life(), [this](const DragInfo&) { Dragged(false); });
  }
}

void GunContentUc::Dragged(bool state) { _dragged = state; }

void GunContentUc::Update() {
  if (_dragged || !_rectTransform || !shootData || _gunsList.empty() || _templateWidth <= 0) return;
  const int n = static_cast<int>(shootData->guns.size());
  const Vec2 at = _rectTransform->AnchoredPosition();
  // Nearest whole tile, halves to the even one; a row let go past either end goes back to the
  // end tile rather than resting where no tile is centred.
  int c = static_cast<int>(std::nearbyint(at.x / static_cast<float>(_templateWidth)));
  c = std::clamp(c, n / 2 - (n - 1), n / 2);
  _needPosition = _templateWidth * c;
  _needIndex = n / 2 - c;

  const ShootData::GunStruct& gun = shootData->guns[static_cast<size_t>(_needIndex)];
  if (_needIndex == shootData->defaultGun) {
    if (needLevelText) needLevelText->SetText("");
    SetShown(selectGunInterface, false);
    SetShown(upgradeInterface, true);
    SetShown(tryGunInterface, false);
    SetShown(needLevelGunInterface, false);
  } else {
    SetShown(selectGunInterface, gun.hasGun);
    SetShown(upgradeInterface, false);
    SetShown(tryGunInterface, gun.rewardedGun && !gun.hasGun);
    SetShown(needLevelGunInterface, !gun.hasGun);
    if (needLevelText)
      needLevelText->SetText(gun.hasGun || gun.needLevel == 0 ? std::string()
                                                              : fmt::format("UNLOCK ON {0} LEVEL", gun.needLevel));
  }

  const float share = std::clamp(SnapSpeed * Object().GetEngine().GetTime().deltaTime, 0.0f, 1.0f);
  const Vec2 target(static_cast<float>(_needPosition), 0);
  _rectTransform->SetAnchoredPosition(at + (target - at) * share);

  for (size_t i = 0; i < _gunsList.size(); ++i) {
    if (GunBlockUc* block = _gunsList[i].Get()) {
      if (static_cast<int>(i) == _needIndex)
        block->SetBig();
      else
        block->SetSmall();
    }
  }
}

void GunContentUc::SpawnChosenGun(int index) {
  GunManager::SetRewardedGun(index);
  SetShown(shop, false);
  if (EmitterUc* hub = emitterUc.Get()) hub->spawnGun.Invoke();
}

void GunContentUc::TryGun() {
  // No advertisement, or one closed early: the level starts with the default choice.
  AdsManager::Instance().ShowRewardedAd(
      Life(),
      [this] {
        ++PlayStats::Current().gunsTried;
        SpawnChosenGun(_needIndex);
      },
      [this] { SpawnChosenGun(0); });
}

}  // namespace shardshot
