// Render cost: one frame of 2,000 boxes at 1280x720 on the offscreen GL context: the
// engine frame (visibility), then the draw (batching, instanced draws) and its read-back.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/core/core.h"
#include "platform/render/render.h"

namespace ts {
namespace {

struct BoxCity {
  std::unique_ptr<Engine> engine;
  Renderer* renderer = nullptr;

  bool make(int boxes) {
    EngineConfig config;
    config.dataDir = std::filesystem::temp_directory_path() / "titanshift-render-bench";
    engine = std::make_unique<Engine>(config);
    RenderOptions o;
    o.backend = RenderBackendKind::Offscreen;
    o.width = 1280;
    o.height = 720;
    if (!installRender(*engine, o)) return false;
    renderer = engine->system<Renderer>();
    World& w = engine->world();
    GameObject* cam = w.createObject("Cam");
    cam->setTag("MainCamera");
    cam->setPosition(Vec3(0, 30, -60));
    cam->setEulerAngles(Vec3(25, 0, 0));
    cam->addComponent<Camera>()->clearColor = Color{0.4f, 0.6f, 0.9f, 1};
    w.createObject("Sun")->addComponent<Light>()->gameObject().setEulerAngles(Vec3(50, 30, 0));
    GameObject* ground = w.createObject("Ground");
    ground->setLocalScale(Vec3(12));
    ground->addComponent<MeshFilter>()->primitive = PrimitiveType::Plane;
    ground->addComponent<MeshRenderer>()->material()->color = Color{0.3f, 0.5f, 0.3f, 1};
    Random rng(7);
    std::vector<std::shared_ptr<Material>> looks;
    for (int i = 0; i < 8; ++i) {
      auto m = std::make_shared<Material>();
      m->color = Color{rng.value(), rng.value(), rng.value(), 1};
      looks.push_back(m);
    }
    const int side = 50;  // a 50 x 40 grid of boxes in front of the camera
    for (int i = 0; i < boxes; ++i) {
      GameObject* b = w.createObject("Box");
      b->setPosition(Vec3((i % side - side / 2) * 1.5f, 0.5f, (i / side) * 1.5f));
      b->setLocalScale(Vec3(1, 0.5f + rng.value() * 2, 1));
      b->addComponent<MeshFilter>()->primitive = PrimitiveType::Box;
      b->addComponent<MeshRenderer>()->setSharedMaterial(looks[i % looks.size()]);
    }
    engine->frame(1.0f / 60);
    return true;
  }
};

BoxCity& city() {
  static BoxCity c;
  return c;
}

void BM_Render2000Boxes(benchmark::State& state) {
  BoxCity& c = city();
  if (!c.engine && !c.make(2000)) {
    state.SkipWithError("no offscreen OpenGL context");
    return;
  }
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  for (auto _ : state) {
    // A game frame (visibility included), then its picture drawn and read back: the
    // read-back waits until the GPU (llvmpipe) has finished the frame.
    c.engine->frame(1.0f / 60);
    c.renderer->capture(*c.engine, px, w, h);
  }
  state.counters["draw_calls"] = c.renderer->stats().drawCalls;
  state.counters["drawn"] = c.renderer->stats().drawnRenderers;
}
BENCHMARK(BM_Render2000Boxes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_VisibilityOnly2000Boxes(benchmark::State& state) {
  BoxCity& c = city();
  if (!c.engine && !c.make(2000)) {
    state.SkipWithError("no offscreen OpenGL context");
    return;
  }
  for (auto _ : state) c.renderer->updateVisibility(*c.engine);
}
BENCHMARK(BM_VisibilityOnly2000Boxes)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ts

int main(int argc, char** argv) {
  ts::Log::setConsole(false);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // Headline figures from a fixed run of frames, timed here so they print on their own.
  ts::BoxCity& c = ts::city();
  if (c.engine) {
    using Clock = std::chrono::steady_clock;
    const int frames = 30;
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    auto t0 = Clock::now();
    for (int i = 0; i < frames; ++i) {
      c.engine->frame(1.0f / 60);
      c.renderer->capture(*c.engine, px, w, h);
    }
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / frames;
    std::printf("FIGURE render_2000_boxes_ms %.3f\n", ms);
    std::printf("FIGURE render_2000_boxes_draw_calls %d\n", c.renderer->stats().drawCalls);
    c.engine.reset();
  }
  benchmark::Shutdown();
  return 0;
}
