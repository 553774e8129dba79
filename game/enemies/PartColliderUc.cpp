#include "game/enemies/PartColliderUc.h"

#include "engine/anim/SkinnedMeshRenderer.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshHolder.h"
#include "engine/render/MeshRenderer.h"
#include "game/economy/FragmentCounter.h"
#include "game/screens/CoinPoolUc.h"
#include "game/services/PlayStats.h"

namespace shardshot {

namespace {
// The static copy: a plain mesh renderer on the object, never the skinned one (which is one too).
MeshRenderer* StaticRenderer(const SceneObject& object) {
  for (MeshRenderer* r : object.GetComponents<MeshRenderer>())
    if (!dynamic_cast<SkinnedMeshRenderer*>(r)) return r;
  return nullptr;
}

template <typename T>
T& GetOrAdd(SceneObject& object) {
  if (T* c = object.GetComponent<T>()) return *c;
  return object.AddComponent<T>();
}
}  // namespace

void PartColliderUc::Awake() {
  SceneObject& object = Object();
  for (PartColliderUc* other : object.GetComponentsInChildren<PartColliderUc>(true))
    if (other != this) object.GetEngine().Destroy(*other);
  _skinnedMeshRenderer = MakeRef(GetComponent<SkinnedMeshRenderer>());
  _filter = MakeRef(&GetOrAdd<MeshHolder>(object));
  MeshRenderer* copy = StaticRenderer(object);
  if (!copy) copy = &object.AddComponent<MeshRenderer>();
  copy->SetEnabled(false);
  _renderer = MakeRef(copy);
}

void PartColliderUc::DestroyPart(bool getCoins) {
  if (IsDestroyed() || !HasObject() || _destroy) return;
  _destroy = true;
  SceneObject& object = Object();
  Engine& engine = object.GetEngine();
  object.SetLayer(Layers::Debris);
  FragmentCounter::AddFragment();
  ++PlayStats::Current().piecesReleased;
  if (getCoins && Random::Get().Range(0, CoinChance) == 0)
    CoinPoolUc::Instance().SpawnCoins(GetTransform().Position(), false);

  // The pose is baked now and only now: until a piece is hit it costs nothing but its skinning.
  std::shared_ptr<Mesh> baked;
  if (SkinnedMeshRenderer* skinned = _skinnedMeshRenderer.Get()) {
    baked = skinned->BakeMesh();
    baked->RecalculateBounds();
    if (_filter) _filter->SetMesh(baked);
    if (_renderer) {
      _renderer->SetMesh(nullptr);  // draws the held bake
      _renderer->SetMaterial(skinned->GetMaterial());
      _renderer->SetEnabled(true);
    }
  }

  _collider = MakeRef(GetComponent<MeshCollider>());
  if (_collider) {
    engine.Destroy(*_collider);
    _collider.Reset();
  }
  BoxCollider& box = GetOrAdd<BoxCollider>(object);
  if (baked && !baked->positions.empty()) {
    box.SetCenter(baked->bounds.Center());
    box.SetSize(baked->bounds.Size());
  }
  box.SetEnabled(true);
  FlyingAway();

  if (_skinnedMeshRenderer) engine.Destroy(*_skinnedMeshRenderer);
  engine.Destroy(*this);
}

void PartColliderUc::FlyingAway() {
  Transform& transform = GetTransform();
  transform.SetParent(nullptr);
  Rigidbody& body = GetOrAdd<Rigidbody>(Object());
  // A piece that once belonged to the layered model already carries a parked body: wake it.
  body.SetEnabled(true);
  body.SetIsKinematic(false);
  body.SetUseGravity(true);
  Vec3 from = root ? root->Position() : transform.Position();
  body.AddForce(FlyingSpeed * (from - transform.Position()), ForceMode::VelocityChange);
}

}  // namespace shardshot
