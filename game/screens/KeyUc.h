#pragma once
// The key of a level: a golden key standing in the level, whose collider carries the tag "Key".
// A shot at it (the "Destroy" message) collects it: one key more, this level's key marked as
// taken, and a key icon that flies from where it stood into the HUD key counter. A level whose
// key was already taken (lost and replayed since) removes its key when it starts.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace shardshot {

class Camera;
class RectTransform;

class KeyUc : public Component {
  SHARDSHOT_COMPONENT(KeyUc)
 public:
  TemplateRef keyImageTemplate{"ui/Key"};  // the flying HUD icon

  void Describe(Fields& f) override;
  /// Offers the "Destroy" message that a shot delivers.
  void Awake() override;
  /// Finds the HUD canvas and the camera; removes the key when this level's key was taken.
  void Start() override;
  /// Collects the key: saved, counted, the pick-up sound, the flying icon; the key goes.
  void Destroy();

 private:
  bool _collected = false;  // several hits can land in one frame: the key counts once
  Ref<RectTransform> _canvas;
  Ref<Camera> _camera;
};

}  // namespace shardshot
