// The change of form through the real loop: the timeline of a change both ways, the
// buttons per level, the giant and its health swap, the size change, the orbit camera's
// hold, and changes cut short or pressed twice.

#include <cmath>

#include "tests/heroes/roster_scene.h"

namespace ts::test {
namespace {

// Starts changes of form through the roster, steps the real loop at known frame times and checks
// which bodies, cameras, controls and buttons are on at each stage. A change switches the current
// body off at once, shows a change object in its place and turns the other body on 2.5 s later; a
// giant change also swaps health 5 s after the press. GameManager's isTransforming flag spans the
// change, and the orbit camera keeps its target meanwhile. Tests therefore press first, then let
// time pass, and read the scene on both sides of those two moments.
class TransformationTest : public RosterTest {
 protected:
  // Runs frames of 0.02 s until `pred` holds or `seconds` passed; the game time it held at.
  float runUntil(const std::function<bool()>& pred, float seconds) {
    const float start = engine().time().time();
    // The predicate is tested before each step, so a condition that already holds returns 0
    // without running a frame. A limit of 5 s allows about 251 frames. Running out is not reported
    // here: the caller notices because the returned time is then near 5 instead of the expected
    // 2.5.
    for (int i = 0; i < static_cast<int>(seconds / 0.02f) + 1 && !pred(); ++i) step(1, 0.02f);
    return engine().time().time() - start;
  }
  bool transforming() { return GameManager::Instance().isTransforming; }
  Image* transformIcon() { return any("Canvas/Transform")->getComponent<Image>(); }
};

// Upright with the given yaw: pitch and roll are zero.
void expectUprightWithYaw(const GameObject& o, float yaw) {
  // Turning the up vector catches pitch and roll together, without depending on how a rotation is
  // split into Euler angles.
  const Vec3 up = o.rotation() * Vec3(0, 1, 0);
  EXPECT_NEAR(up.y, 1.0f, 1e-4f) << o.name() << " stands upright";
  const Vec3 fwd = o.rotation() * Vec3(0, 0, 1);
  // remainder folds the difference into -180 to 180, so equal headings written differently still
  // match: -35 against 325 gives -360, which folds to 0.
  const float off = std::remainder(glm::degrees(std::atan2(fwd.x, fwd.z)) - yaw, 360.0f);
  EXPECT_NEAR(off, 0.0f, 0.01f) << o.name() << " heading, wanted " << yaw;
}

TEST_F(TransformationTest, RobotToCarAndBackFollowsTheTimeline) {
  ASSERT_TRUE(load());
  GameObject* robot = any("Hero0");
  GameObject* car = any("Hero0Form");
  GameObject* changeObj = any("Hero0Change");
  // On a slope: pitched and rolled.
  robot->setPositionAndRotation(Vec3(4, 1, 6), eulerToQuat(Vec3(12, 60, -8)));
  step(1, 0.02f);
  // Read after the step, since that frame may already have moved the robot from where it was
  // placed. The change must start from this position.
  const Vec3 stood = robot->position();

  roster().DoTransform();
  // At once: the robot is gone and the change object stands in its place, upright.
  EXPECT_FALSE(robot->activeSelf());
  EXPECT_TRUE(changeObj->activeSelf());
  EXPECT_NEAR(glm::distance(changeObj->position(), stood), 0.0f, 1e-4f);
  expectUprightWithYaw(*changeObj, 60.0f);
  EXPECT_TRUE(transforming());
  for (const char* hidden : {"Canvas/Transform", "Canvas/Special", "Canvas/Swap", "Canvas/Giant"})
    EXPECT_FALSE(on(hidden)) << hidden;
  EXPECT_EQ(transformIcon()->overrideSprite, roster().TransformedSpriteToTransformer) << "the icon shows the way back";
  step(1, 0.02f);
  EXPECT_TRUE(changeObj->getComponent<Animator>()->isCurrentState("TransformerToCar"));
  EXPECT_TRUE(changeObj->getComponent<AudioSource>()->isPlaying()) << "the change sound";

  // Timing starts one frame after the press, so the result can fall a frame short of 2.5 s. The
  // tolerance of 0.021 is that frame plus rounding.
  const float switched = runUntil([&] { return car->activeSelf(); }, 5.0f);
  EXPECT_NEAR(switched, 2.5f, 0.021f) << "the bodies switch after the delay";
  EXPECT_FALSE(transforming());
  EXPECT_NEAR(glm::distance(car->position(), stood), 0.0f, 1e-4f);
  expectUprightWithYaw(*car, 60.0f);
  EXPECT_EQ(roster().CurrentType, TransformType::Car);
  EXPECT_FALSE(changeObj->activeSelf());
  EXPECT_FALSE(on("Hero0Controls"));
  EXPECT_TRUE(on("Hero0FormControls"));
  EXPECT_FALSE(on("Hero0Cam"));
  EXPECT_TRUE(on("Hero0FormCam"));
  EXPECT_EQ(any("Hero0FormCam")->getComponent<VehicleCamera>()->playerVehicle.get(), car) << "the chase camera follows the car";
  EXPECT_TRUE(on("Canvas/Transform"));
  EXPECT_TRUE(on("Canvas/Swap")) << "level 4 allows swapping";
  EXPECT_FALSE(on("Canvas/Special")) << "the special attack is the robot's";

  // Back: the robot stands up where the car is, with the car's heading only.
  step(20, 0.02f);
  // The pitch of -10 and roll of 20 must be gone when the robot stands up; just the yaw may carry
  // over.
  car->setPositionAndRotation(Vec3(-6, 1.2f, 15), eulerToQuat(Vec3(-10, -35, 20)));
  step(1, 0.02f);
  const Vec3 parked = car->position();
  // Taken from the car after the step, like its position, and before the press switches the car
  // off.
  const float heading = car->eulerAngles().y;
  roster().DoTransform();
  EXPECT_FALSE(car->activeSelf());
  EXPECT_TRUE(transforming());
  EXPECT_EQ(transformIcon()->overrideSprite, roster().TransformedSpriteToCar);
  step(1, 0.02f);
  EXPECT_TRUE(changeObj->getComponent<Animator>()->isCurrentState("CarToTransformer"));
  EXPECT_NEAR(runUntil([&] { return robot->activeSelf(); }, 5.0f), 2.5f, 0.021f);
  EXPECT_NEAR(glm::distance(robot->position(), parked), 0.0f, 1e-4f);
  expectUprightWithYaw(*robot, heading);
  EXPECT_EQ(roster().CurrentType, TransformType::Transformer);
  EXPECT_TRUE(on("Hero0Controls") && on("Hero0Cam"));
  EXPECT_FALSE(on("Hero0FormControls") || on("Hero0FormCam"));
  EXPECT_TRUE(on("Canvas/Special")) << "hero 0 has a special attack";
  EXPECT_TRUE(on("Canvas/Giant")) << "level 4 uses the giant";
  EXPECT_FALSE(transforming());
  // Covers the whole round trip, so an error logged in either direction fails the test.
  EXPECT_EQ(log->count(LogLevel::Error), 0) << log->dump();
}

TEST_F(TransformationTest, SwapAndGiantButtonsAfterAChangeFollowTheLevel) {
  for (int level = 1; level <= 4; ++level) {
    SCOPED_TRACE(level);
    GameManager::Instance().CurrentLevel = level;
    RosterScene scene;
    // One entry per level, starting with level 1, so the single true stands for level 2.
    scene.usesGiant = {false, true, false, false};
    ASSERT_TRUE(load(scene));
    roster().DoTransform();
    // One second lies inside the 2.5 s delay, and the two seconds played next carry the change
    // past its end.
    play(1.0f);
    EXPECT_FALSE(on("Canvas/Swap")) << "hidden during the change";
    play(2.0f);
    EXPECT_EQ(on("Canvas/Swap"), level >= 4) << "after the change to the car";
    roster().DoTransform();
    play(3.0f);
    EXPECT_EQ(on("Canvas/Swap"), level >= 4) << "after the change back";
    // Level 2 has the giant but no swapping, and level 4 the reverse in this scene, which shows
    // that the two buttons follow separate rules.
    EXPECT_EQ(on("Canvas/Giant"), level == 2);
  }
}

TEST_F(TransformationTest, TheGiantTakesOverWithItsOwnHealthAndGivesTheHerosBack) {
  ASSERT_TRUE(load());  // level 4 uses the giant; the hero has 300 health
  GameObject* robot = any("Hero0");
  GameObject* giant = any("GiantBody");
  Image* bar = any("Canvas/HealthBar")->getComponent<Image>();
  robot->setPositionAndRotation(Vec3(2, 1, 3), eulerToQuat(Vec3(0, 45, 0)));
  step(1, 0.02f);
  const Vec3 stood = robot->position();

  // The health swap is timed from the press and not from the moment the giant appears, so the
  // press time is kept for the check further down.
  const float firstPress = engine().time().time();
  roster().DoGiantTransform();
  EXPECT_EQ(roster().Giant.Player.get(), robot) << "the giant record takes the current hero";
  EXPECT_EQ(roster().Giant.Camera.get(), any("Hero0Cam"));
  EXPECT_TRUE(on("Canvas/GiantSpecial"));
  EXPECT_FALSE(on("Canvas/GiantSwapAttack"));
  EXPECT_FALSE(on("Canvas/Transform"));
  EXPECT_TRUE(on("Canvas/Giant")) << "the giant button stays for the way back";
  EXPECT_TRUE(transforming());
  EXPECT_NEAR(runUntil([&] { return giant->activeSelf(); }, 5.0f), 2.5f, 0.021f);
  EXPECT_NEAR(glm::distance(giant->position(), stood), 0.0f, 1e-4f);
  EXPECT_TRUE(roster().IsGiant);
  // The giant shares the Car value with the vehicle form; IsGiant is what tells them apart.
  EXPECT_EQ(roster().CurrentType, TransformType::Car);
  EXPECT_FALSE(on("Canvas/Swap"));
  EXPECT_FALSE(on("Canvas/Transform"));
  EXPECT_TRUE(on("GiantCam") && on("GiantControls"));
  EXPECT_FALSE(robot->activeSelf());

  // Until 5 s after the press the giant has the hero's ordinary health.
  health().playerHealth = 260.0f;
  // 260 differs from the hero's maximum of 300 and from the giant's health, so it can be
  // recognised when it is handed back later. About 2.5 s of the 5 have passed by now, which leaves
  // the 3 s limit some slack.
  runUntil([&] { return health().playerHealth == kGiantHealth; }, 3.0f);
  EXPECT_NEAR(engine().time().time() - firstPress, 5.0f, 0.03f);
  EXPECT_EQ(health().MaxHealth, kGiantHealth);
  // The bar is read after one more frame, which gives it time to follow the new health.
  step(1, 0.02f);
  EXPECT_EQ(bar->fillAmount, 1.0f);
  // The hero's current and maximum health are parked in levels() while the giant's values are in
  // use, and the way back restores them from there.
  EXPECT_EQ(levels().health, 260.0f);
  EXPECT_EQ(levels().maxhealth, 300.0f);
  EXPECT_TRUE(giant->activeSelf());
  EXPECT_FALSE(on("Canvas/Transform"));

  // The giant is hit, then turns back: the robot keeps the giant's health until 5 s.
  health().playerHealth = 700.0f;
  play(1.0f);
  // The fill is current over maximum health, here 700 / 1000.
  EXPECT_NEAR(bar->fillAmount, 0.7f, 1e-5f);
  const float pressed = engine().time().time();
  roster().DoGiantTransform();
  EXPECT_NEAR(runUntil([&] { return robot->activeSelf(); }, 5.0f), 2.5f, 0.021f);
  EXPECT_FALSE(roster().IsGiant);
  EXPECT_FALSE(giant->activeSelf());
  EXPECT_EQ(roster().CurrentType, TransformType::Transformer);
  EXPECT_TRUE(on("Canvas/Transform"));
  EXPECT_EQ(health().playerHealth, 700.0f);
  // Waits for any change away from 700 instead of for 260, so a wrong restored value shows up in
  // the check below and not as a timeout.
  runUntil([&] { return health().playerHealth != 700.0f; }, 3.0f);
  EXPECT_NEAR(engine().time().time() - pressed, 5.0f, 0.03f);
  EXPECT_EQ(health().playerHealth, 260.0f);
  EXPECT_EQ(health().MaxHealth, 300.0f);

  // The third press begins the swap again.
  roster().DoGiantTransform();
  // Just past the 5 s swap, so the body switch at 2.5 s and the health change are both done.
  play(5.1f);
  EXPECT_EQ(health().playerHealth, kGiantHealth);
  EXPECT_TRUE(roster().IsGiant);
  EXPECT_EQ(log->count(LogLevel::Error), 0) << log->dump();
}

TEST_F(TransformationTest, TheChangeObjectGrowsAndShrinksOnlyWithChangeScale) {
  for (bool scaled : {false, true}) {
    SCOPED_TRACE(scaled);
    RosterScene scene;
    scene.changeScale = scaled;
    ASSERT_TRUE(load(scene));
    GameObject* changeObj = any("Hero0Change");
    roster().DoTransform();
    play(3.0f);
    // With scaling on, the change object ends at 0.5 for the car and at 1.5 for the robot; without
    // it the scale stays at 1.
    EXPECT_FLOAT_EQ(changeObj->localScale().x, scaled ? 0.5f : 1.0f) << "after the change to the car";
    roster().DoTransform();
    play(1.0f);
    const float mid = changeObj->localScale().x;
    if (scaled) {
      EXPECT_GT(mid, 0.5f);
      // One second into the 2.5 s change the size must lie strictly between both ends, which rules
      // out a jump at the start or at the end.
      EXPECT_LT(mid, 1.5f) << "growing towards the robot's size";
    } else {
      EXPECT_EQ(mid, 1.0f);
    }
    play(2.0f);
    EXPECT_FLOAT_EQ(changeObj->localScale().x, scaled ? 1.5f : 1.0f);
    EXPECT_EQ(changeObj->localScale().y, changeObj->localScale().x) << "uniform";
  }
}

TEST_F(TransformationTest, OrbitCameraKeepsItsTargetDuringARealChange) {
  RosterScene scene;
  scene.changeObjectsTagged = true;  // the change object is a "Player" the camera could take
  Json doc = scene.build();
  // The camera is added to the built JSON before loading, so it starts together with the roster.
  // Its target is Hero0, the body about to be switched off.
  doc["objects"].push_back({{"name", "Orbit"},
                            {"components",
                             {{{"type", "OrbitCamera"},
                               {"fields", {{"target", "Hero0"}, {"retargetTag", "Player"}, {"followSharpness", 0}}}}}}});
  ASSERT_TRUE(loadSceneText(doc.dump(), "roster_scene.json"));
  step(1, 0.02f);
  auto* orbit = any("Orbit")->getComponent<OrbitCamera>();
  roster().DoTransform();
  // 100 frames of 0.02 s make 2 s, which ends before the switch at 2.5 s. In all that time the
  // target is inactive while a tagged change object is available, so the camera has a reason to
  // let go in every frame.
  for (int i = 0; i < 100; ++i) {
    step(1, 0.02f);
    ASSERT_EQ(orbit->target.get(), any("Hero0")) << "held at frame " << i;
  }
  runUntil([&] { return on("Hero0Form"); }, 2.0f);
  step(1, 0.02f);
  EXPECT_EQ(orbit->target.get(), any("Hero0Form")) << "the frame after the change it takes the body now on";
}

TEST_F(TransformationTest, AChangeCutShortDoesNotLeaveTheCamerasHeld) {
  // Each cut receives the fixture as an argument, so the lambdas need no capture. An ASSERT inside
  // one returns from that lambda alone, not from the test.
  struct Case {
    const char* what;
    std::function<void(TransformationTest&)> cut;
  } cases[] = {
      {"the change object is switched off", [](TransformationTest& t) { t.any("Hero0Change")->setActive(false); }},
      {"the level is loaded again", [](TransformationTest& t) { ASSERT_TRUE(t.load()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(load());
    roster().DoTransform();
    play(1.0f);
    ASSERT_TRUE(transforming());
    c.cut(*this);
    // Checked with no frame in between: the flag has to drop as part of the cut itself, since no
    // later end of the change will clear it.
    EXPECT_FALSE(transforming());
    // Together with the first second this makes 3 s, past the moment at which the change would
    // have switched the bodies.
    play(2.0f);
    EXPECT_FALSE(on("Hero0Form")) << "the cut change does not finish";
    EXPECT_EQ(roster().CurrentType, TransformType::Transformer);
  }
}

TEST_F(TransformationTest, ASecondPressDuringAChangeStartsItAgainFromTheBodiesAsTheyAre) {
  ASSERT_TRUE(load());
  roster().DoTransform();
  play(1.0f);
  // Both bodies are off now: the second press leads back to the robot, from now on.
  roster().DoTransform();
  // The direction is chosen from which body is on. With the car off as well, the press leads to
  // the robot instead of repeating the way to the car.
  EXPECT_EQ(change("Hero0Change").transformInto, TransformType::Transformer);
  // 2.6 s after the first press but 1.6 s after the second: the first delay would have run out
  // here, the second has not.
  play(1.6f);
  EXPECT_FALSE(on("Hero0Form")) << "the first press does not finish as well";
  EXPECT_FALSE(on("Hero0"));
  EXPECT_TRUE(transforming());
  // Brings the second press to 2.6 s, just past its own delay.
  play(1.0f);
  EXPECT_TRUE(on("Hero0"));
  EXPECT_FALSE(on("Hero0Form"));
  EXPECT_EQ(roster().CurrentType, TransformType::Transformer);
  EXPECT_FALSE(transforming());
}

TEST_F(TransformationTest, AChangeWithoutItsBodiesIsRefused) {
  ASSERT_TRUE(load());
  Transformation& t = change("GiantChange");
  // Called directly on the change object, bypassing the roster's DoGiantTransform.
  t.DoTransform();  // nothing filled its slots
  EXPECT_EQ(log->count(LogLevel::Error, "Transformation on \"GiantChange\": field \"TransformerPlayer\" is not set"), 1)
      << log->dump();
  // The refusal comes before any state changes: the object stays off and the transforming flag is
  // not raised, so nothing is left waiting for an end that never comes.
  EXPECT_FALSE(on("GiantChange"));
  EXPECT_FALSE(transforming());
}

}  // namespace
}  // namespace ts::test
