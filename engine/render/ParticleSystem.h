#pragma once
// Bursts of small tumbling cubes: explosions, muzzle flashes, sparks, smoke and confetti. A burst
// throws `count` particles from the object's position into a cone around its forward; each one
// flies with gravity and drag, spins, shrinks or grows, and takes its colour from the colour
// keys over its life. Particles live in world space and follow scaled game time, so slow motion
// slows them too. They use their own random numbers and never disturb the game's sequence.
#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Material.h"

namespace shardshot {

struct InstanceData;

enum class ParticlePreset { Custom, Explosion, MuzzleFlash, Sparks, Smoke, Confetti };
template <>
struct EnumNames<ParticlePreset> {
  static constexpr std::array names{"Custom", "Explosion", "MuzzleFlash", "Sparks", "Smoke", "Confetti"};
};

struct ParticleBurst {
  int count = 24;
  float lifetimeMin = 0.5f;
  float lifetimeMax = 1.0f;
  float speedMin = 2;
  float speedMax = 5;
  float spread = 180;  // half-angle of the cone around forward, degrees; 180 throws every way
  float radius = 0;    // particles start anywhere in a ball of this radius
  float gravity = 0;   // downward acceleration, units/s²
  float drag = 0;      // share of the velocity lost per second
  float sizeStart = 0.2f;
  float sizeEnd = 0.05f;
  float sizeJitter = 0.3f;  // each particle's size varies by up to this share
  float spin = 180;         // fastest tumble, degrees/s
  std::vector<Color> colors{Color(1)};  // over life, evenly spaced; alpha fades too
  bool randomColor = false;  // each particle keeps one of the colours instead, fading out at the end
  bool lit = false;
  float glow = 0;  // share of the colour added as emission
  BlendMode blend = BlendMode::Opaque;

  /// The settings of a named preset (Custom gives the defaults above).
  static ParticleBurst Preset(ParticlePreset preset);
  void Describe(Fields& f);
};

class ParticleSystem : public Component {
  SHARDSHOT_COMPONENT(ParticleSystem)
 public:
  struct Particle {
    Vec3 position{0};
    Vec3 velocity{0};
    Vec3 axis{0, 1, 0};
    float angle = 0;
    float spinRate = 0;
    float age = 0;
    float lifetime = 1;
    float size = 1;  // multiplies the burst's size over life
    int colorIndex = 0;
  };

  ParticleBurst burst;
  bool playOnStart = true;
  float repeatInterval = 0;  // seconds between bursts; 0 plays once
  bool destroyWhenDone = false;  // destroys the object once a single burst has died out

  ParticleSystem() = default;
  explicit ParticleSystem(ParticlePreset preset) : burst(ParticleBurst::Preset(preset)) {}

  /// Authored: "preset" fills the burst first, then "burst" overrides single values.
  void Describe(Fields& f) override;
  void Start() override;
  void Update() override;

  /// Throws one burst now.
  void Play() { Emit(burst.count); }
  /// Throws `count` particles now.
  void Emit(int count);
  /// Advances every particle by `dt` seconds (Update does this with the frame time).
  void Simulate(float dt);
  const std::vector<Particle>& Particles() const { return _particles; }
  /// Appends one instance (a cube pose, colour and glow) per living particle.
  void AppendInstances(std::vector<InstanceData>& out) const;

 private:
  float Random01();
  Color ColorOf(const Particle& p) const;

  ParticlePreset _preset = ParticlePreset::Custom;
  std::vector<Particle> _particles;
  float _sinceBurst = 0;
  bool _played = false;
  std::minstd_rand _random{NextSeed()};
  static uint32_t NextSeed();
};

}  // namespace shardshot
