// The car drives on real physics under the virtual axes, and its chase camera follows
// whichever vehicle it is pointed at.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/anim/anim.h"
#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/kit/animal.h"
#include "platform/kit/kit.h"
#include "platform/kit/vehicle.h"
#include "platform/nav/nav.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "tests/support/test_engine.h"

namespace ts {
namespace {

const char* kCarScene = R"({"objects": [
  {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxShape", "fields": {"size": [400, 1, 400]}}]},
  {"name": "Car", "position": [0, 0.8, 0], "components": [
    {"type": "PhysicsBody", "fields": {"mass": 1200, "angularDrag": 0.5}},
    {"type": "BoxShape", "fields": {"size": [1.8, 0.6, 4.0], "center": [0, 0.35, 0]}},
    {"type": "VehicleController"}]}
]})";

class VehicleTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    registerPhysicsComponents();
    registerVehicleComponents();
    installPhysics(engine());
    input = &installInput(engine());
  }

  // Steps frame by frame, keeping the lowest uprightness the car showed.
  void drive(int frames) {
    for (int i = 0; i < frames; ++i) {
      step(1);
      minUp = std::min(minUp, car->gameObject().up().y);
    }
  }
  float headingDegrees() const {
    Vec3 f = car->gameObject().forward();
    return glm::degrees(std::atan2(f.x, f.z));
  }

  Input* input = nullptr;
  VehicleController* car = nullptr;
  float minUp = 1.0f;
};

TEST_F(VehicleTest, AcceleratesSteersAndBrakesOnItsWheels) {
  ASSERT_TRUE(loadSceneText(kCarScene));
  car = world().find("Car")->getComponent<VehicleController>();
  drive(60);
  EXPECT_EQ(car->groundedWheels(), 4) << "settles on its four springs";
  EXPECT_NEAR(car->forwardSpeed(), 0.0f, 0.05f);
  const float restHeight = car->gameObject().position().y;
  EXPECT_GT(restHeight, car->wheelRadius) << "the springs hold the body off the ground";
  EXPECT_LT(restHeight, car->wheelRadius + car->suspensionLength);

  // Full throttle: it speeds up straight ahead.
  input->setVirtualAxis("Vertical", 1.0f);
  drive(180);
  const float fast = car->forwardSpeed();
  EXPECT_GT(fast, 8.0f);
  EXPECT_GT(car->gameObject().position().z, 10.0f);
  EXPECT_NEAR(car->gameObject().position().x, 0.0f, 0.5f);
  EXPECT_NEAR(headingDegrees(), 0.0f, 2.0f);

  // Steering right turns the heading towards +X; the tyres' grip keeps it from sliding.
  input->setVirtualAxis("Horizontal", 1.0f);
  drive(90);
  EXPECT_NEAR(car->steerAngle(), car->maxSteerAngle, 1e-3f);
  EXPECT_GT(headingDegrees(), 30.0f);
  const Vec3 v = car->body()->velocity();
  EXPECT_GT(glm::dot(glm::normalize(v), car->gameObject().forward()), 0.9f) << "moves where it points";

  // Full brake: far harder than coasting; it stops within two seconds, then the held
  // pedal reverses.
  input->setVirtualAxis("Horizontal", 0.0f);
  input->setVirtualAxis("Vertical", -1.0f);
  const float cornering = car->forwardSpeed();
  drive(30);
  EXPECT_LT(car->forwardSpeed(), cornering - 3.0f);
  int frames = 30;
  while (car->forwardSpeed() > 0.2f && frames < 600) {
    drive(1);
    ++frames;
  }
  EXPECT_LT(frames, 120) << "stopped after " << frames << " frames";
  drive(60);
  EXPECT_LT(car->forwardSpeed(), -0.5f) << "reverses";
  EXPECT_GT(car->forwardSpeed(), -car->maxReverseSpeed - 0.1f);
  EXPECT_EQ(car->groundedWheels(), 4);
  EXPECT_GT(minUp, 0.9f) << "never tipped over";
}

TEST_F(VehicleTest, InputFlagOffIgnoresTheAxesAndTheHandbrakeStopsTheRearWheels) {
  ASSERT_TRUE(loadSceneText(kCarScene));
  car = world().find("Car")->getComponent<VehicleController>();
  drive(30);
  car->SetInputEnabled(false);
  input->setVirtualAxis("Vertical", 1.0f);
  drive(60);
  EXPECT_NEAR(car->forwardSpeed(), 0.0f, 0.05f) << "input off: the axis is not read";

  // Code may still drive it while input is off.
  car->throttle = 1.0f;
  drive(120);
  const float before = car->forwardSpeed();
  ASSERT_GT(before, 5.0f);
  car->throttle = 0.0f;
  car->handbrakeHeld = true;
  drive(60);
  const float braked = car->forwardSpeed();
  EXPECT_LT(braked, before - 3.0f);
  EXPECT_GE(braked, -0.05f) << "a locked wheel never pulls backwards";
  EXPECT_GT(minUp, 0.9f);
}

TEST_F(VehicleTest, ChaseCameraFollowsTheNewVehicleAfterSetPlayerVehicle) {
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"name": "CarA", "position": [0, 0, 0]},
    {"name": "CarB", "position": [30, 0, 0], "rotation": [0, 90, 0]},
    {"name": "Camera", "components": [{"type": "VehicleCamera", "fields": {
      "playerVehicle": "CarA", "distance": 7, "height": 2.5, "lookHeight": 1, "followSharpness": 6}}]}
  ]})"));
  GameObject* cam = world().find("Camera");
  step(2);
  EXPECT_NEAR(glm::distance(cam->position(), Vec3(0, 2.5f, -7)), 0.0f, 1e-3f) << "behind and above CarA";

  // Pointed at CarB (through the operation the game calls by name), it cuts there at once:
  // behind CarB is -X, since CarB faces +X.
  ASSERT_TRUE(cam->getComponent<VehicleCamera>()->callOperation("SetPlayerVehicle", Value(ObjectRef(world().find("CarB")))));
  step(1);
  EXPECT_NEAR(glm::distance(cam->position(), Vec3(23, 2.5f, 0)), 0.0f, 1e-3f);
  const Vec3 toB = glm::normalize(Vec3(30, 1, 0) - cam->position());
  EXPECT_GT(glm::dot(cam->forward(), toB), 0.999f) << "looks at CarB";

  // CarB drives on: the camera follows with smoothing, lagging first, catching up later.
  GameObject* b = world().find("CarB");
  b->setPosition({40, 0, 0});
  step(1);
  const float lag = glm::distance(cam->position(), Vec3(33, 2.5f, 0));
  EXPECT_GT(lag, 5.0f);
  step(120);
  EXPECT_NEAR(glm::distance(cam->position(), Vec3(33, 2.5f, 0)), 0.0f, 0.01f);
  // CarA moving no longer moves the camera.
  world().find("CarA")->setPosition({-50, 0, 0});
  step(10);
  EXPECT_NEAR(glm::distance(cam->position(), Vec3(33, 2.5f, 0)), 0.0f, 0.01f);
}

// The demo scene as a person runs it: every module it uses installed, real scene file.
class KitDemoTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    registerPhysicsComponents();
    registerRenderComponents();
    registerAnimComponents();
    registerNavComponents();
    registerAudioComponents();
    registerKitComponents();
    installPhysics(engine());
    ASSERT_TRUE(installRender(engine()));
    installAnim(engine());
    installNav(engine());
    installAudio(engine(), /*headless*/ true);
    input = &installInput(engine());
  }
  Input* input = nullptr;
};

TEST_F(KitDemoTest, LoadsAndRuns300FramesWithTheCarTheAnimalAndThePatrolMoving) {
  ASSERT_TRUE(engine().scenes().loadNow("KitDemo")) << log->dump();
  GameObject* carObj = world().find("Car");
  GameObject* wolfObj = world().find("Cat");
  GameObject* robot = world().find("Robot");
  ASSERT_TRUE(carObj && wolfObj && robot);
  ASSERT_TRUE(world().findWithTag("MainCamera"));
  const Vec3 car0 = carObj->position(), wolf0 = wolfObj->position(), robot0 = robot->position();

  step(60);
  EXPECT_EQ(carObj->getComponent<VehicleController>()->groundedWheels(), 4);
  EXPECT_TRUE(wolfObj->getComponent<AnimalController>()->isGrounded());
  input->setVirtualAxis("Vertical", 1.0f);
  step(240);
  EXPECT_GT(glm::dot(carObj->position() - car0, carObj->forward()), 10.0f) << "the car drove ahead";
  EXPECT_GT(glm::distance(wolfObj->position(), wolf0), 4.0f) << "the cat walked";
  EXPECT_GT(glm::distance(robot->position(), robot0), 3.0f) << "the robot patrols its circuit";
  EXPECT_GT(robot->getComponent<Animator>()->getFloat("Forward"), 0.3f) << "and plays its walk";
  EXPECT_GT(carObj->up().y, 0.95f);
  EXPECT_EQ(log->count(LogLevel::Error), 0) << log->dump();
  EXPECT_EQ(log->count(LogLevel::Warning), 0) << "the walk's footsteps reach the robot's Footsteps\n" << log->dump();
}

}  // namespace
}  // namespace ts
