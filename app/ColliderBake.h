#pragma once
// `shardshot --bake-colliders`: the collider tool run on enemy templates. Each template is built
// in a headless engine with its physics world, BodyCollidersUpdaterUc sorts the pieces inside
// every body part's capsule into its shells (giving a part without a SmartBodyColliderUc one
// through EnemyUpdaterSMR_Uc first), and the result goes back into the template's JSON: in each
// part's patch, the BodyColliderUc `layers` and the SmartBodyColliderUc piece lists, as piece
// paths from the template root. The file keeps its style and order otherwise, so a second bake
// writes the same bytes.
#include <string>
#include <vector>

namespace shardshot {

class Resources;

/// The templates "all" names: every enemy template with a body part, sorted by name.
std::vector<std::string> BakeableEnemyTemplates(Resources& resources);

/// The baked text of the template `name` ("enemies/Blue"), or an empty string with the fault
/// in `error` (naming the file).
std::string BakeColliderTemplate(Resources& resources, const std::string& name, std::string& error);

/// Bakes the templates named (each "Blue", "enemies/Blue" or "all") and writes the files that
/// change. Returns 0, or 1 with a line naming the file for each fault; nothing is written
/// unless every template baked, and each file is replaced whole.
int BakeColliders(Resources& resources, const std::vector<std::string>& names);

}  // namespace shardshot
