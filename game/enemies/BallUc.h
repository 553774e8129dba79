#pragma once
// A thrown ball: spins about its own x axis and carries its parent (the ball's enemy root)
// toward its target at a steady speed. It holds still while its enemy is frozen.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace shardshot {

class EnemyUc;

class BallUc : public Component {
  SHARDSHOT_COMPONENT(BallUc)
 public:
  Ref<Transform> target;   // set by the thrower
  float ballSpeed = 5;     // units per second
  int rotationSpeed = 10;  // degrees per frame, whatever the frame time

  void Describe(Fields& f) override;
  void Start() override;
  void Update() override;

  /// The enemy that owns the ball, found on its parents.
  EnemyUc* GetEnemy() const { return _enemyUc.Get(); }

 private:
  Ref<EnemyUc> _enemyUc;
};

}  // namespace shardshot
