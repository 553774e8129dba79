#pragma once
// A HUD picture chosen at random from `sprites` when it first shows (the finale's hint).
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"

namespace shardshot {
class Image;
}

namespace shardshot::EndGame {

class RandomImage : public Component {
  SHARDSHOT_COMPONENT(RandomImage)
 public:
  std::vector<std::string> sprites;  // authored: sprite names

  void Describe(Fields& f) override;
  void Start() override;

 private:
  Ref<Image> _image;
};

}  // namespace shardshot::EndGame
