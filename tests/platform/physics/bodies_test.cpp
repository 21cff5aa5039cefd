// Bodies: gravity, resting contact, forces, kinematic motion, teleports, interpolation,
// joints and time scale, through the real engine loop.

#include <gtest/gtest.h>

#include "tests/platform/physics/physics_fixture.h"

namespace ts::test {
namespace {

// A 20 x 1 x 20 floor whose top is at y = 0.
constexpr const char* kFloor = R"({"name": "Floor", "position": [0, -0.5, 0],
  "components": [{"type": "BoxShape", "fields": {"size": [20, 1, 20]}}]})";

// Wraps object literals in the scene's outer JSON. The caller supplies the commas between objects,
// which is why text appended to kFloor begins with one.
std::string sceneWith(const std::string& objects) { return std::string(R"({"objects": [)") + objects + "]}"; }

// Adds nothing to the base fixture; it only gives these tests, including the one in the second
// namespace block below, a common suite name.
class PhysicsBodyTest : public PhysicsTest {};

TEST_F(PhysicsBodyTest, FallsUnderGravityAndComesToRestOnAStaticBox) {
  ASSERT_TRUE(loadSceneText(sceneWith(std::string(kFloor) + R"(,
    {"name": "Ball", "position": [0, 5, 0], "components": [
      {"type": "PhysicsBody", "fields": {"mass": 2}}, {"type": "SphereShape", "fields": {"radius": 0.5}}]})")));
  auto* ball = comp<PhysicsBody>("Ball");
  steps(1);
  // One explicit Euler step of free fall.
  EXPECT_NEAR(ball->velocity().y, -9.81f * kStep, 1e-4f);
  // The position moves with the velocity already updated in this step, so the first step drops
  // 9.81 * 0.02 * 0.02, about 4 mm. Using the velocity from before the step, the ball would not
  // have moved yet.
  EXPECT_NEAR(obj("Ball")->position().y, 5.0f - 9.81f * kStep * kStep, 1e-4f);
  // Four seconds: the 4.5 m fall takes a little under one, and the rest lets the ball settle.
  steps(200);
  // The floor's top is at y = 0, so the centre rests one radius above it.
  EXPECT_NEAR(obj("Ball")->position().y, 0.5f, 0.03f);
  EXPECT_NEAR(glm::length(ball->velocity()), 0.0f, 0.05f);
  EXPECT_NEAR(obj("Ball")->position().x, 0.0f, 1e-3f);
}

TEST_F(PhysicsBodyTest, GravityComesFromTheProjectFile) {
  useProjectPhysics(R"({"gravity": [0, -2, 0]})");
  EXPECT_EQ(world3d().gravity(), Vec3(0, -2, 0));
  GameObject* o = world().createObject("Ball");
  auto* b = o->addComponent<PhysicsBody>();
  o->addComponent<SphereShape>();
  steps(10);
  // Ten steps of 0.02 s at -2 m/s² give -0.4 m/s. The tight tolerance also relies on the default
  // linear drag being practically zero.
  EXPECT_NEAR(b->velocity().y, -2.0f * 10 * kStep, 1e-4f);
}

TEST_F(PhysicsBodyTest, ImpulsesAndForcesFollowTheirFormulas) {
  // A mass of 2 separates the modes that divide by mass from those that don't: an impulse of 4
  // gives 2 m/s, while a velocity change of 3 stays 3. Force and Acceleration also scale with the
  // step: 10 / 2 * 0.02 = 0.1 m/s.
  struct Case {
    ForceMode mode;
    Vec3 push;
    Vec3 expect;  // velocity after one physics step, mass 2, no gravity
  } cases[] = {
      {ForceMode::Impulse, {4, 0, 0}, {2, 0, 0}},                        // v += J / m
      {ForceMode::VelocityChange, {3, 0, 0}, {3, 0, 0}},                 // v += dv
      {ForceMode::Force, {10, 0, 0}, {10.0f / 2 * kStep, 0, 0}},         // v += F / m dt
      {ForceMode::Acceleration, {0, 0, 5}, {0, 0, 5 * kStep}},           // v += a dt
  };
  for (const Case& c : cases) {
    GameObject* o = world().createObject("Box");
    auto* b = o->addComponent<PhysicsBody>();
    o->addComponent<BoxShape>();
    b->setMass(2);
    b->setUseGravity(false);
    b->addForce(c.push, c.mode);  // before the body's first step: kept until then
    steps(1);
    EXPECT_NEAR(glm::length(b->velocity() - c.expect), 0.0f, 1e-4f) << "mode " << int(c.mode);
    // Immediate modes change the velocity at once on a live body too.
    if (c.mode == ForceMode::Impulse || c.mode == ForceMode::VelocityChange) {
      // No step runs between the push and the check, so the impulse case must go from 2 to 4 m/s
      // within the call. Force and Acceleration are left out because they need a step to act over.
      const Vec3 before = b->velocity();
      b->addForce(c.push, c.mode);
      EXPECT_NEAR(glm::length(b->velocity() - (before + c.expect)), 0.0f, 1e-4f);
    }
    // The next case creates its box in the same place, so this one has to be gone first or contact
    // between the two would disturb the measured velocity.
    world().destroy(o);
    steps(1);
  }
}

TEST_F(PhysicsBodyTest, AnOffCentrePushAlsoTurnsTheBody) {
  GameObject* o = world().createObject("Plank");
  auto* b = o->addComponent<PhysicsBody>();
  o->addComponent<BoxShape>()->setSize({4, 0.2f, 0.2f});
  b->setUseGravity(false);
  // With drag the spin would decay by itself, and the comparison across a step at the end would
  // fail.
  b->setAngularDrag(0);
  // Makes the body live, so that the impulse below shows in its velocities without another step.
  steps(1);
  b->addForceAtPosition({0, 1, 0}, o->position() + Vec3(2, 0, 0), ForceMode::Impulse);
  // The linear change is J / m wherever the push lands: 1 / 1 for the default mass.
  EXPECT_NEAR(b->velocity().y, 1.0f, 1e-4f);
  // The lever arm (2, 0, 0) crossed with the impulse (0, 1, 0) is (0, 0, 2), hence a positive turn
  // about z.
  EXPECT_GT(b->angularVelocity().z, 0.1f) << "pushing +y at +x turns about +z";
  b->setFreezeRotation(true);
  b->addTorque({0, 0, 5}, ForceMode::Impulse);
  // Read after the freeze and the torque, so whatever spin freezing leaves is the baseline; the
  // step must not add a queued torque to it.
  const float spin = b->angularVelocity().z;
  steps(1);
  EXPECT_NEAR(b->angularVelocity().z, spin, 1e-4f) << "frozen rotation takes no torque";
}

// The crate starts at y = 0.6 because the lift's top is at 0.1 and a default box reaches 0.5 below
// its centre.
TEST_F(PhysicsBodyTest, KinematicBodiesIgnoreForcesAndFollowMoves) {
  ASSERT_TRUE(loadSceneText(sceneWith(R"(
    {"name": "Lift", "position": [0, 0, 0], "components": [
      {"type": "PhysicsBody", "fields": {"isKinematic": true}}, {"type": "BoxShape", "fields": {"size": [2, 0.2, 2]}}]},
    {"name": "Crate", "position": [0, 0.6, 0], "components": [
      {"type": "PhysicsBody"}, {"type": "BoxShape"}]})")));
  auto* lift = comp<PhysicsBody>("Lift");
  steps(1);
  lift->addForce({0, 100, 0}, ForceMode::Impulse);
  lift->addForce({0, 100, 0});
  steps(20);
  EXPECT_NEAR(obj("Lift")->position().y, 0.0f, 1e-5f) << "no gravity and no forces";
  // Compared exactly: the impulse and the force must leave nothing behind, not even a small
  // velocity.
  EXPECT_EQ(lift->velocity(), Vec3(0.0f));
  const float crateY = obj("Crate")->position().y;
  EXPECT_NEAR(crateY, 0.6f, 0.03f);
  // Moving up by 1 cm a step carries the crate along.
  for (int i = 1; i <= 50; ++i) {
    // The target is reached by the following step, so there is one call per step. Computing it
    // from i rather than adding to the current position keeps rounding from piling up.
    lift->movePosition({0, 0.01f * i, 0});
    steps(1);
    ASSERT_NEAR(obj("Lift")->position().y, 0.01f * i, 1e-5f);
  }
  // Fifty moves of 1 cm raise the lift by 0.5 m. The crate is carried by contact alone, hence the
  // wider tolerance than for the lift.
  EXPECT_NEAR(obj("Crate")->position().y, crateY + 0.5f, 0.05f);
}

TEST_F(PhysicsBodyTest, MovingTheObjectTeleportsItsBody) {
  ASSERT_TRUE(loadSceneText(sceneWith(std::string(kFloor) + R"(,
    {"name": "Ball", "position": [0, 0.5, 0], "components": [{"type": "PhysicsBody"}, {"type": "SphereShape"}]})")));
  steps(150);
  auto* ball = comp<PhysicsBody>("Ball");
  // The sleep matters to what follows: a sleeping body is not simulated, so the teleport must also
  // wake it for the ball to start falling.
  ASSERT_TRUE(ball->isSleeping()) << "a ball at rest falls asleep";
  obj("Ball")->setPosition({3, 4, 0});
  steps(1);
  EXPECT_NEAR(obj("Ball")->position().x, 3.0f, 1e-4f);
  EXPECT_LT(obj("Ball")->position().y, 4.0f) << "it falls from its new place";
  // After the step, the body's own pose and the object's pose must agree again.
  EXPECT_NEAR(ball->position().y, obj("Ball")->position().y, 1e-5f);
}

TEST_F(PhysicsBodyTest, ABodyAddedAtRunTimeTakesOverTheObjectsShapes) {
  ASSERT_TRUE(loadSceneText(sceneWith(R"(
    {"name": "Rock", "position": [0, 3, 0], "components": [{"type": "BoxShape"}],
     "children": [{"name": "Knob", "position": [1, 0, 0], "components": [{"type": "SphereShape"}]}]})")));
  // Lets the shapes enter the world as static ones first, so adding the body later has to take
  // over existing shapes.
  steps(2);
  EXPECT_EQ(comp<BoxShape>("Rock")->attachedBody(), nullptr);
  EXPECT_EQ(obj("Rock")->position().y, 3.0f) << "a static shape stays put";
  auto* body = obj("Rock")->addComponent<PhysicsBody>();
  body->setUseGravity(false);
  body->addForce({0, -1, 0}, ForceMode::VelocityChange);
  // Checked before any step: the ownership change is visible as soon as the body is added.
  EXPECT_EQ(comp<SphereShape>("Rock/Knob")->attachedBody(), body) << "child shapes belong to the nearest body";
  steps(1);
  EXPECT_NEAR(obj("Rock")->position().y, 3.0f - kStep, 1e-4f);
  // The knob has no body of its own and moves down through its parent's transform.
  EXPECT_NEAR(obj("Rock/Knob")->position().y, 3.0f - kStep, 1e-4f);
  // The compound's bounds cover both shapes.
  const ShapeBounds knob = comp<SphereShape>("Rock/Knob")->bounds();
  EXPECT_NEAR(knob.center.x, 1.0f, 1e-4f);
  // The default radius of 0.5 makes the sphere 1 m wide.
  EXPECT_NEAR(knob.size.x, 1.0f, 1e-3f);
  // Queries name the child shape that was hit, not just the body.
  auto shapes = world3d().overlapSphere(knob.center + Vec3(0.4f, 0, 0), 0.05f);
  // The probe sits at x = 1.4, inside the knob, which ends at 1.5, and clear of the rock's box,
  // which ends at 0.5. Only one shape can match.
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0], comp<SphereShape>("Rock/Knob"));
  // Coming from x = 4 towards -x, the ray meets the knob before the box behind it.
  auto hit = world3d().raycast(knob.center + Vec3(3, 0, 0), {-1, 0, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->shape(), comp<SphereShape>("Rock/Knob"));
  EXPECT_EQ(hit->body(), body);
}

TEST_F(PhysicsBodyTest, KinematicBodiesFollowTheirParents) {
  GameObject* root = world().createObject("Enemy");
  GameObject* bone = world().createObject("Pelvis", root);
  bone->setLocalPosition({0, 1, 0});
  bone->addComponent<PhysicsBody>()->setKinematic(true);
  bone->addComponent<BoxShape>();
  steps(1);
  root->setPosition({4, 0, 0});  // the bone's own local pose stays the same
  steps(1);
  // The move is found through the world pose; a check of the bone's local position alone would
  // miss it.
  EXPECT_NEAR(bone->getComponent<PhysicsBody>()->position().x, 4.0f, 1e-5f);
  // Confirms that the shape used by queries moved too, not just the position the body reports.
  auto hit = world3d().raycast({4, 5, 0}, {0, -1, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object(), bone);
}

TEST_F(PhysicsBodyTest, ABodySwitchedBackOnStartsAtRestAndTakesAPushAtOnce) {
  GameObject* o = world().createObject("Bullet");
  auto* b = o->addComponent<PhysicsBody>();
  o->addComponent<SphereShape>()->setRadius(0.05f);
  b->setUseGravity(false);
  b->setMass(0.5f);
  b->addForce({0, 0, 10}, ForceMode::Impulse);
  steps(5);
  // 10 / 0.5 = 20 m/s.
  EXPECT_NEAR(b->velocity().z, 20.0f, 1e-4f);
  o->setActive(false);  // back to the pool
  o->setPosition({0, 0, 0});
  o->setActive(true);   // spawned again and pushed in the same frame
  b->addForce({0, 0, 10}, ForceMode::Impulse);
  // If the velocity from before the switch-off survived, this would read 40. No step has run since
  // the object came back, so the push must act immediately.
  EXPECT_NEAR(b->velocity().z, 20.0f, 1e-4f) << "only the new push";
  steps(1);
  EXPECT_NEAR(o->position().z, 20.0f * kStep, 1e-4f);
}

TEST_F(PhysicsBodyTest, InterpolatedBodiesShowPosesBetweenSteps) {
  // One step at 1 m/s covers 0.02 m. Half a step later, None still shows 0.02, Interpolate shows
  // the midpoint of the last two poses, 0.01, and Extrapolate runs on to 0.03.
  struct Case {
    Interpolation mode;
    float expectAfterHalfStep;  // x shown at 1.5 steps of game time, moving +x at 1 m/s
  } cases[] = {
      {Interpolation::None, 1 * kStep},
      {Interpolation::Interpolate, 0.5f * kStep},
      {Interpolation::Extrapolate, 1.5f * kStep},
  };
  for (const Case& c : cases) {
    // A fresh engine for each mode: the expected values depend on how much time is left over
    // between steps, which must start from zero.
    makeEngine();
    installPhysics(engine());
    GameObject* o = world().createObject("Puck");
    auto* b = o->addComponent<PhysicsBody>();
    o->addComponent<SphereShape>();
    b->setUseGravity(false);
    b->setInterpolation(c.mode);
    b->setVelocity({1, 0, 0});
    step(1, kStep);                 // one step: x = 0.02
    step(1, kStep * 0.5f);          // no step; half a step of time passes
    EXPECT_NEAR(o->position().x, c.expectAfterHalfStep, 1e-4f) << "mode " << int(c.mode);
    step(1, kStep * 0.5f);          // the next step: the shown pose is no teleport
    // The simulated pose must be 0.04 in each mode. Were the shown pose taken as a teleport,
    // Interpolate would step on from 0.01 and end at 0.03.
    EXPECT_NEAR(b->position().x, 2 * kStep, 1e-4f) << "mode " << int(c.mode);
    // A pose that game code sets between steps is not overwritten by the shown one.
    o->setPosition({5, 0, 0});
    step(1, kStep * 0.5f);
    EXPECT_EQ(o->position().x, 5.0f) << "mode " << int(c.mode);
    step(1, kStep * 0.5f);
    // The pose set by code becomes the body's starting point for the next step: 5 + 0.02.
    EXPECT_NEAR(b->position().x, 5 + kStep, 1e-4f) << "mode " << int(c.mode);
  }
}

TEST_F(PhysicsBodyTest, AFixedJointHoldsTwoBodiesTogether) {
  ASSERT_TRUE(loadSceneText(sceneWith(R"(
    {"name": "Anchor", "position": [0, 5, 0], "components": [
      {"type": "PhysicsBody"}, {"type": "BoxShape"}, {"type": "FixedJoint"}]},
    {"name": "Hanger", "position": [1.5, 5, 0], "components": [
      {"type": "PhysicsBody", "fields": {"mass": 3}}, {"type": "BoxShape"},
      {"type": "FixedJoint", "fields": {"connectedBody": "Anchor"}}]},
    {"name": "Faller", "position": [5, 5, 0], "components": [{"type": "PhysicsBody"}, {"type": "BoxShape"}]},
    {"name": "Tail", "position": [6.5, 5, 0], "components": [
      {"type": "PhysicsBody"}, {"type": "BoxShape"}, {"type": "FixedJoint", "fields": {"connectedBody": "Faller"}}]})")));
  // Two seconds, in which a free body falls almost 20 m. That clearly separates the held pair from
  // the falling one.
  steps(100);
  // Anchored to the world: both stay where they were.
  EXPECT_NEAR(glm::length(obj("Anchor")->position() - Vec3(0, 5, 0)), 0.0f, 0.05f);
  // Looser than for the anchor, as the heavier hanger is held through a second joint, 1.5 m out to
  // the side.
  EXPECT_NEAR(glm::length(obj("Hanger")->position() - Vec3(1.5f, 5, 0)), 0.0f, 0.08f);
  EXPECT_TRUE(comp<FixedJoint>("Hanger")->isFormed());
  // Joined to a falling body: they fall together, side by side.
  EXPECT_LT(obj("Faller")->position().y, 0.0f);
  // The spacing they started with, 6.5 - 5.
  EXPECT_NEAR(glm::distance(obj("Faller")->position(), obj("Tail")->position()), 1.5f, 0.02f);
  EXPECT_NEAR(obj("Faller")->position().y, obj("Tail")->position().y, 0.02f);
}

TEST_F(PhysicsBodyTest, AJointAddedByCodeToAnObjectWithoutABodyGivesItOne) {
  GameObject* hook = world().createObject("Hook");
  hook->setPosition({0, 2, 0});
  GameObject* o = world().createObject("Ball");
  auto* ball = o->addComponent<PhysicsBody>();
  o->addComponent<SphereShape>();
  auto* joint = hook->addComponent<FixedJoint>();
  joint->setConnectedBody(ball);
  // The body exists as soon as the joint is added, without waiting for a step.
  ASSERT_NE(hook->getComponent<PhysicsBody>(), nullptr);
  // A dynamic hook would fall together with the ball; a kinematic one stays at y = 2 and bears its
  // weight.
  hook->getComponent<PhysicsBody>()->setKinematic(true);
  steps(50);
  EXPECT_TRUE(joint->isFormed());
  // The joint keeps the offset the two had at the start, 2 m apart. Unheld, the ball would have
  // dropped nearly 5 m in this second.
  EXPECT_NEAR(o->position().y, 0.0f, 0.05f) << "held by the kinematic hook";
}

// Components that need a body (joints, the kit's controllers) share bodyOrAdd: a body the
// object has is kept as it is; a missing one is added, with a warning when a designer forgot it.
TEST_F(PhysicsBodyTest, BodyOrAddKeepsTheObjectsBodyAndAddsAMissingOne) {
  GameObject* crate = world().createObject("Crate");
  auto* own = crate->addComponent<PhysicsBody>();
  own->setMass(3);
  // Addresses are compared to prove it is the same component; the requested 50 kg applies only to
  // a body that has to be added.
  EXPECT_EQ(&bodyOrAdd(*crate, 50.0f, "VehicleController"), own);
  EXPECT_EQ(own->mass(), 3.0f) << "a body already there keeps its mass";
  EXPECT_EQ(log->count(LogLevel::Warning), 0) << log->dump();

  GameObject* hook = world().createObject("Hook");
  PhysicsBody& quiet = bodyOrAdd(*hook);
  EXPECT_EQ(quiet.mass(), 1.0f);
  EXPECT_EQ(log->count(LogLevel::Warning), 0) << "no requester, no warning: " << log->dump();

  GameObject* car = world().createObject("Car");
  PhysicsBody& added = bodyOrAdd(*car, 1200.0f, "VehicleController");
  EXPECT_EQ(added.mass(), 1200.0f);
  EXPECT_TRUE(log->hasWarning("VehicleController on \"Car\": no PhysicsBody on the object; adding one of 1200 kg"))
      << log->dump();
  // A repeated call finds the body added by the first one, so there is neither a second body nor a
  // second warning.
  EXPECT_EQ(&bodyOrAdd(*car, 1200.0f, "VehicleController"), &added);
  EXPECT_EQ(car->getComponents<PhysicsBody>().size(), 1u);
  EXPECT_EQ(log->count(LogLevel::Warning), 1) << log->dump();
}

TEST_F(PhysicsBodyTest, ConstantForcePushesOnlyWhileEnabled) {
  GameObject* o = world().createObject("Rocket");
  auto* b = o->addComponent<PhysicsBody>();
  o->addComponent<BoxShape>();
  b->setUseGravity(false);
  auto* push = o->addComponent<ConstantForce>();
  push->force = {2, 0, 0};
  steps(10);
  // 2 N on the default 1 kg for 0.2 s gives 0.4 m/s.
  EXPECT_NEAR(b->velocity().x, 2.0f * 10 * kStep, 1e-4f);
  push->setEnabled(false);
  steps(10);
  // The speed stays where it was: disabling ends the push but does not brake the body.
  EXPECT_NEAR(b->velocity().x, 2.0f * 10 * kStep, 1e-4f);
}

TEST_F(PhysicsBodyTest, ATimeScaleOfZeroRunsNoPhysicsStep) {
  ASSERT_TRUE(loadSceneText(sceneWith(R"(
    {"name": "Ball", "position": [0, 5, 0], "components": [{"type": "PhysicsBody"}, {"type": "SphereShape"}]})")));
  steps(3);
  const int64_t before = world3d().stepCount();
  const float y = obj("Ball")->position().y;
  engine().time().setTimeScale(0);
  step(30);
  EXPECT_EQ(world3d().stepCount(), before);
  EXPECT_EQ(obj("Ball")->position().y, y);
  engine().time().setTimeScale(1);
  steps(1);
  // Exactly one more step: the 30 halted frames must not be saved up and caught up on later.
  EXPECT_EQ(world3d().stepCount(), before + 1);
}

TEST_F(PhysicsBodyTest, BadMassIsReportedAndReplaced) {
  ASSERT_TRUE(loadSceneText(sceneWith(R"(
    {"name": "Ghost", "components": [{"type": "PhysicsBody", "fields": {"mass": 0}}, {"type": "SphereShape"}]})")));
  // A mass of zero cannot be simulated, so loading warns with the object, component and field, and
  // falls back to 1.
  EXPECT_TRUE(log->hasWarning("object \"Ghost\", component \"PhysicsBody\", field \"mass\"")) << log->dump();
  EXPECT_EQ(comp<PhysicsBody>("Ghost")->mass(), 1.0f);
  comp<PhysicsBody>("Ghost")->setMass(-3);
  EXPECT_EQ(comp<PhysicsBody>("Ghost")->mass(), 1.0f);
}

}  // namespace
}  // namespace ts::test

namespace ts::test {
namespace {

// The same scene run twice gives the same poses, bit for bit (no order depends on
// addresses or hashing).
TEST_F(PhysicsBodyTest, TheSameSceneRunsTheSameTwice) {
  // Builds a new engine for each run, so nothing but the code itself can carry over, and returns
  // the body positions as one flat list.
  auto run = [this] {
    makeEngine();
    installPhysics(engine());
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this lambda
    // returns one.
    EXPECT_TRUE(engine().scenes().loadNow((testDataDir() / "scenes" / "physics_playground.json").string()));
    std::vector<GameObject*> extra;
    for (int i = 0; i < 30; ++i) {
      GameObject* o = world().createObject("Pebble");
      // Integer division puts six pebbles in a layer, with layers 0.7 m apart. Pebble 7, for
      // example, starts at (-1.87, 6.7, -0.2).
      o->setPosition({-2.0f + 0.13f * float(i % 6), 6.0f + 0.7f * float(i / 6), -1.0f + 0.4f * float(i % 5)});
      o->addComponent<PhysicsBody>();
      o->addComponent<SphereShape>()->setRadius(0.15f);
    }
    steps(200);
    std::vector<float> poses;
    // The list follows the world's own object order, so a change in that order between runs would
    // show up as a difference too.
    for (GameObject* r : world().roots())
      for (PhysicsBody* b : r->getComponentsInChildren<PhysicsBody>()) {
        const Vec3 p = b->gameObject().position();
        poses.insert(poses.end(), {p.x, p.y, p.z});
      }
    return poses;
  };
  const auto first = run();
  const auto second = run();
  ASSERT_EQ(first.size(), second.size());
  // The 30 pebbles alone give 90 floats; more than that proves the loaded scene contributed bodies
  // as well.
  EXPECT_GT(first.size(), 30u * 3);
  // Exact comparison on purpose: a tolerance would hide small differences that grow over a longer
  // run.
  EXPECT_TRUE(first == second);
}

}  // namespace
}  // namespace ts::test
