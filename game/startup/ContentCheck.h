#pragma once
// `shardshot --check-content`: loads and validates everything in the content folder, including
// the authoring rules that span files (every enemy type used is in the catalogue, each fight
// point's kills match its groups, at least three rewarded levels, guns that make sense).
// Settings files are read by the very functions the game reads them with, so the checker and the
// game cannot disagree on what a file may hold.
#include <functional>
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

/// Reads one settings file as the game does; its faults go to the Resources' fault list.
using SettingsReader = std::function<void(Resources&)>;

/// Makes the checker read the settings file `name` ("settings/autoplay") with `reader`. The
/// advertisement and analytics settings are known already; readers outside the game library (the
/// autoplay bot) add theirs at start. Adding a name again replaces its reader.
void AddSettingsReader(const std::string& name, SettingsReader reader);

/// Checks every content file of `resources`' folder; faults are also logged.
ContentCheckResult CheckAllContent(Resources& resources);

/// Checks the one content file `name` ("guns/Gun0", "data/Shoot", "anim/clips/enemy/Walk",
/// "settings/ads") the way CheckAllContent does. Faults of the file itself are logged and kept
/// in `resources`; faults of the rules a record keeps go to `rules`. False when CheckAllContent
/// checks no file of that name.
bool CheckContentFile(Resources& resources, const std::string& name, ContentErrors& rules);

}  // namespace shardshot
