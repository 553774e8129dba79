#pragma once
// A cluster of loose stones on a ledge or a pile. Each stone gets a still body and a box at start;
// a shot sets them tumbling on their own, gone a little later, and the cluster itself goes at once.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace shardshot {

class MeshRenderer;
class Rigidbody;

class StonesUc : public Component {
  SHARDSHOT_COMPONENT(StonesUc)
 public:
  /// How long a fallen stone lies about, seconds of game time.
  static constexpr float StoneLifetime = 2;

  /// The stones.
  std::vector<Ref<MeshRenderer>> stoneMeshes;

  void Describe(Fields& f) override;
  /// Offers "Destroy" to shots.
  void Awake() override;
  /// Gives every stone a kinematic body and a box around its mesh.
  void Start() override;
  /// Sets the stones loose, each removed a while later; the cluster goes now.
  void Destroy();
  /// Switches the stones' renderers off and on.
  void HideStones();
  void ShowStones();

  const std::vector<Ref<Rigidbody>>& StoneRigidbodies() const { return _stoneRigidbody; }

 private:
  void SetStonesShown(bool shown);

  std::vector<Ref<Rigidbody>> _stoneRigidbody;
  bool _broken = false;
};

}  // namespace shardshot
