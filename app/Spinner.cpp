/*
 * Turns an object by elapsed time, summing absolute steps so reversed spins still count.
 */
#include "app/Spinner.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace shardshot {

void Spinner::Update() {
  float step = degreesPerSecond * Time::Get().deltaTime;
  _turned += std::abs(step);
  GetTransform().Rotate({0, step, 0});
}

}  // namespace shardshot
