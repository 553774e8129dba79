/*
 * Shows one sprite picked at random when the component starts.
 */
#include "game/finales/RandomImage.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"

namespace shardshot::EndGame {

void RandomImage::Describe(Fields& f) { f("sprites", sprites, NotEmpty().Required()); }

void RandomImage::Start() {
  _image = MakeRef(GetComponent<Image>());
  if (!_image) {
    Log::Error("RandomImage on '{}': no Image on its object", Object().Name());
    return;
  }
  // The draw is used directly as an index, so the range must exclude its upper end: three sprites
  // give 0 to 2.
  if (!sprites.empty()) _image->SetSprite(sprites[Random::Get().Range(0, static_cast<int>(sprites.size()))]);
}

}  // namespace shardshot::EndGame
