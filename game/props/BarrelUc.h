#pragma once
// An explosive barrel standing in a level (tag "Barrel"). A shot delivers "Destroy": the barrel
// tells the tasks, blasts everything within its radius, plays the blast sounds, leaves its
// explosion effect and goes. Barrels caught in another barrel's blast stay standing.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace shardshot {

class BarrelUc : public Component {
  SHARDSHOT_COMPONENT(BarrelUc)
 public:
  float radius = 1;
  int damage = 30;  // dealt to each body part in the blast
  TemplateRef explosionTemplate;

  void Describe(Fields& f) override;
  /// Offers the "Destroy" message that a shot delivers.
  void Awake() override;
  /// Explodes, once.
  void Destroy();
  /// The blast of anything that blows up like a barrel: every body part within `radius` of `at`
  /// takes `damage`, the blast sounds play and `look`, when named, is left there (`owner` names
  /// the object in the message when it does not load).
  static void Explosion(Engine& engine, const Vec3& at, float radius, int damage, const TemplateRef& look,
                        const std::string& owner);

 private:
  bool _exploded = false;  // several hits can land in one frame: the barrel explodes once
};

}  // namespace shardshot
