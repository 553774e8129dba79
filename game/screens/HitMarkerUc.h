#pragma once
// The hit marker on the aim reticle (one per scene): a cross that flashes and fades at once each
// time a shot reaches an enemy, so the player knows the shot counted before the enemy reacts. A
// headshot or perfect shot flashes a bigger, red one that lasts a little longer. It only shows:
// nothing in the game reads it.
#include "engine/core/Ref.h"
#include "game/base/Singleton.h"

namespace shardshot {

class Image;

class HitMarkerUc : public SingletonDestroy<HitMarkerUc> {
  SHARDSHOT_COMPONENT(HitMarkerUc)
 public:
  Ref<Image> image;                     // the cross; clear while no hit is shown
  Color color{1, 1, 1, 1};              // an ordinary hit
  Color strongColor{1, 0.2f, 0.15f, 1};  // a headshot or perfect shot
  float showTime = 0.2f;                // seconds of real time a hit stays up, fading
  float strongShowTime = 0.35f;
  float strongScale = 1.4f;             // the strong cross is this much bigger

  void Describe(Fields& f) override;
  void Start() override;
  /// Fades the shown cross; real time, so slow motion after a headshot does not hold it up.
  void Update() override;

  /// Flashes the cross: the strong one for a headshot or perfect shot. A strong flash is not
  /// cut short by an ordinary one that follows it at once.
  void Flash(bool strong);
  /// How strongly the cross shows now, 0 (clear) to 1.
  float Shown() const { return _left <= 0 || _time <= 0 ? 0.0f : _left / _time; }
  /// Whether the cross shown now is the strong one.
  bool Strong() const { return _strong && Shown() > 0; }

 private:
  void Apply();

  float _left = 0;  // seconds still to show
  float _time = 0;  // seconds the current flash lasts
  bool _strong = false;
};

}  // namespace shardshot
