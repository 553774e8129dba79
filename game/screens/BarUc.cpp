#include "game/screens/BarUc.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "game/level/LevelManager.h"

namespace shardshot {

void BarUc::Describe(Fields& f) {
  f("player", player);
  f("barTop", barTop);
}

void BarUc::Start() {
  // The HUD is its own template, so the rig it follows is found by its tag when not set.
  if (!player)
    if (SceneObject* rig = Object().GetEngine().FindWithTag("Player")) player = rig->GetTransformRef();
  // Segments light up as the rig advances; they start dark whatever the layout shows.
  for (auto& segment : barTop)
    if (segment) segment->SetEnabled(false);
  _cameraData = LevelManager::Instance().GetCameraData();
  const auto& points = _cameraData.cameraPoints;
  if (points.empty()) {
    Log::Error("BarUc on '{}': the level's path has no camera points", Object().Name());
    return;
  }
  _endPosition = points.back().position;
  _maxDistance = glm::distance(points.front().position, _endPosition);
}

void BarUc::Update() {
  if (!player || _cameraData.cameraPoints.empty()) return;
  // A path whose ends coincide counts as already walked.
  _fillAmount = _maxDistance > 0 ? glm::distance(player->Position(), _endPosition) / _maxDistance : 0.0f;
  const float lit = (1.0f - _fillAmount) * static_cast<float>(barTop.size());
  for (size_t k = 0; k < barTop.size() && static_cast<float>(k) < lit; ++k)
    if (barTop[k]) barTop[k]->SetEnabled(true);
}

}  // namespace shardshot
