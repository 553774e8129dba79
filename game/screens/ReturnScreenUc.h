#pragma once
// The welcome-back gift: once a day, at the first level start of a new day of the month, a gift
// of money, ten times as much for a rewarded advertisement. "LastSession" keeps the date-time of
// the last gift; the date comes from the engine's clock. The gift needs a ready advertisement;
// one still loading when the level opens (as after a cold start or a watched advertisement) is
// waited for while the pre-game shop is open.
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "game/base/StoredKeys.h"

namespace shardshot {

class Button;
class EmitterUc;
class Text;

class ReturnScreenUc : public Component {
  SHARDSHOT_COMPONENT(ReturnScreenUc)
 public:
  static constexpr std::string_view LastSessionKey = StoredKeys::LastSession;
  static constexpr int StandardMoney = 300;
  static constexpr int RewardedMoney = 3000;

  Ref<SceneObject> content;   // the gift panel
  Ref<Button> button;         // the plain gift
  Ref<Button> rewardedButton; // the gift for an advertisement
  Ref<Text> money;            // "300$"
  Ref<Text> multiplyMoney;    // "3000$"

  void Describe(Fields& f) override;
  /// Decides whether today's gift is due, and if so offers it.
  void Start() override;
  /// While the gift waits for an advertisement: offers it once one is ready, gives up at play.
  void Update() override;

  /// The gift panel is up and unanswered.
  bool Offered() const { return _offered; }

 private:
  // Offers the gift when an advertisement is ready; false when it is not (yet).
  bool TryOffer();
  void Pay(int amount);

  bool _offered = false;
  bool _waiting = false;  // today's gift is due and waits for an advertisement
  Ref<EmitterUc> _hud;    // whose pre-game shop bounds the wait
};

}  // namespace shardshot
