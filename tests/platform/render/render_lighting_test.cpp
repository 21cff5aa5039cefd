// Lighting on the offscreen OpenGL context: the sun's shadow map, the sky, hemisphere
// ambient, linear-light shading with sRGB output and multisampling, checked by pixels of
// small scenes. Set LIGHT_TEST_SCREENSHOT to a folder to keep the pictures.

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/render/render.h"
#include "platform/render/shadows.h"
#include "tests/support/test_engine.h"

namespace ts {
namespace {

struct Rgb {
  int r = 0, g = 0, b = 0;
  int sum() const { return r + g + b; }
};

class RenderLightingTest : public test::EngineTest {
 protected:
  void SetUp() override {
    registerRenderComponents();
    EngineTest::SetUp();
  }

  bool install(int width, int height, int multisamples = -1, int shadowTaps = -1) {
    RenderOptions o;
    o.backend = RenderBackendKind::Offscreen;
    o.width = width;
    o.height = height;
    o.multisamples = multisamples;
    o.shadowTaps = shadowTaps;
    return installRender(engine(), o);
  }

  Renderer& renderer() { return *engine().system<Renderer>(); }

  void capture() { ASSERT_TRUE(renderer().capture(engine(), px, w, h)); }

  Rgb at(int x, int y) const {
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    const uint8_t* q = &px[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
    return Rgb{q[0], q[1], q[2]};
  }
  Rgb atWorld(Vec3 p) {
    Vec3 s = Camera::main(engine())->worldToScreenPoint(p);
    return at(static_cast<int>(s.x), static_cast<int>(s.y));
  }

  void keep(const char* name) {
    if (const char* dir = std::getenv("LIGHT_TEST_SCREENSHOT")) {
      EXPECT_TRUE(renderer().captureToPng(engine(), (std::filesystem::path(dir) / name).string()));
    }
  }

  void checkShadowEdges(int taps, int minEdge);

  std::vector<uint8_t> px;
  int w = 0, h = 0;
};

// A grey box held 1 m above a plane, the sun straight overhead, the camera in front and above.
const char* kBoxAbovePlane = R"({"objects": [
  {"name": "Cam", "tag": "MainCamera", "position": [0, 6, -8], "rotation": [36, 0, 0],
   "components": [{"type": "Camera", "fields": {"clearColor": [0.4, 0.6, 0.9]}}]},
  {"name": "Sun", "rotation": [90, 0, 0], "components": [{"type": "Light"}]},
  {"name": "Ground", "components": [
    {"type": "MeshFilter", "fields": {"primitive": "Plane"}},
    {"type": "MeshRenderer", "fields": {"materials": [{"color": [0.8, 0.8, 0.8]}]}}]},
  {"name": "Box", "position": [0, 1.5, 0], "components": [
    {"type": "MeshFilter", "fields": {"primitive": "Box"}},
    {"type": "MeshRenderer", "fields": {"materials": [{"color": [0.5, 0.5, 0.5]}]}}]}
]})";

TEST_F(RenderLightingTest, TheSunOverheadShadowsTheGroundUnderABox) {
  if (!install(320, 180)) GTEST_SKIP() << "no offscreen OpenGL here: " << log->dump();
  ASSERT_TRUE(loadSceneText(kBoxAbovePlane));
  step();
  auto* ground = world().find("Ground")->getComponent<MeshRenderer>();
  auto* box = world().find("Box")->getComponent<MeshRenderer>();
  auto* sun = world().find("Sun")->getComponent<Light>();
  // Ground under the front half of the box (the camera sees it below the box) and beside it.
  const Vec3 under(0.0f, 0.0f, -0.3f), beside(2.0f, 0.0f, -0.3f), besideFar(-2.0f, 0.0f, 0.3f);
  struct Case {
    const char* name;
    bool shadows, cast, receive;
    bool dark;
  } cases[] = {
      {"shadow", true, true, true, true},
      {"light without shadows", false, true, true, false},
      {"box casts none", true, false, true, false},
      {"ground receives none", true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sun->shadows = c.shadows;
    box->castShadows = c.cast;
    ground->receiveShadows = c.receive;
    step();
    capture();
    const Rgb u = atWorld(under), b = atWorld(beside), b2 = atWorld(besideFar);
    EXPECT_GT(b.sum(), 3 * 180) << "lit ground is bright";
    EXPECT_NEAR(b.sum(), b2.sum(), 6) << "lit ground is even";
    if (c.dark) {
      EXPECT_LT(u.sum() * 2, b.sum()) << "the shadow is dark: " << u.sum() << " against " << b.sum();
    } else {
      EXPECT_NEAR(u.sum(), b.sum(), 6);
    }
    if (std::string(c.name) == "shadow") keep("box_shadow.png");
  }
  // The box itself: its top faces the sun, its sides only the sky.
  sun->shadows = true;
  box->castShadows = true;
  ground->receiveShadows = true;
  step();
  capture();
  EXPECT_GT(atWorld(Vec3(0, 2.0f, 0)).sum(), atWorld(Vec3(0, 1.5f, -0.5f)).sum() + 60);
  EXPECT_GT(renderer().stats().shadowDrawCalls, 0);
}

// The box's shadow drawn with `taps` shadow look-ups a pixel: no acne on lit faces, and at
// least `minEdge` pixels of soft edge across the shadow, but not many more.
void RenderLightingTest::checkShadowEdges(int taps, int minEdge) {
  if (!install(320, 180, -1, taps)) GTEST_SKIP() << "no offscreen OpenGL here: " << log->dump();
  ASSERT_TRUE(loadSceneText(kBoxAbovePlane));
  world().find("Sun")->setEulerAngles(Vec3(60, 30, 0));
  step();
  capture();
  keep(taps == 4 ? "box_shadow_slanted.png" : "box_shadow_slanted_2taps.png");
  // Acne shows as speckles: lit ground, the box's lit top and its lit side stay even.
  auto evenRow = [&](Vec3 a, Vec3 b, int tolerance) {
    int lo = 1000, hi = 0;
    for (int i = 0; i <= 20; ++i) {
      int s = atWorld(a + (b - a) * (static_cast<float>(i) / 20.0f)).sum();
      lo = std::min(lo, s);
      hi = std::max(hi, s);
    }
    return hi - lo <= tolerance;
  };
  EXPECT_TRUE(evenRow(Vec3(-4, 0, -2), Vec3(4, 0, -2), 9)) << "ground in front of the box";
  EXPECT_TRUE(evenRow(Vec3(-0.4f, 2.0f, -0.4f), Vec3(0.4f, 2.0f, 0.4f), 6)) << "the box's top";
  EXPECT_TRUE(evenRow(Vec3(-0.4f, 1.1f, -0.5f), Vec3(0.4f, 1.9f, -0.5f), 6)) << "the box's front";
  // Across the shadow on the ground: a few pixels of soft edge on each side, no more.
  const Vec3 dir = world().find("Sun")->forward();
  const Vec3 centre = Vec3(0, 1.5f, 0) + dir * (1.5f / -dir.y);
  std::vector<int> row;
  for (int i = 0; i <= 120; ++i) row.push_back(atWorld(centre + Vec3(-2.5f + 5.0f * i / 120.0f, 0, 0)).sum());
  const int lo = *std::min_element(row.begin(), row.end()), hi = *std::max_element(row.begin(), row.end());
  ASSERT_GT(hi - lo, 150) << "a shadow lies across the row";
  int edge = 0;
  for (size_t i = 0; i < row.size(); ++i)
    if (i == 0 || row[i] != row[i - 1])  // each pixel once (the row samples pixels several times)
      edge += row[i] > lo + (hi - lo) * 0.15f && row[i] < hi - (hi - lo) * 0.15f ? 1 : 0;
  EXPECT_GE(edge, minEdge) << "filtered edges, " << taps << " look-ups";
  EXPECT_LE(edge, 14) << "firm edges, " << taps << " look-ups";
}


// Four look-ups (a GPU's default) leave edges a few pixels soft; two (a software
// rasteriser's) about a texel, still filtered.
TEST_F(RenderLightingTest, ShadowEdgesAreSoftButFirmAndLitSurfacesHaveNoAcne) { checkShadowEdges(4, 3); }
TEST_F(RenderLightingTest, TwoShadowLookUpsStillFilterTheEdges) { checkShadowEdges(2, 2); }

TEST_F(RenderLightingTest, CastersOutsideTheViewShadowIt) {
  if (!install(320, 180)) GTEST_SKIP() << "no offscreen OpenGL here: " << log->dump();
  // A tall tower behind the camera; the low sun behind it throws its shadow ahead, into view.
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"name": "Cam", "tag": "MainCamera", "position": [0, 3, -4], "rotation": [30, 0, 0],
     "components": [{"type": "Camera"}]},
    {"name": "Sun", "rotation": [30, 0, 0], "components": [{"type": "Light"}]},
    {"name": "Ground", "scale": 4, "components": [
      {"type": "MeshFilter", "fields": {"primitive": "Plane"}},
      {"type": "MeshRenderer", "fields": {"materials": [{"color": [0.8, 0.8, 0.8]}]}}]},
    {"name": "Tower", "position": [0, 6, -8], "scale": [2, 12, 2], "components": [
      {"type": "MeshFilter", "fields": {"primitive": "Box"}},
      {"type": "MeshRenderer"}]}
  ]})"));
  step();
  EXPECT_FALSE(world().find("Tower")->getComponent<MeshRenderer>()->isVisible());
  const Vec3 ground(0, 0, 4);
  capture();
  const int shaded = atWorld(ground).sum();
  world().find("Tower")->getComponent<MeshRenderer>()->castShadows = false;
  step();
  capture();
  const int lit = atWorld(ground).sum();
  EXPECT_LT(shaded * 3, lit * 2) << shaded << " against " << lit;
  EXPECT_EQ(renderer().stats().drawnRenderers, 1) << "the tower is not drawn by the camera";
}

TEST_F(RenderLightingTest, ShadowPassDrawsEachMeshOnceForAllItsInstances) {
  if (!install(320, 180)) GTEST_SKIP() << "no offscreen OpenGL here: " << log->dump();
  ASSERT_TRUE(loadSceneText(kBoxAbovePlane));
  auto red = std::make_shared<Material>(), blue = std::make_shared<Material>();
  red->color = Color{0.9f, 0.1f, 0.1f, 1};
  blue->color = Color{0.1f, 0.1f, 0.9f, 1};
  for (int i = 0; i < 40; ++i) {
    GameObject* o = world().createObject("Crate");
    o->setPosition(Vec3(static_cast<float>(i % 8) - 3.5f, 0.25f, static_cast<float>(i / 8) - 2.0f));
    o->setLocalScale(Vec3(0.4f));
    o->addComponent<MeshFilter>()->primitive = i % 2 ? PrimitiveType::Box : PrimitiveType::Cylinder;
    o->addComponent<MeshRenderer>()->setSharedMaterial(i % 4 < 2 ? red : blue);
  }
  step();
  capture();
  EXPECT_EQ(renderer().stats().drawnRenderers, 42);
  // Colour is per instance: one draw each for the plane, the boxes and the cylinders.
  EXPECT_EQ(renderer().stats().drawCalls, 3);
  // Light: the plane, the box mesh, the cylinder mesh.
  EXPECT_EQ(renderer().stats().shadowDrawCalls, 3);
}

TEST_F(RenderLightingTest, SkyClearDrawsAGradientAndTheSun) {
  if (!install(320, 180)) GTEST_SKIP() << "no offscreen OpenGL here: " << log->dump();
  // Looking level towards +Z; the sun ahead, 20 degrees up and to the right.
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera", "fields": {"clearMode": "Sky"}}]},
    {"name": "Sun", "rotation": [20, 200, 0], "components": [{"type": "Light", "fields": {
      "color": [1, 0.9, 0.5], "skyZenith": [0.1, 0.2, 0.8], "skyHorizon": [0.9, 0.9, 0.9],
      "skyGround": [0.3, 0.2, 0.1], "sunSize": 6}}]}
  ]})"));
  step();
  capture();
  keep("sky.png");
  EXPECT_EQ(renderer().stats().drawCalls, 1) << "the sky is one draw";
  // Down the middle column: blue at the top turning to pale at the horizon (the middle row),
  // then brown below it.
  const int x = 100;
  const Rgb top = at(x, 0), horizon = at(x, h / 2), bottom = at(x, h - 1);
  EXPECT_GT(top.b, top.r + 60);
  EXPECT_NEAR(horizon.r, 230, 6);  // 0.9 in sRGB bytes: the horizon colour itself
  EXPECT_NEAR(horizon.b, 230, 6);
  EXPECT_GT(bottom.r, bottom.b + 40);
  for (int y = 1; y < h / 2 - 1; ++y) {
    EXPECT_GE(at(x, y).r, at(x, y - 1).r) << "row " << y;
    EXPECT_LE(at(x, y).b, at(x, y - 1).b + 1) << "row " << y;
  }
  for (int y = h / 2 + 2; y < h; ++y) EXPECT_LE(at(x, y).b, at(x, y - 1).b) << "row " << y;
  // The sun disc: where the light comes from, in the light's colour.
  const Vec3 towardsSun = -world().find("Sun")->forward();
  Rgb sun = atWorld(towardsSun * 100.0f);
  EXPECT_GT(sun.r, 245);
  EXPECT_GT(sun.g, 225);
  EXPECT_LT(sun.b, sun.g - 20);
  // Colour clear still shows the camera's colour.
  world().find("Cam")->getComponent<Camera>()->clearMode = ClearMode::Color;
  step();
  capture();
  EXPECT_EQ(at(x, 0).b, at(x, h - 1).b);
  EXPECT_EQ(renderer().stats().drawCalls, 0);
}

TEST_F(RenderLightingTest, SkyShowsBehindSurfacesAndUnderSeeThroughOnes) {
  if (!install(320, 180)) GTEST_SKIP() << "no offscreen OpenGL here: " << log->dump();
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera", "fields": {"clearMode": "Sky"}}]},
    {"name": "Sun", "rotation": [50, 30, 0], "components": [{"type": "Light", "fields": {
      "skyZenith": [0, 0, 1], "skyHorizon": [0, 0, 1]}}]},
    {"name": "Wall", "position": [-1, 0, 5], "components": [
      {"type": "MeshFilter", "fields": {"primitive": "Box"}},
      {"type": "MeshRenderer", "fields": {"materials": [{"color": [1, 0, 0], "unlit": true}]}}]},
    {"name": "Glass", "position": [1, 0, 5], "components": [
      {"type": "MeshFilter", "fields": {"primitive": "Quad"}},
      {"type": "MeshRenderer", "fields": {"materials": [{"color": [1, 1, 1, 0.5], "unlit": true}]}}]}
  ]})"));
  step();
  capture();
  const Rgb wall = atWorld(Vec3(-1, 0, 4.5f)), glass = atWorld(Vec3(1, 0, 5));
  EXPECT_EQ(wall.r, 255) << "the sky stays behind the wall";
  EXPECT_EQ(wall.b, 0);
  EXPECT_NEAR(glass.r, 128, 2) << "half white over blue sky";
  EXPECT_NEAR(glass.b, 255, 2);
}

TEST_F(RenderLightingTest, ColoursPassThroughUnchangedAndLightAddsUpLinearly) {
  if (!install(320, 180)) GTEST_SKIP() << "no offscreen OpenGL here: " << log->dump();
  // Left: an unlit panel. Right: a white panel facing a half-strength sun, no ambient.
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera", "fields": {"clearColor": [0.5, 0.25, 0.75]}}]},
    {"name": "Sun", "components": [{"type": "Light", "fields": {"color": [1, 1, 1], "intensity": 0.5,
      "ambient": [0, 0, 0], "groundAmbient": [0, 0, 0], "shadows": false}}]},
    {"name": "Sign", "position": [-1, 0, 5], "components": [
      {"type": "MeshFilter", "fields": {"primitive": "Quad"}},
      {"type": "MeshRenderer", "fields": {"materials": [{"color": "#40A0C8", "unlit": true}]}}]},
    {"name": "Panel", "position": [1, 0, 5], "components": [
      {"type": "MeshFilter", "fields": {"primitive": "Quad"}},
      {"type": "MeshRenderer", "fields": {"materials": [{"color": [1, 1, 1]}]}}]}
  ]})"));
  // Overlay colours over the scene, every byte value that matters at the ends and between.
  const int levels[] = {0, 1, 2, 10, 17, 64, 100, 128, 187, 200, 254, 255};
  addOverlay(engine(), [&](Draw2D& d) {
    for (int i = 0; i < 12; ++i) {
      const float v = static_cast<float>(levels[i]) / 255.0f;
      d.drawQuad(Vec4(static_cast<float>(i) * 10, 160, 10, 10), Color{v, 1 - v, v, 1});
    }
    d.drawQuad(Vec4(150, 160, 10, 10), Color{1, 1, 1, 0.5f});  // blended over the clear colour
  });
  step();
  capture();
  for (int i = 0; i < 12; ++i) {
    const Rgb c = at(i * 10 + 5, 165);
    const float v = static_cast<float>(levels[i]) / 255.0f;
    EXPECT_EQ(c.r, levels[i]);
    EXPECT_EQ(c.g, static_cast<int>(std::lround((1 - v) * 255)));
    EXPECT_EQ(c.b, levels[i]);
  }
  const Rgb half = at(155, 165);
  EXPECT_NEAR(half.r, 191, 1);  // (255 + 128) / 2, blended as the bytes on screen
  EXPECT_NEAR(half.b, 223, 1);
  const Rgb clear = at(300, 5);
  EXPECT_EQ(clear.r, 128);
  EXPECT_EQ(clear.g, 64);
  EXPECT_EQ(clear.b, 191);
  const Rgb sign = atWorld(Vec3(-1, 0, 5));
  EXPECT_NEAR(sign.r, 0x40, 1);
  EXPECT_NEAR(sign.g, 0xA0, 1);
  EXPECT_NEAR(sign.b, 0xC8, 1);
  // Half the light on white is half the linear light: 188 on screen, not 128.
  const Rgb panel = atWorld(Vec3(1, 0, 5));
  EXPECT_NEAR(panel.g, 188, 2);
}

TEST_F(RenderLightingTest, HemisphereAmbientLightsFromTheSkyAboveAndTheGroundBelow) {
  if (!install(320, 180)) GTEST_SKIP() << "no offscreen OpenGL here: " << log->dump();
  // No sunlight: a white box seen from the side shows a top, a side and (tilted) a bottom.
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera"}]},
    {"name": "Sun", "components": [{"type": "Light", "fields": {"intensity": 0,
      "ambient": [0.2, 0.4, 0.8], "groundAmbient": [0.6, 0.3, 0.1]}}]},
    {"name": "Box", "position": [0, 0, 4], "rotation": [-35, 0, 0], "components": [
      {"type": "MeshFilter", "fields": {"primitive": "Box"}},
      {"type": "MeshRenderer", "fields": {"materials": [{"color": [1, 1, 1]}]}}]}
  ]})"));
  step();
  capture();
  keep("hemisphere.png");
  GameObject* box = world().find("Box");
  // Tipped back: the top faces up and towards the camera and gets mostly sky; the front
  // faces down and towards the camera and gets mostly ground.
  const Rgb upper = atWorld(box->position() + box->rotation() * Vec3(0, 0.5f, 0));
  const Rgb lower = atWorld(box->position() + box->rotation() * Vec3(0, 0, -0.5f));
  EXPECT_GT(upper.b, upper.r + 40) << "sky blue from above";
  EXPECT_GT(lower.r, lower.b) << "ground warmth from below";
}

TEST_F(RenderLightingTest, MultisamplingSmoothsEdgesLikeTheWindowDoes) {
  for (int samples : {4, 0}) {
    SCOPED_TRACE(samples);
    makeEngine();
    if (!install(160, 90, samples)) GTEST_SKIP() << "no offscreen OpenGL here: " << log->dump();
    // A slanted black unlit square on white: with samples, its edge pixels are grey.
    ASSERT_TRUE(loadSceneText(R"({"objects": [
      {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera", "fields": {"clearColor": [1, 1, 1]}}]},
      {"name": "Tile", "position": [0, 0, 3], "rotation": [0, 0, 20], "components": [
        {"type": "MeshFilter", "fields": {"primitive": "Quad"}},
        {"type": "MeshRenderer", "fields": {"materials": [{"color": [0, 0, 0], "unlit": true}]}}]}
    ]})"));
    step();
    capture();
    int grey = 0;
    for (size_t i = 0; i < px.size(); i += 4) grey += px[i] > 20 && px[i] < 235 ? 1 : 0;
    if (samples) EXPECT_GT(grey, 40);
    else EXPECT_EQ(grey, 0);
  }
}

TEST(ShadowFit, TheMapKeepsItsSizeAndTexelGridAsTheCameraMoves) {
  using render_detail::fitShadowView;
  const Vec3 light = glm::normalize(Vec3(0.3f, -1.0f, 0.5f));
  const auto first = fitShadowView(Vec3(0, 5, 0), Vec3(0, 0, 1), 60, 16.0f / 9, 0.3f, 40, light);
  // The world origin's place in the map, in texels; the fraction must never change.
  auto texelOf = [](const render_detail::ShadowView& s, Vec3 p) {
    Vec4 c = s.viewProj * Vec4(p, 1);
    return Vec2(c.x * 0.5f + 0.5f, c.y * 0.5f + 0.5f) * static_cast<float>(render_detail::kShadowMapSize);
  };
  const Vec2 t0 = texelOf(first, Vec3(0));
  Random rng(11);
  for (int i = 0; i < 50; ++i) {
    const Vec3 pos(rng.range(-30.0f, 30.0f), rng.range(1.0f, 20.0f), rng.range(-30.0f, 30.0f));
    const Vec3 fwd = glm::normalize(Vec3(rng.range(-1.0f, 1.0f), rng.range(-1.0f, 0.2f), rng.range(-1.0f, 1.0f)));
    const auto s = fitShadowView(pos, fwd, 60, 16.0f / 9, 0.3f, 40, light);
    EXPECT_NEAR(s.radius, first.radius, 1e-3f);
    const Vec2 t = texelOf(s, Vec3(0));
    const Vec2 shift = t - t0;
    EXPECT_NEAR(shift.x, std::round(shift.x), 0.02f) << "move " << i;
    EXPECT_NEAR(shift.y, std::round(shift.y), 0.02f) << "move " << i;
    // Every corner of the shadowed slice of the view lies inside the map.
    const float tanY = std::tan(glm::radians(30.0f)), tanX = tanY * 16.0f / 9;
    const Vec3 right = glm::normalize(glm::cross(Vec3(0, 1, 0), fwd)), up = glm::cross(fwd, right);
    for (float d : {0.3f, 40.0f})
      for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f}) {
          const Vec3 corner = pos + (fwd + right * (sx * tanX) + up * (sy * tanY)) * d;
          const Vec4 c = s.viewProj * Vec4(corner, 1);
          EXPECT_LE(std::abs(c.x), 1.0f);
          EXPECT_LE(std::abs(c.y), 1.0f);
          EXPECT_LE(std::abs(c.z), 1.0f);
          EXPECT_TRUE(s.casters.intersects(corner - Vec3(0.01f), corner + Vec3(0.01f)));
        }
  }
  // Straight down light has a view too.
  const auto overhead = fitShadowView(Vec3(0, 5, 0), Vec3(0, 0, 1), 60, 1.5f, 0.3f, 40, Vec3(0, -1, 0));
  const Vec4 c = overhead.viewProj * Vec4(0, 0, 10, 1);
  EXPECT_LE(std::abs(c.x), 1.0f);
  EXPECT_LE(std::abs(c.y), 1.0f);
}

TEST(ShadowFit, TheKeptMapServesSmallMovesOnTheFittedMapsTexels) {
  using render_detail::fitShadowView;
  const Vec3 light = glm::normalize(Vec3(0.3f, -1.0f, 0.5f));
  const auto first = fitShadowView(Vec3(0, 5, 0), Vec3(0, 0, 1), 60, 16.0f / 9, 0.3f, 40, light);
  const auto cache = render_detail::fitShadowCache(first);
  ASSERT_TRUE(render_detail::shadowCacheCovers(cache, first));
  EXPECT_EQ(cache.size, render_detail::kShadowMapSize + 2 * render_detail::kShadowCacheMargin);
  // A world point falls on the same place within a texel in both maps, a whole number of
  // texels apart, and at the same depth order.
  const Vec3 p(3.3f, 0.7f, 12.1f), q = p + light * 2.0f;
  const Vec4 a = first.viewProj * Vec4(p, 1), b = cache.viewProj * Vec4(p, 1);
  const float ta = (a.x * 0.5f + 0.5f) * static_cast<float>(render_detail::kShadowMapSize);
  const float tb = (b.x * 0.5f + 0.5f) * static_cast<float>(cache.size);
  EXPECT_NEAR(tb - ta, static_cast<float>(render_detail::kShadowCacheMargin), 0.02f);
  EXPECT_LT(b.z, (cache.viewProj * Vec4(q, 1)).z) << "further along the light is deeper";
  struct Move {
    Vec3 pos;
    Vec3 light;
    bool served;
  };
  const Move moves[] = {
      {Vec3(4, 5, 3), light, true},                                   // a few metres
      {Vec3(60, 5, 0), light, false},                                 // past the margin
      {Vec3(0, 5, 0), glm::normalize(Vec3(0.31f, -1.0f, 0.5f)), false},  // the light turns
      {Vec3(0, 5, 0) - light * 40.0f, light, false},                  // far along the light
  };
  for (const Move& m : moves) {
    const auto v = fitShadowView(m.pos, Vec3(0, 0, 1), 60, 16.0f / 9, 0.3f, 40, m.light);
    EXPECT_EQ(render_detail::shadowCacheCovers(cache, v), m.served) << m.pos.x << " " << m.pos.z;
  }
}

}  // namespace
}  // namespace ts
