#pragma once
// A powder keg that walks: when its enemy dies it goes off like a shot explosive barrel, at its
// body. Every enemy body part within `radius` takes `damage` and boxes there break; the player
// is never hurt, and a hostage has no part a blast can reach. A keg caught in the blast may die
// of it and go off in turn.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace shardshot {

class EnemyUc;

class KegBlastUc : public Component {
  SHARDSHOT_COMPONENT(KegBlastUc)
 public:
  float radius = 3;
  int damage = 100;  // dealt to each body part in the blast
  TemplateRef explosionTemplate;

  void Describe(Fields& f) override;
  void Start() override;

  /// Where the blast goes off: the enemy's body.
  Vec3 BlastCenter() const;
  /// Blows up, once.
  void Explode();
  bool Exploded() const { return _exploded; }

 private:
  Ref<EnemyUc> _enemy;
  bool _exploded = false;
};

}  // namespace shardshot
