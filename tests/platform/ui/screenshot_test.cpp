// A small UI over a 3D scene drawn headless: through the renderer's offscreen OpenGL path
// and through the CPU Draw2D. Checked with loose pixel tests; set UI_TEST_SCREENSHOT to a
// folder to keep the pictures.

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/render/render.h"
#include "platform/ui/cpu_draw2d.h"
#include "tests/platform/ui/ui_fixture.h"

namespace ts::test {
namespace {

const Color kPanel{0.12f, 0.16f, 0.3f, 1.0f};

float distance(Color a, Color b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

struct Picture {
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  Color at(int x, int y) const {
    const uint8_t* q = &px[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
    return {q[0] / 255.0f, q[1] / 255.0f, q[2] / 255.0f, 1.0f};
  }
  // Fraction of the pixels of a rectangle that satisfy `pred`.
  template <class F>
  float share(Vec4 r, F pred) const {
    int hit = 0, all = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.w); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.z); ++x, ++all)
        if (pred(at(x, y))) ++hit;
    return all ? static_cast<float>(hit) / static_cast<float>(all) : 0.0f;
  }
};

class Screenshot : public UiTest {
 protected:
  void SetUp() override {
    registerRenderComponents();
    UiTest::SetUp();
  }
  void loadScreen() {
    ASSERT_TRUE(engine().scenes().loadNow((testDataDir() / "ui_screen.json").string())) << log->dump();
    step();
  }
  Vec4 rectOf(const char* path) { return get<RectTransform>(path)->screenRect(); }

  // The checks both drawing paths must pass: text pixels differ from the panel where the
  // label is, the panel colour shows around it, the button is green, the bar fills 40%.
  void checkPicture(const Picture& p) {
    Vec4 panel = rectOf("Canvas/Store");
    Vec4 message = rectOf("Canvas/Store/Message");
    Vec4 button = rectOf("Canvas/Store/OkBtn");
    Vec4 bar = rectOf("Canvas/Store/Coins");
    // Panel colour between the label and the button, left of the bar's end.
    Color plain = p.at(static_cast<int>(panel.x + panel.z * 0.75f), static_cast<int>(button.y - 6));
    EXPECT_LT(distance(plain, kPanel), 0.15f);
    // The label: a good share of its middle band is glyph colour, not panel colour.
    Vec4 band(message.x + message.z * 0.2f, message.y + message.w * 0.3f, message.z * 0.6f, message.w * 0.4f);
    float ink = p.share(band, [](Color c) { return c.r > 0.6f && c.g > 0.5f && c.b < 0.5f; });
    float panelShare = p.share(band, [](Color c) { return distance(c, kPanel) < 0.15f; });
    EXPECT_GT(ink, 0.08f);
    EXPECT_GT(panelShare, 0.2f);  // strokes, not a filled block
    // The button's middle is green (its label sits in the centre, so look off-centre).
    Color b = p.at(static_cast<int>(button.x + button.z * 0.1f), static_cast<int>(button.y + button.w * 0.5f));
    EXPECT_GT(b.g, 0.5f);
    EXPECT_LT(b.r, 0.4f);
    // The coin bar is filled 40% from the left.
    Color filled = p.at(static_cast<int>(bar.x + bar.z * 0.2f), static_cast<int>(bar.y + bar.w * 0.5f));
    Color empty = p.at(static_cast<int>(bar.x + bar.z * 0.6f), static_cast<int>(bar.y + bar.w * 0.5f));
    EXPECT_GT(filled.r, 0.8f);
    EXPECT_LT(distance(empty, kPanel), 0.15f);
    // Rounded corners: the very corner pixel of the panel shows what is behind it.
    EXPECT_GT(distance(p.at(static_cast<int>(panel.x) + 1, static_cast<int>(panel.y) + 1), kPanel), 0.2f);
  }

  void keep(const Picture& p, const char* name) {
    if (const char* dir = std::getenv("UI_TEST_SCREENSHOT")) {
      EXPECT_TRUE(writePng(std::filesystem::path(dir) / name, p.w, p.h, p.px));
    }
  }
};

TEST_F(Screenshot, OffscreenRendererDrawsTheUiOverTheScene) {
  RenderOptions o;
  o.backend = RenderBackendKind::Offscreen;
  o.width = 960;
  o.height = 540;
  if (!installRender(engine(), o)) GTEST_SKIP() << "no offscreen OpenGL here: " << log->dump();
  loadScreen();
  Picture p;
  ASSERT_TRUE(engine().system<Renderer>()->capture(engine(), p.px, p.w, p.h));
  ASSERT_EQ(p.w, 960);
  ASSERT_NEAR(get<Canvas>("Canvas")->scaleFactor(), 0.75f, 1e-5f);
  checkPicture(p);
  // The 3D scene shows outside the panel: sky above, ground below.
  Color sky = p.at(20, 10);
  EXPECT_GT(sky.b, 0.7f);
  EXPECT_LT(sky.r, 0.6f);
  auto file = tmp / "ui_screen.png";
  ASSERT_TRUE(engine().system<Renderer>()->captureToPng(engine(), file.string()));
  EXPECT_GT(std::filesystem::file_size(file), 1000u);
  keep(p, "ui_screen_gl.png");
}

TEST_F(Screenshot, CpuDrawingGivesTheSamePicture) {
  ui->setScreenSizeOverride(Vec2(960, 540));
  loadScreen();
  CpuDraw2D d(960, 540, Color{0.4f, 0.6f, 0.9f, 1.0f});
  ui->draw(d);
  Picture p{d.pixels(), d.width(), d.height()};
  checkPicture(p);
  keep(p, "ui_screen_cpu.png");
}

}  // namespace
}  // namespace ts::test
