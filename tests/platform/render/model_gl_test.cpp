// Models on the OpenGL renderer (offscreen, no display): the skinned strip bends on the
// GPU where its bones put it, and repeated kit pieces cost one instanced draw.

#include <gtest/gtest.h>

#include "tests/platform/render/model_fixture.h"

namespace ts {
namespace {

using test::degreesAbout;

const Color kBackground{0.1f, 0.1f, 0.3f, 1.0f};

class ModelGlTest : public test::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    RenderOptions o;
    o.backend = RenderBackendKind::Offscreen;
    o.width = 320;
    o.height = 240;
    if (!installRender(engine(), o)) GTEST_SKIP() << "no offscreen OpenGL here: " << log->dump();
  }

  // A camera 5 m in front of the origin looking back at it (along -Z), and a light.
  std::string stage() const {
    return R"({"name": "Cam", "tag": "MainCamera", "position": [0, 1, 5], "rotation": [0, 180, 0],
               "components": [{"type": "Camera", "fields": {"clearColor": [0.1, 0.1, 0.3]}}]},
              {"name": "Sun", "rotation": [50, 30, 0], "components": [{"type": "Light"}]})";
  }
  void capture() {
    ASSERT_TRUE(engine().system<Renderer>()->capture(engine(), px, w, h));
  }
  Color at(Vec3 world) const {
    const Vec3 s = Camera::main(const_cast<ModelGlTest*>(this)->engine())->worldToScreenPoint(world);
    const int x = std::clamp(static_cast<int>(s.x), 0, w - 1), y = std::clamp(static_cast<int>(s.y), 0, h - 1);
    const uint8_t* q = &px[(static_cast<size_t>(y) * w + x) * 4];
    return Color{q[0] / 255.0f, q[1] / 255.0f, q[2] / 255.0f, 1};
  }
  static bool isStrip(Color c) { return c.r > 0.8f && c.g < 0.45f && c.b < 0.45f; }
  static bool isBackground(Color c) {
    return std::abs(c.r - kBackground.r) < 0.03f && std::abs(c.g - kBackground.g) < 0.03f &&
           std::abs(c.b - kBackground.b) < 0.03f;
  }

  std::vector<uint8_t> px;
  int w = 0, h = 0;
};

TEST_F(ModelGlTest, SkinnedStripBendsOnTheGpuWhereItsBonesAre) {
  ASSERT_TRUE(loadSceneText(R"({"objects": [)" + stage() + R"(, {"name": "Strip", "model": "models/strip"}]})"));
  step();
  capture();
  const Renderer& r = *engine().system<Renderer>();
  EXPECT_EQ(r.stats().skinnedDrawCalls, 1);
  // Upright: its top half stands above the joint, nothing to the side.
  EXPECT_TRUE(isStrip(at({0, 1.8f, 0}))) << "upright tip";
  EXPECT_TRUE(isStrip(at({0, 0.3f, 0}))) << "foot";
  EXPECT_TRUE(isBackground(at({-0.75f, 1.0f, 0}))) << "beside the joint";

  // Bone2 turns 90 degrees about +Z: the top half lies along -X at the joint's height.
  find("Strip/Bone1/Bone2")->setLocalRotation(degreesAbout(kForward, 90));
  capture();
  EXPECT_TRUE(isBackground(at({0, 1.8f, 0}))) << "where the tip was";
  EXPECT_TRUE(isStrip(at({-0.75f, 1.0f, 0}))) << "where the tip went";
  EXPECT_TRUE(isStrip(at({0, 0.3f, 0}))) << "the foot stays";
  EXPECT_EQ(r.stats().skinnedDrawCalls, 1);
  EXPECT_EQ(log->count(LogLevel::Error), 0) << log->dump();
}

// The strip bent over: its top half lies level a metre up. A sun low behind the camera
// throws that half's shadow on the ground behind it.
TEST_F(ModelGlTest, BentMeshesCastShadows) {
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"name": "Cam", "tag": "MainCamera", "position": [0, 8, 0], "rotation": [90, 0, 0],
     "components": [{"type": "Camera", "fields": {"clearColor": [0.1, 0.1, 0.3]}}]},
    {"name": "Sun", "rotation": [45, 180, 0], "components": [{"type": "Light"}]},
    {"name": "Ground", "components": [{"type": "MeshFilter", "fields": {"primitive": "Plane"}},
                                      {"type": "MeshRenderer", "fields": {"materials": [{"color": [0.7, 0.7, 0.7]}]}}]},
    {"name": "Strip", "model": "models/strip"}]})"));
  find("Strip/Bone1/Bone2")->setLocalRotation(degreesAbout(kForward, 90));
  step();
  capture();
  auto brightness = [](Color c) { return c.r + c.g + c.b; };
  const float shadowed = brightness(at({-0.6f, 0, -1.0f}));
  const float lit = brightness(at({-0.6f, 0, 1.0f}));
  EXPECT_LT(shadowed, lit - 0.3f) << "the level half's shadow falls behind it";
  EXPECT_GT(engine().system<Renderer>()->stats().shadowDrawCalls, 0);
}

TEST_F(ModelGlTest, RepeatedKitPiecesAreOneInstancedDraw) {
  ASSERT_TRUE(loadSceneText(R"({"objects": [)" + stage() + R"(,
    {"name": "A", "model": "models/parts#Kit.Crate", "position": [-1.5, 0, 0]},
    {"name": "B", "model": "models/parts#Kit.Crate", "position": [0, 0, 0]},
    {"name": "C", "model": "models/parts#Kit.Crate", "position": [1.5, 0, 0]}]})"));
  step();
  capture();
  const Renderer& r = *engine().system<Renderer>();
  // Three crates and their lids: one mesh, one material.
  EXPECT_EQ(r.stats().drawnRenderers, 6);
  EXPECT_EQ(r.stats().drawCalls, 1);
  for (const char* name : {"A", "B", "C"}) {
    const Color c = at(find(name)->position());
    EXPECT_GT(c.r, 2 * c.g) << name << " shows the crate's red paint";
  }
}

}  // namespace
}  // namespace ts
