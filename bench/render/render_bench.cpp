// Render cost on the offscreen GL context at 1280x720, each frame the engine step
// (visibility), the draw (batching, instanced draws, shadow pass, sky) and its read-back:
// 2,000 boxes; a synthetic city block of a few hundred props from a dozen meshes with
// shadows; and the headline, the KitDemo scene's own view (the city kit's models, the
// ranger, the taxi and the cat), with every module the scene uses installed.
// Set RENDER_BENCH_SCREENSHOT to a PNG file to keep a picture of the KitDemo view, and
// RENDER_BENCH_KITDEMO_ONLY to time the KitDemo view alone.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "app/register_all.h"
#include "platform/anim/anim.h"
#include "platform/core/core.h"
#include "platform/input/input.h"
#include "platform/nav/nav.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

namespace ts {
namespace {

// A fresh engine with the offscreen renderer at 1280x720 (`multisamples` as RenderOptions
// takes it); the renderer, or nullptr without an offscreen OpenGL context.
Renderer* makeOffscreenEngine(std::unique_ptr<Engine>& engine, int multisamples = -1) {
  EngineConfig config;
  config.dataDir = std::filesystem::temp_directory_path() / "titanshift-render-bench";
  engine = std::make_unique<Engine>(config);
  RenderOptions o;
  o.backend = RenderBackendKind::Offscreen;
  o.width = 1280;
  o.height = 720;
  o.multisamples = multisamples;
  // RENDER_BENCH_SHADOW_TAPS=4 draws the shadows as a GPU does (as every renderer did
  // before a software rasteriser's default became 2 look-ups), for a figure side by side.
  if (const char* taps = std::getenv("RENDER_BENCH_SHADOW_TAPS")) o.shadowTaps = std::atoi(taps);
  if (!installRender(*engine, o)) return nullptr;
  return engine->system<Renderer>();
}

struct BoxCity {
  std::unique_ptr<Engine> engine;
  Renderer* renderer = nullptr;

  bool make(int boxes) {
    renderer = makeOffscreenEngine(engine);
    if (!renderer) return false;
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


// The KitDemo scene as the game shows it, at 1280x720 with shadows.
struct KitDemoView {
  std::unique_ptr<Engine> engine;
  Renderer* renderer = nullptr;

  bool make() {
    registerAllComponents();
    renderer = makeOffscreenEngine(engine);
    if (!renderer) return false;
    installPhysics(*engine);
    installAnim(*engine);
    installNav(*engine);
    installInput(*engine);
    if (!engine->scenes().loadNow("KitDemo")) return false;
    // Past the first frames' one-off work (uploads, the navigation mesh).
    for (int i = 0; i < 30; ++i) engine->frame(1.0f / 60);
    return true;
  }
};

BoxCity& city() {
  static BoxCity c;
  return c;
}

// ---- A city block ----

// Flat-shaded geometry for the block's props: every face keeps its own vertices and
// normal, as low-poly art comes out of the modelling tool.
struct FlatMesh {
  MeshData d;
  Vec3 centre{0.0f};
  // A face given as a convex outline, turned to face away from the mesh's centre.
  void face(std::vector<Vec3> p) {
    Vec3 mid(0.0f);
    for (Vec3 v : p) mid += v / static_cast<float>(p.size());
    Vec3 n = glm::normalize(glm::cross(p[1] - p[0], p[2] - p[0]));
    if (glm::dot(n, mid - centre) < 0) {
      std::reverse(p.begin(), p.end());
      n = -n;
    }
    const auto base = static_cast<uint32_t>(d.positions.size());
    for (Vec3 v : p) {
      d.positions.push_back(v);
      d.normals.push_back(n);
      d.uvs.push_back(Vec2(v.x + v.z, v.y));
    }
    for (uint32_t i = 1; i + 1 < p.size(); ++i) d.indices.insert(d.indices.end(), {base, base + i, base + i + 1});
  }
  void box(Vec3 lo, Vec3 hi) {
    const Vec3 old = centre;
    centre = (lo + hi) * 0.5f;
    auto c = [&](int i) { return Vec3(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z); };
    face({c(0), c(1), c(3), c(2)});
    face({c(4), c(5), c(7), c(6)});
    face({c(0), c(1), c(5), c(4)});
    face({c(2), c(3), c(7), c(6)});
    face({c(0), c(2), c(6), c(4)});
    face({c(1), c(3), c(7), c(5)});
    centre = old;
  }
  // An upright prism on a regular polygon (radius r, from y0 to y1), optionally tapering.
  void prism(int sides, float r0, float r1, float y0, float y1, float turn = 0.0f) {
    const Vec3 old = centre;
    centre = Vec3(0, (y0 + y1) * 0.5f, 0);
    std::vector<Vec3> bottom, top;
    for (int i = 0; i < sides; ++i) {
      const float a = turn + 6.2831853f * static_cast<float>(i) / static_cast<float>(sides);
      bottom.push_back(Vec3(std::cos(a) * r0, y0, std::sin(a) * r0));
      top.push_back(Vec3(std::cos(a) * r1, y1, std::sin(a) * r1));
    }
    for (int i = 0; i < sides; ++i) {
      const int j = (i + 1) % sides;
      if (r1 > 0) face({bottom[i], bottom[j], top[j], top[i]});
      else face({bottom[i], bottom[j], top[i]});
    }
    face(bottom);
    if (r1 > 0) face(top);
    centre = old;
  }
  std::shared_ptr<const Mesh> make(const char* name) { return std::make_shared<Mesh>(std::move(d), name); }
};

std::vector<std::shared_ptr<const Mesh>> cityMeshes() {
  std::vector<std::shared_ptr<const Mesh>> m;
  {  // 0: a house: walls and a gabled roof
    FlatMesh f;
    f.box(Vec3(-0.5f, 0, -0.5f), Vec3(0.5f, 0.7f, 0.5f));
    f.centre = Vec3(0, 0.8f, 0);
    const Vec3 a(-0.55f, 0.7f, -0.55f), b(0.55f, 0.7f, -0.55f), c(0.55f, 0.7f, 0.55f), d(-0.55f, 0.7f, 0.55f);
    const Vec3 r0(-0.55f, 1.05f, 0), r1(0.55f, 1.05f, 0);
    f.face({a, b, r1, r0});
    f.face({d, c, r1, r0});
    f.face({a, r0, d});
    f.face({b, r1, c});
    m.push_back(f.make("house"));
  }
  {  // 1: a tower block with a crown
    FlatMesh f;
    f.box(Vec3(-0.5f, 0, -0.5f), Vec3(0.5f, 0.92f, 0.5f));
    f.box(Vec3(-0.4f, 0.92f, -0.4f), Vec3(0.4f, 1.0f, 0.4f));
    m.push_back(f.make("tower"));
  }
  {  // 2: a car: body and cabin
    FlatMesh f;
    f.box(Vec3(-0.9f, 0.2f, -2.0f), Vec3(0.9f, 0.8f, 2.0f));
    f.centre = Vec3(0, 1.0f, 0);
    f.prism(4, 1.1f, 0.8f, 0.8f, 1.35f, 0.7853982f);
    m.push_back(f.make("car"));
  }
  {  // 3: a tree crown (a faceted cone) and 4: its trunk
    FlatMesh crown;
    crown.prism(7, 1.2f, 0.0f, 1.2f, 4.0f);
    m.push_back(crown.make("crown"));
    FlatMesh trunk;
    trunk.prism(5, 0.18f, 0.14f, 0.0f, 1.3f);
    m.push_back(trunk.make("trunk"));
  }
  {  // 5: a street lamp: post, arm and lantern
    FlatMesh f;
    f.prism(6, 0.09f, 0.07f, 0.0f, 4.5f);
    f.box(Vec3(-0.05f, 4.4f, 0), Vec3(0.05f, 4.5f, 1.0f));
    f.box(Vec3(-0.2f, 4.1f, 0.8f), Vec3(0.2f, 4.4f, 1.2f));
    m.push_back(f.make("lamp"));
  }
  {  // 6: a bench
    FlatMesh f;
    f.box(Vec3(-0.9f, 0.4f, -0.25f), Vec3(0.9f, 0.5f, 0.25f));
    f.box(Vec3(-0.9f, 0.5f, 0.2f), Vec3(0.9f, 1.0f, 0.28f));
    for (float x : {-0.8f, 0.7f}) f.box(Vec3(x, 0, -0.2f), Vec3(x + 0.1f, 0.4f, 0.2f));
    m.push_back(f.make("bench"));
  }
  {  // 7: a bollard
    FlatMesh f;
    f.prism(8, 0.15f, 0.15f, 0.0f, 0.8f);
    f.prism(8, 0.15f, 0.0f, 0.8f, 0.95f);
    m.push_back(f.make("bollard"));
  }
  {  // 8: a traffic cone
    FlatMesh f;
    f.box(Vec3(-0.25f, 0, -0.25f), Vec3(0.25f, 0.05f, 0.25f));
    f.prism(8, 0.18f, 0.03f, 0.05f, 0.7f);
    m.push_back(f.make("cone"));
  }
  {  // 9: a crate
    FlatMesh f;
    f.box(Vec3(-0.5f, 0, -0.5f), Vec3(0.5f, 1.0f, 0.5f));
    m.push_back(f.make("crate"));
  }
  // 10: road and pavement slabs, 11: a lane marking.
  m.push_back(Mesh::primitive(PrimitiveType::Box));
  m.push_back(Mesh::primitive(PrimitiveType::Quad));
  return m;
}

// A crossing of two streets with four blocks of houses and towers, pavements with lamps,
// trees, benches and bollards, parked and driving cars, seen from a follow camera.
struct CityBlock {
  std::unique_ptr<Engine> engine;
  Renderer* renderer = nullptr;
  int props = 0;

  bool make(int multisamples = -1, bool shadows = true) {
    renderer = makeOffscreenEngine(engine, multisamples);
    if (!renderer) return false;
    World& w = engine->world();
    GameObject* cam = w.createObject("Cam");
    cam->setTag("MainCamera");
    cam->setPosition(Vec3(-1, 7, -34));
    cam->setEulerAngles(Vec3(14, 8, 0));
    Camera* c = cam->addComponent<Camera>();
    c->clearMode = ClearMode::Sky;
    c->farClip = 400;
    GameObject* sunObj = w.createObject("Sun");
    sunObj->setEulerAngles(Vec3(48, -35, 0));
    Light* sun = sunObj->addComponent<Light>();
    sun->shadows = shadows;
    sun->fog = true;
    sun->fogColor = sun->skyHorizon;
    sun->fogStart = 60;
    sun->fogEnd = 220;

    auto meshes = cityMeshes();
    auto look = [](float r, float g, float b) {
      auto m = std::make_shared<Material>();
      m->color = Color{r, g, b, 1};
      return m;
    };
    auto road = look(0.32f, 0.33f, 0.36f), pavement = look(0.68f, 0.66f, 0.62f), grass = look(0.42f, 0.62f, 0.3f);
    auto white = look(0.95f, 0.95f, 0.92f), leaves = look(0.3f, 0.58f, 0.25f), bark = look(0.45f, 0.3f, 0.2f);
    auto metal = look(0.25f, 0.27f, 0.3f), wood = look(0.62f, 0.42f, 0.25f), orange = look(1.0f, 0.45f, 0.1f);
    std::vector<std::shared_ptr<Material>> walls = {look(0.93f, 0.78f, 0.55f), look(0.82f, 0.45f, 0.35f),
                                                    look(0.6f, 0.72f, 0.85f), look(0.9f, 0.9f, 0.82f)};
    std::vector<std::shared_ptr<Material>> paint = {look(0.85f, 0.15f, 0.12f), look(0.15f, 0.35f, 0.8f),
                                                    look(0.95f, 0.8f, 0.15f), look(0.9f, 0.9f, 0.9f)};
    Random rng(2024);
    auto put = [&](int mesh, const std::shared_ptr<Material>& mat, Vec3 pos, Vec3 scale, float yaw) {
      GameObject* o = w.createObject("Prop");
      o->setPosition(pos);
      o->setLocalScale(scale);
      o->setEulerAngles(Vec3(0, yaw, 0));
      o->addComponent<MeshFilter>()->setMesh(meshes[static_cast<size_t>(mesh)]);
      o->addComponent<MeshRenderer>()->setSharedMaterial(mat);
      ++props;
      return o;
    };
    // Ground: grass far out, two crossing roads with pavements.
    GameObject* g = w.createObject("Grass");
    g->setLocalScale(Vec3(40, 1, 40));
    g->addComponent<MeshFilter>()->primitive = PrimitiveType::Plane;
    g->addComponent<MeshRenderer>()->setSharedMaterial(grass);
    const float half = 60.0f;  // the block reaches this far from the crossing, metres
    for (int axis = 0; axis < 2; ++axis) {
      const Vec3 along = axis ? Vec3(1, 0, 0) : Vec3(0, 0, 1);
      const Vec3 across = axis ? Vec3(0, 0, 1) : Vec3(1, 0, 0);
      const float yaw = axis ? 90.0f : 0.0f;
      put(10, road, Vec3(0, 0.0f, 0), axis ? Vec3(2 * half, 0.06f + 0.01f * axis, 8) : Vec3(8, 0.06f, 2 * half), 0);
      for (float side : {-1.0f, 1.0f})
        put(10, pavement, across * (side * 5.5f) + Vec3(0, 0.075f, 0),
            axis ? Vec3(2 * half, 0.15f, 3) : Vec3(3, 0.15f, 2 * half), 0);
      // Lane markings, lamps, trees, benches and bollards along both sides.
      for (float t = -half + 3; t < half; t += 6.0f) {
        if (std::abs(t) < 7) continue;
        GameObject* mark = put(11, white, along * t + Vec3(0, 0.045f, 0), Vec3(0.25f, 2.5f, 1), yaw);
        mark->setEulerAngles(Vec3(90, yaw, 0));
        for (float side : {-1.0f, 1.0f}) {
          const Vec3 kerb = along * t + across * (side * 6.2f);
          const float faceRoad = yaw + (side > 0 ? -90.0f : 90.0f);
          const int kind = static_cast<int>(std::lround(t / 6.0f)) & 3;
          if (kind == 0) put(5, metal, kerb, Vec3(1), faceRoad);
          if (kind == 2) {
            put(4, bark, kerb + across * (side * 0.3f), Vec3(1), 0);
            put(3, leaves, kerb + across * (side * 0.3f), Vec3(1.0f + rng.value() * 0.3f), rng.range(0.0f, 360.0f));
          }
          if (kind == 1) put(6, wood, kerb + across * (side * 0.6f), Vec3(1), faceRoad + 180);
          if (kind == 3) {
            for (int b = 0; b < 3; ++b) put(7, metal, kerb + along * (static_cast<float>(b) - 1.0f), Vec3(1), 0);
          }
        }
      }
    }
    // Four blocks of buildings behind the pavements.
    for (float sx : {-1.0f, 1.0f})
      for (float sz : {-1.0f, 1.0f})
        for (float a = 10; a < half; a += 7.5f)
          for (float b = 10; b < 34; b += 8.0f) {
            const bool towerHere = rng.value() < 0.35f;
            const Vec3 pos(sx * (b + 0.5f), 0, sz * a);
            const auto& wall = walls[static_cast<size_t>(rng.range(0, static_cast<int>(walls.size())))];
            if (towerHere) put(1, wall, pos, Vec3(6, 10 + rng.value() * 14, 6), 0);
            else put(0, wall, pos, Vec3(6, 5 + rng.value() * 2, 6.5f), rng.value() < 0.5f ? 0.0f : 90.0f);
          }
    // Cars on the roads and parked along the kerbs, cones and crates at a roadwork.
    for (int i = 0; i < 40; ++i) {
      const bool ns = i % 2 == 0;
      const float t = rng.range(-half + 5, half - 5);
      if (std::abs(t) < 8) continue;
      const float lane = (i % 4 < 2 ? -1.0f : 1.0f) * (i % 3 == 0 ? 3.2f : 1.8f);
      const Vec3 pos = ns ? Vec3(lane, 0, t) : Vec3(t, 0, lane);
      put(2, paint[static_cast<size_t>(i) % paint.size()], pos, Vec3(1), ns ? (lane > 0 ? 0.0f : 180.0f)
                                                                           : (lane > 0 ? 90.0f : 270.0f));
    }
    for (int i = 0; i < 14; ++i) put(8, orange, Vec3(-2.5f + static_cast<float>(i % 7) * 0.9f, 0, -12.0f - static_cast<float>(i / 7) * 4), Vec3(1), 0);
    for (int i = 0; i < 12; ++i)
      put(9, wood, Vec3(5.0f + static_cast<float>(i % 3) * 1.1f, static_cast<float>(i / 6) * 1.0f, -16.0f + static_cast<float>(i / 3 % 2) * 1.1f),
          Vec3(1), rng.range(-10.0f, 10.0f));
    engine->frame(1.0f / 60);
    return true;
  }
};


// Arguments: samples per pixel, shadows on (1) or off (0).
void BM_RenderCityBlock(benchmark::State& state) {
  // Only one GL renderer lives at a time: each run makes its own.
  city().engine.reset();
  CityBlock c;
  if (!c.make(static_cast<int>(state.range(0)), state.range(1) != 0)) {
    state.SkipWithError("no offscreen OpenGL context");
    return;
  }
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  for (auto _ : state) {
    c.engine->frame(1.0f / 60);
    c.renderer->capture(*c.engine, px, w, h);
  }
  const RenderStats& s = c.renderer->stats();
  state.counters["draw_calls"] = s.drawCalls + s.shadowDrawCalls + s.depthDrawCalls;
  state.counters["drawn"] = s.drawnRenderers;
  state.counters["props"] = c.props;
}
BENCHMARK(BM_RenderCityBlock)
    ->Args({4, 1})
    ->Args({0, 1})
    ->Args({4, 0})
    ->Args({0, 0})
    ->ArgNames({"samples", "shadows"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);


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
  using ts::Engine;
  using ts::Renderer;
  // Headline figures from a fixed run of frames, timed here so they print on their own:
  // the median frame, so that a moment of load on a shared machine does not decide it.
  using Clock = std::chrono::steady_clock;
  // Also keeps the median of the game step alone (the engine frame without the draw) and the
  // main thread's processor time a frame: on a software rasteriser the vertex stage and the
  // triangles' set-up run there, the pixels on the rasteriser's own threads; and the whole
  // process's, which a busy machine disturbs less than the frame's time.
  double stepMs = 0, mainCpuMs = 0, allCpuMs = 0;
  // The same frame drawn and waited for, without reading the picture back: what a windowed
  // frame costs before it is shown (the read-back is the offscreen bench's own copy).
  auto drawnOnly = [](Engine& engine, Renderer& renderer) {
    const int frames = 60;
    std::vector<double> ms;
    for (int i = 0; i < frames; ++i) {
      auto t0 = Clock::now();
      engine.frame(1.0f / 60);
      renderer.drawNow(engine);
      renderer.finish();
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::nth_element(ms.begin(), ms.begin() + frames / 2, ms.end());
    return ms[frames / 2];
  };
  auto timed = [&stepMs, &mainCpuMs, &allCpuMs](Engine& engine, Renderer& renderer) {
    const int frames = 60;
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    std::vector<double> ms, step;
    timespec c0{}, c1{}, p0{}, p1{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c0);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &p0);
    for (int i = 0; i < frames; ++i) {
      auto t0 = Clock::now();
      engine.frame(1.0f / 60);
      auto t1 = Clock::now();
      renderer.capture(engine, px, w, h);
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      step.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c1);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &p1);
    allCpuMs = (static_cast<double>(p1.tv_sec - p0.tv_sec) * 1e3 + static_cast<double>(p1.tv_nsec - p0.tv_nsec) / 1e6) /
               frames;
    mainCpuMs = (static_cast<double>(c1.tv_sec - c0.tv_sec) * 1e3 + static_cast<double>(c1.tv_nsec - c0.tv_nsec) / 1e6) /
                frames;
    std::nth_element(step.begin(), step.begin() + frames / 2, step.end());
    stepMs = step[frames / 2];
    std::nth_element(ms.begin(), ms.begin() + frames / 2, ms.end());
    return ms[frames / 2];
  };
  ts::BoxCity& c = ts::city();
  if (c.engine) {  // made by its benchmark (unless a filter left it out)
    std::printf("FIGURE render_2000_boxes_ms %.3f\n", timed(*c.engine, *c.renderer));
    std::printf("FIGURE render_2000_boxes_draw_calls %d\n", c.renderer->stats().drawCalls);
    c.engine.reset();
  }
  // RENDER_BENCH_KITDEMO_ONLY=1 leaves out the synthetic block (for profiling the headline).
  const bool kitOnly = std::getenv("RENDER_BENCH_KITDEMO_ONLY") != nullptr;
  ts::CityBlock b;
  if (!kitOnly && b.make()) {
    std::printf("FIGURE render_synthetic_block_ms %.3f\n", timed(*b.engine, *b.renderer));
    const ts::RenderStats& s = b.renderer->stats();
    std::printf("FIGURE render_synthetic_block_draw_calls %d\n", s.drawCalls + s.shadowDrawCalls + s.depthDrawCalls);
    std::printf("synthetic block: %d props, %d drawn, %d shaded draws, %d depth draws, %d shadow draws, %d triangles\n",
                b.props, s.drawnRenderers, s.drawCalls, s.depthDrawCalls, s.shadowDrawCalls, s.triangles);
    b.engine.reset();
  }
  ts::KitDemoView k;
  if (k.make()) {
    std::printf("FIGURE render_city_block_ms %.3f\n", timed(*k.engine, *k.renderer));
    const ts::RenderStats& s = k.renderer->stats();
    std::printf("FIGURE render_city_block_without_readback_ms %.3f\n", drawnOnly(*k.engine, *k.renderer));
    std::printf("FIGURE render_city_block_draw_calls %d\n", s.drawCalls + s.shadowDrawCalls + s.depthDrawCalls);
    std::printf("KitDemo view: %d drawn, %d shaded draws, %d depth draws, %d shadow draws, %d triangles, "
                "%d depth triangles, %d shadow triangles; of a frame, %.3f ms the game step, %.3f ms of the main "
                "thread's processor, %.3f ms of all threads' processor\n",
                s.drawnRenderers, s.drawCalls, s.depthDrawCalls, s.shadowDrawCalls, s.triangles, s.depthTriangles,
                s.shadowTriangles, stepMs, mainCpuMs, allCpuMs);
    if (const char* shot = std::getenv("RENDER_BENCH_SCREENSHOT")) k.renderer->captureToPng(*k.engine, shot);
    k.engine.reset();
  } else {
    std::printf("KitDemo view: the scene did not load\n");
  }
  benchmark::Shutdown();
  return 0;
}
