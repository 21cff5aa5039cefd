// The OpenGL renderer on an offscreen context (no display): a small lit scene drawn and
// read back, checked with loose pixel tests rather than a golden image.

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/render/render.h"
#include "tests/support/test_engine.h"

namespace ts {
namespace {

// Draws scenes into an offscreen OpenGL frame, reads the pixels back and compares colours at
// chosen places with loose margins. A test loads a scene, steps the engine so changes take effect,
// then captures; the capture fills the fixture's pixel buffer, which the colour lookups read. The
// sky constant repeats the camera's clear colour in the street scene, so the two must change
// together. A second fixture draws on every step instead of on request, to count the warnings
// given when no camera is enabled. Where no context can be made, the tests are skipped.
const Color kSky{0.4f, 0.6f, 0.9f, 1.0f};

class RenderGlTest : public test::EngineTest {
 protected:
  void SetUp() override {
    registerRenderComponents();
    EngineTest::SetUp();
    RenderOptions o;
    o.backend = RenderBackendKind::Offscreen;
    o.width = 320;
    o.height = 180;
    if (!installRender(engine(), o)) {
      GTEST_SKIP() << "no offscreen OpenGL here: " << log->dump();
    }
  }

  // Ground, three coloured boxes, a white sphere lit from the upper left, sky clear colour.
  void loadStreet() {
    ASSERT_TRUE(loadSceneText(R"({"objects": [
      {"name": "Cam", "tag": "MainCamera", "position": [0, 3, -8], "rotation": [15, 0, 0],
       "components": [{"type": "Camera", "fields": {"clearColor": [0.4, 0.6, 0.9]}}]},
      {"name": "Sun", "rotation": [50, 60, 0],
       "components": [{"type": "Light", "fields": {"color": [1, 1, 1], "ambient": [0.15, 0.15, 0.15]}}]},
      {"name": "Ground", "components": [
        {"type": "MeshFilter", "fields": {"primitive": "Plane"}},
        {"type": "MeshRenderer", "fields": {"materials": [{"color": [0.3, 0.5, 0.3], "texture": "textures/checker"}]}}]},
      {"name": "RedBox", "position": [-2.5, 0.5, 0], "components": [
        {"type": "MeshFilter", "fields": {"primitive": "Box"}},
        {"type": "MeshRenderer", "fields": {"materials": [{"color": [0.9, 0.1, 0.1]}]}}]},
      {"name": "BlueBox", "position": [2.5, 0.5, 0], "components": [
        {"type": "MeshFilter", "fields": {"primitive": "Box"}},
        {"type": "MeshRenderer", "fields": {"materials": [{"color": [0.1, 0.2, 0.9]}]}}]},
      {"name": "YellowBox", "position": [0, 0.25, -3], "scale": 0.5, "components": [
        {"type": "MeshFilter", "fields": {"primitive": "Box"}},
        {"type": "MeshRenderer", "fields": {"materials": [{"color": [0.9, 0.9, 0.1]}]}}]},
      {"name": "Ball", "position": [0, 1.5, 2], "scale": 2, "components": [
        {"type": "MeshFilter", "fields": {"primitive": "Sphere"}},
        {"type": "MeshRenderer", "fields": {"materials": [{"color": [1, 1, 1]}]}}]}
    ]})"));
  }

  // Needs a capture first. Coordinates have their origin at the top left and are clamped to the
  // frame. In a frame 320 wide, pixel (30, 30) starts at byte (30 * 320 + 30) * 4 = 38520. Alpha
  // is reported as 1 whatever was drawn.
  Color at(Vec2 p) const {
    int x = std::clamp(static_cast<int>(p.x), 0, w - 1), y = std::clamp(static_cast<int>(p.y), 0, h - 1);
    const uint8_t* q = &px[(static_cast<size_t>(y) * w + x) * 4];
    return Color{q[0] / 255.0f, q[1] / 255.0f, q[2] / 255.0f, 1};
  }
  // Projects the object's centre through the main camera and drops the depth, so the result can go
  // straight into at(). It gives the place on screen even if something nearer covers it.
  Vec2 screenOf(const char* object) {
    return Vec2(Camera::main(engine())->worldToScreenPoint(world().find(object)->position()));
  }
  // Replaces the pixels of the previous capture, so colours to be compared across captures have to
  // be copied out first.
  void capture() {
    Renderer* r = engine().system<Renderer>();
    ASSERT_TRUE(r->capture(engine(), px, w, h));
    ASSERT_EQ(w, 320);
    ASSERT_EQ(h, 180);
  }

  std::vector<uint8_t> px;
  int w = 0, h = 0;
};

float brightness(Color c) { return c.r + c.g + c.b; }

TEST_F(RenderGlTest, StreetSceneDrawsSkyBoxesAndALitSphere) {
  loadStreet();
  step(2);
  Renderer* r = engine().system<Renderer>();
  EXPECT_TRUE(r->hasGl());
  EXPECT_EQ(r->stats().drawCalls, 0) << "offscreen runs draw only captured frames";
  capture();

  // Sky along the top row.
  for (float x : {5.0f, 160.0f, 315.0f}) {
    Color c = at({x, 2});
    EXPECT_NEAR(c.r, kSky.r, 0.02f);
    EXPECT_NEAR(c.g, kSky.g, 0.02f);
    EXPECT_NEAR(c.b, kSky.b, 0.02f);
  }
  // Each box's pixels where the camera puts it, in its own colour.
  Color red = at(screenOf("RedBox"));
  // Ratios between channels are used because white light dims the three alike: the shade of a face
  // may vary while red stays well above green and blue.
  EXPECT_GT(red.r, 0.3f);
  EXPECT_GT(red.r, 2 * red.g);
  EXPECT_GT(red.r, 2 * red.b);
  Color blue = at(screenOf("BlueBox"));
  EXPECT_GT(blue.b, 0.3f);
  EXPECT_GT(blue.b, 2 * blue.r);
  Color yellow = at(screenOf("YellowBox"));
  EXPECT_GT(yellow.r, 2 * yellow.b);
  EXPECT_GT(yellow.g, 2 * yellow.b);
  // Ground below the boxes, neither sky nor box: greenish.
  Color ground = at({160, 175});
  EXPECT_GT(ground.g, ground.r);
  EXPECT_GT(ground.g, ground.b);
  // The sphere is lit on the side facing the light (which shines from its left, above).
  Vec2 ball = screenOf("Ball");
  // Screen y grows downwards, so the offset (-12, -8) is up and to the left, towards the light.
  Color lit = at(ball + Vec2(-12, -8)), dark = at(ball + Vec2(12, 8));
  EXPECT_GT(brightness(lit), brightness(dark) + 0.5f);
  // Identical meshes share one instanced draw: ground, the three boxes, the sphere.
  EXPECT_EQ(r->stats().drawCalls, 3);
  // Counts objects, not draws: five renderers in three draw calls.
  EXPECT_EQ(r->stats().drawnRenderers, 5);

  // Set the variable to a path to keep the picture for a look by eye; unset, nothing is written.
  if (const char* keep = std::getenv("RENDER_TEST_SCREENSHOT")) {
    EXPECT_TRUE(r->captureToPng(engine(), keep));
  }
}

TEST_F(RenderGlTest, MaterialChangesAndSwitchedOffRenderersShowInTheFrame) {
  loadStreet();
  step();
  auto* red = world().find("RedBox")->getComponent<MeshRenderer>();
  auto* blue = world().find("BlueBox")->getComponent<MeshRenderer>();
  // material() gives this box a copy of its own, so the new colour stays with it.
  red->material()->color = Color{0.1f, 0.9f, 0.1f, 1};
  blue->setEnabled(false);
  step();
  capture();
  Color nowGreen = at(screenOf("RedBox"));
  EXPECT_GT(nowGreen.g, 2 * nowGreen.r);
  Color behindBlue = at(screenOf("BlueBox"));
  // With the box gone, its place shows what lies behind, where blue does not stand out; the box's
  // own colour has 0.9 blue against 0.2 green.
  EXPECT_LT(behindBlue.b, behindBlue.g + 0.2f) << "the switched-off box is gone";
  EXPECT_EQ(engine().system<Renderer>()->stats().drawnRenderers, 4);
}

TEST_F(RenderGlTest, FogTintsFarSurfacesButNotTheSky) {
  loadStreet();
  auto* sun = world().find("Sun")->getComponent<Light>();
  step();
  capture();
  const Color nearBefore = at({160, 175});
  sun->fog = true;
  // Magenta has no green, so fog raises red minus green, and that difference serves below as the
  // measure of the tint.
  sun->fogColor = Color{1, 0, 1, 1};
  // Fog starts at the camera, so even the nearest ground gets a little of it.
  sun->fogStart = 0;
  sun->fogEnd = 20;
  step();
  capture();
  if (const char* keep = std::getenv("RENDER_TEST_FOG_SCREENSHOT")) {
    EXPECT_TRUE(engine().system<Renderer>()->captureToPng(engine(), keep));
  }
  // Far ground (just below the horizon, left of the ball) is tinted more than near ground.
  Color far = at({80, 100}), nearAfter = at({160, 175});
  EXPECT_GT(far.r - far.g, nearAfter.r - nearAfter.g + 0.2f);
  EXPECT_GT(nearAfter.r - nearAfter.g, nearBefore.r - nearBefore.g) << "near ground is tinted a little";
  EXPECT_NEAR(at({160, 2}).g, kSky.g, 0.02f) << "the clear colour is not fogged";
}

TEST_F(RenderGlTest, OverlaysDrawOverTheSceneWithTexturesAndClips) {
  loadStreet();
  // One magenta and one cyan texel. Nearest filtering keeps them from blending, so each half of
  // the textured quad shows a pure colour.
  auto tex = Texture::fromPixels(2, 1, std::vector<uint8_t>{255, 0, 255, 255, 0, 255, 255, 255}.data());
  tex->filter = TextureFilter::Nearest;
  // The callback runs when a frame is drawn, not here. It holds the texture by reference and
  // passes a raw pointer, so the texture must live until the last capture.
  addOverlay(engine(), [&](Draw2D& d) {
    d.drawQuad(Vec4(10, 10, 40, 40), Color{1, 0, 1, 1});
    d.drawQuad(Vec4(60, 10, 40, 20), Color{1, 1, 1, 1}, tex.get());
    // Quads and clips are x, y, width and height. The clip covers x 120 to 130 and y 10 to 20 of a
    // quad that spans x 110 to 150, so (125, 15) is painted and (115, 15) still shows the sky.
    d.pushClip(Vec4(120, 10, 10, 10));
    d.drawQuad(Vec4(110, 0, 40, 40), Color{1, 1, 0, 1});
    d.popClip();
    d.drawQuad(Vec4(200, 10, 40, 40), Color{1, 1, 1, 0.5f});
  });
  step();
  capture();
  Color magenta = at({30, 30});
  EXPECT_GT(magenta.r, 0.95f);
  EXPECT_LT(magenta.g, 0.05f);
  EXPECT_GT(magenta.b, 0.95f);
  Color left = at({70, 20}), right = at({90, 20});
  EXPECT_GT(left.r, 0.95f);
  EXPECT_LT(left.g, 0.05f);
  EXPECT_LT(right.r, 0.05f);
  EXPECT_GT(right.g, 0.95f);
  EXPECT_GT(at({125, 15}).g, 0.95f) << "inside the clip";
  EXPECT_NEAR(at({115, 15}).r, kSky.r, 0.02f) << "outside the clip";
  Color half = at({220, 12});  // half-white over sky
  // Half white over the sky's red: (1 + 0.4) / 2 = 0.7.
  EXPECT_NEAR(half.r, (1 + kSky.r) / 2, 0.03f);
  EXPECT_GE(engine().system<Renderer>()->stats().overlayDrawCalls, 3);
}

// Regions updated after a texture reached the GPU show in the next frame drawn, the rest
// of it unchanged; new pixels of the whole texture (a new size too) replace it all.
TEST_F(RenderGlTest, UpdatedTextureRegionsShowInTheNextFrame) {
  loadStreet();
  std::vector<uint8_t> red(4 * 4 * 4, 0);
  for (size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = 255;
  auto tex = Texture::fromPixels(4, 4, red.data());
  tex->filter = TextureFilter::Nearest;
  addOverlay(engine(), [&](Draw2D& d) { d.drawQuad(Vec4(0, 0, 80, 80), Color{1, 1, 1, 1}, tex.get()); });
  // Texel (column, row) of the 4 x 4 texture as drawn 20 pixels a texel.
  auto texel = [&](int x, int y) { return at({x * 20.0f + 10.0f, y * 20.0f + 10.0f}); };
  auto is = [](Color c, float r, float g, float b) {
    return std::abs(c.r - r) < 0.05f && std::abs(c.g - g) < 0.05f && std::abs(c.b - b) < 0.05f;
  };
  step();
  capture();
  EXPECT_TRUE(is(texel(3, 3), 1, 0, 0));
  // Two regions before the next draw: both go up (in the box around them).
  const std::vector<uint8_t> green = {0, 255, 0, 255, 0, 255, 0, 255}, blue = {0, 0, 255, 255};
  tex->updateRegion(1, 0, 2, 1, green.data());
  tex->updateRegion(3, 2, 1, 1, blue.data());
  step();
  capture();
  EXPECT_TRUE(is(texel(0, 0), 1, 0, 0));
  EXPECT_TRUE(is(texel(1, 0), 0, 1, 0));
  EXPECT_TRUE(is(texel(2, 0), 0, 1, 0));
  EXPECT_TRUE(is(texel(3, 2), 0, 0, 1));
  EXPECT_TRUE(is(texel(0, 2), 1, 0, 0)) << "inside the box around the regions, not updated";
  EXPECT_TRUE(is(texel(3, 3), 1, 0, 0));
  // A region after a frame with no change: only it changes.
  tex->updateRegion(0, 3, 1, 1, blue.data());
  step();
  capture();
  EXPECT_TRUE(is(texel(0, 3), 0, 0, 1));
  EXPECT_TRUE(is(texel(1, 0), 0, 1, 0));
  // New pixels of another size replace the GPU copy whole.
  const std::vector<uint8_t> white2(2 * 2 * 4, 255);
  tex->setPixels(2, 2, white2.data());
  step();
  capture();
  EXPECT_TRUE(is(texel(0, 3), 1, 1, 1));
  EXPECT_TRUE(is(texel(3, 0), 1, 1, 1));
}

TEST_F(RenderGlTest, ScreenshotFileIsAPngOfTheFrame) {
  loadStreet();
  step();
  auto file = tmp / "shot.png";
  ASSERT_TRUE(engine().system<Renderer>()->captureToPng(engine(), file.string())) << log->dump();
  std::string error;
  auto back = Texture::loadFile(file, error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->width(), 320);
  EXPECT_EQ(back->height(), 180);
  // Row 1 is at the top of the picture, so finding sky here also shows the file is not upside
  // down.
  EXPECT_NEAR(back->pixel(160, 1).b, kSky.b, 0.02f);
  EXPECT_EQ(Screen::size(engine()), Vec2(320, 180));
  // A missing folder is not created: the call returns false and logs an error.
  EXPECT_FALSE(engine().system<Renderer>()->captureToPng(engine(), (tmp / "no_dir" / "x.png").string()));
  EXPECT_TRUE(log->hasError("cannot write")) << log->dump();
}

// Drawn every frame, as a window is.
class RenderEveryFrameTest : public test::EngineTest {
 protected:
  void SetUp() override {
    registerRenderComponents();
    EngineTest::SetUp();
    RenderOptions o;
    o.backend = RenderBackendKind::Offscreen;
    o.width = 64;
    o.height = 36;
    // Makes each step draw a frame, so a warning tied to drawing can appear without a capture.
    o.drawEveryFrame = true;
    if (!installRender(engine(), o)) {
      GTEST_SKIP() << "no offscreen OpenGL here: " << log->dump();
    }
  }
  int noCameraWarnings() const { return log->count(LogLevel::Warning, "renderer: no enabled camera"); }
};

TEST_F(RenderEveryFrameTest, AFrameDrawnWithoutACameraWarnsOnce) {
  step(3);
  EXPECT_EQ(noCameraWarnings(), 0) << "nothing to draw but the overlays: no camera needed";
  // One renderer and a camera that is switched off: now there is something to draw and nothing to
  // draw it with.
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"name": "Cam", "position": [0, 0, -5],
     "components": [{"type": "Camera", "enabled": false, "fields": {"clearColor": [1, 0.5, 0]}}]},
    {"name": "Box", "components": [{"type": "MeshFilter", "fields": {"primitive": "Box"}}, {"type": "MeshRenderer"}]}]})"));
  step(5);
  // Five frames without a camera give one line, not five.
  EXPECT_EQ(noCameraWarnings(), 1) << log->dump();
  EXPECT_EQ(log->count(LogLevel::Warning), 1) << "the one line, nothing else: " << log->dump();
  EXPECT_TRUE(log->hasWarning("1 renderers are not drawn")) << log->dump();

  // With a camera the frame shows the scene, and no more warnings come.
  Camera* cam = world().find("Cam")->getComponent<Camera>();
  cam->setEnabled(true);
  step(3);
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(engine().system<Renderer>()->capture(engine(), px, w, h));
  // The first byte is the red of the top left pixel; the clear colour's red of 1 gives about 255,
  // and a frame that was never cleared to it would fall short.
  EXPECT_GT(px[0], 200) << "the camera's clear colour, not black";
  EXPECT_EQ(noCameraWarnings(), 1);

  // The camera goes away again (a scene without one): one more warning, then quiet.
  cam->setEnabled(false);
  step(5);
  // Drawing with a camera in between arms the warning again, so it comes once for each spell
  // without one, not once per run.
  EXPECT_EQ(noCameraWarnings(), 2) << log->dump();
}

}  // namespace
}  // namespace ts
