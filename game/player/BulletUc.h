#pragma once
// The visible bullet of a shot: it flies straight along the direction it is given and is removed
// on touching a trigger volume, after a delay, or 5 seconds after it appeared. Whether the shot
// hits is the aim ray's business, never the bullet's.
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace shardshot {

class MeshRenderer;

class BulletUc : public Component {
  SHARDSHOT_COMPONENT(BulletUc)
 public:
  static constexpr int ShowFrames = 3;
  static constexpr float Lifetime = 5;

  bool showDelay = false;  // hidden for its first frames, so it is not seen inside the gun
  bool explosion = false;  // explode on touching something
  TemplateRef explosionTemplate;
  bool explosionSound = false;
  float speed = 50;

  void Describe(Fields& f) override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnTriggerEnter(Component& otherCollider) override;

  /// Faces the bullet along `direction` and sets it flying that way (callers pass a unit vector).
  void SetTarget(const Vec3& direction);
  /// Removes the bullet with its explosion after `delay` seconds of real time.
  void Destroy(float delay);

  bool Shown() const { return _show; }
  bool Exploded() const { return _destroyed; }
  const std::optional<Vec3>& Direction() const { return _direction; }

 private:
  void Explode(bool removal);
  std::optional<Vec3> _direction;
  int _currentShowFrames = 0;
  Ref<MeshRenderer> _meshRenderer;
  bool _show = false;
  bool _destroyed = false;
};

}  // namespace shardshot
