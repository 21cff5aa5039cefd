// The robot body's locomotion on real physics and a real animator: the ground sweep on the
// Mask layers and the boosted gravity, the jump and its sweep lengths, the forward push of
// a held Jump, the aim-mode rules, camera-relative and world-axis movement, crouching under
// a low ceiling, and the ranger walking on its own graph and model.
//
// The test body walks on a JSON clip whose "root" track moves it 2 m a second, blended in
// by "Forward"; its graph has the "Grounded" state the jump needs and a "Busy" one it does not.

#include <cmath>
#include <cstdio>
#include <fstream>

#include "platform/anim/anim.h"
#include "tests/heroes/heroes_fixture.h"

namespace ts::test {
namespace {

constexpr float kStep = 0.02f;  // one physics step a frame
constexpr float kG = 9.81f;

class LocomotionTest : public EngineTest {
 protected:
  void SetUp() override {
    registerHeroesTestComponents();
    registerAnimComponents();
    resetAllSingles();
    EngineTest::SetUp();
    // A data folder of the game's project, models and hero graphs, plus the test's clips.
    namespace fs = std::filesystem;
    const fs::path source = TS_SOURCE_DATA_DIR;
    const fs::path root = tmp / "data";
    fs::create_directories(root / "resources" / "anim" / "loco");
    fs::copy(source / "project.json", root / "project.json");
    fs::create_directory_symlink(source / "resources" / "models", root / "resources" / "models");
    fs::create_directory_symlink(source / "resources" / "anim" / "hero", root / "resources" / "anim" / "hero");
    const fs::path anim = root / "resources" / "anim" / "loco";
    std::ofstream(anim / "idle.json") << R"({"duration": 1, "joints": {}})";
    std::ofstream(anim / "walk.json") << R"({"duration": 1, "root": {"position": [[0, 0, 0, 0], [1, 0, 0, 2]]}})";
    std::ofstream(anim / "walker.json") << R"({
      "parameters": {"Forward": "float", "Turn": "float", "Jump": "float", "JumpLeg": "float",
                     "OnGround": {"type": "bool", "default": true}, "Crouch": "bool"},
      "layers": [{"name": "Base", "default": "Grounded", "states": [
        {"name": "Grounded", "blend": {"x": "Forward", "clips": [
          {"clip": "anim/loco/idle", "at": 0}, {"clip": "anim/loco/walk", "at": 1}]}},
        {"name": "Busy", "clip": "anim/loco/idle"}]}]})";
    EngineConfig config;
    config.dataRoot = root;
    makeEngine(config);
    installPhysics(engine());
    input = &installInput(engine());
    ASSERT_TRUE(installRender(engine(), RenderOptions{}));
    installAnim(engine());
  }
  void TearDown() override {
    EngineTest::TearDown();
    resetAllSingles();
  }

  void play(float seconds) { step(static_cast<int>(seconds / kStep + 0.5f), kStep); }
  GameObject* obj(const std::string& path) { return world().find(path); }
  ThirdPersonCharacter& character() { return *obj("Hero")->getComponent<ThirdPersonCharacter>(); }
  ThirdPersonUserControl& control() { return *obj("Hero")->getComponent<ThirdPersonUserControl>(); }
  PhysicsBody& body() { return *obj("Hero")->getComponent<PhysicsBody>(); }
  Animator& animator() { return *obj("Hero")->getComponent<Animator>(); }
  GameObject* cape() { return obj("Hero")->findChild("Cape"); }  // found while off too

  struct Hero {
    Vec3 position{0.0f};
    float yaw = 0.0f;
    std::string mask = R"(["Default"])";
    std::string character;  // more ThirdPersonCharacter fields, "\"m_JumpPower\": 14, "
    std::string control;    // more ThirdPersonUserControl fields
  };
  // A 5 kg robot body on layer 10 (capsule 2 m by 0.5 m, feet at its origin), standing on
  // a ground box (top at y = 0) on the Default layer, and `more` objects.
  bool loadHero(const Hero& h, const std::string& more = "") {
    char head[300];
    std::snprintf(head, sizeof head, R"("position": [%g, %g, %g], "rotation": [0, %g, 0],)", h.position.x,
                  h.position.y, h.position.z, h.yaw);
    return loadSceneText(std::string(R"({"objects": [
      {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxShape", "fields": {"size": [200, 1, 200]}}]},
      {"name": "Hero", "layer": 10, )") + head + R"( "children": [{"name": "Cape"}], "components": [
        {"type": "PhysicsBody", "fields": {"mass": 5}},
        {"type": "CapsuleShape", "fields": {"height": 2, "radius": 0.5, "center": [0, 1, 0]}},
        {"type": "Animator", "fields": {"controller": "anim/loco/walker", "applyRootMotion": true}},
        {"type": "ThirdPersonUserControl", "fields": {)" + h.control + R"("takeHorizontalInput": true}},
        {"type": "ThirdPersonCharacter", "fields": {)" + h.character + R"("Mask": )" + h.mask +
                         R"(, "objectsToDisableDuringJump": ["Hero/Cape"]}}]})" + more + "]}");
  }
  // Vertical velocity now, and the acceleration over the next `frames` frames.
  float accelerationOver(int frames) {
    const float v0 = body().velocity().y;
    step(frames, kStep);
    return (body().velocity().y - v0) / (frames * kStep);
  }
  void pressJumpForOneFrame() {
    input->setVirtualButton("Jump", true);
    step(1, kStep);  // the frame step sees it held: the jump is asked
    input->setVirtualButton("Jump", false);
    step(1, kStep);  // the physics step of the next frame jumps
  }

  Input* input = nullptr;
};

// The ground sphere is 4 m: anything on Mask within 4 m of the feet is ground, so a body
// 3 m up counts as grounded and falls at plain gravity; higher up, or above ground that is
// not on its Mask, it is airborne and falls at gravity x multiplier whatever its mass.
TEST_F(LocomotionTest, GroundSweepOnTheMaskLayersAndTheBoostedFall) {
  struct Case {
    const char* what;
    const char* mask;
    float startY;
    bool grounded;
    float acceleration;  // m/s², downwards
  } cases[] = {
      {"standing on a Mask layer", R"(["Default"])", 0.0f, true, 0.0f},
      {"3 m above a Mask layer", R"(["Default"])", 3.0f, true, kG},
      {"10 m above a Mask layer", R"(["Default"])", 10.0f, false, 2 * kG},
      {"above ground that is not on Mask", R"([9])", 10.0f, false, 2 * kG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Hero h;
    h.mask = c.mask;
    h.position = {0, c.startY, 0};
    ASSERT_TRUE(loadHero(h));
    step(2, kStep);
    EXPECT_EQ(character().m_IsGrounded, c.grounded);
    EXPECT_EQ(animator().getBool("OnGround"), c.grounded);
    EXPECT_EQ(animator().rootMotion(), c.grounded) << "root motion only on the ground";
    if (!c.grounded) {
      EXPECT_EQ(character().m_GroundNormal, kUp);
    }
    EXPECT_NEAR(-accelerationOver(5), c.acceleration, 0.05f);
  }
  // Landed on ground outside its Mask, it still counts as airborne and is pushed down.
  play(2.0f);
  EXPECT_NEAR(obj("Hero")->position().y, 0.0f, 0.05f);
  EXPECT_FALSE(character().m_IsGrounded);
  EXPECT_FALSE(animator().getBool("OnGround"));
}

TEST_F(LocomotionTest, JumpFromGroundedAndTheSweepLengths) {
  Hero h;
  h.character = R"("m_JumpPower": 14, "m_GroundCheckDistance": 0.3, )";
  ASSERT_TRUE(loadHero(h));
  play(0.2f);
  ASSERT_TRUE(character().m_IsGrounded);
  EXPECT_FLOAT_EQ(character().m_OrigGroundCheckDistance, 0.3f);
  pressJumpForOneFrame();
  // One step of gravity after the jump set the upward speed.
  EXPECT_NEAR(body().velocity().y, 14.0f - kG * kStep, 0.02f);
  EXPECT_FLOAT_EQ(character().m_GroundCheckDistance, 0.1f);
  EXPECT_FALSE(cape()->activeSelf()) << "hidden when the jump starts";
  step(1, kStep);
  // Still within 4 m of the ground: the sweep finds it at once and shows the cape again.
  EXPECT_TRUE(character().m_IsGrounded);
  EXPECT_TRUE(cape()->activeSelf());
  // Above 4 m it is airborne: the sweep is 0.01 m while rising, the designer's falling.
  int rising = 0, falling = 0;
  float top = 0.0f;
  for (int i = 0; i < 150 && !(falling > 0 && character().m_IsGrounded); ++i) {
    step(1, kStep);
    top = std::max(top, obj("Hero")->position().y);
    const float vy = body().velocity().y;
    if (character().m_IsGrounded || std::fabs(vy) < 0.5f) continue;
    if (vy > 0) {
      ++rising;
      EXPECT_FLOAT_EQ(character().m_GroundCheckDistance, 0.01f);
    } else {
      ++falling;
      EXPECT_FLOAT_EQ(character().m_GroundCheckDistance, 0.3f);
    }
  }
  EXPECT_GT(rising, 5);
  EXPECT_GT(falling, 5);
  EXPECT_GT(top, 5.0f);
  EXPECT_TRUE(character().m_IsGrounded) << "landed";
  EXPECT_TRUE(cape()->activeSelf());

  // No jump while crouching, nor from another state than "Grounded".
  struct Refusal {
    const char* what;
    bool crouch;
    const char* state;
  } refusals[] = {{"crouch held", true, "Grounded"}, {"in another state", false, "Busy"}};
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    ASSERT_TRUE(loadHero(h));
    play(0.2f);
    animator().play(r.state);
    input->setKey(Key::C, r.crouch);
    step(1, kStep);
    pressJumpForOneFrame();
    EXPECT_LT(body().velocity().y, 0.5f);
    EXPECT_TRUE(cape()->activeSelf());
    input->setKey(Key::C, false);
  }
}

// Every frame that finds no jump pending asks again and pushes the body 500 m/s² along its
// heading over the next physics step: 10 m/s a step, whatever its mass.
TEST_F(LocomotionTest, HeldJumpPushesForwardEveryPhysicsStep) {
  Hero h;
  h.mask = "[]";  // never grounded: nothing else sets its velocity
  h.position = {0, 50, 0};
  h.yaw = 90;
  ASSERT_TRUE(loadHero(h));
  step(2, kStep);
  input->setVirtualButton("Jump", true);
  step(3, kStep);
  const Vec3 v0 = body().velocity();
  step(4, kStep);
  const Vec3 v1 = body().velocity();
  EXPECT_NEAR(v1.x - v0.x, 4 * 500.0f * kStep, 0.01f) << "along the heading (+X)";
  EXPECT_NEAR(v1.z, 0.0f, 1e-3f);
  EXPECT_LT(v1.y, 0.0f) << "no jump in the air";
}

// The camera looks down along +Z. Aim mode ignores the horizontal axis, asks 0.6 forward
// for either direction of the stick and walks backwards at 0.7 of the root motion when the
// stick is back.
TEST_F(LocomotionTest, AimModeMovesOnlyAlongTheCameraLine) {
  struct Case {
    const char* what;
    bool aiming;
    float vertical;
    float forwardAsked;
    float speedFactor;  // body velocity / root motion speed
    float animSpeed;
  } cases[] = {
      {"normal play, stick forward", false, 1.0f, 1.0f, 1.0f, 1.2f},
      {"aiming, stick forward", true, 1.0f, 0.6f, 0.7f, 0.8f},
      {"aiming, stick back", true, -1.0f, 0.6f, -0.7f, 0.8f},
  };
  const std::string cam = R"(, {"name": "Cam", "position": [0, 3, -5], "rotation": [25, 0, 0]})";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Hero h;
    h.control = R"("m_Cam": "Cam", )";
    h.character = R"("m_AnimSpeedMultiplier": 1.2, )";
    ASSERT_TRUE(loadHero(h, cam));
    control().takeHorizontalInput = !c.aiming;
    input->setVirtualAxis("Vertical", c.vertical);
    input->setVirtualAxis("Horizontal", c.aiming ? 1.0f : 0.0f);
    play(1.0f);
    EXPECT_NEAR(glm::distance(control().m_CamForward, kForward), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(control().m_Move, c.forwardAsked * kForward), 0.0f, 1e-4f);
    EXPECT_NEAR(animator().playbackSpeed(), c.animSpeed, 1e-6f);
    // This frame's velocity is this frame's root motion, scaled.
    const Vec3 root = animator().deltaPosition() / kStep;
    const Vec3 v = body().velocity();
    ASSERT_GT(root.z, 0.5f) << "the walk plays forwards";
    EXPECT_NEAR(v.z, c.speedFactor * root.z, 1e-3f);
    EXPECT_NEAR(v.x, 0.0f, 1e-3f);
    EXPECT_GT(obj("Hero")->position().z * c.speedFactor, 0.3f) << "moved the way the factor says";
    input->setVirtualAxis("Vertical", 0.0f);
    input->setVirtualAxis("Horizontal", 0.0f);
  }
}

// The body faces +X. Without m_Cam the stick moves along the world's axes; with a camera
// turned to +X, along the camera's.
TEST_F(LocomotionTest, WithoutACameraTheStickMovesAlongWorldAxes) {
  struct Case {
    const char* what;
    bool camera;
    float horizontal, vertical;
    Vec3 move;
    float turnSign;  // which way the body starts to turn
  } cases[] = {
      {"no camera, stick forward", false, 0, 1, {0, 0, 1}, -1},
      {"no camera, stick right", false, 1, 0, {1, 0, 0}, 0},
      {"camera to +X, stick forward", true, 0, 1, {1, 0, 0}, 0},
      {"camera to +X, stick right", true, 1, 0, {0, 0, -1}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Hero h;
    h.yaw = 90;
    if (c.camera) h.control = R"("m_Cam": "Cam", )";
    ASSERT_TRUE(loadHero(h, R"(, {"name": "Cam", "position": [-5, 3, 0], "rotation": [20, 90, 0]})"));
    input->setVirtualAxis("Horizontal", c.horizontal);
    input->setVirtualAxis("Vertical", c.vertical);
    step(2, kStep);
    EXPECT_NEAR(glm::distance(control().m_Move, c.move), 0.0f, 1e-4f);
    if (c.turnSign == 0) {
      EXPECT_NEAR(character().m_TurnAmount, 0.0f, 1e-4f);
    } else {
      EXPECT_GT(character().m_TurnAmount * c.turnSign, 1.0f);
    }
    play(1.5f);
    EXPECT_GT(glm::dot(obj("Hero")->forward(), c.move), 0.99f) << "turned to the asked direction";
    input->setVirtualAxis("Horizontal", 0.0f);
    input->setVirtualAxis("Vertical", 0.0f);
  }
}

// C halves the capsule; released under a ceiling 1.5 m up, the body stays crouched until it
// has walked out from under it.
TEST_F(LocomotionTest, CrouchHalvesTheCapsuleAndWaitsForHeadroom) {
  Hero h;
  h.position = {0, 0, -4};
  ASSERT_TRUE(loadHero(h, R"(, {"name": "Ceiling", "position": [0, 1.6, 0], "components": [
      {"type": "BoxShape", "fields": {"size": [4, 0.2, 3]}}]})"));
  auto* capsule = obj("Hero")->getComponent<CapsuleShape>();
  play(0.2f);
  EXPECT_FLOAT_EQ(capsule->height(), 2.0f);
  // In the open: crouched while C is held, standing again at once when it is let go.
  input->setKey(Key::C, true);
  play(0.1f);
  EXPECT_TRUE(character().m_Crouching);
  EXPECT_TRUE(animator().getBool("Crouch"));
  EXPECT_FLOAT_EQ(capsule->height(), 1.0f);
  EXPECT_EQ(capsule->center(), Vec3(0, 0.5f, 0));
  input->setKey(Key::C, false);
  play(0.1f);
  EXPECT_FALSE(character().m_Crouching);
  EXPECT_FLOAT_EQ(capsule->height(), 2.0f);
  EXPECT_EQ(capsule->center(), Vec3(0, 1, 0));

  // Crouch-walk under the ceiling (z -1.5 .. 1.5), let go of C beneath it, walk on.
  input->setKey(Key::C, true);
  input->setVirtualAxis("Vertical", 1.0f);
  while (obj("Hero")->position().z < -0.5f && engine().time().frameCount() < 1000) step(1, kStep);
  input->setKey(Key::C, false);
  bool stoodUnder = false;
  while (obj("Hero")->position().z < 1.4f && engine().time().frameCount() < 1000) {
    step(1, kStep);
    stoodUnder = stoodUnder || !character().m_Crouching || capsule->height() > 1.0f;
  }
  EXPECT_FALSE(stoodUnder) << "stood up beneath the ceiling";
  play(1.0f);
  EXPECT_GT(obj("Hero")->position().z, 2.0f);
  EXPECT_FALSE(character().m_Crouching) << "out in the open again";
  EXPECT_FLOAT_EQ(capsule->height(), 2.0f);
}

// The ranger's own graph and model: holding "Vertical" walks the body forward on the
// model's Walk and Run root motion.
TEST_F(LocomotionTest, RangerWalksForwardOnItsGraphAndModel) {
  auto walk = engine().resources().load<AnimClip>("models/hero_ranger#Walk");
  ASSERT_TRUE(walk) << log->dump();
  if (!walk->hasRootMotion())
    GTEST_SKIP() << "models/hero_ranger has no root_motion on Walk yet (the re-exported model is not in); "
                    "the ranger cannot walk on its own graph until it is";
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxShape", "fields": {"size": [200, 1, 200]}}]},
    {"name": "Ranger", "model": "models/hero_ranger", "layer": 10, "components": [
      {"type": "PhysicsBody", "fields": {"mass": 80}},
      {"type": "CapsuleShape", "fields": {"height": 2.2, "radius": 0.4, "center": [0, 1.1, 0]}},
      {"type": "Animator", "fields": {"controller": "anim/hero/ranger", "applyRootMotion": true}},
      {"type": "ThirdPersonUserControl"},
      {"type": "ThirdPersonCharacter", "fields": {"Mask": ["Default"]}}]}]})"));
  GameObject* ranger = obj("Ranger");
  auto* animator = ranger->getComponent<Animator>();
  play(0.5f);
  EXPECT_NEAR(ranger->position().z, 0.0f, 0.02f) << "stands still without the stick";
  input->setVirtualAxis("Vertical", 1.0f);
  play(2.0f);
  EXPECT_TRUE(animator->isCurrentState("Grounded"));
  EXPECT_GT(animator->getFloat("Forward"), 0.9f);
  EXPECT_GT(ranger->position().z, 3.0f) << "walked forward";
  EXPECT_NEAR(ranger->position().x, 0.0f, 0.05f);
  EXPECT_GT(ranger->getComponent<PhysicsBody>()->velocity().z, 2.0f);
}

}  // namespace
}  // namespace ts::test
