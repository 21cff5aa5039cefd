// Cost of moving 100 navigation agents across a 100 x 100 m floor scattered with
// obstacles (one 60 Hz crowd update per iteration), and of building that mesh.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/support/figures.h"
#include "platform/core/core.h"
#include "platform/nav/nav.h"

namespace {

using namespace ts;

// Builds a seeded floor with obstacles, then times the crowd update and the mesh build on it
// separately. The constructor does all the preparation: surfaces first, then the mesh, then agents
// placed on it, one engine frame, and finally their goals. Both benchmarks share this set-up and
// differ in the agent count and in the call they repeat.
struct Scene {
  std::unique_ptr<Engine> engine;
  NavSystem* nav = nullptr;
  std::vector<NavAgent*> agents;
  explicit Scene(int agentCount) {
    Log::setConsole(false);
    registerNavComponents();
    EngineConfig cfg;
    // Layout, start points and goals all draw from the engine's generator, so adding or reordering
    // a draw changes the scene being measured.
    cfg.seed = 7;
    engine = std::make_unique<Engine>(cfg);
    nav = &installNav(*engine);
    World& w = engine->world();
    GameObject* floor = w.createObject("Floor");
    // Centred at -0.1 with a thickness of 0.2, the floor has its top at y = 0, the height used for
    // start points and goals.
    floor->setPosition({0, -0.1f, 0});
    floor->addComponent<NavSurface>()->size = {100, 0.2f, 100};
    Random& rng = engine->random();
    for (int i = 0; i < 40; ++i) {
      GameObject* box = w.createObject("Block" + std::to_string(i));
      box->setPosition({rng.range(-45.0f, 45.0f), 1.0f, rng.range(-45.0f, 45.0f)});
      box->setEulerAngles({0, rng.range(0.0f, 90.0f), 0});
      auto* s = box->addComponent<NavSurface>();
      s->size = {rng.range(1.0f, 6.0f), 2.0f, rng.range(1.0f, 6.0f)};
      s->walkable = false;
    }
    nav->build(*engine);
    for (int i = 0; i < agentCount; ++i) {
      GameObject* o = w.createObject("Agent" + std::to_string(i));
      Vec3 p;
      nav->samplePosition({rng.range(-45.0f, 45.0f), 0, rng.range(-45.0f, 45.0f)}, 10.0f, p);
      o->setPosition(p);
      agents.push_back(o->addComponent<NavAgent>());
    }
    engine->runFrames(1);
    for (NavAgent* a : agents) retarget(*a);
  }
  void retarget(NavAgent& a) {
    Random& rng = engine->random();
    a.setDestination({rng.range(-45.0f, 45.0f), 0, rng.range(-45.0f, 45.0f)});
  }
};

void BM_Nav100Agents(benchmark::State& state) {
  Scene scene(100);
  int frame = 0;
  for (auto _ : state) {
    // Calling the system directly leaves the rest of the engine frame out of the timing; the
    // retargeting below is still counted.
    scene.nav->onAnimate(*scene.engine, 1.0f / 60.0f);
    // New goals for agents that stopped, a few per frame, as a patrol would.
    if (++frame % 10 == 0)
      for (NavAgent* a : scene.agents)
        if (glm::length(a->velocity()) < 0.05f) scene.retarget(*a);
  }
  state.counters["agents"] = static_cast<double>(scene.nav->activeAgentCount());
}
BENCHMARK(BM_Nav100Agents)->Unit(benchmark::kMicrosecond);

void BM_NavMeshBuild(benchmark::State& state) {
  // With no agents, the loop rebuilds only the floor and its 40 blocks; the constructor's own
  // build is not timed.
  Scene scene(0);
  for (auto _ : state) scene.nav->build(*scene.engine);
  state.counters["polygons"] = scene.nav->polygonCount();
}
BENCHMARK(BM_NavMeshBuild)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return ts::bench::runWithFigures(argc, argv, [](const ts::bench::FigureReporter& r) {
    ts::bench::figure("nav_100_agents_us", r.micros("BM_Nav100Agents"));
    ts::bench::figure("nav_mesh_build_us", r.micros("BM_NavMeshBuild"));
  });
}
