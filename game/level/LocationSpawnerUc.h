#pragma once
// Places the chosen location at the world origin when the level starts.
#include "engine/core/Component.h"

namespace shardshot {

class LocationSpawnerUc : public Component {
  SHARDSHOT_COMPONENT(LocationSpawnerUc)
 public:
  void Start() override;
};

}  // namespace shardshot
