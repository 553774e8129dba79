/*
 * Fills in the layer lists by asking the physics world which pieces lie inside each part's
 * capsule. ConfigureColliders drives the run: BakeAndCollider gives the pieces colliders,
 * GetMeshColliders queries one capsule, SortIntoLayers groups the hits by shell name, and the
 * groups are written to the part. The order matters, because the query finds only pieces that
 * already carry a collider, and RemoveCollider may run only after the last query. The shell
 * numbers in _layers are also the indices of the sorted lists.
 */
#include "game/enemies/BodyCollidersUpdaterUc.h"

#include <algorithm>
#include <stdexcept>

#include "engine/anim/SkinnedMeshRenderer.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/enemies/BodyColliderUc.h"
#include "game/enemies/SmartBodyColliderUc.h"

namespace shardshot {

void BodyCollidersUpdaterUc::Describe(Fields& f) {
  f("updateBodyCollider", updateBodyCollider);
  f("updateSmartBodyCollider", updateSmartBodyCollider);
}

void BodyCollidersUpdaterUc::ConfigureColliders() {
  // Cleared first, so a run that throws does not keep the true of an earlier run.
  successfully = false;
  std::vector<BodyColliderUc*> parts;
  for (BodyColliderUc* part : Object().GetComponentsInChildren<BodyColliderUc>(true))
    if (part->GetComponent<CapsuleCollider>()) parts.push_back(part);
  // Checked before anything changes, so a refused run leaves every part as it was.
  if (updateSmartBodyCollider)
    for (BodyColliderUc* part : parts)
      if (!part->GetComponent<SmartBodyColliderUc>())
        throw std::runtime_error("the part '" + part->GetTransform().PathFromRoot() +
                                 "' has no SmartBodyColliderUc to fill in");

  BakeAndCollider();
  try {
    // Every part queries the same set of piece colliders, so a piece that reaches into two
    // capsules is listed in both parts.
    for (BodyColliderUc* part : parts) {
      auto lists = SortIntoLayers(GetMeshColliders(*part->GetComponent<CapsuleCollider>()));
      auto refs = [](const std::vector<SkinnedMeshRenderer*>& pieces, std::vector<Ref<SkinnedMeshRenderer>>& out) {
        for (SkinnedMeshRenderer* piece : pieces) out.push_back(MakeRef(piece));
      };
      if (updateBodyCollider) {
        part->layers.clear();
        // Walked backwards to put the outermost shell first. Empty shells get no entry, so pieces
        // in shells 0 and 3 alone give "Layer_3", then "Layer_0"; an entry's position is not its
        // shell number.
        for (auto layer = _layers.rbegin(); layer != _layers.rend(); ++layer) {
          if (lists[layer->second].empty()) continue;
          BodyColliderUc::LayerStruct& added = part->layers.emplace_back();
          added.name = layer->first;
          refs(lists[layer->second], added.skinnedMeshRenderers);
        }
      }
      if (updateSmartBodyCollider) {
        SmartBodyColliderUc& smart = *part->GetComponent<SmartBodyColliderUc>();
        // A piece whose path names two shells is listed once, at its first: the smart part
        // makes one breakable piece per entry.
        std::vector<SkinnedMeshRenderer*> external;
        for (const auto& [name, k] : _layers)
          if (k != 0)
            for (SkinnedMeshRenderer* piece : lists[k])
              if (std::find(external.begin(), external.end(), piece) == external.end()) external.push_back(piece);
        smart.externalRenderers.clear();
        refs(external, smart.externalRenderers);
        // Shell 0 goes here and the others go to externalRenderers; a piece whose path names both
        // "Layer_0" and "Layer_2" is in both lists.
        smart.mainRenders.clear();
        refs(lists[0], smart.mainRenders);
      }
    }
  } catch (...) {
    RemoveCollider();
    throw;
  }
  RemoveCollider();
  successfully = true;
}

// The baked mesh holds the pose the piece has at this moment, so the pose of the template decides
// which capsules it overlaps.
void BodyCollidersUpdaterUc::BakeAndCollider() {
  for (SkinnedMeshRenderer* piece : Object().GetComponentsInChildren<SkinnedMeshRenderer>(true))
    piece->Object().AddComponent<MeshCollider>(piece->BakeMesh());
}

std::vector<SkinnedMeshRenderer*> BodyCollidersUpdaterUc::GetMeshColliders(CapsuleCollider& mainCollider) {
  PhysicsWorld* world = PhysicsWorld::For(mainCollider);
  if (!world) throw std::runtime_error("the collider tool needs a physics world");
  world->SyncTransforms();  // the piece colliders were added since the last step
  Vec3 point0, point1;
  const float radius = mainCollider.Radius();
  GetCapsuleSettings(mainCollider, radius, static_cast<Axis>(mainCollider.Direction()), point0, point1);
  std::vector<Collider*> overlaps =
      world->OverlapCapsule(point0, point1, radius, Layers::All, kMaxOverlaps, QueryTriggers::Collide);
  Log::Info("Size: {0} ({1})", overlaps.size(), mainCollider.GetTransform().PathFromRoot());
  std::vector<SkinnedMeshRenderer*> pieces;
  for (Collider* c : overlaps) {
    // The query covers all layers and also returns colliders that are no pieces, such as the part
    // capsules; only a collider beside a SkinnedMeshRenderer counts.
    SkinnedMeshRenderer* piece = c->GetComponent<SkinnedMeshRenderer>();
    // A piece with a second collider overlaps twice; it is still one piece.
    if (piece && std::find(pieces.begin(), pieces.end(), piece) == pieces.end()) pieces.push_back(piece);
  }
  return pieces;
}

void BodyCollidersUpdaterUc::GetCapsuleSettings(CapsuleCollider& capsule, float radius, Axis axis, Vec3& point0,
                                                Vec3& point1) {
  Vec3 along(0);
  // The clamp keeps an unexpected direction value inside the vector: 5 is taken as the z axis.
  along[std::clamp(static_cast<int>(axis), 0, 2)] = 1;
  // A capsule shorter than its diameter is a sphere: both ends sit at the centre.
  const float half = std::max(0.0f, capsule.Height() / 2 - radius);
  const Transform& frame = capsule.GetTransform();
  point0 = frame.TransformPoint(capsule.Center() - along * half);
  point1 = frame.TransformPoint(capsule.Center() + along * half);
}

std::string BodyCollidersUpdaterUc::GetPath(const Transform& target) {
  // Starts at the piece and climbs, so "arm" under "Layer_2" under "body" gives "arm Layer_2
  // body".
  std::string path = target.Object().Name();
  for (const Transform* t = target.Parent(); t; t = t->Parent()) path += " " + t->Object().Name();
  return path;
}

void BodyCollidersUpdaterUc::RemoveCollider() {
  Engine& engine = Object().GetEngine();
  for (SkinnedMeshRenderer* piece : Object().GetComponentsInChildren<SkinnedMeshRenderer>(true))
    for (MeshCollider* collider : piece->Object().GetComponents<MeshCollider>()) engine.DestroyImmediate(*collider);
}

std::vector<std::vector<SkinnedMeshRenderer*>> BodyCollidersUpdaterUc::SortIntoLayers(
    const std::vector<SkinnedMeshRenderer*>& pieces) const {
  // Sized by the number of shells and indexed by their numbers, so the numbers in _layers must run
  // from 0 without gaps.
  std::vector<std::vector<SkinnedMeshRenderer*>> lists(_layers.size());
  for (SkinnedMeshRenderer* piece : pieces) {
    const std::string path = GetPath(piece->GetTransform());
    bool found = false;
    for (const auto& [name, k] : _layers)
      if (path.find(name) != std::string::npos) {
        lists[k].push_back(piece);
        found = true;
      }
    if (!found) Log::Error("MB ERROR? ({0})", path);
  }
  return lists;
}

}  // namespace shardshot
