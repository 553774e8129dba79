#pragma once
// `shardshot --check-content`: loads and validates everything in the content folder, including
// the authoring rules that span files (every enemy type used is in the catalogue, each fight
// point's kills match its groups, at least three rewarded levels, guns that make sense).
#include <string>
#include <vector>

namespace shardshot {

class Resources;

struct ContentCheckResult {
  int files = 0;                      // files checked
  std::vector<std::string> messages;  // one per fault: "file: path: reason"
  bool Ok() const { return messages.empty(); }
};

/// Checks every content file of `resources`' folder; faults are also logged.
ContentCheckResult CheckAllContent(Resources& resources);

}  // namespace shardshot
