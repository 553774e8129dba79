#pragma once
// Switches its object off before its first frame: a prop kept in a location for a later version
// of it, or a helper shape only the editor should show.
#include "engine/core/Component.h"

namespace shardshot {

class HideObjectUc : public Component {
  SHARDSHOT_COMPONENT(HideObjectUc)
 public:
  /// Deactivates the object.
  void Start() override;
};

}  // namespace shardshot
