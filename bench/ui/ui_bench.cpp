// Toolkit costs on a busy HUD: 120 buttons with labels and icons, four fill bars and a
// text block, laid out and drawn once per frame, and a pointer hit test.

#include <memory>
#include <string>

#include "bench/support/figures.h"
#include "platform/core/core.h"
#include "platform/ui/ui.h"

namespace {

using namespace ts;

// Counts what would be sent to the GPU.
class CountingDraw2D : public Draw2D {
 public:
  // Two thirds of the 1920x1080 reference resolution on both axes, so width and height give the
  // same scale ratio.
  Vec2 screenSize() const override { return Vec2(1280, 720); }
  // Takes an unindexed list in which three vertices make one triangle, and only adds to the
  // tallies; the texture is ignored.
  void drawTriangles(const Texture*, std::span<const Vertex2D> v) override {
    triangles += static_cast<int64_t>(v.size() / 3);
    ++calls;
  }
  void pushClip(Vec4) override {}
  void popClip() override {}
  int64_t triangles = 0, calls = 0;
};

// ui is a plain pointer to the system installed on engine, so it is for use only while engine
// lives. Returning a Hud moves the unique_ptr and leaves the Engine at its address.
struct Hud {
  std::unique_ptr<Engine> engine;
  UiSystem* ui = nullptr;
};

// Builds a new engine and scene on each call. The benchmarks call it ahead of their timed loop, so
// none of this set-up is in the figures.
Hud makeHud() {
  Log::setConsole(false);
  registerUiComponents();
  EngineConfig c;
  c.dataDir = std::filesystem::temp_directory_path() / "titanshift-bench";
  Hud h{std::make_unique<Engine>(c)};
  h.ui = &installUi(*h.engine);
  World& w = h.engine->world();
  GameObject* canvas = w.createObject("Canvas");
  canvas->addComponent<Canvas>();
  auto* scaler = canvas->addComponent<CanvasScaler>();
  scaler->referenceResolution = Vec2(1920, 1080);
  scaler->matchWidthOrHeight = 0.5f;
  GameObject* group = w.createObject("Controls", canvas);
  auto* gr = group->addComponent<RectTransform>();
  gr->anchorMin = Vec2(0);
  gr->anchorMax = Vec2(1);
  gr->setOffsetMin(Vec2(0));
  gr->setOffsetMax(Vec2(0));
  group->addComponent<ControlGroup>();
  // Twelve columns by ten rows. Button 119 is in column 11, row 9, at (1670, 920); with its 140x90
  // size it ends at (1810, 1010), still inside the reference resolution.
  for (int i = 0; i < 120; ++i) {
    GameObject* b = w.createObject("Btn" + std::to_string(i), group);
    auto* rt = b->addComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = Vec2(0, 0);
    rt->pivot = Vec2(0, 0);
    rt->anchoredPosition = Vec2(20.0f + static_cast<float>(i % 12) * 150.0f, 20.0f + static_cast<float>(i / 12) * 100.0f);
    rt->sizeDelta = Vec2(140, 90);
    b->addComponent<Image>();
    b->addComponent<Button>();
    GameObject* label = w.createObject("Label", b);
    auto* lr = label->addComponent<RectTransform>();
    lr->anchorMin = Vec2(0);
    lr->anchorMax = Vec2(1);
    lr->setOffsetMin(Vec2(0));
    lr->setOffsetMax(Vec2(0));
    auto* t = label->addComponent<Text>();
    // Every third label is Chinese: 40 of the 120 use the CJK face and 80 the Latin one, so both
    // faces are part of the measured load.
    t->text = i % 3 == 0 ? "金币不足" : "Button " + std::to_string(i);
    t->font = i % 3 == 0 ? FontFace::CJK : FontFace::Latin;
    t->fontSize = 28;
    t->alignment = TextAnchor::MiddleCenter;
  }
  for (int i = 0; i < 4; ++i) {
    GameObject* bar = w.createObject("Bar", canvas);
    auto* rt = bar->addComponent<RectTransform>();
    rt->anchoredPosition = Vec2(0, -300.0f + 40.0f * static_cast<float>(i));
    rt->sizeDelta = Vec2(600, 30);
    auto* img = bar->addComponent<Image>();
    img->type = ImageType::Filled;
    img->fillMethod = i == 3 ? FillMethod::Radial360 : FillMethod::Horizontal;
    img->fillAmount = 0.3f + 0.2f * static_cast<float>(i);
  }
  GameObject* intro = w.createObject("Intro", canvas);
  intro->addComponent<RectTransform>()->sizeDelta = Vec2(900, 300);
  intro->addComponent<Text>()->text =
      "Clear every enemy area of the district before the countdown runs out. Swap heroes, transform, and use the tornado.";
  // One 60 Hz step takes the new objects through a frame before a benchmark starts measuring.
  h.engine->frame(1.0f / 60.0f);
  return h;
}

void BM_UiDrawHud(benchmark::State& state) {
  Hud h = makeHud();
  CountingDraw2D d;
  h.ui->draw(d);  // glyphs rasterised once
  for (auto _ : state) h.ui->draw(d);
  // The warm-up draw is in the tally too, hence the extra one: 1000 iterations mean 1001 draws.
  state.counters["triangles"] = static_cast<double>(d.triangles) / static_cast<double>(state.iterations() + 1);
}
BENCHMARK(BM_UiDrawHud)->Unit(benchmark::kMicrosecond);

// Sweeps the point along y = 400 in steps of 7, from 0 up to 1204 and back to 0, so successive
// tests meet both buttons and gaps. DoNotOptimize keeps the otherwise unused result from being
// dropped.
void BM_UiHitTest(benchmark::State& state) {
  Hud h = makeHud();
  float x = 0;
  for (auto _ : state) {
    x = x > 1200 ? 0 : x + 7;
    benchmark::DoNotOptimize(h.ui->handlerAt(Vec2(x, 400)));
  }
}
BENCHMARK(BM_UiHitTest)->Unit(benchmark::kMicrosecond);

// Times the pointer injection together with the whole engine frame, not the hit test alone.
void BM_UiFrameWithPointer(benchmark::State& state) {
  Hud h = makeHud();
  float x = 0;
  for (auto _ : state) {
    x = x > 1200 ? 0 : x + 7;
    h.ui->injectPointer(Vec2(x, 400), true);
    h.engine->frame(1.0f / 60.0f);
  }
}
BENCHMARK(BM_UiFrameWithPointer)->Unit(benchmark::kMicrosecond);

}  // namespace

// The strings must match the benchmark function names; a name with no result, for instance one
// filtered out on the command line, prints -1.
int main(int argc, char** argv) {
  return ts::bench::runWithFigures(argc, argv, [](const ts::bench::FigureReporter& r) {
    ts::bench::figure("ui_draw_hud_us", r.micros("BM_UiDrawHud"));
    ts::bench::figure("ui_hit_test_us", r.micros("BM_UiHitTest"));
    ts::bench::figure("ui_frame_with_pointer_us", r.micros("BM_UiFrameWithPointer"));
  });
}
