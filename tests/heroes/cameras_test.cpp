// The hero cameras through the frame loop: the chase camera's field of view, heading,
// line of sight and fixed viewpoints; the aiming look; the game's retargeting of the
// orbit camera; and the desktop camera helpers.

#include <cmath>

#include "tests/heroes/heroes_fixture.h"

namespace ts::test {
namespace {

// Runs the camera components frame by frame in small JSON scenes and compares the resulting
// positions, angles and fields with values worked out by hand. A test loads a scene, fetches its
// components, changes fields or virtual input, steps some frames and reads the result. Keys and
// axes keep their value until set again, so they are released before frames that should see no
// input. Smoothed motion is given many frames to settle before an exact check, while single steps
// show what happens at once.
class CamerasTest : public HeroesTest {};

// Angle between two rotations, degrees.
float angleDegrees(Quat a, Quat b) {
  // The dot product of unit quaternions is the cosine of half the angle: 90 degrees apart gives
  // 0.7071, acos 45, doubled 90. The absolute value is needed because q and -q are the same
  // rotation, and the minimum keeps a rounding excess over 1 from turning acos into NaN.
  return glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(a, b)))));
}

// The hero stands at the origin facing +z. The wall is centred 3 m behind him and 0.5 m thick, so
// its near face is at z = -2.75, inside the 5 m chase distance. Both viewpoints are far outside
// that distance, so a jump to one cannot be mistaken for the chase.
const char* kChaseScene = R"({"objects": [
  {"name": "Hero"},
  {"name": "Wall", "position": [0, 2, -3], "components": [{"type": "BoxShape", "fields": {"size": [10, 10, 0.5]}}]},
  {"name": "View1", "position": [50, 10, 0], "rotation": [30, 90, 0]},
  {"name": "View2", "position": [-50, 5, 5], "rotation": [10, -90, 0]},
  {"name": "Rig", "components": [{"type": "FollowCamera", "fields": {"Target": "Hero", "cameraSwitchView": ["View1", "View2"]}}],
   "children": [{"name": "Lens", "components": [{"type": "Camera"}]}]}
]})";

TEST_F(CamerasTest, FollowCameraWidensItsFieldOfViewWithSpeedBetween60And90) {
  ASSERT_TRUE(loadSceneText(kChaseScene));
  auto* follow = obj("Rig")->getComponent<FollowCamera>();
  auto* lens = obj("Rig/Lens")->getComponent<Camera>();
  struct Case {
    float speed, fov;
  } cases[] = {{0, 60}, {100, 70}, {299, 89.9f}, {400, 90}, {-50, 60}};
  // The values follow 60 + Speed / 10, held between 60 and 90: 299 gives 89.9, 400 would give 100
  // and stops at 90, and -50 would give 55 and stops at 60.
  for (const Case& c : cases) {
    follow->Speed = c.speed;
    step();
    EXPECT_NEAR(lens->fieldOfView, c.fov, 1e-4f) << "Speed " << c.speed;
  }
}

TEST_F(CamerasTest, FollowCameraStaysBehindTheAimPointAndOnlyMaskedLayersPullItIn) {
  ASSERT_TRUE(loadSceneText(kChaseScene));
  GameObject* rig = obj("Rig");
  auto* follow = rig->getComponent<FollowCamera>();
  // Pitched 20 degrees down: "back" leans up. The wall's face is 2.75 m behind the hero.
  const Vec3 back(0.0f, std::sin(glm::radians(20.0f)), -std::cos(glm::radians(20.0f)));
  // The camera orbits a point 1 m above the hero's origin, not the origin itself.
  const Vec3 aim(0, 1, 0);
  struct Case {
    const char* what;
    LayerMask mask;
    float distance;
  } cases[] = {
      {"no layer (the default): walls are ignored", LayerMask::none(), 5.0f},
      {"the wall's layer", LayerMask::of(0), 2.75f / std::cos(glm::radians(20.0f))},
  };
  // The view line slants upwards, so covering 2.75 m horizontally takes 2.75 / cos 20, about 2.93
  // m. It meets the wall about 2 m up, well inside the wall's height of -3 to 7. With no mask the
  // camera sits the full 5 m back, beyond the wall.
  for (const Case& c : cases) {
    follow->lineOfSightMask = c.mask;
    step(2);
    EXPECT_NEAR(rig->eulerAngles().x, 20.0f, 1e-3f) << c.what;
    EXPECT_NEAR(glm::distance(rig->position(), aim + back * c.distance), 0.0f, 1e-3f) << c.what;
  }
}

TEST_F(CamerasTest, FollowCameraTurnsAfterTheHeroSmoothlyTheShortWayRound) {
  ASSERT_TRUE(loadSceneText(kChaseScene));
  GameObject* rig = obj("Rig");
  step(2);
  obj("Hero")->setEulerAngles({0, 90, 0});
  step();
  EXPECT_GT(rig->eulerAngles().y, 0.1f);
  EXPECT_LT(rig->eulerAngles().y, 10.0f) << "eases in over its smoothing time";
  step(180);
  EXPECT_NEAR(rig->eulerAngles().y, 90.0f, 0.1f);
  // The distance must be back at 5 m after the turn: the rig swings around the aim point and
  // neither cuts the corner nor drifts.
  EXPECT_NEAR(glm::distance(rig->position(), Vec3(0, 1, 0)), 5.0f, 1e-3f);

  // From 90 to 350 the short way is back through 0, never past 180.
  obj("Hero")->setEulerAngles({0, 350, 0});
  // The turn is 100 degrees backwards instead of 260 forwards. Headings are read as 0 to 360, so
  // the permitted path is 90 down to 0 and then 360 down to 350; checking every frame catches a
  // detour that the final heading would not show.
  for (int i = 0; i < 180; ++i) {
    step();
    const float y = rig->eulerAngles().y;
    ASSERT_TRUE(y <= 90.01f || y >= 349.99f) << "frame " << i << ": heading " << y;
  }
  EXPECT_NEAR(rig->eulerAngles().y, 350.0f, 0.1f);
}

TEST_F(CamerasTest, FollowCameraJumpsToAFixedViewpointAndTurnsThereOverSomeFrames) {
  ASSERT_TRUE(loadSceneText(kChaseScene));
  GameObject* rig = obj("Rig");
  auto* follow = rig->getComponent<FollowCamera>();
  step(2);
  // Switch counts from 1, with 0 meaning the chase: 2 selects the second entry of
  // cameraSwitchView.
  follow->Switch = 2;
  step();
  EXPECT_EQ(rig->position(), obj("View2")->position()) << "the second viewpoint, at once";
  EXPECT_GT(angleDegrees(rig->rotation(), obj("View2")->rotation()), 10.0f) << "still turning";
  step(60);
  EXPECT_LT(angleDegrees(rig->rotation(), obj("View2")->rotation()), 0.5f);

  // A viewpoint that is not there: one error line, and the camera stays.
  follow->Switch = 3;
  // Five frames with the bad value must still give a single error, so the report is made once and
  // not per frame.
  step(5);
  EXPECT_EQ(log->count(LogLevel::Error, "Switch 3 names no viewpoint"), 1) << log->dump();
  EXPECT_EQ(rig->position(), obj("View2")->position());

  follow->Switch = 0;
  step(200);
  EXPECT_NEAR(glm::distance(rig->position(), Vec3(0, 1, 0)), 5.0f, 1e-3f) << "back to the chase";
}

TEST_F(CamerasTest, ClampAngleDropsWholeTurnsKeepingTheSignThenClamps) {
  struct Case {
    float angle, expected;
  } cases[] = {{-400, -40}, {100, 85}, {-100, -85}, {370, 10}, {-30, -30}, {720, 0}};
  // The remainder keeps the sign of the angle: -400 becomes -40. Wrapped to a positive 320
  // instead, it would be clamped to 85. 370 loses one turn and gives 10, while 100 has no full
  // turn to lose and is clamped to 85.
  for (const Case& c : cases) EXPECT_FLOAT_EQ(SmoothMouseLook::ClampAngle(c.angle, -85, 85), c.expected) << c.angle;
}

// The look component starts disabled so that each test chooses when aiming begins. The hero's
// heading of 30 is the base to which the look angle is added.
const char* kAimScene = R"({"objects": [
  {"name": "Hero", "rotation": [0, 30, 0]},
  {"name": "MainCam", "components": [
    {"type": "PhysicsBody", "fields": {"useGravity": false}},
    {"type": "SmoothMouseLook", "enabled": false, "fields": {"playerObj": "Hero"}}]}
]})";

TEST_F(CamerasTest, AimingIgnoresDragsForASecondThenTurnsThreeAndAHalfDegreesPerUnit) {
  ASSERT_TRUE(loadSceneText(kAimScene));
  GameObject* cam = obj("MainCam");
  auto* look = cam->getComponent<SmoothMouseLook>();
  step();
  // As the combat controller enters aiming mode.
  look->ResetCam();
  look->setEnabled(true);
  EXPECT_TRUE(cam->getComponent<PhysicsBody>()->freezeRotationY()) << "the enable step freezes the body's rotation";
  input->setVirtualAxis("Mouse X", 1.0f);
  step(50);
  EXPECT_TRUE(look->dzAiming);
  EXPECT_EQ(look->rotationX, 0.0f) << "drags in the first second are ignored";
  // Released before the waiting time runs out; otherwise the frames after it would already add to
  // rotationX.
  input->setVirtualAxis("Mouse X", 0.0f);
  step(20);
  EXPECT_FALSE(look->dzAiming);

  input->setVirtualAxis("Mouse X", 1.0f);
  step();
  // The axis is held for exactly one frame, so rotationX shows the turn for one unit.
  input->setVirtualAxis("Mouse X", 0.0f);
  step();
  EXPECT_FLOAT_EQ(look->rotationX, 3.5f);
  // rotationX changes at once, but the camera eases towards it; 60 frames let it arrive at 30 +
  // 3.5.
  step(60);
  EXPECT_NEAR(cam->eulerAngles().y, 33.5f, 0.01f) << "turned from the hero's heading";

  // The pitch stops at its limits, either way up.
  input->setVirtualAxis("Mouse Y", 1.0f);
  // At the yaw's 3.5 degrees a frame, 30 frames would reach 105, past the limit of 85. Going back
  // from 85 to -85 is 170 degrees or 49 frames, which is why the inverted run takes 60.
  step(30);
  EXPECT_FLOAT_EQ(look->rotationY, 85.0f);
  look->invertVerticalLook = true;
  step(60);
  EXPECT_FLOAT_EQ(look->rotationY, -85.0f);
}

TEST_F(CamerasTest, LookCameraHoldsStillWhilePausedAndLeavesTheCameraInThirdPerson) {
  struct Case {
    const char* what;
    bool paused, thirdPerson;
    bool anglesMove;
  } cases[] = {{"paused", true, false, false}, {"third person", false, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(loadSceneText(kAimScene));
    GameObject* cam = obj("MainCam");
    auto* look = cam->getComponent<SmoothMouseLook>();
    look->setEnabled(true);
    look->Smooth();
    input->setVirtualAxis("Mouse X", 1.0f);
    step(10);
    // Shows that the drag does turn the look before the state changes; without this, a component
    // that ignored input altogether would pass the paused case.
    ASSERT_GT(look->rotationX, 0.0f);
    const float before = look->rotationX;
    const Quat rotation = cam->rotation();
    engine().time().setTimeScale(c.paused ? 0.0f : 1.0f);
    look->thirdPerson = c.thirdPerson;
    step(10);
    // Paused, the drag is ignored. In third person the angles go on adding up, yet the camera is
    // left where it is.
    EXPECT_EQ(look->rotationX > before, c.anglesMove);
    // The body's round trip through the physics may touch the last bits only.
    EXPECT_LT(angleDegrees(cam->rotation(), rotation), 0.01f) << "the camera does not move";
    // The time scale and the axis belong to the engine and the input, not to the scene, so they
    // are restored by hand for the next case.
    engine().time().setTimeScale(1.0f);
    input->setVirtualAxis("Mouse X", 0.0f);
  }
}

TEST_F(CamerasTest, OrbitCameraKeepsItsTargetDuringAChangeOfFormThenTakesThePlayer) {
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"name": "Robot", "tag": "Player"},
    {"name": "Car", "tag": "Player", "active": false, "position": [20, 0, 0]},
    {"name": "Orbit", "components": [{"type": "OrbitCamera", "fields": {
      "target": "Robot", "retargetTag": "Player", "followSharpness": 0, "pitch": 0}}]}
  ]})"));
  auto* orbit = obj("Orbit")->getComponent<OrbitCamera>();
  GameObject* robot = obj("Robot");
  GameObject* car = nullptr;
  // Car is still inactive here; the pointer is taken from the list of roots so that it can be
  // switched on later.
  for (GameObject* r : world().roots())
    if (r->name() == "Car") car = r;
  step(2);
  // A change of form is under way: the robot is off and another body tagged "Player" is
  // already on, yet the camera stays on the robot.
  GameManager& gm = GameManager::Instance();
  // The flag and both switches are set with no frame between them, so the camera never sees the
  // robot off without a change under way.
  gm.isTransforming = true;
  robot->setActive(false);
  car->setActive(true);
  step(10);
  EXPECT_EQ(orbit->target.get(), robot) << "held during the change";
  EXPECT_NEAR(obj("Orbit")->position().x, 0.0f, 1e-3f);
  // The change is over: the next frame picks the body tagged "Player".
  gm.isTransforming = false;
  step();
  EXPECT_EQ(orbit->target.get(), car);
  // With followSharpness 0 the camera moves without easing, so a single frame is enough to cover
  // the 20 m to the new target.
  EXPECT_NEAR(obj("Orbit")->position().x, 20.0f, 1e-3f);
}

TEST_F(CamerasTest, CameraControlFollowsThenFliesFreeAndLooksWhileFire2IsHeld) {
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"name": "Target"},
    {"name": "Cam", "components": [{"type": "CameraControl", "fields": {
      "target": "Target", "defaultCam": "Cam", "clampInDegrees": [90, 180], "lockCursor": true}}]}
  ]})"));
  GameObject* cam = obj("Cam");
  auto* ctl = cam->getComponent<CameraControl>();
  step(240);
  EXPECT_NEAR(glm::distance(cam->position(), Vec3(3, 3, 0)), 0.0f, 1e-3f) << "distance to the side, height up";
  // The camera looks at a point 1 m above the target, not at the target's origin.
  const Vec3 towardsLookPoint = glm::normalize(Vec3(0, 1, 0) - cam->position());
  EXPECT_NEAR(glm::dot(cam->forward(), towardsLookPoint), 1.0f, 1e-4f);

  // H held for a few frames flips the mode once.
  input->setKey(Key::H, true);
  // Four is an even number: a mode that flipped on every held frame would be back where it
  // started, and the check on cameraSwitch would fail.
  step(4);
  input->setKey(Key::H, false);
  step();
  ASSERT_TRUE(ctl->cameraSwitch);
  const Vec3 forward = cam->forward();
  Vec3 start = cam->position();
  input->setKey(Key::W, true);
  step(10);
  EXPECT_NEAR(glm::distance(cam->position(), start + forward * 0.8f), 0.0f, 1e-4f) << "0.08 m a frame";
  input->setKey(Key::LeftShift, true);
  start = cam->position();
  step(10);
  // Shift sets the fast step after this frame's move.
  EXPECT_NEAR(glm::distance(cam->position(), start + forward * (0.08f + 9 * 0.3f)), 0.0f, 1e-4f);
  input->setKey(Key::W, false);
  input->setKey(Key::LeftShift, false);
  input->setKey(Key::Q, true);
  // One frame passes before the start is noted, because a change of Shift takes effect only after
  // that frame's move; the first frame of rising could still use the fast step.
  step();
  start = cam->position();
  step(5);
  EXPECT_NEAR(cam->position().y - start.y, 5 * 0.08f, 1e-4f) << "Q rises along the world's up";
  input->setKey(Key::Q, false);

  // Looking: the yaw stops at half of clampInDegrees.x.
  EXPECT_FALSE(input->cursorLocked());
  input->setVirtualButton("Fire2", true);
  input->setVirtualAxis("Mouse X", 10.0f);
  step(30);
  EXPECT_TRUE(input->cursorLocked());
  // A clamp of 90 degrees is the full width, so the yaw may go 45 to either side; 30 frames of
  // dragging run into that limit.
  EXPECT_FLOAT_EQ(ctl->_mouseAbsolute.x, 45.0f);
  EXPECT_NEAR(cam->eulerAngles().y, 45.0f, 1e-3f) << "turned from the start orientation";
  input->setVirtualButton("Fire2", false);
  input->setVirtualAxis("Mouse X", 0.0f);
}

TEST_F(CamerasTest, MouseMoveShiftsWithThePointerAndCursorLockHideHidesIt) {
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"name": "Backdrop", "position": [1, 2, 3], "components": [{"type": "MouseMove"}, {"type": "CursorLockHide"}]}]})"));
  step();
  EXPECT_FALSE(input->cursorVisible());
  EXPECT_TRUE(input->cursorLocked());
  struct Case {
    Vec2 pointer;
    Vec3 shift;
  } cases[] = {{{640, 360}, {0, 0, 0}}, {{1280, 0}, {0.5f, 0.5f, 0}}, {{0, 720}, {-0.5f, -0.5f, 0}}, {{960, 540}, {0.25f, -0.25f, 0}}};
  // The shift is (x / 1280 - 0.5, 0.5 - y / 720), with the pointer's y growing downwards: (960,
  // 540) gives (0.25, -0.25). It is measured from the start position, so the cases can follow one
  // another without adding up.
  for (const Case& c : cases) {
    input->setPointer(c.pointer);
    step();
    EXPECT_NEAR(glm::distance(obj("Backdrop")->position(), Vec3(1, 2, 3) + c.shift), 0.0f, 1e-5f)
        << c.pointer.x << ", " << c.pointer.y;
  }
}

}  // namespace
}  // namespace ts::test
