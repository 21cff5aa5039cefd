// Object lifetime helpers through the frame loop: timed destruction, timed switch-off on
// every switch-on, visibility lines, and the R key's reset.

#include "tests/heroes/heroes_fixture.h"

namespace ts::test {
namespace {

class LifetimeTest : public HeroesTest {};

// Spark overrides the time, Shell keeps the default of 5 seconds. Total game time reaches 0.46,
// 0.56, 4.86 and 5.16 seconds, so each object is looked at shortly before and shortly after its
// own time.
TEST_F(LifetimeTest, DestroyItselfGoesAfterItsTimeFromStart) {
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"name": "Spark", "components": [{"type": "DestroyItself", "fields": {"time": 0.5}}]},
    {"name": "Shell", "components": [{"type": "DestroyItself"}]}
  ]})"));
  // ObjectRef rather than a raw pointer: it turns false once its object is destroyed, so it can
  // still be tested then.
  ObjectRef spark = obj("Spark");
  ObjectRef shell = obj("Shell");
  EXPECT_FLOAT_EQ(shell->getComponent<DestroyItself>()->time, 5.0f);
  play(0.46f);
  EXPECT_TRUE(spark);
  play(0.1f);
  EXPECT_FALSE(spark);
  EXPECT_TRUE(shell);
  // Frozen game time holds the countdown.
  engine().time().setTimeScale(0.0f);
  play(10.0f);
  EXPECT_TRUE(shell);
  engine().time().setTimeScale(1.0f);
  play(4.3f);
  EXPECT_TRUE(shell);
  play(0.3f);
  EXPECT_FALSE(shell);
}

TEST_F(LifetimeTest, DisableAfterTimeSwitchesOffAFifthOfASecondAfterEverySwitchOn) {
  ASSERT_TRUE(loadSceneText(R"({"objects": [{"name": "Flash", "components": [{"type": "DisableAfterTime"}]}]})"));
  GameObject* flash = obj("Flash");
  // The second round shows that switching on starts a fresh countdown: still on at 0.16 s, off by
  // 0.22 s, even after a second spent off.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    play(0.16f);
    EXPECT_TRUE(flash->activeSelf());
    play(0.06f);
    EXPECT_FALSE(flash->activeSelf());
    play(1.0f);
    flash->setActive(true);
  }
}

TEST_F(LifetimeTest, ActiveDeactiveLogsWhenCamerasStartAndStopSeeingIt) {
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"name": "Eye", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
    {"name": "Sign", "components": [{"type": "MeshFilter", "fields": {"primitive": "Box"}}, {"type": "MeshRenderer"}, {"type": "ActiveDeactive"}]}
  ]})"));
  step(3);
  EXPECT_EQ(log->count(LogLevel::Info, "Visible"), 1) << log->dump();
  EXPECT_EQ(log->count(LogLevel::Info, "Invisible"), 0);
  // The camera at z = -10 looks along +Z at the sign; a half turn puts the sign behind it.
  obj("Eye")->setEulerAngles({0, 180, 0});
  step(3);
  EXPECT_EQ(log->count(LogLevel::Info, "Invisible"), 1) << log->dump();
  // The capital V keeps the "Invisible" line out of this count.
  EXPECT_EQ(log->count(LogLevel::Info, "Visible"), 1);
}

TEST_F(LifetimeTest, ReleasingRPutsTheObjectBackWhereItStarted) {
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"name": "Box", "position": [1, 2, 3], "rotation": [0, 45, 0], "components": [{"type": "Reset"}]}]})"));
  // Reset gets its first frame before the box is moved, so the start pose is the one in the scene.
  step();
  GameObject* box = obj("Box");
  box->setPositionAndRotation({9, 9, 9}, eulerToQuat({30, 0, 10}));
  input->setKey(Key::R, true);
  step();
  EXPECT_EQ(box->position(), Vec3(9, 9, 9)) << "pressing alone does nothing";
  input->setKey(Key::R, false);
  step();
  EXPECT_NEAR(glm::distance(box->position(), Vec3(1, 2, 3)), 0.0f, 1e-5f);
  EXPECT_NEAR(box->eulerAngles().y, 45.0f, 1e-3f);
  // A leftover pitch of 30 degrees would give this a size of 0.5.
  EXPECT_NEAR(box->forward().y, 0.0f, 1e-5f);
}

}  // namespace
}  // namespace ts::test
