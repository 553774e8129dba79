/*
 * Names the fields of the shooting settings and reports authoring faults in them, adding each
 * fault to the error list and carrying on, so one check can show several.
 */
#include "game/level/ShootData.h"

#include <set>

namespace shardshot {

void ShootData::GunStruct::Describe(Fields& f) {
  f("gunName", gunName);
  f("gunTemplate", gunTemplate);
  f("bulletTemplate", bulletTemplate);
  f("shootCount", shootCount, Between(0, 10000));
  f("gunPosition", gunPosition, Between(-100, 100));
  f("gunSprite", gunSprite);
  f("hasGun", hasGun);
  f("hideGun", hideGun);
  f("queueShoot", queueShoot);
  f("rewardedGun", rewardedGun);
  f("needLevel", needLevel, Between(0, 10000));
  f("physicShoot", physicShoot);
}

void ShootData::Describe(Fields& f) {
  f("aimTemplate", aimTemplate);
  f("guns", guns);
  f("defaultGun", defaultGun, Between(0, 1000));
  f("shootMask", shootMask);
  f("buttonTemplate", buttonTemplate);
}

void ShootData::CheckContent(ContentErrors& errors, const std::string& file) const {
  if (guns.empty()) errors.Add(file, "guns", "no guns");
  // Gun() gives null for a negative index as well as one past the end, so an empty list reports
  // this fault besides the missing guns.
  if (!Gun(defaultGun))
    errors.Add(file, "defaultGun", "gun index " + std::to_string(defaultGun) + " is not in the gun list");
  if (aimTemplate.Empty()) errors.Add(file, "aimTemplate", "no reticle template");
  if (buttonTemplate.Empty()) errors.Add(file, "buttonTemplate", "no start button template");
  if (shootMask.bits == 0) errors.Add(file, "shootMask", "the aim ray would hit nothing");
  // Inserting into the set fails for a name already seen: with guns named A, B, A only guns[2] is
  // reported. Empty names never enter the set, so two unnamed guns give two "no name" errors and
  // no duplicate.
  std::set<std::string> names;
  for (size_t i = 0; i < guns.size(); ++i) {
    const auto& g = guns[i];
    std::string path = "guns[" + std::to_string(i) + "]";
    if (g.gunName.empty()) errors.Add(file, path + ".gunName", "no name");
    else if (!names.insert(g.gunName).second)
      errors.Add(file, path + ".gunName", "'" + g.gunName + "' is used by another gun; upgrades are keyed by it");
    if (g.gunTemplate.Empty()) errors.Add(file, path + ".gunTemplate", "no gun template");
    if (g.bulletTemplate.Empty()) errors.Add(file, path + ".bulletTemplate", "no bullet template");
    if (g.shootCount <= 0) errors.Add(file, path + ".shootCount", "the magazine must hold at least one shot");
  }
}

}  // namespace shardshot
