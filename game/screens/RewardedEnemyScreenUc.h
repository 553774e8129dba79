#pragma once
// The bonus-enemy offer the camera path opens at a bonus point: summon an extra enemy for a
// rewarded advertisement within three seconds, or let the offer lapse. The camera path listens to
// the two events: it spawns the bonus enemy on summonButtonEvent and walks on on skipEvent.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Fields.h"

namespace shardshot {

class Button;
class Text;

class RewardedEnemyScreenUc : public Component {
  SHARDSHOT_COMPONENT(RewardedEnemyScreenUc)
 public:
  static constexpr int OfferSeconds = 3;

  Event<> summonButtonEvent;  // the advertisement completed: spawn the bonus enemy
  Event<> skipEvent;          // no advertisement, the offer lapsed or the advertisement failed
  Ref<Button> summonButton;
  Ref<Text> timerText;        // "time left: {0} sec"
  int _timerSeconds = OfferSeconds;

  void Describe(Fields& f) override;
  /// Each showing: skips at once without a ready advertisement, else starts the three-second offer.
  void OnEnable() override;

 private:
  Routine StartTimer();
  void Summon();
  void Close();
};

}  // namespace shardshot
