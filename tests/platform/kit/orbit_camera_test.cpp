// The orbit camera keeps its distance, pulls in at walls, and lets game code retarget it:
// by hand, or by tag unless the game holds the target.

#include <gtest/gtest.h>

#include "platform/kit/orbit_camera.h"
#include "platform/physics/physics.h"
#include "tests/support/test_engine.h"

namespace ts {
namespace {

class OrbitCameraTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    registerPhysicsComponents();
    registerOrbitCameraComponents();
    installPhysics(engine());
  }
  void TearDown() override {
    OrbitCamera::holdTarget = nullptr;
    EngineTest::TearDown();
  }
};

TEST_F(OrbitCameraTest, KeepsItsDistanceAndPullsInWhenAWallBlocksTheView) {
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"name": "Hero", "position": [0, 0, 0], "components": [{"type": "CapsuleShape"}]},
    {"name": "Camera", "components": [{"type": "OrbitCamera", "fields": {
      "target": "Hero", "distance": 6, "pivotHeight": 1.5, "yaw": 0, "pitch": 0, "followSharpness": 0}}]}
  ]})"));
  step(2);
  GameObject* cam = world().find("Camera");
  auto* orbit = cam->getComponent<OrbitCamera>();
  EXPECT_NEAR(orbit->currentDistance(), 6.0f, 1e-4f) << "the hero's own shape does not block";
  EXPECT_NEAR(cam->position().z, -6.0f, 1e-3f);
  EXPECT_NEAR(cam->position().y, 1.5f, 1e-3f);
  EXPECT_NEAR(cam->forward().z, 1.0f, 1e-4f) << "looks at the pivot";

  // A wall 3 m behind the hero pulls the camera in front of it.
  GameObject* wall = world().createObject("Wall");
  wall->setPosition({0, 1.5f, -3.0f});
  wall->addComponent<BoxShape>()->setSize({10, 10, 0.5f});
  step(2);
  EXPECT_NEAR(orbit->currentDistance(), 3.0f - 0.25f - orbit->wallMargin, 0.05f);
  EXPECT_GT(cam->position().z, -3.0f);
  world().destroy(wall);
  step(2);
  EXPECT_NEAR(orbit->currentDistance(), 6.0f, 1e-4f);
}

TEST_F(OrbitCameraTest, GameCodeMayReplaceTheTargetAtTheStartOfEachStep) {
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"name": "Robot", "position": [0, 0, 0]},
    {"name": "Car", "tag": "Player", "position": [20, 0, 0]},
    {"name": "Camera", "components": [{"type": "OrbitCamera", "fields": {"target": "Robot", "followSharpness": 0, "pitch": 0}}]}
  ]})"));
  auto* orbit = world().find("Camera")->getComponent<OrbitCamera>();
  orbit->beforeStep = [](OrbitCamera& c) {
    if (!c.target || !c.target->activeInHierarchy()) c.target = c.engine().world().findWithTag("Player");
  };
  step(2);
  EXPECT_EQ(orbit->target->name(), "Robot");
  world().find("Robot")->setActive(false);
  step(1);
  EXPECT_EQ(orbit->target->name(), "Car");
  EXPECT_NEAR(world().find("Camera")->position().x, 20.0f, 1e-3f);
}

TEST_F(OrbitCameraTest, RetargetsByTagWhenItsTargetIsGoneOrOffUnlessHeld) {
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"name": "Robot", "tag": "Player", "position": [0, 0, 0]},
    {"name": "Car", "tag": "Player", "active": false, "position": [20, 0, 0]},
    {"name": "Camera", "components": [{"type": "OrbitCamera", "fields": {
      "target": "Robot", "retargetTag": "Player", "followSharpness": 0, "pitch": 0}}]},
    {"name": "Plain", "components": [{"type": "OrbitCamera", "fields": {"target": "Robot", "followSharpness": 0}}]}
  ]})"));
  auto* orbit = world().find("Camera")->getComponent<OrbitCamera>();
  auto* plain = world().find("Plain")->getComponent<OrbitCamera>();
  GameObject* robot = world().find("Robot");
  GameObject* car = nullptr;
  for (GameObject* r : world().roots())
    if (r->name() == "Car") car = r;
  bool hold = false;
  OrbitCamera::holdTarget = [&hold] { return hold; };
  step(2);
  EXPECT_EQ(orbit->target.get(), robot) << "a target that is on is kept";

  // Held: the target stays even though it is off and another tagged object is on.
  hold = true;
  robot->setActive(false);
  car->setActive(true);
  step(3);
  EXPECT_EQ(orbit->target.get(), robot);
  EXPECT_NEAR(world().find("Camera")->position().x, 0.0f, 1e-3f);

  // Released: the next step takes the tagged object and moves there.
  hold = false;
  step();
  EXPECT_EQ(orbit->target.get(), car);
  EXPECT_NEAR(world().find("Camera")->position().x, 20.0f, 1e-3f);
  EXPECT_EQ(plain->target.get(), robot) << "without a retarget tag the camera keeps its target";

  // Nothing tagged is on: the camera keeps what it has, off or destroyed, and stays put.
  car->setActive(false);
  step(2);
  EXPECT_EQ(orbit->target.get(), car);
  world().destroy(car);
  step(2);
  EXPECT_FALSE(orbit->target);
  EXPECT_NEAR(world().find("Camera")->position().x, 20.0f, 1e-3f);
  robot->setActive(true);
  step();
  EXPECT_EQ(orbit->target.get(), robot);
}

}  // namespace
}  // namespace ts
