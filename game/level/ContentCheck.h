#pragma once
// `shardshot --check-content`: loads and validates everything in the content folder, including
// the authoring rules that span files (every enemy type used is in the catalogue, each fight
// point's kills match its groups, at least three rewarded levels, guns that make sense).
#include <string>
#include <vector>

namespace shardshot {

class ContentErrors;
class Resources;

struct ContentCheckResult {
  int files = 0;                      // files checked
  std::vector<std::string> messages;  // one per fault: "file: path: reason"
  bool Ok() const { return messages.empty(); }
};

/// Checks every content file of `resources`' folder; faults are also logged.
ContentCheckResult CheckAllContent(Resources& resources);

/// Checks the one content file `name` ("guns/Gun0", "data/Shoot", "anim/clips/enemy/Walk",
/// "settings/ads") the way CheckAllContent does. Faults of the file itself are logged and kept
/// in `resources`; faults of the rules a record keeps go to `rules`. False when CheckAllContent
/// checks no file of that name.
bool CheckContentFile(Resources& resources, const std::string& name, ContentErrors& rules);

}  // namespace shardshot
