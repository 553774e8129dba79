#pragma once
// A spectre that fades: solid for `solidTime`, then over `fadeTime` it thins to `faintOpacity`
// and stays faint for `faintTime`, then comes back. While faint its body parts and their pieces
// leave the layers shots look on, so the aim ray (and a queue shot following through from a
// neighbour) passes through it; blasts still find it. It never stays faint
// longer than solid. As it walks it drifts from side to side, `driftWidth` either way over
// `driftPeriod`. Everything runs on the game clock, held while the enemy is frozen, so the same
// run fades the same way.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace shardshot {

class EnemyUc;
class MeshRenderer;

class GhostUc : public Component {
  SHARDSHOT_COMPONENT(GhostUc)
 public:
  float solidTime = 3;       // seconds hittable between fades
  float faintTime = 1.5f;    // seconds shots pass through; at most solidTime
  float fadeTime = 0.4f;     // seconds each way between solid and faint (still hittable)
  float faintOpacity = 0.12f;
  float driftWidth = 1.2f;   // metres either side of its line
  float driftPeriod = 5;     // seconds for one sway there and back

  void Describe(Fields& f) override;
  void CheckContent(ContentErrors& errors, const std::string& file, const std::string& path) const override;
  void Start() override;
  void Update() override;

  /// Shots pass through it now.
  bool Faint() const { return _faint; }
  /// How opaque it is drawn now, relative to its own look (1: as authored).
  float Visibility() const { return _visibility; }
  /// Seconds until it can be hit again; 0 while it can.
  float UntilSolid() const;
  /// The share of each cycle it spends faint.
  float FaintShare() const;

 private:
  void SetFaint(bool faint);
  void Draw(float visibility);

  Ref<EnemyUc> _enemy;
  float _clock = 0;   // seconds into the cycle, on the game clock
  float _drift = 0;   // seconds of walking, for the sway
  float _offset = 0;  // the sideways offset already applied
  bool _faint = false;
  float _visibility = 1;
  struct Look {
    Ref<MeshRenderer> renderer;
    float alpha;
  };
  std::vector<Look> _looks;
  struct Moved {
    Ref<Component> by;  // a part's collider or a piece's renderer, for its object
    int layer;          // the layer it came from
  };
  std::vector<Moved> _moved;  // what was taken off the shot layers while faint
};

}  // namespace shardshot
