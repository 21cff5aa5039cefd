// Physics costs: 500 boxes falling onto a ground plane for 600 physics steps through our
// layer (the real engine loop, one physics step per frame) against the same scene built
// directly in Bullet, and the cost of one sphere overlap and one ray among 1,000 bodies,
// each also against Bullet's own query on the same world.

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "bench/support/figures.h"
#include "platform/core/core.h"
#include "platform/physics/physics.h"

namespace {

using namespace ts;

constexpr int kBoxes = 500;
constexpr int kSteps = 600;
constexpr float kStep = 0.02f;

struct Placement {
  Vec3 position;
  float yawDegrees;
};

// 10 x 10 columns, 5 boxes high, a little jitter so that the piles topple (seeded).
std::vector<Placement> placements() {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> jitter(-0.2f, 0.2f), yaw(0.0f, 90.0f);
  std::vector<Placement> out;
  for (int i = 0; i < kBoxes; ++i) {
    const int x = i % 10, z = (i / 10) % 10, y = i / 100;
    out.push_back({{x * 1.6f - 8 + jitter(rng), 1.0f + y * 1.6f, z * 1.6f - 8 + jitter(rng)}, yaw(rng)});
  }
  return out;
}

std::unique_ptr<Engine> makeEngine() {
  Log::setConsole(false);
  registerPhysicsComponents();
  EngineConfig c;
  c.dataDir = std::filesystem::temp_directory_path() / "titanshift-bench";
  auto e = std::make_unique<Engine>(c);
  e->time().setFixedDeltaTime(kStep);
  installPhysics(*e);
  return e;
}

void buildLayerScene(Engine& e, const std::vector<Placement>& boxes) {
  GameObject* ground = e.world().createObject("Ground");
  ground->setPosition({0, -0.5f, 0});
  ground->addComponent<BoxShape>()->setSize({200, 1, 200});
  for (const Placement& p : boxes) {
    GameObject* o = e.world().createObject("Box");
    o->setPosition(p.position);
    o->setEulerAngles({0, p.yawDegrees, 0});
    o->addComponent<PhysicsBody>();
    o->addComponent<BoxShape>();
  }
}

// Seconds for kSteps frames of the boxes scene through our layer (setup not counted).
double runLayer(const std::vector<Placement>& boxes) {
  auto e = makeEngine();
  buildLayerScene(*e, boxes);
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kSteps; ++i) e->frame(kStep);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  benchmark::DoNotOptimize(e->world().roots().back()->position().y);
  return s;
}

// The same scene in plain Bullet, as a program using it directly would write it: default
// motion states, the same world and body settings as our layer (static boxes refreshed
// only when they move, friction, angular damping, sleep thresholds).
double runRawBullet(const std::vector<Placement>& boxes) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity(btVector3(0, -9.81f, 0));
  world.setForceUpdateAllAabbs(false);
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btDefaultMotionState>> states;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  auto add = [&](btCollisionShape* shape, float mass, const btTransform& t) {
    shapes.emplace_back(shape);
    states.push_back(std::make_unique<btDefaultMotionState>(t));
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, states.back().get(), shape, inertia);
    info.m_friction = 0.775f;
    info.m_linearSleepingThreshold = 0.1f;
    info.m_angularSleepingThreshold = 0.1f;
    info.m_angularDamping = 1.0f - std::exp(-0.05f);  // our bodies' default angular drag
    bodies.push_back(std::make_unique<btRigidBody>(info));
    world.addRigidBody(bodies.back().get());
  };
  add(new btBoxShape(btVector3(100, 0.5f, 100)), 0, btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
  for (const Placement& p : boxes) {
    btQuaternion q(btVector3(0, 1, 0), p.yawDegrees * SIMD_PI / 180.0f);
    add(new btBoxShape(btVector3(0.5f, 0.5f, 0.5f)), 1, btTransform(q, btVector3(p.position.x, p.position.y, p.position.z)));
  }
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kSteps; ++i) world.stepSimulation(kStep, 0);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  btTransform t;
  states.back()->getWorldTransform(t);
  benchmark::DoNotOptimize(t.getOrigin().y());
  for (auto& b : bodies) world.removeRigidBody(b.get());
  return s;
}

void BM_Fall500_Layer(benchmark::State& state) {
  const auto boxes = placements();
  for (auto _ : state) state.SetIterationTime(runLayer(boxes));
}
BENCHMARK(BM_Fall500_Layer)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_Fall500_RawBullet(benchmark::State& state) {
  const auto boxes = placements();
  for (auto _ : state) state.SetIterationTime(runRawBullet(boxes));
}
BENCHMARK(BM_Fall500_RawBullet)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// The ratio from runs taken in turns, best of each: other work on the machine slows both
// alike and is kept out as far as it can be.
double layerOverBullet() {
  const auto boxes = placements();
  double layer = 1e9, raw = 1e9;
  for (int i = 0; i < 5; ++i) {
    layer = std::min(layer, runLayer(boxes));
    raw = std::min(raw, runRawBullet(boxes));
  }
  return layer / raw;
}

// 1,000 boxes at rest over a 60 x 60 m floor.
Engine& queryWorld() {
  static std::unique_ptr<Engine> e = [] {
    auto en = makeEngine();
    GameObject* ground = en->world().createObject("Ground");
    ground->setPosition({0, -0.5f, 0});
    ground->addComponent<BoxShape>()->setSize({200, 1, 200});
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> xz(-30.0f, 30.0f);
    for (int i = 0; i < 1000; ++i) {
      GameObject* o = en->world().createObject("Box");
      o->setPosition({xz(rng), 0.5f, xz(rng)});
      o->addComponent<PhysicsBody>();
      o->addComponent<BoxShape>();
    }
    for (int i = 0; i < 50; ++i) en->frame(kStep);
    return en;
  }();
  return *e;
}

void BM_OverlapSphere_1000Bodies(benchmark::State& state) {
  PhysicsWorld& w = *queryWorld().system<PhysicsWorld>();
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> xz(-30.0f, 30.0f);
  size_t found = 0;
  for (auto _ : state) found += w.overlapSphere({xz(rng), 0.5f, xz(rng)}, 3.0f).size();
  state.counters["found_per_query"] = double(found) / double(state.iterations());
}
BENCHMARK(BM_OverlapSphere_1000Bodies)->Unit(benchmark::kMicrosecond);

void BM_Raycast_1000Bodies(benchmark::State& state) {
  PhysicsWorld& w = *queryWorld().system<PhysicsWorld>();
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> xz(-30.0f, 30.0f), angle(0.0f, 6.2831853f);
  int hits = 0;
  for (auto _ : state) {
    const float a = angle(rng);
    hits += w.raycast({xz(rng), 0.5f, xz(rng)}, {std::cos(a), 0, std::sin(a)}, 20.0f).has_value();
  }
  state.counters["hit_fraction"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_Raycast_1000Bodies)->Unit(benchmark::kMicrosecond);

// Our queries against Bullet's own on the same world, the same query points, taken in
// turns, best of each: closest-hit rays and sphere overlaps that gather what they touch.
constexpr int kQueries = 20000;

struct QueryPoints {
  std::vector<Vec3> origins, directions;
};

QueryPoints queryPoints(unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> xz(-30.0f, 30.0f), angle(0.0f, 6.2831853f);
  QueryPoints q;
  for (int i = 0; i < kQueries; ++i) {
    const float a = angle(rng);
    q.origins.push_back({xz(rng), 0.5f, xz(rng)});
    q.directions.push_back({std::cos(a), 0, std::sin(a)});
  }
  return q;
}

template <class Fn>
double timed(Fn&& fn) {
  const auto t0 = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double rayOverBullet() {
  PhysicsWorld& w = *queryWorld().system<PhysicsWorld>();
  btCollisionWorld& bt = w.bulletWorld();
  const QueryPoints q = queryPoints(5);
  double ours = 1e9, raw = 1e9;
  int hitsOurs = 0, hitsRaw = 0;
  for (int round = 0; round < 5; ++round) {
    ours = std::min(ours, timed([&] {
      for (int i = 0; i < kQueries; ++i) hitsOurs += w.raycast(q.origins[i], q.directions[i], 20.0f).has_value();
    }));
    raw = std::min(raw, timed([&] {
      for (int i = 0; i < kQueries; ++i) {
        const Vec3 to = q.origins[i] + q.directions[i] * 20.0f;
        const btVector3 from(q.origins[i].x, q.origins[i].y, q.origins[i].z), end(to.x, to.y, to.z);
        btCollisionWorld::ClosestRayResultCallback cb(from, end);
        bt.rayTest(from, end, cb);
        hitsRaw += cb.hasHit();
      }
    }));
  }
  benchmark::DoNotOptimize(hitsOurs + hitsRaw);
  return ours / raw;
}

// Gathers every object the probe touches, once each, as a program using Bullet directly would.
struct RawOverlap : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* probe = nullptr;
  std::vector<const btCollisionObject*> found;
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    if (cp.getDistance() > 0) return 0;
    const btCollisionObject* other = w0->getCollisionObject() == probe ? w1->getCollisionObject() : w0->getCollisionObject();
    if (std::find(found.begin(), found.end(), other) == found.end()) found.push_back(other);
    return 0;
  }
};

double overlapOverBullet() {
  PhysicsWorld& w = *queryWorld().system<PhysicsWorld>();
  btCollisionWorld& bt = w.bulletWorld();
  const QueryPoints q = queryPoints(3);
  double ours = 1e9, raw = 1e9;
  size_t foundOurs = 0, foundRaw = 0;
  for (int round = 0; round < 5; ++round) {
    ours = std::min(ours, timed([&] {
      for (int i = 0; i < kQueries; ++i) foundOurs += w.overlapSphere(q.origins[i], 3.0f).size();
    }));
    raw = std::min(raw, timed([&] {
      for (int i = 0; i < kQueries; ++i) {
        btSphereShape sphere(3.0f);
        btCollisionObject probe;
        probe.setCollisionShape(&sphere);
        probe.setWorldTransform(btTransform(btQuaternion::getIdentity(),
                                            btVector3(q.origins[i].x, q.origins[i].y, q.origins[i].z)));
        RawOverlap cb;
        cb.probe = &probe;
        bt.contactTest(&probe, cb);
        foundRaw += cb.found.size();
      }
    }));
  }
  benchmark::DoNotOptimize(foundOurs + foundRaw);
  return ours / raw;
}

}  // namespace

int main(int argc, char** argv) {
  return ts::bench::runWithFigures(argc, argv, [](const ts::bench::FigureReporter& r) {
    ts::bench::figure("physics_layer_over_bullet", layerOverBullet());
    ts::bench::figure("ray_query_over_bullet", rayOverBullet());
    ts::bench::figure("overlap_query_over_bullet", overlapOverBullet());
    ts::bench::figure("physics_500_boxes_600_steps_ms", r.micros("BM_Fall500_Layer/iterations:3/manual_time") / 1000.0);
    ts::bench::figure("overlap_query_us", r.micros("BM_OverlapSphere_1000Bodies"));
    ts::bench::figure("ray_query_us", r.micros("BM_Raycast_1000Bodies"));
  });
}
