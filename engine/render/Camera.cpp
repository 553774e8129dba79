#include "engine/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/device/Input.h"

namespace shardshot {

void Camera::Describe(Fields& f) {
  f("fieldOfView", fieldOfView, Above(0, 179));
  f("nearClip", nearClip, Above(0, 10000));
  f("farClip", farClip, Above(0, 1000000));
  f("clear", clear);
  f("backgroundColor", backgroundColor, Between(0, 1));
}

Mat4 Camera::ViewMatrix() const {
  const Transform& t = GetTransform();
  return glm::inverse(math::Compose(t.Position(), t.Rotation(), Vec3(1)));
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
  // A left-handed perspective: camera +z becomes clip w (depth into the screen), +x right and +y
  // up stay as they are, depth maps to GL's -1..1. Clockwise triangles stay clockwise on screen.
  return glm::perspectiveLH_NO(fieldOfView * math::Deg2Rad, aspect, nearClip, farClip);
}

Vec2 Camera::ScreenSize() const { return Input::Of(Object().GetEngine()).ScreenSize(); }

Mat4 Camera::ViewProjectionMatrix() const {
  Vec2 size = ScreenSize();
  return ProjectionMatrix(size.x / size.y) * ViewMatrix();
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  Vec2 size = ScreenSize();
  Vec4 clip = ViewProjectionMatrix() * Vec4(world, 1);
  float w = std::abs(clip.w) > 1e-7f ? clip.w : 1e-7f;
  Vec2 ndc = Vec2(clip) / w;
  return {(ndc.x * 0.5f + 0.5f) * size.x, (0.5f - ndc.y * 0.5f) * size.y, clip.w};
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
  Ray ray = ScreenPointToRay(Vec2(screen));
  // The ray's direction has a forward component of 1 per unit of depth once rescaled.
  Vec3 forward = GetTransform().Forward();
  float along = glm::dot(ray.direction, forward);
  Vec3 eye = GetTransform().Position();
  return eye + ray.direction * (screen.z / along);
}

Ray Camera::ScreenPointToRay(const Vec2& pixel) const {
  Vec2 size = ScreenSize();
  float ndcX = pixel.x / size.x * 2 - 1;
  float ndcY = 1 - pixel.y / size.y * 2;
  float tanHalf = std::tan(fieldOfView * math::Deg2Rad * 0.5f);
  Vec3 local(ndcX * tanHalf * size.x / size.y, ndcY * tanHalf, 1);
  const Transform& t = GetTransform();
  Vec3 direction = glm::normalize(t.Rotation() * local);
  // Start on the near plane, which lies nearClip along the forward axis.
  Vec3 origin = t.Position() + t.Rotation() * (local * nearClip);
  return {origin, direction};
}

namespace {
// The cameras that are running, of every engine: game code asks for the main one many times a
// frame, and a scene holds thousands of objects but one or two cameras.
std::vector<Camera*>& RunningCameras() {
  static std::vector<Camera*> cameras;
  return cameras;
}
uint64_t g_cameraSerial = 0;
}  // namespace

Camera::Camera() : _serial(++g_cameraSerial) {}

Camera::~Camera() { std::erase(RunningCameras(), this); }

void Camera::OnEnable() { RunningCameras().push_back(this); }

void Camera::OnDisable() { std::erase(RunningCameras(), this); }

Camera* Camera::Main() {
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) return nullptr;
  Camera* first = nullptr;
  Camera* tagged = nullptr;
  for (Camera* c : RunningCameras()) {
    if (&c->Object().GetEngine() != engine || !c->IsActiveAndEnabled()) continue;
    if (c->Object().CompareTag("MainCamera") && (!tagged || c->_serial < tagged->_serial)) tagged = c;
    if (!first || c->_serial < first->_serial) first = c;
  }
  return tagged ? tagged : first;
}

}  // namespace shardshot
