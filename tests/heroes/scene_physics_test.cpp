// The scene physics components on real physics: the vortex's pull, the keyboard ball,
// hooking onto hook points, interpolation set-up, the kill volume and the collision event.

#include <cmath>

#include "tests/heroes/heroes_fixture.h"

namespace ts::test {
namespace {

// Loads small JSON scenes, runs them for a set span of game time and compares the resulting
// velocities, positions, component fields and log lines with values worked out by hand. Each test
// builds its own scene, so object and component pointers are fetched after the load, and state is
// read after the frames that should have changed it. Input goes in through virtual axes and key
// taps, and problems come back through the shared log. Scenes usually hold a counterexample beside
// the object under test, such as a body on the wrong layer, out of range or inactive, to show what
// must stay untouched.
class ScenePhysicsTest : public HeroesTest {};

// A floating body (no gravity) on layer 0.
std::string floater(const std::string& name, Vec3 p, float mass = 1.0f, int layer = 0) {
  // snprintf cuts the text at 399 characters instead of overrunning the buffer, so a much longer
  // name would leave incomplete JSON. The name goes in unescaped and must not contain quotes or
  // backslashes.
  char buf[400];
  std::snprintf(buf, sizeof buf,
                R"({"name": "%s", "layer": %d, "position": [%g, %g, %g], "components": [
                     {"type": "PhysicsBody", "fields": {"mass": %g, "useGravity": false}},
                     {"type": "SphereShape", "fields": {"radius": 0.25}}]})",
                name.c_str(), layer, p.x, p.y, p.z, mass);
  return buf;
}

TEST_F(ScenePhysicsTest, VortexPullsBodiesTowardsThePointEightMetresUp) {
  // Pull point (0, 8, 0). Near is 6 m from it, Heavy the same with three times the mass,
  // Close 0.5 m (inside MinRadius), Far outside PullRadius.
  struct Case {
    float multiplier;
    // With Near and Heavy 6 m away, a multiplier of 0 gives 36 x 0 + 1 = 1 and 0.25 gives 36 x
    // 0.25 + 1 = 10.
    float expectedK;  // squared distance 36 x multiplier + 1
  } cases[] = {{0.0f, 1.0f}, {0.25f, 10.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.multiplier);
    // The log outlives the scene, so without this the k lines of the first case would still be
    // there when the second is counted.
    log->clear();
    char vortex[400];
    std::snprintf(vortex, sizeof vortex, R"({"name": "Vortex", "components": [{"type": "CircularGravity", "fields": {
        "PullRadius": 20, "GravitationalPull": 500, "MinRadius": 1, "DistanceMultiplier": %g, "LayersToPull": [0]}}]})",
                  c.multiplier);
    ASSERT_TRUE(loadSceneText(std::string(R"({"objects": [)") + vortex + "," + floater("Near", {0, 8, 6}) + "," +
                              floater("Heavy", {0, 8, -6}, 3.0f) + "," + floater("Close", {0, 8.5f, 0}) + "," +
                              floater("Far", {0, 8, 40}) + "]}"));
    play(0.02f);
    // One step of force GravitationalPull / k x mass x step time changes the velocity by
    // GravitationalPull / k x step time², whatever the mass.
    const float dv = 500.0f / c.expectedK * 0.02f * 0.02f;
    // For k = 1, dv is 500 x 0.0004 = 0.2 m/s, and for k = 10 it is 0.02 m/s. Near sits at z = +6
    // and is pulled towards -z, Heavy at z = -6 towards +z, hence the opposite signs.
    EXPECT_NEAR(obj("Near")->getComponent<PhysicsBody>()->velocity().z, -dv, dv * 0.01f);
    EXPECT_NEAR(obj("Heavy")->getComponent<PhysicsBody>()->velocity().z, dv, dv * 0.01f);
    // An exact comparison works here because a body without gravity that receives no force keeps a
    // velocity of exactly zero.
    EXPECT_EQ(obj("Close")->getComponent<PhysicsBody>()->velocity(), Vec3(0.0f)) << "inside MinRadius";
    EXPECT_EQ(obj("Far")->getComponent<PhysicsBody>()->velocity(), Vec3(0.0f)) << "beyond PullRadius";
    // k is written once per pulled body and step: Near and Heavy.
    int kLines = 0;
    // The comparison yields a bool that adds 0 or 1. The whole line must equal the formatted
    // number, so any other text logged with k would make the count fall short.
    for (const LogLine& l : log->lines()) kLines += l.level == LogLevel::Info && l.text == detail::concat(c.expectedK);
    EXPECT_EQ(kLines, 2) << log->dump();
  }
}

TEST_F(ScenePhysicsTest, VortexSwingsTheLastBodyItPulledAndNothingBefore) {
  // A pull of 1 instead of 500 barely moves Enemy inwards, so the swing about the vortex can be
  // measured at a nearly constant radius. Stone is as far away as Enemy and differs only in its
  // side and its layer.
  ASSERT_TRUE(loadSceneText(std::string(R"({"objects": [
    {"name": "Vortex", "components": [{"type": "CircularGravity", "fields": {
      "PullRadius": 20, "GravitationalPull": 1, "MinRadius": 0, "LayersToPull": [9]}}]},)") +
                            floater("Stone", {0, 8, -6}) + "," + floater("Enemy", {0, 8, 6}, 1.0f, 9) + "]}"));
  auto* vortex = obj("Vortex")->getComponent<CircularGravity>();
  // The first frame has no physics step yet: nothing pulled, nothing turns.
  step(1, 0.01f);
  EXPECT_FALSE(vortex->t);
  EXPECT_EQ(obj("Enemy")->position(), Vec3(0, 8, 6));
  play(0.2f);  // ten frames, one step each
  // ASSERT rather than EXPECT, because the angles below mean nothing if another body was the last
  // one pulled.
  ASSERT_EQ(vortex->t.get(), obj("Enemy")) << "only LayersToPull is pulled";
  const Vec3 e = obj("Enemy")->position();
  // atan2(x, z) measures the angle from +z towards +x. Enemy starts at 0 degrees, and ten frames
  // of one degree bring it to 10, about x = 1.04 and z = 5.91.
  EXPECT_NEAR(glm::degrees(std::atan2(e.x, e.z)), 10.0f, 0.1f) << "one degree about the vortex per frame";
  EXPECT_NEAR(std::hypot(e.x, e.z), 6.0f, 0.01f);
  EXPECT_EQ(obj("Stone")->position(), Vec3(0, 8, -6)) << "a body on another layer stays put";
}

// The ground's top face is at y = 0 and the ball's centre at its radius, 0.5, so the ball starts
// resting on the ground instead of dropping onto it.
const char* kBallScene = R"({"objects": [
  {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxShape", "fields": {"size": [200, 1, 200]}}]},
  {"name": "Heading"},
  {"name": "Ball", "position": [0, 0.5, 0], "components": [
    {"type": "PhysicsBody", "fields": {"mass": 1}},
    {"type": "SphereShape", "fields": {"radius": 0.5}},
    {"type": "BallController", "fields": {"speed": 10, "jumpStrength": 300, "parent": "Heading", "layerMask": [0]}}]}
]})";

TEST_F(ScenePhysicsTest, BallRollsAlongItsHeadingTurnsWithQAndEAndJumpsOnlyFromTheGround) {
  ASSERT_TRUE(loadSceneText(kBallScene));
  GameObject* ball = obj("Ball");
  auto* ctl = ball->getComponent<BallController>();
  auto* body = ball->getComponent<PhysicsBody>();
  play(0.2f);
  EXPECT_TRUE(ctl->grounded);
  EXPECT_NEAR(obj("Heading")->forward().z, 1.0f, 1e-5f) << "heading starts along the ball's forward";

  // The axis keeps its value through the following plays, including the one after the turn, until
  // it is set back to zero before the jump.
  input->setVirtualAxis("Vertical", 1.0f);
  play(1.0f);
  EXPECT_GT(ball->position().z, 1.0f);
  EXPECT_NEAR(ball->position().x, 0.0f, 0.01f);
  EXPECT_NEAR(obj("Heading")->position().x, ball->position().x, 1e-4f) << "the heading rides on the ball";
  EXPECT_NEAR(obj("Heading")->position().z, ball->position().z, 1e-4f);

  // Q: a quarter turn to the left; "Vertical" now pushes towards -X.
  tap(Key::Q);
  EXPECT_NEAR(ctl->forwardVector.x, -1.0f, 1e-5f);
  EXPECT_NEAR(obj("Heading")->forward().x, -1.0f, 1e-5f);
  play(1.0f);
  // Checks velocity, not position, because the ball still carries speed along z from the first
  // push and only the new direction matters.
  EXPECT_LT(body->velocity().x, -1.0f);
  tap(Key::E);
  // Two presses are needed to show a turn to the right: the first undoes Q, from -x back to +z,
  // and the second goes on to +x.
  tap(Key::E);
  EXPECT_NEAR(ctl->forwardVector.x, 1.0f, 1e-5f) << "E turns the other way";
  input->setVirtualAxis("Vertical", 0.0f);

  // Space released on the ground jumps: 300 N for one step of a 1 kg ball is 6 m/s up.
  play(0.5f);
  tap(Key::Space);
  play(0.02f);
  // The same step also applies gravity, 9.81 x 0.02 = 0.2 m/s, so the value is nearer 5.8. The
  // tolerance of 0.5 covers that.
  EXPECT_NEAR(body->velocity().y, 6.0f, 0.5f);
  play(0.2f);
  ASSERT_FALSE(ctl->grounded);
  // Released in the air: nothing happens, and the wish is gone by the next step.
  tap(Key::Space);
  // The tap is recorded even in the air. It is the following physics step that must drop it, or
  // the stored wish would fire on landing.
  ASSERT_TRUE(ctl->inputJump);
  const float rising = body->velocity().y;
  play(0.02f);
  EXPECT_FALSE(ctl->inputJump);
  EXPECT_NEAR(body->velocity().y, rising - 9.81f * 0.02f, 0.01f) << "only gravity acted";
  float highest = 0.0f;
  // Covers 3 s, while a jump at 6 m/s is back down after about 1.2 s. Velocity is sampled every
  // frame since a bounce into a new jump would be brief, and only while grounded, because the ball
  // is still rising when the loop starts.
  for (int i = 0; i < 150; ++i) {
    play(0.02f);
    if (ctl->grounded) highest = std::max(highest, body->velocity().y);
  }
  EXPECT_LT(highest, 1.0f) << "the landing does not jump";
  EXPECT_TRUE(ctl->grounded);
}

TEST_F(ScenePhysicsTest, ABallMissingItsBodyOrHeadingSaysSoAndKeepsRunning) {
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"name": "Bare", "components": [{"type": "BallController"}]},
    {"name": "Free", "components": [{"type": "PhysicsBody", "fields": {"useGravity": false}}, {"type": "SphereShape"},
      {"type": "BallController", "fields": {"speed": 10}}]}
  ]})"));
  input->setVirtualAxis("Horizontal", 1.0f);
  play(0.5f);
  EXPECT_TRUE(log->hasWarning("BallController on \"Bare\": no PhysicsBody on the object")) << log->dump();
  EXPECT_TRUE(log->hasWarning("BallController on \"Free\": field \"parent\" is empty"));
  // Missing parts are reported as warnings, so a scene set up this way must not produce a single
  // error.
  EXPECT_EQ(log->count(LogLevel::Error), 0) << log->dump();
  // Without a heading object "Horizontal" pushes along world +x, which shows that the empty field
  // does not stop the movement.
  EXPECT_GT(obj("Free")->getComponent<PhysicsBody>()->velocity().x, 1.0f) << "pushed along the world's axes";
}

TEST_F(ScenePhysicsTest, TheFirstHookPointHitHoldsTheBodyAndLaterOnesDoNothing) {
  // Both hook points start 5 m away, so the floor is the only thing the ball touches at first.
  // They are kinematic, so they stay where the test puts them and the ball's weight cannot drag
  // them down.
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxShape", "fields": {"size": [50, 1, 50]}}]},
    {"name": "Ball", "position": [0, 0.5, 0], "components": [
      {"type": "PhysicsBody"}, {"type": "SphereShape", "fields": {"radius": 0.5}}, {"type": "CollisionEnterAdd"}]},
    {"name": "Hook1", "tag": "HookPoint", "position": [5, 0.5, 0], "components": [
      {"type": "PhysicsBody", "fields": {"isKinematic": true}}, {"type": "BoxShape"}]},
    {"name": "Hook2", "tag": "HookPoint", "position": [-5, 0.5, 0], "components": [
      {"type": "PhysicsBody", "fields": {"isKinematic": true}}, {"type": "BoxShape"}]}
  ]})"));
  auto* hooker = obj("Ball")->getComponent<CollisionEnterAdd>();
  play(0.3f);
  EXPECT_FALSE(hooker->tmp) << "the untagged floor is no hook point";

  // Puts the hook point's centre 0.95 m from the centre of the 0.5 m ball, close enough for the
  // two to touch.
  obj("Hook1")->setPosition({0.95f, 0.5f, 0});
  play(0.1f);
  ASSERT_TRUE(hooker->tmp);
  // The joint is added to the hook point and names the ball as its connected body, not the other
  // way round.
  auto* joint = obj("Hook1")->getComponent<FixedJoint>();
  ASSERT_TRUE(joint);
  EXPECT_EQ(joint->connectedBody(), obj("Ball")->getComponent<PhysicsBody>());

  obj("Hook2")->setPosition({-0.95f, 0.5f, 0});
  play(0.1f);
  EXPECT_EQ(obj("Hook2")->getComponent<FixedJoint>(), nullptr) << "only the first hook point attaches";
  EXPECT_EQ(obj("Hook1")->getComponents<FixedJoint>().size(), 1u);

  // The joint carries the ball with the hook point.
  obj("Hook2")->setPosition({-20, 0.5f, 0});
  // Lifts the hook point by 2.5 m. A ball that was not attached would stay on the floor at y =
  // 0.5, so reaching 3.0 proves that the joint holds.
  obj("Hook1")->setPosition({0.95f, 3.0f, 0});
  play(0.5f);
  EXPECT_TRUE(joint->isFormed());
  EXPECT_NEAR(obj("Ball")->position().y, 3.0f, 0.1f);
}

TEST_F(ScenePhysicsTest, InterpolationIsSetOnEveryActiveBodyUnderTheObject) {
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"name": "Rig", "components": [{"type": "PhysicsBody"}, {"type": "ChangeRigidBodyToInterpolate", "fields": {"Interpolate": "Extrapolate"}}],
     "children": [
       {"name": "Arm", "components": [{"type": "PhysicsBody"}], "children": [{"name": "Hand", "components": [{"type": "PhysicsBody"}]}]},
       {"name": "Spare", "active": false, "components": [{"type": "PhysicsBody"}]}]},
    {"name": "Other", "components": [{"type": "PhysicsBody"}]}
  ]})"));
  step();
  auto* c = obj("Rig")->getComponent<ChangeRigidBodyToInterpolate>();
  // Rig itself, Arm and Hand make three: the search includes the object's own body and goes deeper
  // than direct children, but skips the inactive Spare.
  EXPECT_EQ(c->body.size(), 3u);
  for (const char* path : {"Rig", "Rig/Arm", "Rig/Arm/Hand"})
    EXPECT_EQ(obj(path)->getComponent<PhysicsBody>()->interpolation(), Interpolation::Extrapolate) << path;
  EXPECT_EQ(obj("Rig")->findChild("Spare")->getComponent<PhysicsBody>()->interpolation(), Interpolation::None);
  EXPECT_EQ(obj("Other")->getComponent<PhysicsBody>()->interpolation(), Interpolation::None);
}

TEST_F(ScenePhysicsTest, KillVolumeSendsDeadlyDamageToCharactersOnly) {
  // The trigger spans y = -3 to -1 and all three bodies fall into it from y = 0. Enemy has the
  // right layer and a receiver, Crate a receiver but the wrong layer, and Dummy the right layer
  // but no receiver.
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"name": "Pit", "position": [0, -2, 0], "components": [
      {"type": "BoxShape", "fields": {"size": [20, 2, 20], "isTrigger": true}}, {"type": "Destroy"}]},
    {"name": "Enemy", "layer": "Enemy", "position": [0, 0, 0], "components": [
      {"type": "PhysicsBody"}, {"type": "SphereShape"}, {"type": "HeroesTestDamageLog"}]},
    {"name": "Crate", "layer": 0, "position": [3, 0, 0], "components": [
      {"type": "PhysicsBody"}, {"type": "SphereShape"}, {"type": "HeroesTestDamageLog"}]},
    {"name": "Dummy", "layer": 9, "position": [-3, 0, 0], "components": [{"type": "PhysicsBody"}, {"type": "SphereShape"}]}
  ]})"));
  // Free fall covers about 4.9 m in one second, enough to enter the trigger and leave it below.
  play(1.0f);
  // Comparing the whole list also checks that the damage arrives once, not on every step spent
  // inside the volume.
  EXPECT_EQ(obj("Enemy")->getComponent<DamageLog>()->amounts, std::vector<float>{500.0f});
  EXPECT_TRUE(obj("Crate")->getComponent<DamageLog>()->amounts.empty()) << "not on layer 9";
  // The single error belongs to Dummy. It shows that the message was sent by layer, without first
  // looking for a receiver.
  EXPECT_EQ(log->count(LogLevel::Error), 1) << log->dump();
  EXPECT_TRUE(log->hasError("message \"RecieveDamage\" sent to \"Dummy\" has no receiver"));
}

TEST_F(ScenePhysicsTest, CollisionEventRunsItsListenersForLayerTwelveOnly) {
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"name": "Counter", "components": [{"type": "HeroesTestHitCounter"}]},
    {"name": "Pad", "position": [0, -0.5, 0], "components": [
      {"type": "BoxShape", "fields": {"size": [30, 1, 30]}},
      {"type": "CollisionEvent", "fields": {"OnCollided": [{"target": "Counter", "component": "HeroesTestHitCounter", "op": "Hit"}]}}]},
    {"name": "Rock", "layer": 0, "position": [5, 1, 0], "components": [{"type": "PhysicsBody"}, {"type": "SphereShape"}]},
    {"name": "Ball", "layer": 12, "position": [0, 2, 0], "components": [{"type": "PhysicsBody"}, {"type": "SphereShape"}]}
  ]})"));
  auto* counter = obj("Counter")->getComponent<HitCounter>();
  // In 0.4 s a body falls about 0.8 m. That brings Rock down from y = 1 to the pad while Ball,
  // from y = 2, is still well above it.
  play(0.4f);
  EXPECT_EQ(counter->hits, 0) << "the rock landed first and is on layer 0";
  play(1.0f);
  // Ball lies on the pad for the rest of the run, yet one hit is counted: the event fires when
  // contact begins, not while it lasts.
  EXPECT_EQ(counter->hits, 1);
}

}  // namespace
}  // namespace ts::test
