#pragma once
// The guns and the shooting settings: the reticle, the start button and what the aim ray hits.
// A gun's position in `guns` is its gun index, the number saved as the chosen gun.
#include <string>
#include <vector>

#include "engine/core/Fields.h"

namespace shardshot {

struct ShootData {
  struct GunStruct {
    std::string gunName;  // prefix of the gun's upgrade keys
    TemplateRef gunTemplate;
    TemplateRef bulletTemplate;
    int shootCount = 0;   // magazine size
    Vec3 gunPosition{0};  // under the camera
    std::string gunSprite;
    bool hasGun = false;
    bool hideGun = false;
    bool queueShoot = false;   // fires while the finger is held
    bool rewardedGun = false;
    int needLevel = 0;
    bool physicShoot = false;  // hits land when the bullet arrives
    void Describe(Fields& f);
  };

  TemplateRef aimTemplate;
  std::vector<GunStruct> guns;
  int defaultGun = 0;
  LayerMask shootMask;
  TemplateRef buttonTemplate;

  void Describe(Fields& f);
  /// Entry `index` of the gun list, or null when there is no such entry.
  const GunStruct* Gun(int index) const {
    return index >= 0 && index < static_cast<int>(guns.size()) ? &guns[static_cast<size_t>(index)] : nullptr;
  }
  /// Authoring faults: no guns, a default gun outside the list, names used twice, a gun without
  /// a template, bullet or magazine, missing reticle or start button.
  void CheckContent(ContentErrors& errors, const std::string& file) const;
};

}  // namespace shardshot
