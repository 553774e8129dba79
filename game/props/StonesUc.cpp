/*
 * Fits the stones with physics parts at start and keeps references to their bodies, which the
 * first break then walks to release them. Start must therefore run before Destroy, which frees
 * only the bodies collected there. Hiding and showing touch the renderers alone, so the colliders
 * stay in place.
 */
#include "game/props/StonesUc.h"

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Mesh.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "game/services/PlayStats.h"

namespace shardshot {

void StonesUc::Describe(Fields& f) { f("stoneMeshes", stoneMeshes); }

void StonesUc::Awake() {
  Offer("Destroy", [this] { Destroy(); });
}

void StonesUc::Start() {
  _stoneRigidbody.clear();
  for (const Ref<MeshRenderer>& stone : stoneMeshes) {
    if (!stone) continue;
    SceneObject& object = stone->Object();
    Rigidbody& body = object.AddComponent<Rigidbody>();
    // Kinematic bodies ignore gravity and forces, which holds the pile still until Destroy clears
    // the flag.
    body.SetIsKinematic(true);
    _stoneRigidbody.push_back(MakeRef(&body));
    BoxCollider& box = object.AddComponent<BoxCollider>();
    // A stone without a mesh keeps the box's default centre and size.
    if (const auto& mesh = stone->GetMesh()) {
      box.SetCenter(mesh->bounds.Center());
      box.SetSize(mesh->bounds.Size());
    }
  }
}

void StonesUc::Destroy() {
  // Pellets of one shot can all land in the same frame, before the cluster is gone.
  if (_broken) return;
  _broken = true;
  ++PlayStats::Current().stonesBroken;
  Engine& engine = Object().GetEngine();
  for (const Ref<Rigidbody>& body : _stoneRigidbody) {
    if (!body) continue;
    body->SetIsKinematic(false);
    SceneObject& stone = body->Object();
    // Detached before the cluster is destroyed below, since a stone still parented to it would go
    // too.
    stone.GetTransform().SetParent(nullptr);
    engine.Destroy(stone, StoneLifetime);
  }
  engine.Destroy(Object());
}

void StonesUc::HideStones() { SetStonesShown(false); }
void StonesUc::ShowStones() { SetStonesShown(true); }

void StonesUc::SetStonesShown(bool shown) {
  for (const Ref<MeshRenderer>& stone : stoneMeshes)
    if (stone) stone->SetEnabled(shown);
}

}  // namespace shardshot
