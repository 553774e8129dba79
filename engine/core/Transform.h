#pragma once
// Where a scene object is: a local pose under its parent, and the world pose derived from it.
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace shardshot {

class SceneObject;

class Transform {
 public:
  explicit Transform(SceneObject& owner) : _owner(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& Object() const { return *_owner; }

  // Local pose, relative to the parent (or the world for a root).
  const Vec3& LocalPosition() const { return _localPosition; }
  const Quat& LocalRotation() const { return _localRotation; }
  const Vec3& LocalScale() const { return _localScale; }
  void SetLocalPosition(const Vec3& p);
  void SetLocalRotation(const Quat& q);
  void SetLocalScale(const Vec3& s);
  /// Local Euler angles in degrees, each in [0, 360).
  Vec3 LocalEulerAngles() const { return math::EulerAngles(_localRotation); }
  void SetLocalEulerAngles(const Vec3& e) { SetLocalRotation(math::Euler(e)); }
  void SetLocalPose(const Vec3& p, const Quat& q);

  // World pose.
  Vec3 Position() const;
  Quat Rotation() const;
  /// World scale, assuming no shear (the product of local scales).
  Vec3 LossyScale() const;
  Vec3 EulerAngles() const { return math::EulerAngles(Rotation()); }
  void SetPosition(const Vec3& p);
  void SetRotation(const Quat& q);
  void SetEulerAngles(const Vec3& e) { SetRotation(math::Euler(e)); }
  void SetPositionAndRotation(const Vec3& p, const Quat& q);
  const Mat4& LocalToWorld() const;
  Mat4 WorldToLocal() const;

  Vec3 Forward() const { return Rotation() * math::Forward; }
  Vec3 Right() const { return Rotation() * math::Right; }
  Vec3 Up() const { return Rotation() * math::Up; }
  /// Turns so that forward points at `target`.
  void LookAt(const Vec3& target, const Vec3& up = math::Up);
  void Translate(const Vec3& worldOffset) { SetPosition(Position() + worldOffset); }
  /// Rotates by Euler angles about the local axes.
  void Rotate(const Vec3& eulerDegrees) { SetLocalRotation(_localRotation * math::Euler(eulerDegrees)); }

  Vec3 TransformPoint(const Vec3& local) const;
  Vec3 InverseTransformPoint(const Vec3& world) const;
  Vec3 TransformDirection(const Vec3& local) const { return Rotation() * local; }
  Vec3 InverseTransformDirection(const Vec3& world) const { return glm::inverse(Rotation()) * world; }

  // Hierarchy.
  Transform* Parent() const { return _parent; }
  Transform& Root();
  /// Reparents; with worldPositionStays the world pose is kept, otherwise the local pose is.
  /// A null parent makes this a root. Parenting under one's own descendant is refused.
  bool SetParent(Transform* parent, bool worldPositionStays = true);
  void DetachChildren();
  const std::vector<Transform*>& Children() const { return _children; }
  int ChildCount() const { return static_cast<int>(_children.size()); }
  Transform* Child(int index) const { return _children.at(index); }
  int SiblingIndex() const;
  /// Moves this transform to the end of its parent's children (drawn last, on top, in UI).
  void SetAsLastSibling();
  /// Finds a descendant by a relative path of names ("Body/Head"); "" or "." is this transform.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform& ancestor) const;
  /// Path of names from the root, for messages ("Level/Enemy/Head").
  std::string PathFromRoot() const;

  /// Changes after the world pose is read if the pose changes later (physics and skinning keep the
  /// version they saw with the pose). Moves between two reads may bump it only once.
  unsigned WorldVersion() const { return _worldVersion; }

 private:
  void MarkDirty();
  void UpdateWorld() const;

  SceneObject* _owner;
  Transform* _parent = nullptr;
  std::vector<Transform*> _children;
  Vec3 _localPosition{0};
  Quat _localRotation = math::Identity();
  Vec3 _localScale{1};

  mutable bool _dirty = true;
  mutable Mat4 _localToWorld{1};
  mutable Quat _worldRotation = math::Identity();
  unsigned _worldVersion = 0;
};

}  // namespace shardshot
