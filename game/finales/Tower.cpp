/*
 * Prepares a tower's layers at start and brings them down on request. Start gives the pieces
 * kinematic bodies, which hold them in place, and collects those bodies per layer; Collapse later
 * frees them by switching that off. DestroyLevel must come after Start, because before it the
 * layers have no bodies to free.
 */
#include "game/finales/Tower.h"

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextLabel3D.h"
#include "game/base/GInvoke.h"
#include "game/finales/BonusInformation.h"

namespace shardshot::EndGame {

void Tower::LayerStruct::Describe(Fields& f) {
  f("name", name);
  f("text", text, Required());
  f("objects", objects, NotEmpty());
  f("bonusInformation", bonusInformation, Required());
}

void Tower::Describe(Fields& f) {
  f("layers", layers, NotEmpty().Required());
  f("colliderMultiply", colliderMultiply, Above(0, 100));
}

void Tower::CheckContent(ContentErrors& errors, const std::string& file, const std::string& path) const {
  if (layers.size() > std::size(Multipliers))
    errors.Add(file, (path.empty() ? "" : path + ".") + "layers",
               fmt::format("has {} layers; a tower has at most {}, one per multiplier", layers.size(),
                           std::size(Multipliers)));
}

void Tower::Awake() {
  Offer("DestroyLevel", [this](const MessageArg& arg) {
    if (const int* level = std::get_if<int>(&arg)) DestroyLevel(*level);
    else Log::Error("Tower '{}': DestroyLevel needs the layer index", Object().Name());
  });
}

void Tower::Start() {
  Random& random = Random::Get();
  for (LayerStruct& layer : layers) {
    for (const Ref<MeshRenderer>& piece : layer.objects) {
      if (!piece) continue;
      SceneObject& object = piece->Object();
      auto& body = object.AddComponent<Rigidbody>();
      body.SetIsKinematic(true);
      auto& box = object.AddComponent<BoxCollider>();
      if (const auto& mesh = piece->GetMesh(); mesh && !mesh->positions.empty()) {
        box.SetCenter(mesh->bounds.Center());
        box.SetSize(mesh->bounds.Size() * colliderMultiply);
      } else {
        box.SetSize(box.Size() * colliderMultiply);
      }
      layer.rigidbodies.push_back(MakeRef(&body));
    }
    if (_bonusesList.empty()) {
      // More layers than multipliers: the extra layer keeps its authored multiplier.
      Log::Error("Tower '{}': layer '{}' gets no multiplier of its own; a tower has at most {} layers",
                 Object().Name(), layer.name, std::size(Multipliers));
      continue;
    }
    // Drawn without replacement, so no two layers get the same multiplier: index 2 of the full
    // list gives 7, and index 2 again then gives 8.
    const int index = random.Range(0, static_cast<int>(_bonusesList.size()));
    const int n = _bonusesList[index];
    _bonusesList.erase(_bonusesList.begin() + index);
    if (layer.text) layer.text->text = fmt::format("X{}", n);
    if (layer.bonusInformation) layer.bonusInformation->bonusMultiply = n;
  }
}

void Tower::DestroyLevel(int levelIndex) {
  // Without a layer the clamp below would get an upper bound of -1, under its lower bound, which
  // std::clamp does not allow.
  if (layers.empty()) return;
  const int k = std::clamp(levelIndex, 0, static_cast<int>(layers.size()) - 1);
  Collapse(k);
  // With k = 3, layer 2 falls after 0.1 s, layer 1 after 0.2 s and the ground layer after 0.3 s.
  for (int i = k - 1; i >= 0; --i) GInvoke::Delay(*this, [this, i] { Collapse(i); }, (k - i) * 0.1f);
}

// May run again for the same layer: bodies already freed stay free.
void Tower::Collapse(int index) {
  LayerStruct& layer = layers[index];
  for (const Ref<Rigidbody>& body : layer.rigidbodies)
    if (body) body->SetIsKinematic(false);
  // A label an earlier collapse took is simply gone.
  if (layer.text) Object().GetEngine().Destroy(layer.text->Object());
}

// One body still kinematic means the layer stands; bodies that are gone count as fallen. A layer
// without registered bodies, as before Start, reports false, and an index out of range throws from
// at().
bool Tower::LayerFallen(int index) const {
  const LayerStruct& layer = layers.at(index);
  for (const Ref<Rigidbody>& body : layer.rigidbodies)
    if (body && body->IsKinematic()) return false;
  return !layer.rigidbodies.empty();
}

}  // namespace shardshot::EndGame
