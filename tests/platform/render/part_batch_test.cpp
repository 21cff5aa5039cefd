// Part batching: a rig of rigid parts under a PartBatch draws the same picture as its parts
// drawn one by one, in a draw per look, while its joints turn, its parts are recoloured,
// retextured, switched off or destroyed; models of many parts come with one.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "platform/render/render.h"
#include "tests/support/test_engine.h"

namespace ts {
namespace {

// A robot of parts in a lit yard with shadows: a body with an arm and a hand below it (the
// arm turned), a head, a flat flag (both faces cast), a textured plate, an unlit lamp, a
// part that casts no shadow, and a held tool with a PartBatch of its own. The ground is no
// part of the rig.
const char* kYard = R"({"objects": [
  {"name": "Cam", "tag": "MainCamera", "position": [0, 2, -6], "rotation": [12, 0, 0],
   "components": [{"type": "Camera", "fields": {"clearColor": [0.4, 0.6, 0.9]}}]},
  {"name": "Sun", "rotation": [45, 30, 0],
   "components": [{"type": "Light", "fields": {"color": [1, 1, 1], "ambient": [0.25, 0.25, 0.25]}}]},
  {"name": "Ground", "components": [
    {"type": "MeshFilter", "fields": {"primitive": "Plane"}},
    {"type": "MeshRenderer", "fields": {"materials": [{"color": [0.5, 0.6, 0.4]}]}}]},
  {"name": "Robot", "components": [{"type": "PartBatch"}], "children": [
    {"name": "Body", "position": [0, 1.2, 0], "scale": [1, 1.2, 0.6], "components": [
      {"type": "MeshFilter", "fields": {"primitive": "Box"}},
      {"type": "MeshRenderer", "fields": {"materials": [{"color": [0.85, 0.15, 0.1]}]}}],
     "children": [
      {"name": "Arm", "position": [0.8, 0.2, 0], "rotation": [0, 0, 30], "components": [
        {"type": "MeshFilter", "fields": {"primitive": "Cylinder"}},
        {"type": "MeshRenderer", "fields": {"materials": [{"color": [0.9, 0.9, 0.85]}]}}],
       "children": [
        {"name": "Hand", "position": [0, -0.7, 0], "scale": 0.5, "components": [
          {"type": "MeshFilter", "fields": {"primitive": "Sphere"}},
          {"type": "MeshRenderer", "fields": {"materials": [{"color": [0.2, 0.2, 0.25]}]}}],
         "children": [
          {"name": "Tool", "components": [{"type": "PartBatch"}], "children": [
            {"name": "Blade", "position": [0, -1, 0], "scale": [0.2, 1.5, 0.2], "components": [
              {"type": "MeshFilter", "fields": {"primitive": "Box"}},
              {"type": "MeshRenderer", "fields": {"materials": [{"color": [0.7, 0.75, 0.8]}]}}]}]}]}]}]},
    {"name": "Head", "position": [0, 2.3, 0], "scale": 0.7, "components": [
      {"type": "MeshFilter", "fields": {"primitive": "Sphere"}},
      {"type": "MeshRenderer", "fields": {"materials": [{"color": [0.9, 0.9, 0.85]}]}}]},
    {"name": "Flag", "position": [-1, 1.6, 0.3], "rotation": [0, 20, 0], "scale": [0.8, 0.5, 1], "components": [
      {"type": "MeshFilter", "fields": {"primitive": "Quad"}},
      {"type": "MeshRenderer", "fields": {"materials": [{"color": [0.2, 0.4, 0.9]}]}}]},
    {"name": "Plate", "position": [0, 1.2, -0.35], "scale": [0.6, 0.6, 0.05], "components": [
      {"type": "MeshFilter", "fields": {"primitive": "Box"}},
      {"type": "MeshRenderer", "fields": {"materials": [{"color": [1, 1, 1], "texture": "textures/checker"}]}}]},
    {"name": "Lamp", "position": [0.25, 2.4, -0.3], "scale": 0.2, "components": [
      {"type": "MeshFilter", "fields": {"primitive": "Sphere"}},
      {"type": "MeshRenderer", "fields": {"materials": [{"color": [0.2, 1, 1], "unlit": true}]}}]},
    {"name": "Foot", "position": [0.4, 0.25, 0], "scale": [0.4, 0.5, 0.8], "components": [
      {"type": "MeshFilter", "fields": {"primitive": "Box"}},
      {"type": "MeshRenderer", "fields": {"castShadows": false, "materials": [{"color": [0.3, 0.3, 0.3]}]}}]}
  ]}
]})";

class PartBatchTest : public test::EngineTest {
 protected:
  void SetUp() override {
    registerRenderComponents();
    EngineTest::SetUp();
    RenderOptions o;
    o.backend = RenderBackendKind::Offscreen;
    o.width = 320;
    o.height = 180;
    if (!installRender(engine(), o)) GTEST_SKIP() << "no offscreen OpenGL here: " << log->dump();
    ASSERT_TRUE(loadSceneText(kYard)) << log->dump();
    step(2);
  }
  Renderer& renderer() { return *engine().system<Renderer>(); }
  PartBatch* batch(const char* name = "Robot") { return world().find(name)->getComponent<PartBatch>(); }
  MeshRenderer* part(const char* path) { return world().find(path)->getComponent<MeshRenderer>(); }

  // The frame with the batches on and with every part drawn on its own: the pictures match.
  void expectSameLook(const std::string& what) {
    std::vector<uint8_t> batched, plain;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer().capture(engine(), batched, w, h));
    const RenderStats with = renderer().stats();
    const std::vector<PartBatch*> batches = world().findAll<PartBatch>(true);
    ASSERT_EQ(batches.size(), 2u);
    for (PartBatch* b : batches) b->setEnabled(false);
    ASSERT_TRUE(renderer().capture(engine(), plain, w, h));
    const RenderStats without = renderer().stats();
    for (PartBatch* b : batches) b->setEnabled(true);
    EXPECT_GT(with.skinnedDrawCalls, 0) << what << ": drawn by the part program";
    EXPECT_EQ(without.skinnedDrawCalls, 0) << what;
    EXPECT_EQ(with.drawnRenderers, without.drawnRenderers) << what;
    ASSERT_EQ(batched.size(), plain.size());
    size_t off = 0, worst = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
      const size_t d = static_cast<size_t>(std::abs(int(batched[i]) - int(plain[i])));
      worst = std::max(worst, d);
      if (d > 6) ++off;
    }
    // The same vertices through the same matrices: at most a rare edge pixel apart.
    EXPECT_LT(off, plain.size() / 2000) << what << ": worst channel difference " << worst;
  }

  std::vector<uint8_t> px;
  int w = 0, h = 0;
};

TEST_F(PartBatchTest, DrawsTheRigAsItsPartsWouldThroughEveryChange) {
  // Each change is made, then drawn by the batches and by the parts themselves.
  GameObject* arm = world().find("Robot/Body/Arm");
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"as loaded", [] {}},
      {"joints turned", [&] {
         arm->setLocalEulerAngles(Vec3(20, 0, 70));
         world().find("Robot")->setLocalEulerAngles(Vec3(0, 25, 0));
       }},
      // Shared materials change in place: the colour is read every frame, the rest merges again.
      {"a part recoloured", [&] { part("Robot/Head")->sharedMaterial()->color = Color{0.1f, 0.8f, 0.2f, 1}; }},
      {"a part given a material of its own", [&] { part("Robot/Body")->material()->color = Color{0.9f, 0.6f, 0.1f, 1}; }},
      {"a texture taken away", [&] { part("Robot/Plate")->sharedMaterial()->mainTexture = nullptr; }},
      {"a part turned see-through", [&] { part("Robot/Foot")->sharedMaterial()->color.a = 0.5f; }},
      {"a joint switched off, with the part below it", [&] { arm->setActive(false); }},
      {"a joint switched on again", [&] { arm->setActive(true); }},
      {"a part destroyed", [&] { world().destroy(world().find("Robot/Body/Arm/Hand")->getComponent<MeshRenderer>()); }},
  };
  for (const auto& [what, change] : changes) {
    change();
    step();
    expectSameLook(what);
  }
  EXPECT_EQ(log->count(LogLevel::Error), 0) << log->dump();
}

TEST_F(PartBatchTest, TakesOnlyTheRigidOpaquePartsNoOtherBatchDraws) {
  ASSERT_TRUE(renderer().capture(engine(), px, w, h));
  // Body, arm, hand, head, flag, plate, lamp, foot; the blade is the tool's. One mesh (so
  // one draw a pass) for the plain lit parts that cast, one each for the flat flag, the
  // textured plate, the unlit lamp and the foot that casts no shadow.
  EXPECT_EQ(batch()->parts().size(), 8u);
  EXPECT_EQ(batch()->groups().size(), 5u);
  ASSERT_EQ(batch("Robot/Body/Arm/Hand/Tool")->parts().size(), 1u);
  EXPECT_TRUE(part("Robot/Body/Arm/Hand/Tool/Blade")->partBatched());
  EXPECT_TRUE(part("Robot/Head")->partBatched());
  // A see-through part sorts with the other see-through surfaces: it leaves the batch.
  part("Robot/Head")->material()->color.a = 0.5f;
  ASSERT_TRUE(renderer().capture(engine(), px, w, h));
  EXPECT_EQ(batch()->parts().size(), 7u);
  EXPECT_FALSE(part("Robot/Head")->partBatched());
  // Switched off, the batch hands every part back.
  batch()->setEnabled(false);
  EXPECT_FALSE(part("Robot/Body")->partBatched());
}

// A model of `parts` rigid parts, each a box on a node of its own below one root.
std::shared_ptr<Model> modelOfParts(int parts) {
  auto m = std::make_shared<Model>();
  m->file = "rig.glb";
  m->name = "rig";
  m->root = 0;
  m->roots = {0};
  m->nodes.push_back(Model::Node{.name = "Rig", .inScene = true});
  m->meshes.push_back({std::const_pointer_cast<Mesh>(Mesh::primitive(PrimitiveType::Box))});
  m->primitiveMaterials.push_back({-1});
  for (int i = 0; i < parts; ++i) {
    Model::Node n;
    n.name = "Part" + std::to_string(i);
    n.path = n.name;
    n.inScene = true;
    n.parent = 0;
    n.mesh = 0;
    m->nodes[0].children.push_back(static_cast<int>(m->nodes.size()));
    m->nodes.push_back(n);
  }
  return m;
}

TEST(PartBatchModelTest, ModelsOfManyRigidPartsComeWithOne) {
  auto hasBatch = [](const Model& m) {
    std::string error;
    auto t = m.makeTemplate("models/rig", "", error);
    EXPECT_TRUE(t) << error;
    if (!t) return false;
    for (const Json& c : t->doc["objects"][0].value("components", Json::array()))
      if (c.value("type", "") == "PartBatch") return true;
    return false;
  };
  // A hero's rig: many parts, few copies. A kit piece of a few parts: its copies instance.
  EXPECT_TRUE(hasBatch(*modelOfParts(kPartBatchMinParts)));
  EXPECT_FALSE(hasBatch(*modelOfParts(kPartBatchMinParts - 1)));
}

}  // namespace
}  // namespace ts
