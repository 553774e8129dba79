// The physics layer's cost: loose debris settling on the ground (through the engine's components
// and, side by side, as a plain Bullet loop over the same bodies, which gives the layer's
// overhead), the game's own world over 64 to 4,096 loose pieces (how a step's cost grows with
// them), and raycasts and sphere overlaps against a field of 5,000 colliders.
//
// Run with --benchmark_counters_tabular=true. The debris figures are milliseconds per step over the
// first five seconds after the drop (the busiest part: falling, landing, piling up), the fastest
// of the runs.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsTuning.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/startup/GamePhysics.h"

using namespace shardshot;

namespace {

constexpr int kDebris = 2000;
constexpr int kSettleSteps = 250;  // five seconds of fixed steps
constexpr float kStep = 0.02f;

// A fixed sequence of numbers in [0, 1), the same on every run.
struct Sequence {
  uint32_t state = 12345;
  float Next() {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) * (1.0f / 16777216.0f);
  }
};

struct Piece {
  Vec3 position;
  Vec3 size;
};

// Chips of 0.1 to 0.3 units scattered over a column 10 wide and 10 high above the ground.
std::vector<Piece> DebrisLayout(int count = kDebris) {
  Sequence r;
  std::vector<Piece> pieces;
  for (int i = 0; i < count; ++i) {
    Vec3 size(0.1f + 0.2f * r.Next(), 0.1f + 0.2f * r.Next(), 0.1f + 0.2f * r.Next());
    pieces.push_back({{10 * r.Next() - 5, 0.5f + 10 * r.Next(), 10 * r.Next() - 5}, size});
  }
  return pieces;
}

double Milliseconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

// A 100 x 100 ground and a box body on the debris layer for each piece of `layout`, placed in
// `world` (the engine's module) before any step.
std::vector<Rigidbody*> AddGroundAndDebris(Engine& engine, PhysicsWorld& world, const std::vector<Piece>& layout) {
  SceneObject& ground = engine.CreateObject("Ground");
  ground.SetLayer(Layers::Ground);
  ground.GetTransform().SetPosition({0, -0.5f, 0});
  ground.AddComponent<BoxCollider>(Vec3(0), Vec3(100, 1, 100));
  std::vector<Rigidbody*> bodies;
  for (const Piece& p : layout) {
    SceneObject& o = engine.CreateObject("Debris");
    o.SetLayer(Layers::Debris);
    o.GetTransform().SetPosition(p.position);
    o.AddComponent<BoxCollider>(Vec3(0), p.size);
    bodies.push_back(&o.AddComponent<Rigidbody>());
  }
  world.SyncTransforms();
  return bodies;
}

// The debris through the engine: objects with a BoxCollider and a Rigidbody on the debris layer,
// stepped by the physics module. Returns the mean milliseconds per step.
double SettleThroughEngine(const std::vector<Piece>& layout) {
  Engine engine;
  auto physics = std::make_unique<PhysicsWorld>();
  PhysicsWorld* world = physics.get();
  engine.AddModule(std::move(physics));
  AddGroundAndDebris(engine, *world, layout);  // places every body before the clock starts
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kSettleSteps; ++i) world->FixedStep(engine, kStep);
  double ms = Milliseconds(start);
  benchmark::DoNotOptimize(engine.Objects().back()->GetTransform().Position());
  return ms / kSettleSteps;
}

// The same bodies in Bullet alone, set up as the physics layer sets them up, with the loop a game
// needs at the least: step, then read back the pose of every body that moved.
double SettlePlainBullet(const std::vector<Piece>& layout) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity(btVector3(0, -9.81f, 0));
  world.setForceUpdateAllAabbs(false);
  btBoxShape groundShape(btVector3(50, 0.5f, 50));
  btCollisionObject ground;
  ground.setCollisionShape(&groundShape);
  ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
  ground.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
  ground.setFriction(kPhysicsFriction);
  ground.forceActivationState(ISLAND_SLEEPING);
  world.addCollisionObject(&ground);
  std::vector<std::unique_ptr<btBoxShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  const float angularDamping = 1 - std::pow(1 - 0.05f * kStep, 1 / kStep);  // angular drag 0.05
  for (const Piece& p : layout) {
    shapes.push_back(std::make_unique<btBoxShape>(btVector3(p.size.x, p.size.y, p.size.z) * 0.5f));
    btVector3 inertia;
    shapes.back()->calculateLocalInertia(1, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, shapes.back().get(), inertia);
    info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(p.position.x, p.position.y, p.position.z));
    auto body = std::make_unique<btRigidBody>(info);
    float thinnest = std::min({p.size.x, p.size.y, p.size.z});
    body->setCcdMotionThreshold(0.5f * thinnest);
    body->setCcdSweptSphereRadius(0.4f * thinnest);
    body->setFriction(kPhysicsFriction);
    body->setRestitution(0);
    body->setDamping(0, angularDamping);
    body->setSleepingThresholds(kSleepLinearSpeed, kSleepAngularSpeed);
    world.addRigidBody(body.get());
    bodies.push_back(std::move(body));
  }
  std::vector<btTransform> poses(bodies.size());
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kSettleSteps; ++i) {
    world.stepSimulation(kStep, 0);
    for (size_t b = 0; b < bodies.size(); ++b)
      if (bodies[b]->isActive()) poses[b] = bodies[b]->getWorldTransform();
  }
  double ms = Milliseconds(start);
  benchmark::DoNotOptimize(poses.data());
  for (auto& b : bodies) world.removeRigidBody(b.get());
  world.removeCollisionObject(&ground);
  return ms / kSettleSteps;
}

void BM_DebrisSettle(benchmark::State& state) {
  Log::SetQuiet(true);
  auto layout = DebrisLayout();
  double best = 1e30;
  for (auto _ : state) best = std::min(best, SettleThroughEngine(layout));
  state.counters["ms_per_step"] = best;
  state.counters["bodies"] = kDebris;
}
BENCHMARK(BM_DebrisSettle)->Unit(benchmark::kMillisecond)->Iterations(3);

// Both in turn, several times; the fastest run of each is compared, which keeps other work on
// the machine out of the ratio as far as possible.
void BM_DebrisOverheadOverPlainBullet(benchmark::State& state) {
  Log::SetQuiet(true);
  auto layout = DebrisLayout();
  double engine = 1e30, plain = 1e30;
  for (auto _ : state) {
    plain = std::min(plain, SettlePlainBullet(layout));
    engine = std::min(engine, SettleThroughEngine(layout));
  }
  state.counters["engine_ms_per_step"] = engine;
  state.counters["bullet_ms_per_step"] = plain;
  state.counters["ratio"] = engine / plain;
}
BENCHMARK(BM_DebrisOverheadOverPlainBullet)->Unit(benchmark::kMillisecond)->Iterations(8);

// Loose pieces as the game makes them when a shot or a death breaks them off: on the debris
// layer, a box and a body each, thrown outwards at 3 units a second from the middle of where they
// lie, in the game's world (MakeGamePhysics), where they land on the ground and pass through each
// other. The same 10 by 10 column whatever their number, as a crowd's pieces all fall in front of
// the rig. The iteration time is the stepping alone, five seconds of fixed steps from the throw;
// counters: milliseconds per step, microseconds per piece and step, and the bodies still awake at
// the end. Google Benchmark fits how the step's cost grows with the pieces.
void BM_GameDebris(benchmark::State& state) {
  Log::SetQuiet(true);
  const int count = static_cast<int>(state.range(0));
  const auto layout = DebrisLayout(count);
  double ms = 0;
  size_t awake = 0;
  for (auto _ : state) {
    Engine engine;
    auto physics = MakeGamePhysics();
    PhysicsWorld* world = physics.get();
    engine.AddModule(std::move(physics));
    const std::vector<Rigidbody*> bodies = AddGroundAndDebris(engine, *world, layout);
    for (size_t i = 0; i < bodies.size(); ++i) {
      const Vec3 out = layout[i].position - Vec3(0, 5, 0);
      bodies[i]->AddForce(3.0f * math::SafeNormalize(out), ForceMode::VelocityChange);
    }
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kSettleSteps; ++i) world->FixedStep(engine, kStep);
    ms = Milliseconds(start);
    state.SetIterationTime(ms / 1000);
    awake = static_cast<size_t>(std::count_if(bodies.begin(), bodies.end(), [](const Rigidbody* b) { return !b->IsSleeping(); }));
  }
  state.SetComplexityN(count);
  state.counters["ms_per_step"] = ms / kSettleSteps;
  state.counters["us_per_piece_step"] = 1000 * ms / kSettleSteps / count;
  state.counters["awake_at_end"] = static_cast<double>(awake);
}
BENCHMARK(BM_GameDebris)
    ->RangeMultiplier(4)
    ->Range(64, 4096)
    ->Complexity(benchmark::oN)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A field of 5,000 static boxes of 0.2 to 1.2 units over 100 x 20 x 100 units, a quarter of
// them on the enemy layer.
struct Field {
  std::unique_ptr<Engine> engine = std::make_unique<Engine>();
  PhysicsWorld* world = nullptr;
  Field() {
    Log::SetQuiet(true);
    auto physics = std::make_unique<PhysicsWorld>();
    world = physics.get();
    engine->AddModule(std::move(physics));
    Sequence r;
    for (int i = 0; i < 5000; ++i) {
      SceneObject& o = engine->CreateObject("Block");
      o.SetLayer(i % 4 == 0 ? Layers::Enemy : Layers::Default);
      o.GetTransform().SetPosition({100 * r.Next() - 50, 20 * r.Next(), 100 * r.Next() - 50});
      o.GetTransform().SetEulerAngles({0, 360 * r.Next(), 0});
      o.AddComponent<BoxCollider>(Vec3(0), Vec3(0.2f + r.Next(), 0.2f + r.Next(), 0.2f + r.Next()));
    }
    // A second of play, as in a level: the broadphase settles its trees while stepping.
    for (int i = 0; i < 50; ++i) world->FixedStep(*engine, kStep);
  }
};

void BM_Raycast5000Colliders(benchmark::State& state) {
  Field field;
  Sequence r;
  std::vector<std::pair<Vec3, Vec3>> rays;
  for (int i = 0; i < 1024; ++i) {
    Vec3 from(100 * r.Next() - 50, 25, 100 * r.Next() - 50);
    Vec3 to(100 * r.Next() - 50, 0, 100 * r.Next() - 50);
    rays.emplace_back(from, to - from);
  }
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    const auto& [origin, direction] = rays[i++ & 1023];
    auto hit = field.world->Raycast(origin, direction, 200, Layers::All);
    hits += hit.has_value();
    benchmark::DoNotOptimize(hit);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["hit_share"] = static_cast<double>(hits) / state.iterations();
}
BENCHMARK(BM_Raycast5000Colliders);

void BM_OverlapSphere5000Colliders(benchmark::State& state) {
  Field field;
  Sequence r;
  std::vector<Vec3> centers;
  for (int i = 0; i < 1024; ++i) centers.emplace_back(100 * r.Next() - 50, 20 * r.Next(), 100 * r.Next() - 50);
  size_t i = 0, found = 0;
  for (auto _ : state) {
    auto colliders = field.world->OverlapSphere(centers[i++ & 1023], 3, Layers::All, 150);
    found += colliders.size();
    benchmark::DoNotOptimize(colliders);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["found_per_query"] = static_cast<double>(found) / state.iterations();
}
BENCHMARK(BM_OverlapSphere5000Colliders);

}  // namespace

BENCHMARK_MAIN();
