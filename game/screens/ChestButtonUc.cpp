/*
 * Handles the single press of a chest: Start caches the parts and binds the press, and Open swaps
 * the pictures, pays and removes the component. The prize comes from the parent screen, which
 * keeps the series count.
 */
#include "game/screens/ChestButtonUc.h"

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/economy/MoneyManager.h"
#include "game/screens/ChestsScreenUc.h"

namespace shardshot {

void ChestButtonUc::Describe(Fields& f) {
  f("moneyText", moneyText);
  f("unlockImage", unlockImage, NotEmpty());
  f("opened", opened);
  f("closed", closed);
  f("shine", shine);
}

void ChestButtonUc::Start() {
  _image = MakeRef(GetComponent<Image>());
  _button = MakeRef(GetComponent<Button>());
  _chestsScreenUc = MakeRef(GetComponentInParent<ChestsScreenUc>());
  if (opened) opened->SetEnabled(false);
  if (shine) shine->Object().SetActive(false);
  if (Button* button = _button.Get()) button->onClick.AddListener(Life(), [this] { Open(); });
}

void ChestButtonUc::Open() {
  ChestsScreenUc* screen = _chestsScreenUc.Get();
  // Without a screen there is no prize, so the chest stays closed and bound.
  if (!screen) return;
  if (closed) closed->SetEnabled(false);
  if (opened) opened->SetEnabled(true);
  // Call this once per opening: it also takes a key, counts the chest and may end the series.
  const int amount = screen->GetChestContent();
  if (moneyText) moneyText->SetText(fmt::format("+{}{}", amount, MoneyManager::GetMoneySymbol()));
  MoneyManager::AddMoney(amount);
  // Unbound at once, so a further press cannot pay again.
  if (Button* button = _button.Get()) button->onClick.RemoveAllListeners();
  if (shine) shine->Object().SetActive(true);
  if (Image* image = _image.Get()) image->SetSprite(unlockImage);
  // The chest stays on screen, open and inert.
  Object().GetEngine().Destroy(*this);
}

}  // namespace shardshot
