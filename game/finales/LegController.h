#pragma once
// The kick finale's leg: plays its one kick clip, and the clip's "Kicked" event at the frame the
// foot meets the giant trembles the camera, pulses the phone and reports the hit.
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace shardshot {

class AnimClipPlayer;

namespace KickEndGame {

class LegController : public Component {
  SHARDSHOT_COMPONENT(LegController)
 public:
  Event<> kickedEvent;  // the leg has hit the giant

  /// Takes the clip player and offers "Kicked" to the clip's event.
  void Awake() override;
  /// Plays the kick clip from its start.
  void Kick();
  /// The moment of impact.
  void Kicked();

 private:
  Ref<AnimClipPlayer> _animation;
};

}  // namespace KickEndGame
}  // namespace shardshot
