// Shapes: run-time size changes, scale, mesh shapes from a MeshSource, bounds.

#include <gtest/gtest.h>

#include "platform/core/mesh_data.h"
#include "tests/platform/physics/physics_fixture.h"

namespace ts::test {
namespace {

// Stands in for the renderer's mesh component: a mesh of `size` metres, a box or a
// single-sided square sheet in the xz plane.
class TestMesh : public Component, public MeshSource {
 public:
  MeshData mesh;
  const MeshData* meshData() const override { return mesh.positions.empty() ? nullptr : &mesh; }
  void makeBox(float size) {
    const float h = size / 2;
    mesh.positions.clear();
    for (int i = 0; i < 8; ++i) mesh.positions.push_back({i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? h : -h});
    mesh.indices = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1, 2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
  }
  void makeSheet(float size) {
    const float h = size / 2;
    mesh.positions = {{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}};
    mesh.indices = {0, 2, 1, 0, 3, 2};
  }
};

class PhysicsShapeTest : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    registerComponent<TestMesh>("TestMesh");
  }
  GameObject* floor() {
    GameObject* f = world().createObject("Floor");
    f->setPosition({0, -0.5f, 0});
    f->addComponent<BoxShape>()->setSize({20, 1, 20});
    return f;
  }
};

TEST_F(PhysicsShapeTest, ACapsuleHalvedAtRunTimeCollidesAtItsNewSize) {
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxShape", "fields": {"size": [20, 1, 20]}}]},
    {"name": "Hero", "position": [0, 2.2, 0], "components": [
      {"type": "PhysicsBody", "fields": {"freezeRotationX": true, "freezeRotationY": true, "freezeRotationZ": true}},
      {"type": "CapsuleShape", "fields": {"height": 4, "radius": 0.5}}]}]})"));
  steps(60);
  EXPECT_NEAR(obj("Hero")->position().y, 2.0f, 0.03f) << "stands on its 4 m capsule";
  auto* cap = comp<CapsuleShape>("Hero");
  EXPECT_NEAR(cap->bounds().size.y, 4.0f, 0.01f);
  cap->setHeight(cap->height() / 2);
  steps(60);
  EXPECT_NEAR(obj("Hero")->position().y, 1.0f, 0.03f) << "settles on the halved capsule";
  EXPECT_NEAR(cap->bounds().size.y, 2.0f, 0.01f);
  // Sideways capsules: the direction field turns the long axis.
  cap->setDirection(CapsuleDirection::X);
  steps(1);
  EXPECT_NEAR(cap->bounds().size.x, 2.0f, 0.01f);
  EXPECT_NEAR(cap->bounds().size.y, 1.0f, 0.01f);
}

TEST_F(PhysicsShapeTest, AGrowingTriggerFollowsItsObjectsScale) {
  GameObject* t = world().createObject("Whirl");
  t->setLocalScale(Vec3(0.2f));
  auto* s = t->addComponent<SphereShape>();
  s->setTrigger(true);
  s->setRadius(1);
  GameObject* prop = world().createObject("Prop");
  prop->setPosition({0.6f, 0, 0});
  prop->addComponent<PhysicsBody>()->setUseGravity(false);
  prop->addComponent<BoxShape>()->setSize(Vec3(0.2f));
  auto* log = prop->addComponent<ContactLog>();
  steps(3);
  EXPECT_EQ(log->count("TriggerEnter"), 0) << "0.2 m sphere, prop 0.5 m away";
  EXPECT_NEAR(s->bounds().size.x, 0.4f, 1e-3f);
  t->setLocalScale(Vec3(1.0f));
  steps(2);
  EXPECT_EQ(log->count("TriggerEnter"), 1) << log->summary();
  EXPECT_NEAR(s->bounds().size.x, 2.0f, 1e-3f);
}

TEST_F(PhysicsShapeTest, MeshShapesComeFromTheObjectsMesh) {
  floor();
  // Static and non-convex: a sheet the ball lands on.
  GameObject* sheet = world().createObject("Sheet");
  sheet->setPosition({5, 1, 0});
  sheet->addComponent<TestMesh>()->makeSheet(4);
  sheet->addComponent<MeshShape>();
  GameObject* ball = world().createObject("Ball");
  ball->setPosition({5, 3, 0});
  ball->addComponent<PhysicsBody>();
  ball->addComponent<SphereShape>();
  // On a body: made convex with a warning, and it rests on the floor as a box.
  GameObject* crate = world().createObject("Crate");
  crate->setPosition({-5, 2, 0});
  crate->addComponent<TestMesh>()->makeBox(1);
  crate->addComponent<PhysicsBody>();
  auto* crateShape = crate->addComponent<MeshShape>();
  // No mesh at all: a warning and nothing to collide with.
  GameObject* empty = world().createObject("Empty");
  empty->addComponent<MeshShape>();
  steps(1);
  EXPECT_NEAR(crateShape->bounds().size.x, 1.0f, 0.05f) << "the hull of the box mesh (plus its thin margin)";
  steps(100);
  EXPECT_NEAR(ball->position().y, 1.5f, 0.03f);
  EXPECT_NEAR(crate->position().y, 0.5f, 0.05f);
  EXPECT_TRUE(log->hasWarning("object \"Crate\", component \"MeshShape\", field \"convex\"")) << log->dump();
  EXPECT_TRUE(log->hasWarning("object \"Empty\", component \"MeshShape\": the object has no mesh")) << log->dump();
  EXPECT_EQ(crateShape->describe(), "Crate (MeshShape)");
  EXPECT_EQ(world3d().overlapSphere({0, 0, 0}, 0.1f).size(), 1u) << "only the floor";
}

TEST_F(PhysicsShapeTest, ScaledObjectsScaleTheirShapes) {
  struct Case {
    const char* type;
    Vec3 scale;
    Vec3 expectSize;  // bounds
  } cases[] = {
      {"BoxShape", {2, 3, 4}, {2, 3, 4}},
      {"SphereShape", {1, 3, 2}, {3, 3, 3}},       // the largest axis wins
      {"CapsuleShape", {1, 2, 0.5f}, {1, 4, 1}},   // height 2 x 2; radius 0.5 x the larger of 1 and 0.5
  };
  for (const Case& c : cases) {
    GameObject* o = world().createObject(c.type);
    o->setLocalScale(c.scale);
    auto* s = static_cast<Collider*>(o->addComponent(c.type));
    ASSERT_NE(s, nullptr);
    const Vec3 size = s->bounds().size;
    EXPECT_NEAR(glm::distance(size, c.expectSize), 0.0f, 0.02f) << c.type;
  }
}

}  // namespace
}  // namespace ts::test

namespace ts::test {

TEST_F(PhysicsTest, AShapeReparentedOntoABodyBelongsToItFromTheNextStep) {
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxShape", "fields": {"size": [20, 1, 20]}}]},
    {"name": "Crate", "position": [0, 3, 0], "components": [{"type": "PhysicsBody", "fields": {"mass": 1}}]},
    {"name": "Lid", "position": [0, 3, 0], "components": [{"type": "BoxShape", "fields": {"size": [1, 1, 1]}}]}
  ]})"));
  steps(1);
  // Moved under the falling body, the lid becomes its shape and the crate lands on it.
  obj("Lid")->setParent(obj("Crate"), true);
  steps(150);
  EXPECT_NEAR(obj("Crate")->position().y, 0.5f, 0.05f);
  EXPECT_EQ(comp<BoxShape>("Crate/Lid")->attachedBody(), comp<PhysicsBody>("Crate"));
}

}  // namespace ts::test
