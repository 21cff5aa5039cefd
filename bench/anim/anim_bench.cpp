// Cost of the animation phase: 100 robot rigs (17 joints each) running the heroes' shared
// graph, each in a different part of its locomotion blend, one 60 Hz frame per iteration.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/support/figures.h"
#include "platform/anim/anim.h"
#include "platform/core/core.h"

namespace {

using namespace ts;

// Each row is a joint and its parent's path from the root. Rows must list parents before children,
// because the path is looked up among objects already made and the result is used unchecked.
GameObject* makeRig(World& world, const std::string& name) {
  GameObject* root = world.createObject(name);
  const char* joints[][2] = {
      {"Hips", ""}, {"Spine", "Hips"}, {"Chest", "Hips/Spine"}, {"Neck", "Hips/Spine/Chest"},
      {"Head", "Hips/Spine/Chest/Neck"}, {"LeftArm", "Hips/Spine/Chest"}, {"LeftForearm", "Hips/Spine/Chest/LeftArm"},
      {"LeftHand", "Hips/Spine/Chest/LeftArm/LeftForearm"}, {"RightArm", "Hips/Spine/Chest"},
      {"RightForearm", "Hips/Spine/Chest/RightArm"}, {"RightHand", "Hips/Spine/Chest/RightArm/RightForearm"},
      {"LeftUpLeg", "Hips"}, {"LeftLeg", "Hips/LeftUpLeg"}, {"LeftFoot", "Hips/LeftUpLeg/LeftLeg"},
      {"RightUpLeg", "Hips"}, {"RightLeg", "Hips/RightUpLeg"}, {"RightFoot", "Hips/RightUpLeg/RightLeg"}};
  for (const auto& j : joints) world.createObject(j[0], *j[1] ? root->findChild(j[1]) : root);
  return root;
}

// Set-up shared by both benchmarks. The system and animator pointers are borrowed and are valid
// only while the engine lives.
struct Scene {
  std::unique_ptr<Engine> engine;
  AnimSystem* system = nullptr;
  std::vector<Animator*> animators;
  explicit Scene(int rigs) {
    Log::setConsole(false);  // the graph's combat hooks are not registered here
    registerAnimComponents();
    engine = std::make_unique<Engine>();
    system = &installAnim(*engine);
    auto controller = engine->resources().load<AnimController>("anim/robot/robot");
    Random& rng = engine->random();
    for (int i = 0; i < rigs; ++i) {
      GameObject* o = makeRig(engine->world(), "Robot" + std::to_string(i));
      // Lays the rigs out ten to a row, two units apart: rig 37 stands at x 14, z 6.
      o->setPosition({static_cast<float>(i % 10) * 2.0f, 0.0f, static_cast<float>(i / 10) * 2.0f});
      auto* a = o->addComponent<Animator>();
      a->setController(controller);
      a->setRootMotion(true);
      a->setFloat("Forward", rng.range(0.0f, 1.0f));
      a->setFloat("Turn", rng.range(-0.5f, 0.5f));
      animators.push_back(a);
    }
    // These frames run before timing starts, which keeps first-frame work out of the result.
    engine->runFrames(2);
  }
};

void BM_Anim100Rigs(benchmark::State& state) {
  Scene scene(100);
  // Calls the animation system directly, so the rest of an engine frame is not measured.
  for (auto _ : state) scene.system->onAnimate(*scene.engine, 1.0f / 60.0f);
  // Read from the system rather than written as 100, so the report shows how many it counted.
  state.counters["rigs"] = static_cast<double>(scene.system->lastCount());
}
BENCHMARK(BM_Anim100Rigs)->Unit(benchmark::kMicrosecond);

// The same rigs switching states: a trigger every frame on a tenth of them.
void BM_Anim100RigsTransitions(benchmark::State& state) {
  Scene scene(100);
  int frame = 0;
  for (auto _ : state) {
    // Frame 0 takes rigs 0, 10, up to 90, and frame 1 takes 1, 11, up to 91. Each rig's flag thus
    // flips every tenth frame.
    for (size_t i = static_cast<size_t>(frame % 10); i < scene.animators.size(); i += 10) {
      Animator* a = scene.animators[i];
      a->setBool("Melee", !a->getBool("Melee"));
    }
    scene.system->onAnimate(*scene.engine, 1.0f / 60.0f);
    ++frame;
  }
}
BENCHMARK(BM_Anim100RigsTransitions)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return ts::bench::runWithFigures(argc, argv, [](const ts::bench::FigureReporter& r) {
    // The lookup is by text, so renaming the benchmark function means changing this string too.
    ts::bench::figure("anim_100_rigs_us", r.micros("BM_Anim100Rigs"));
  });
}
