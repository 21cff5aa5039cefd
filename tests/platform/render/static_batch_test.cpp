// Static batching: pieces under a StaticBatch merged into a few world-space meshes draw the
// same picture with fewer draw calls, and keep their objects and colliders.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "tests/support/test_engine.h"

namespace ts {
namespace {

// A lit yard with shadows, all in one 40 m cell: a textured ground and pieces of several
// shapes (rotated, scaled) in two colours under "City"; a glass box and a switched-off box
// stay out of the batch.
const char* kYard = R"({"objects": [
  {"name": "Cam", "tag": "MainCamera", "position": [20, 4, 11], "rotation": [20, 0, 0],
   "components": [{"type": "Camera", "fields": {"clearColor": [0.4, 0.6, 0.9]}}]},
  {"name": "Sun", "rotation": [50, 40, 0],
   "components": [{"type": "Light", "fields": {"color": [1, 1, 1], "ambient": [0.2, 0.2, 0.2]}}]},
  {"name": "City", "position": [20, 0, 20], "components": [{"type": "StaticBatch"}], "children": [
    {"name": "Ground", "components": [
      {"type": "MeshFilter", "fields": {"primitive": "Plane"}},
      {"type": "MeshRenderer", "fields": {"materials": [{"color": [0.3, 0.5, 0.3], "texture": "textures/checker", "tiling": [3, 3]}]}}]},
    {"name": "Block", "position": [-3, 0.5, 0], "rotation": [0, 30, 0], "components": [
      {"type": "MeshFilter", "fields": {"primitive": "Box"}},
      {"type": "MeshRenderer", "fields": {"materials": [{"color": [0.9, 0.2, 0.1]}]}},
      {"type": "BoxShape", "fields": {"size": [1, 1, 1]}}]},
    {"name": "Street", "children": [
      {"name": "Post", "position": [-1, 1, 1], "scale": [0.5, 2, 0.5], "components": [
        {"type": "MeshFilter", "fields": {"primitive": "Cylinder"}},
        {"type": "MeshRenderer", "fields": {"materials": [{"color": [0.9, 0.2, 0.1]}]}}]},
      {"name": "Ball", "position": [1, 0.75, 0], "scale": 1.5, "components": [
        {"type": "MeshFilter", "fields": {"primitive": "Sphere"}},
        {"type": "MeshRenderer", "fields": {"materials": [{"color": [0.9, 0.2, 0.1]}]}}]},
      {"name": "Pill", "position": [-1.5, 0.5, -1.5], "rotation": [0, 0, 90], "scale": 0.5, "components": [
        {"type": "MeshFilter", "fields": {"primitive": "Capsule"}},
        {"type": "MeshRenderer", "fields": {"materials": [{"color": [0.9, 0.2, 0.1]}]}}]},
      {"name": "Spire", "position": [3, 0.6, 0.5], "rotation": [0, -20, 0], "scale": 1.2, "components": [
        {"type": "MeshFilter", "fields": {"primitive": "Cone"}},
        {"type": "MeshRenderer", "fields": {"materials": [{"color": [0.2, 0.3, 0.9]}]}}]},
      {"name": "Crate", "position": [2, 0.4, -2.5], "scale": 0.8, "components": [
        {"type": "MeshFilter", "fields": {"primitive": "Box"}},
        {"type": "MeshRenderer", "fields": {"castShadows": false, "materials": [{"color": [0.2, 0.3, 0.9]}]}}]},
      {"name": "Glass", "position": [-2, 0.5, -3], "components": [
        {"type": "MeshFilter", "fields": {"primitive": "Box"}},
        {"type": "MeshRenderer", "fields": {"materials": [{"color": [0.8, 0.9, 1.0, 0.4]}]}}]},
      {"name": "Off", "position": [0, 0.5, -3], "components": [
        {"type": "MeshFilter", "fields": {"primitive": "Box"}},
        {"type": "MeshRenderer", "enabled": false, "fields": {"materials": [{"color": [1, 1, 1]}]}}]}
    ]}
  ]}
]})";

class StaticBatchTest : public test::EngineTest {
 protected:
  void SetUp() override {
    registerRenderComponents();
    registerPhysicsComponents();
    EngineTest::SetUp();
  }
  StaticBatch* batch() { return world().find("City")->getComponent<StaticBatch>(); }
  MeshRenderer* renderer(const char* name) { return world().find(name)->getComponent<MeshRenderer>(); }
};

TEST_F(StaticBatchTest, MergesStillOpaqueRenderersAndKeepsTheirObjectsAndColliders) {
  installRender(engine(), RenderOptions{.backend = RenderBackendKind::Null});
  PhysicsWorld& physics = installPhysics(engine());
  ASSERT_TRUE(loadSceneText(kYard)) << log->dump();
  step(2);
  StaticBatch* b = batch();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->mergedRenderers(), 7);
  // The textured ground on its own; the plain colours share a palette, split only by
  // whether they cast shadows.
  EXPECT_EQ(b->chunks().size(), 3u);
  for (const char* name : {"Ground", "Block", "Post", "Ball", "Pill", "Spire", "Crate"}) {
    EXPECT_TRUE(renderer(name)->staticBatched()) << name;
    EXPECT_TRUE(renderer(name)->isActiveAndEnabled()) << name << " keeps its renderer on";
  }
  EXPECT_FALSE(renderer("Glass")->staticBatched()) << "blended surfaces keep their own sorting";
  EXPECT_FALSE(renderer("Off")->staticBatched()) << "a renderer switched off stays out";
  int verts = 0;
  for (const StaticBatch::Chunk& c : b->chunks()) {
    verts += static_cast<int>(c.mesh->data().positions.size());
    EXPECT_TRUE(c.bounds.valid);
  }
  EXPECT_GT(verts, 0);

  // The merged block still stops a ray: its collider is untouched.
  auto hit = physics.raycast(Vec3(17, 0.5f, 15), Vec3(0, 0, 1), 20);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->object(), world().find("Block"));

  // Switching the batch off hands drawing back to the originals.
  b->setEnabled(false);
  EXPECT_FALSE(renderer("Block")->staticBatched());
}

TEST_F(StaticBatchTest, DrawsTheSamePictureWithFewerDrawCalls) {
  RenderOptions o;
  o.backend = RenderBackendKind::Offscreen;
  o.width = 320;
  o.height = 180;
  o.depthPrepass = 1;  // counted below, also on a software rasteriser
  if (!installRender(engine(), o)) GTEST_SKIP() << "no offscreen OpenGL here: " << log->dump();
  ASSERT_TRUE(loadSceneText(kYard)) << log->dump();
  step(2);
  Renderer* r = engine().system<Renderer>();
  std::vector<uint8_t> batched, plain;
  int w = 0, h = 0;
  ASSERT_TRUE(r->capture(engine(), batched, w, h));
  const RenderStats withBatch = r->stats();
  batch()->setEnabled(false);
  ASSERT_TRUE(r->capture(engine(), plain, w, h));
  const RenderStats without = r->stats();

  EXPECT_LT(withBatch.drawCalls, without.drawCalls);
  EXPECT_LT(withBatch.shadowDrawCalls, without.shadowDrawCalls);
  EXPECT_LT(withBatch.depthDrawCalls, without.depthDrawCalls);
  EXPECT_EQ(withBatch.triangles, without.triangles);
  ASSERT_EQ(batched.size(), plain.size());
  size_t off = 0, worst = 0;
  for (size_t i = 0; i < plain.size(); ++i) {
    const size_t d = static_cast<size_t>(std::abs(int(batched[i]) - int(plain[i])));
    worst = std::max(worst, d);
    if (d > 6) ++off;
  }
  // Merged vertices are moved to the world on the CPU: a rare edge pixel may round apart.
  EXPECT_LT(off, plain.size() / 500) << "worst channel difference " << worst;
}

// Two batched towers 40 m apart on a batched ground, a box that is not batched, and a sun
// whose shadows reach 12 m: the kept shadow map covers one tower's surroundings only.
const char* kTwoTowers = R"({"objects": [
  {"name": "Cam", "tag": "MainCamera", "position": [0, 4, -8], "rotation": [22, 0, 0],
   "components": [{"type": "Camera", "fields": {"clearColor": [0.4, 0.6, 0.9]}}]},
  {"name": "Sun", "rotation": [55, 35, 0],
   "components": [{"type": "Light", "fields": {"shadowDistance": 12, "ambient": [0.2, 0.2, 0.2]}}]},
  {"name": "City", "components": [{"type": "StaticBatch", "fields": {"cellSize": 200}}], "children": [
    {"name": "Ground", "position": [20, 0, 0], "scale": [8, 1, 4], "components": [
      {"type": "MeshFilter", "fields": {"primitive": "Plane"}},
      {"type": "MeshRenderer", "fields": {"materials": [{"color": [0.8, 0.8, 0.8]}]}}]},
    {"name": "Tower A", "position": [0, 1.5, 0], "scale": [1, 3, 1], "components": [
      {"type": "MeshFilter", "fields": {"primitive": "Box"}},
      {"type": "MeshRenderer", "fields": {"materials": [{"color": [0.9, 0.3, 0.2]}]}}]},
    {"name": "Tower B", "position": [40, 1.5, 0], "scale": [1, 3, 1], "components": [
      {"type": "MeshFilter", "fields": {"primitive": "Box"}},
      {"type": "MeshRenderer", "fields": {"materials": [{"color": [0.2, 0.3, 0.9]}]}}]}
  ]},
  {"name": "Mover", "position": [-2, 0.5, -2], "scale": 0.8, "components": [
    {"type": "MeshFilter", "fields": {"primitive": "Box"}},
    {"type": "MeshRenderer", "fields": {"materials": [{"color": [0.9, 0.9, 0.2]}]}}]}
]})";

// How many colour channels of two pictures differ by more than a rounding.
size_t channelsApart(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  size_t off = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) off += std::abs(int(a[i]) - int(b[i])) > 6 ? 1 : 0;
  return off + (a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

// The batch's shadow depth is kept between frames; whatever changes where the shadows fall
// must show in the very next frame, as the pieces drawing their own shadows show it.
TEST_F(StaticBatchTest, KeptShadowsFollowTheLightThePlacementARebuiltBatchAndMovingCasters) {
  RenderOptions o;
  o.backend = RenderBackendKind::Offscreen;
  o.width = 320;
  o.height = 180;
  if (!installRender(engine(), o)) GTEST_SKIP() << "no offscreen OpenGL here: " << log->dump();
  ASSERT_TRUE(loadSceneText(kTwoTowers)) << log->dump();
  step(2);
  Renderer* r = engine().system<Renderer>();
  int w = 0, h = 0;
  std::vector<uint8_t> kept, plain, before;
  struct Case {
    const char* name;
    std::function<void()> change;
    bool redrawn;  // the static casters' depth must be drawn again
  };
  const Case cases[] = {
      {"the light turns", [&] { world().find("Sun")->setEulerAngles(Vec3(50, -60, 0)); }, true},
      {"the camera steps aside (the kept map still serves)",
       [&] { world().find("Cam")->setPosition(Vec3(0.7f, 4, -7.6f)); }, false},
      {"the moving box moves", [&] { world().find("Mover")->setPosition(Vec3(1.5f, 0.5f, -2.5f)); }, false},
      {"the camera goes to the other tower", [&] { world().find("Cam")->setPosition(Vec3(40, 4, -8)); }, true},
      {"the batch is built again with a tower moved",
       [&] {
         world().find("Tower B")->setPosition(Vec3(37.5f, 1.5f, 1));
         batch()->clear();
         batch()->build();
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(r->capture(engine(), before, w, h));
    ASSERT_TRUE(r->capture(engine(), before, w, h));
    EXPECT_FALSE(r->stats().staticShadowsDrawn) << "nothing changed: the kept depth serves";
    c.change();
    step();
    ASSERT_TRUE(r->capture(engine(), kept, w, h));
    EXPECT_EQ(r->stats().staticShadowsDrawn, c.redrawn);
    // The same frame with every piece drawing (and casting) on its own, every frame.
    batch()->setEnabled(false);
    ASSERT_TRUE(r->capture(engine(), plain, w, h));
    batch()->setEnabled(true);
    EXPECT_GT(channelsApart(before, kept), plain.size() / 400) << "the change shows in the picture";
    EXPECT_LT(channelsApart(kept, plain), plain.size() / 500) << "the shadows follow the change";
  }
}

}  // namespace
}  // namespace ts
