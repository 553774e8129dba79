/*
 * Throws particles, moves them and turns them into cube instances for drawing. Emit fixes each
 * particle's direction, speed, spin and lifetime from random draws; Update then ages them through
 * Simulate, which also removes the dead, and AppendInstances reads what is left. Gravity, drag,
 * sizes and glow are read from the burst each time, so changing them also affects particles
 * already flying.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/render/RenderFrame.h"

namespace shardshot {

// Each case sets only what differs from the defaults: Explosion keeps the spread of 180 and so
// throws every way, and Confetti stays opaque.
ParticleBurst ParticleBurst::Preset(ParticlePreset preset) {
  ParticleBurst b;
  switch (preset) {
    case ParticlePreset::Custom:
      break;
    case ParticlePreset::Explosion:
      b.count = 48;
      b.lifetimeMin = 0.5f, b.lifetimeMax = 1.1f;
      b.speedMin = 3, b.speedMax = 9;
      b.radius = 0.2f;
      b.gravity = 6;
      b.drag = 1.5f;
      b.sizeStart = 0.35f, b.sizeEnd = 0.05f;
      b.spin = 360;
      b.colors = {{1.0f, 0.88f, 0.35f, 1}, {1.0f, 0.52f, 0.1f, 1}, {0.75f, 0.18f, 0.06f, 0.9f}, {0.2f, 0.17f, 0.17f, 0}};
      b.glow = 0.6f;
      b.blend = BlendMode::Transparent;
      break;
    case ParticlePreset::MuzzleFlash:
      b.count = 10;
      b.lifetimeMin = 0.05f, b.lifetimeMax = 0.12f;
      b.speedMin = 2, b.speedMax = 6;
      b.spread = 25;
      b.sizeStart = 0.18f, b.sizeEnd = 0.02f;
      b.spin = 720;
      b.colors = {{1.0f, 1.0f, 0.85f, 1}, {1.0f, 0.75f, 0.25f, 0.6f}};
      b.glow = 1.0f;
      b.blend = BlendMode::Additive;
      break;
    case ParticlePreset::Sparks:
      b.count = 24;
      b.lifetimeMin = 0.3f, b.lifetimeMax = 0.7f;
      b.speedMin = 4, b.speedMax = 10;
      b.spread = 70;
      b.gravity = 12;
      b.sizeStart = 0.07f, b.sizeEnd = 0.02f;
      b.spin = 720;
      b.colors = {{1.0f, 0.95f, 0.6f, 1}, {1.0f, 0.55f, 0.1f, 1}};
      b.glow = 1.0f;
      b.blend = BlendMode::Additive;
      break;
    case ParticlePreset::Smoke:
      b.count = 16;
      b.lifetimeMin = 1.2f, b.lifetimeMax = 2.2f;
      b.speedMin = 0.3f, b.speedMax = 1.2f;
      b.radius = 0.3f;
      b.gravity = -0.8f;  // smoke rises
      b.drag = 0.8f;
      b.sizeStart = 0.3f, b.sizeEnd = 0.9f;
      b.spin = 60;
      b.colors = {{0.42f, 0.42f, 0.46f, 0.65f}, {0.6f, 0.6f, 0.64f, 0}};
      b.lit = true;
      b.blend = BlendMode::Transparent;
      break;
    case ParticlePreset::Confetti:
      b.count = 60;
      b.lifetimeMin = 1.5f, b.lifetimeMax = 2.5f;
      b.speedMin = 4, b.speedMax = 8;
      b.spread = 35;
      b.gravity = 5;
      b.drag = 1.2f;
      b.sizeStart = 0.12f, b.sizeEnd = 0.12f;
      b.sizeJitter = 0.2f;
      b.spin = 540;
      b.colors = {{1.0f, 0.3f, 0.4f, 1}, {1.0f, 0.8f, 0.2f, 1}, {0.3f, 0.85f, 0.4f, 1},
                  {0.3f, 0.6f, 1.0f, 1}, {0.8f, 0.4f, 1.0f, 1}};
      b.randomColor = true;
      b.lit = true;
      b.glow = 0.2f;
      break;
  }
  return b;
}

void ParticleBurst::Describe(Fields& f) {
  f("count", count, Between(0, 10000));
  f("lifetimeMin", lifetimeMin, Between(0, 60));
  f("lifetimeMax", lifetimeMax, Between(0, 60));
  f("speedMin", speedMin, Between(0, 1000));
  f("speedMax", speedMax, Between(0, 1000));
  f("spread", spread, Between(0, 180));
  f("radius", radius, Between(0, 1000));
  f("gravity", gravity, Between(-1000, 1000));
  f("drag", drag, Between(0, 100));
  f("sizeStart", sizeStart, Between(0, 100));
  f("sizeEnd", sizeEnd, Between(0, 100));
  f("sizeJitter", sizeJitter, Between(0, 1));
  f("spin", spin, Between(0, 3600));
  f("colors", colors, Between(0, 1));
  f("randomColor", randomColor);
  f("lit", lit);
  f("glow", glow, Between(0, 100));
  f("blend", blend);
}

uint32_t ParticleSystem::NextSeed() {
  static uint32_t counter = 12345;
  // Every system gets its own seed, stepping from the last: the first is 12345 + 7919 = 20264.
  return counter += 7919;
}

void ParticleSystem::Describe(Fields& f) {
  f("preset", _preset);
  // This must come before "burst" is read, or the preset would overwrite the single values
  // authored there. Custom leaves the burst as it was.
  if (f.Reading() && _preset != ParticlePreset::Custom) burst = ParticleBurst::Preset(_preset);
  f("burst", burst);
  f("playOnStart", playOnStart);
  f("repeatInterval", repeatInterval, Between(0, 3600));
  f("destroyWhenDone", destroyWhenDone);
}

void ParticleSystem::Start() {
  if (playOnStart) Play();
}

float ParticleSystem::Random01() { return std::uniform_real_distribution<float>(0, 1)(_random); }

void ParticleSystem::Emit(int count) {
  _played = true;
  _sinceBurst = 0;
  const Transform& t = GetTransform();
  Vec3 origin = t.Position();
  Quat rotation = t.Rotation();
  // The cosine bounds z below: a spread of 180 gives -1 and the whole sphere, 90 gives 0 and the
  // forward half.
  float cosSpread = std::cos(std::clamp(burst.spread, 0.0f, 180.0f) * math::Deg2Rad);
  for (int i = 0; i < count; ++i) {
    Particle p;
    // A direction uniform over the spherical cap around +z, then turned to the object.
    float z = 1 - Random01() * (1 - cosSpread);
    float phi = 2 * math::Pi * Random01();
    // Rounding could take 1 - z * z just below zero, and the root would then be NaN.
    float r = std::sqrt(std::max(0.0f, 1 - z * z));
    Vec3 dir = rotation * Vec3(r * std::cos(phi), r * std::sin(phi), z);
    // The offset lies along the direction of flight, so particles always move straight out from
    // the origin at first. The distance is drawn evenly, which makes them denser near the centre.
    p.position = origin + dir * (burst.radius * Random01());
    p.velocity = dir * glm::mix(burst.speedMin, burst.speedMax, Random01());
    p.axis = math::SafeNormalize(Vec3(Random01() - 0.5f, Random01() - 0.5f, Random01() - 0.5f));
    // Three draws close to 0.5 can leave no usable axis, so up stands in.
    if (p.axis == Vec3(0)) p.axis = math::Up;
    p.angle = 360 * Random01();
    p.spinRate = burst.spin * (Random01() * 2 - 1);
    // The floor keeps the lifetime above zero, because ColorOf and AppendInstances divide by it.
    p.lifetime = std::max(0.01f, glm::mix(burst.lifetimeMin, burst.lifetimeMax, Random01()));
    p.size = 1 + burst.sizeJitter * (Random01() * 2 - 1);
    // With 5 colours a draw of 0.5 gives 2.5, so index 2. The remainder wraps a draw that rounds
    // up to 1 back to index 0.
    p.colorIndex = burst.colors.empty() ? 0 : static_cast<int>(Random01() * burst.colors.size()) % burst.colors.size();
    _particles.push_back(p);
  }
}

void ParticleSystem::Simulate(float dt) {
  // With drag 1.5 and a step of 0.02 s, 0.97 of the velocity stays. Without the floor, a step
  // where drag * dt exceeds 1 would throw particles backwards.
  float keep = std::max(0.0f, 1 - burst.drag * dt);
  for (Particle& p : _particles) {
    p.age += dt;
    p.velocity.y -= burst.gravity * dt;
    p.velocity *= keep;
    // The position uses the velocity just updated, so gravity and drag act within the same step.
    p.position += p.velocity * dt;
    p.angle += p.spinRate * dt;
  }
  std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime; });
}

void ParticleSystem::Update() {
  Simulate(Time::Get().deltaTime);
  _sinceBurst += Time::Get().deltaTime;
  // Nothing repeats until a first burst has played. Emit sets the timer back to zero, so time past
  // the interval is not carried over: an interval of 1 with frames of 0.3 s fires every 1.2 s.
  if (repeatInterval > 0 && _played && _sinceBurst >= repeatInterval) Play();
  // Without the _played check, an object waiting for its first burst would be destroyed at once,
  // as its list is still empty.
  if (destroyWhenDone && _played && repeatInterval <= 0 && _particles.empty()) Object().GetEngine().Destroy(Object());
}

Color ParticleSystem::ColorOf(const Particle& p) const {
  if (burst.colors.empty()) return Color(1);
  float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
  if (burst.randomColor) {
    Color c = burst.colors[p.colorIndex];
    // Alpha holds until 80% of the life, then falls to zero: at t = 0.9 half of it is left.
    c.w *= 1 - std::clamp((t - 0.8f) / 0.2f, 0.0f, 1.0f);
    return c;
  }
  if (burst.colors.size() == 1) return burst.colors[0];
  float x = t * (burst.colors.size() - 1);
  // With 4 colours, t = 0.5 gives x = 1.5 and blends keys 1 and 2 equally. At t = 1, x is 3 but i
  // is held at 2, so i + 1 stays in range and the weight of 1 gives the last key.
  auto i = std::min(static_cast<size_t>(x), burst.colors.size() - 2);
  return glm::mix(burst.colors[i], burst.colors[i + 1], x - i);
}

void ParticleSystem::AppendInstances(std::vector<InstanceData>& out) const {
  for (const Particle& p : _particles) {
    float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    float size = glm::mix(burst.sizeStart, burst.sizeEnd, t) * p.size;
    // A particle shrunk to nothing is not drawn, but it stays in the list until its lifetime ends.
    if (size <= 0) continue;
    Color c = ColorOf(p);
    InstanceData& d = out.emplace_back();
    d.model = math::Compose(p.position, math::AngleAxis(p.angle, p.axis), Vec3(size));
    d.color = c;
    // The fourth component is not alpha but how much lighting applies: MergeCopies uses it to mix
    // between the plain and the lit colour.
    d.emissive = Vec4(Vec3(c) * burst.glow, burst.lit ? 1.0f : 0.0f);
  }
}

}  // namespace shardshot
