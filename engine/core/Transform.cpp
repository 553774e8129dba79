/*
 * Local setters store a pose relative to the parent and mark the subtree stale. World reads
 * rebuild the cached matrix and rotation on demand, pulling from the parent first. World setters
 * convert their input into the parent's space and go through the local setters, so the local pose
 * stays the only source of truth. Reparenting edits both child lists and ends in the same marking
 * step, while path lookups walk the links without touching poses.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/SceneObject.h"

namespace shardshot {

// The version goes up even when already dirty, but the children's versions do not move again until
// a read has cleaned this transform.
void Transform::MarkDirty() {
  ++_worldVersion;
  // A dirty transform's children are always dirty too (a child cleans its parent before itself),
  // so the subtree below an already dirty transform needs no second walk.
  if (_dirty) return;
  _dirty = true;
  for (Transform* c : _children) c->MarkDirty();
}

void Transform::UpdateWorld() const {
  if (!_dirty) return;
  Mat4 local = math::Compose(_localPosition, _localRotation, _localScale);
  if (_parent) {
    // LocalToWorld() and Rotation() on the parent clean it first, recursively up to the root. This
    // keeps the rule MarkDirty relies on: a clean child has clean ancestors.
    _localToWorld = _parent->LocalToWorld() * local;
    // Rotation is composed from quaternions rather than taken from the matrix, so scale cannot
    // disturb it.
    _worldRotation = glm::normalize(_parent->Rotation() * _localRotation);
  } else {
    _localToWorld = local;
    _worldRotation = _localRotation;
  }
  _dirty = false;
}

void Transform::SetLocalPosition(const Vec3& p) {
  _localPosition = p;
  MarkDirty();
}
void Transform::SetLocalRotation(const Quat& q) {
  _localRotation = glm::normalize(q);
  MarkDirty();
}
void Transform::SetLocalScale(const Vec3& s) {
  _localScale = s;
  MarkDirty();
}
void Transform::SetLocalPose(const Vec3& p, const Quat& q) {
  _localPosition = p;
  _localRotation = glm::normalize(q);
  MarkDirty();
}

const Mat4& Transform::LocalToWorld() const {
  UpdateWorld();
  return _localToWorld;
}
Mat4 Transform::WorldToLocal() const { return glm::inverse(LocalToWorld()); }

Vec3 Transform::Position() const { return Vec3(LocalToWorld()[3]); }
Quat Transform::Rotation() const {
  UpdateWorld();
  return _worldRotation;
}
Vec3 Transform::LossyScale() const {
  Vec3 s = _localScale;
  for (Transform* p = _parent; p; p = p->_parent) s *= p->_localScale;
  return s;
}

void Transform::SetPosition(const Vec3& p) {
  SetLocalPosition(_parent ? _parent->InverseTransformPoint(p) : p);
}
void Transform::SetRotation(const Quat& q) {
  // World rotation is parent * local, so the local one is inverse(parent) * world.
  SetLocalRotation(_parent ? glm::inverse(_parent->Rotation()) * q : q);
}
void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
  if (_parent) {
    SetLocalPose(_parent->InverseTransformPoint(p), glm::inverse(_parent->Rotation()) * q);
  } else {
    SetLocalPose(p, q);
  }
}

void Transform::LookAt(const Vec3& target, const Vec3& up) {
  Vec3 dir = target - Position();
  // A target within about 1e-6 units gives no usable direction, so the current rotation is kept.
  if (glm::dot(dir, dir) < 1e-12f) return;
  SetRotation(math::LookRotation(dir, up));
}

Vec3 Transform::TransformPoint(const Vec3& local) const { return Vec3(LocalToWorld() * Vec4(local, 1)); }
Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
  return Vec3(WorldToLocal() * Vec4(world, 1));
}

Transform& Transform::Root() {
  Transform* t = this;
  while (t->_parent) t = t->_parent;
  return *t;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->_parent)
    if (t == &ancestor) return true;
  return false;
}

bool Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == _parent) return true;
  // IsChildOf starts at the transform itself, so this refuses both a descendant and this very
  // transform, either of which would make a cycle.
  if (parent && parent->IsChildOf(*this)) return false;
  // Must be read before the links change, since the world pose is derived through _parent. The
  // read also leaves this transform clean, so MarkDirty below reaches the children.
  Vec3 worldPos = Position();
  Quat worldRot = Rotation();
  Vec3 worldScale = LossyScale();
  if (_parent) {
    auto& sib = _parent->_children;
    sib.erase(std::find(sib.begin(), sib.end(), this));
  }
  _parent = parent;
  if (parent) parent->_children.push_back(this);
  if (worldPositionStays) {
    Vec3 parentScale = parent ? parent->LossyScale() : Vec3(1);
    // Divides by the parent's size and puts its sign back: world scale 6 under a parent scale of
    // -2 gives 6 / 2 * -1 = -3. The floor of 1e-6 avoids dividing by zero; a zero parent axis
    // gives a local scale of 0.
    _localScale = worldScale / glm::max(glm::abs(parentScale), Vec3(1e-6f)) * glm::sign(parentScale);
    _localPosition = parent ? parent->InverseTransformPoint(worldPos) : worldPos;
    _localRotation = parent ? glm::normalize(glm::inverse(parent->Rotation()) * worldRot) : worldRot;
  }
  MarkDirty();
  _owner->OnParentChanged();
  return true;
}

// Each SetParent call erases the child from _children, so the loop takes the last one until none
// is left instead of iterating over a changing list.
void Transform::DetachChildren() {
  while (!_children.empty()) _children.back()->SetParent(nullptr, true);
}

void Transform::SetAsLastSibling() {
  if (!_parent) return;
  auto& sib = _parent->_children;
  auto it = std::find(sib.begin(), sib.end(), this);
  // Keeps the order of the others: moving B in A B C D gives A C D B.
  std::rotate(it, it + 1, sib.end());
}

int Transform::SiblingIndex() const {
  if (!_parent) return 0;
  const auto& sib = _parent->_children;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!t->_parent) return nullptr;
      t = t->_parent;
      continue;
    }
    const Transform* next = nullptr;
    // With duplicate names the first child wins, and there is no backtracking: if that child lacks
    // the rest of the path, the result is null even when a later namesake has it.
    for (Transform* c : t->_children)
      if (c->Object().Name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    t = next;
  }
  return const_cast<Transform*>(t);
}

std::string Transform::PathFromRoot() const {
  std::string path = Object().Name();
  for (const Transform* p = _parent; p; p = p->_parent) path = p->Object().Name() + "/" + path;
  return path;
}

}  // namespace shardshot
