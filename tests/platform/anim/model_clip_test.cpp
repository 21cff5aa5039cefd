// Animation clips from model files ("models/NAME#Clip"): their keys at chosen times
// (linear and step), clips played by a controller graph on a placed model, the skinned
// strip bending under its clip, root motion and timed events from the animations' extras,
// and the clips the engine refuses.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>

#include "platform/anim/anim.h"
#include "tests/platform/render/model_fixture.h"

namespace ts {
namespace {

using test::degreesAbout;
using test::sameRotation;

// Takes the calls a model clip's events make on its object, in order.
struct CueProbe : Component {
  std::vector<std::string> calls;
  void LeftFoot() { calls.push_back("LeftFoot"); }
  void RightFoot() { calls.push_back("RightFoot"); }
  void ShowTrail(float scale) { calls.push_back("ShowTrail " + std::to_string(scale).substr(0, 4)); }
  void Flag(bool on) { calls.push_back(on ? "Flag on" : "Flag off"); }
  void Say(std::string text) { calls.push_back("Say " + text); }
  void Count(int n) { calls.push_back("Count " + std::to_string(n)); }
  static void reflect(Reflect<CueProbe>& r) {
    r.op("LeftFoot", &CueProbe::LeftFoot).op("RightFoot", &CueProbe::RightFoot).op("ShowTrail", &CueProbe::ShowTrail);
    r.op("Flag", &CueProbe::Flag).op("Say", &CueProbe::Say).op("Count", &CueProbe::Count);
  }
};

class ModelClipTest : public test::ModelTest {
 protected:
  void SetUp() override {
    registerAnimComponents();
    registerComponent<CueProbe>("CueProbe");
    ModelTest::SetUp();
    installAnim(engine());
    std::filesystem::create_directories(root / "resources" / "anim");
    // One state per clip; "Bob" plays first.
    std::ofstream(root / "resources" / "anim" / "parts.json") << R"({"layers": [{"name": "Base", "states": [
      {"name": "Bob", "clip": "models/parts#Bob"}, {"name": "Blink", "clip": "models/parts#Blink"}]}]})";
    std::ofstream(root / "resources" / "anim" / "strip.json") << R"({"layers": [{"name": "Base", "states": [
      {"name": "Bend", "clip": "models/strip#Bend"}]}]})";
    std::ofstream(root / "resources" / "anim" / "stride.json") << R"({"layers": [{"name": "Base", "states": [
      {"name": "Stride", "clip": "models/strip#Stride"}]}]})";
    std::ofstream(root / "resources" / "anim" / "cue.json") << R"({"layers": [{"name": "Base", "states": [
      {"name": "Cue", "clip": "models/strip#Cue"}, {"name": "CueText", "clip": "models/strip#CueText"}]}]})";
  }
  std::shared_ptr<AnimClip> clip(const std::string& path) { return engine().resources().load<AnimClip>(path); }
  const JointTrack* track(const AnimClip& c, const std::string& path) {
    for (const JointTrack& t : c.tracks)
      if (t.path == path) return &t;
    ADD_FAILURE() << "no track for \"" << path << "\"";
    return nullptr;
  }
  // Seconds into the current state's cycle.
  static float clipTime(const Animator& a) {
    const AnimStateInfo s = a.currentState();
    return std::fmod(s.normalizedTime, 1.0f) * s.length;
  }
};

TEST_F(ModelClipTest, KeysAtChosenTimesLinearAndStep) {
  auto bob = clip("models/parts#Bob");
  auto blink = clip("models/parts#Blink");
  ASSERT_TRUE(bob && blink) << log->dump();
  EXPECT_EQ(bob->name, "Bob");
  EXPECT_FLOAT_EQ(bob->duration, 2.0f);
  EXPECT_TRUE(bob->loop);
  EXPECT_FLOAT_EQ(blink->duration, 1.0f);
  EXPECT_FALSE(blink->loop) << "the file's extras say \"loop\": false";
  EXPECT_EQ(bob->tracks.size(), 3u);

  struct PositionCase {
    const AnimClip* clip;
    const char* path;
    float time;
    Vec3 expected;
  } positions[] = {
      // Linear: halfway between keys is halfway between values (X mirrored: the file's
      // +0.5 is -0.5 here).
      {bob.get(), "Body", 0.5f, {0, 1.5f, 0}},
      {bob.get(), "Body", 1.0f, {0, 2, 0}},
      {bob.get(), "Body", 1.75f, {0, 1.25f, 0}},
      {bob.get(), "Body", 5.0f, {0, 1, 0}},
      // Step: each key holds until the next one.
      {blink.get(), "Body/Head", 0.25f, {-0.5f, 0.75f, 0.25f}},
      {blink.get(), "Body/Head", 0.5f, {-0.5f, 1.0f, 0.25f}},
      {blink.get(), "Body/Head", 0.99f, {-0.5f, 1.0f, 0.25f}},
      {blink.get(), "Body/Head", 1.0f, {-0.5f, 0.75f, 0.25f}},
  };
  for (const PositionCase& c : positions) {
    SCOPED_TRACE(std::string(c.clip->name) + " " + c.path + " at " + std::to_string(c.time));
    const JointTrack* t = track(*c.clip, c.path);
    ASSERT_TRUE(t);
    EXPECT_NEAR(glm::distance(t->positions.sample(c.time), c.expected), 0.0f, 1e-5f);
  }
  // Rotation keys turn at an even rate between keys (0 to 90 degrees about X over 2 s).
  const JointTrack* head = track(*bob, "Body/Head");
  ASSERT_TRUE(head);
  for (float t : {0.5f, 1.0f, 1.5f}) EXPECT_TRUE(sameRotation(head->rotations.sample(t), degreesAbout(kRight, 45 * t)));
  const JointTrack* antenna = track(*bob, "Body/Head/Antenna");
  ASSERT_TRUE(antenna);
  EXPECT_NEAR(antenna->scales.sample(1.0f).y, 0.2f, 1e-6f);
}

TEST_F(ModelClipTest, AControllerGraphPlaysAModelsClipsOnItsNodes) {
  ASSERT_TRUE(loadSceneText(R"({"objects": [{"name": "Rig", "model": "models/parts",
    "components": [{"type": "Animator", "fields": {"controller": "anim/parts"}}]}]})"));
  auto* animator = find("Rig")->getComponent<Animator>();
  GameObject* body = find("Rig/Body");
  GameObject* antenna = find("Rig/Body/Head/Antenna");
  ASSERT_TRUE(animator && body && antenna);
  step(45);  // 0.75 s into Bob
  float t = clipTime(*animator);
  ASSERT_GT(t, 0.6f);
  ASSERT_LT(t, 0.9f);
  EXPECT_NEAR(body->localPosition().y, 1.0f + t, 1e-4f);
  EXPECT_NEAR(antenna->localScale().x, 0.1f + 0.1f * t, 1e-4f) << "scale keys move the node's scale";
  EXPECT_TRUE(sameRotation(find("Rig/Body/Head")->localRotation(), degreesAbout(kRight, 45 * t)));

  // The step clip jumps, and a one-shot clip holds its last key.
  animator->play("Blink");
  step(15);
  t = clipTime(*animator);
  ASSERT_LT(t, 0.5f);
  EXPECT_FLOAT_EQ(find("Rig/Body/Head")->localPosition().y, 0.75f);
  step(15);
  EXPECT_FLOAT_EQ(find("Rig/Body/Head")->localPosition().y, 1.0f);
  step(75);  // 1.75 s: a looping clip would be in its second half again, at 1.0
  EXPECT_FLOAT_EQ(find("Rig/Body/Head")->localPosition().y, 0.75f);
  EXPECT_TRUE(animator->isCurrentState("Blink"));
  EXPECT_FALSE(animator->currentState().loop);
  EXPECT_EQ(log->count(LogLevel::Warning, "anim/parts"), 0) << log->dump();
}

// The file turns Bone2 by +90 degrees about its +Z over 1 s. Mirrored into the engine's
// world that is -90: the top half swings towards +X, as the file's right-handed view shows
// it swinging to the left of a viewer facing the model.
TEST_F(ModelClipTest, TheStripBendsUnderItsClip) {
  ASSERT_TRUE(loadSceneText(R"({"objects": [{"name": "Strip", "model": "models/strip",
    "components": [{"type": "Animator", "fields": {"controller": "anim/strip"}}]}]})"));
  auto* animator = find("Strip")->getComponent<Animator>();
  auto* skinned = find("Strip/StripMesh")->getComponent<SkinnedMeshRenderer>();
  ASSERT_TRUE(animator && skinned);
  step(30);
  const float t = clipTime(*animator);
  ASSERT_GT(t, 0.3f);
  ASSERT_LT(t, 0.7f);
  const float angle = glm::radians(90.0f * t);
  EXPECT_TRUE(sameRotation(find("Strip/Bone1/Bone2")->localRotation(), degreesAbout(kForward, -90 * t)));
  const std::vector<Vec3> p = skinned->worldPositions();
  ASSERT_EQ(p.size(), 10u);
  const Vec3 tip = 0.5f * (p[8] + p[9]);
  EXPECT_NEAR(glm::distance(tip, Vec3(std::sin(angle), 1 + std::cos(angle), 0)), 0.0f, 1e-4f);
  const Vec3 foot = 0.5f * (p[0] + p[1]);
  EXPECT_NEAR(glm::distance(foot, Vec3(0)), 0.0f, 1e-5f);
}

// "Stride" says "root_motion": [0.5, 0, 2] in its extras: 2 m forward and 0.5 m to the
// model's left (the file's +X, the engine's -X) over each 1 s cycle, at an even rate.
TEST_F(ModelClipTest, RootMotionFromTheExtrasIsAnEvenStraightStridePerCycle) {
  auto stride = clip("models/strip#Stride");
  ASSERT_TRUE(stride) << log->dump();
  ASSERT_TRUE(stride->hasRootMotion());
  EXPECT_TRUE(stride->loop);
  struct Case {
    float from, to;
    Vec3 expected;
  } cases[] = {
      {0.0f, 0.25f, {-0.125f, 0, 0.5f}},
      {0.25f, 1.0f, {-0.375f, 0, 1.5f}},
      {0.5f, 2.5f, {-1.0f, 0, 4.0f}},  // across two cycle ends
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
    Vec3 dp;
    Quat dq;
    stride->rootDelta(c.from, c.to, dp, dq);
    EXPECT_NEAR(glm::distance(dp, c.expected), 0.0f, 1e-5f);
    EXPECT_TRUE(sameRotation(dq, identityQuat()));
  }
  // Played with root motion on, the placed model walks by it; it stays where it is
  // without it.
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"name": "Walker", "model": "models/strip", "rotation": [0, 90, 0],
     "components": [{"type": "Animator", "fields": {"controller": "anim/stride", "applyRootMotion": true}}]},
    {"name": "Still", "model": "models/strip", "position": [5, 0, 0],
     "components": [{"type": "Animator", "fields": {"controller": "anim/stride"}}]}]})"));
  step(90);  // 1.5 s
  // Turned to face +X, its forward is the world's +X and its left the world's +Z.
  EXPECT_NEAR(glm::distance(find("Walker")->position(), Vec3(3.0f, 0, 0.75f)), 0.0f, 1e-3f);
  EXPECT_EQ(find("Still")->position(), Vec3(5, 0, 0));

  // "Shuffle"'s root_motion is not three numbers: a warning naming file and animation,
  // and a clip that plays without root motion.
  auto shuffle = clip("models/strip#Shuffle");
  ASSERT_TRUE(shuffle);
  EXPECT_FALSE(shuffle->hasRootMotion());
  EXPECT_EQ(log->count(LogLevel::Warning, "animation \"Shuffle\": \"root_motion\" is not three numbers"), 1)
      << log->dump();
  EXPECT_TRUE(log->hasWarning("strip.glb")) << log->dump();
  EXPECT_EQ(log->count(LogLevel::Warning, "\"Stride\""), 0) << log->dump();
}

// "Cue" (1 s, one shot) lists its events in its extras out of order, with one fault in each
// of its last six entries (a one-shot clip stops at its end: a call there never comes); "CueText" has its list as a JSON text, as a Blender text
// property exports it. The good ones are called on the object's components, in time order,
// once each, with their args; the bad ones are warnings naming file, animation and entry.
TEST_F(ModelClipTest, EventsFromTheExtrasAreCalledOnTheModelsComponents) {
  ASSERT_TRUE(loadSceneText(R"({"objects": [{"name": "Strip", "model": "models/strip",
    "components": [{"type": "Animator", "fields": {"controller": "anim/cue"}}, {"type": "CueProbe"}]}]})"));
  auto* probe = find("Strip")->getComponent<CueProbe>();
  ASSERT_TRUE(probe);
  step(90);  // 1.5 s: past the one-shot clip's end, which fires nothing again
  const std::vector<std::string> expected = {"LeftFoot", "Flag on", "Say Spark", "Count 3", "ShowTrail 0.35"};
  EXPECT_EQ(probe->calls, expected) << log->dump();

  struct Fault {
    const char* text;
  } faults[] = {
      {"animation \"Cue\": \"events\" entry 5: expected {\"time\": seconds, \"op\": \"Name\"}"},
      {"animation \"Cue\": \"events\" entry 6 (\"Late\"): \"time\" is not a number of seconds"},
      {"animation \"Cue\": \"events\" entry 7 (\"Odd\"): \"arg\" is not a number, a text or a bool"},
      {"animation \"Cue\": \"events\": \"After\" at 3 s comes at or after the clip's end (1 s)"},
      {"animation \"Cue\": \"events\": \"AtTheEnd\" at 1 s comes at or after the clip's end (1 s)"},
      {"animation \"Cue\": \"events\" entry 9: expected"},
  };
  for (const Fault& f : faults) {
    EXPECT_EQ(log->count(LogLevel::Warning, f.text), 1) << f.text << "\n" << log->dump();
  }
  EXPECT_TRUE(log->hasWarning("strip.glb")) << log->dump();
  EXPECT_EQ(log->count(LogLevel::Warning, "\"CueText\""), 0) << log->dump();
  EXPECT_EQ(log->count(LogLevel::Warning, "no receiver"), 0) << log->dump();

  auto cue = clip("models/strip#Cue");
  ASSERT_TRUE(cue);
  ASSERT_EQ(cue->events.size(), 5u);
  EXPECT_FLOAT_EQ(cue->events.front().time, 0.25f);
  EXPECT_FLOAT_EQ(cue->events.back().time, 0.75f);

  // The list written as a JSON text reads the same; this one loops, so it fires each cycle.
  probe->calls.clear();
  find("Strip")->getComponent<Animator>()->play("CueText");
  step(120);  // 2 s: two cycles
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"RightFoot", "RightFoot"})) << log->dump();
}

TEST_F(ModelClipTest, RefusedAndUnknownClipsSayWhy) {
  // Loading the file warns once about the clip it leaves out, naming file and animation.
  ASSERT_TRUE(engine().resources().load<Model>("models/parts"));
  EXPECT_EQ(log->count(LogLevel::Warning, "animation \"Smooth\" uses CUBICSPLINE interpolation"), 1) << log->dump();
  EXPECT_TRUE(log->hasWarning("parts.glb"));
  struct Case {
    const char* path;
    const char* error;
  } cases[] = {
      {"models/parts#Smooth", "its animation \"Smooth\" is left out: it uses CUBICSPLINE interpolation"},
      {"models/parts#Run", "no animation \"Run\" (clips: Bob, Blink)"},
      {"models/parts", "a model file holds its clips by name: \"models/parts#ClipName\""},
      {"models/bad_truncated#Walk", "the file is cut short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    log->clear();
    EXPECT_FALSE(clip(c.path));
    EXPECT_TRUE(log->hasError(c.error)) << log->dump();
    EXPECT_EQ(log->count(LogLevel::Error), 1) << log->dump();
  }
  // Keys that would move the model's root, which the scene places, are left out.
  log->clear();
  auto drift = clip("models/strip#Drift");
  ASSERT_TRUE(drift);
  ASSERT_EQ(drift->tracks.size(), 1u);
  EXPECT_EQ(drift->tracks[0].path, "Bone1");
  EXPECT_TRUE(log->hasWarning("animation \"Drift\" moves the model's root node \"Rig\"; those keys are left out"))
      << log->dump();
  // A graph naming a refused clip plays nothing in that state, with a warning.
  std::ofstream(root / "resources" / "anim" / "smooth.json") << R"({"layers": [{"name": "Base", "states": [
      {"name": "Smooth", "clip": "models/parts#Smooth"}]}]})";
  log->clear();
  ASSERT_TRUE(loadSceneText(R"({"objects": [{"name": "Rig", "model": "models/parts",
    "components": [{"type": "Animator", "fields": {"controller": "anim/smooth"}}]}]})"));
  step(2);
  EXPECT_TRUE(log->hasWarning("clip \"models/parts#Smooth\": cannot be loaded")) << log->dump();
  EXPECT_EQ(find("Rig/Body")->localPosition(), Vec3(0, 1, 0));
}

// The game's own robot, vehicle and animal models (data/resources/models), as the heroes
// and the giant use them: every node the game addresses is there, every clip loads with its
// length and its loop flag, and loading them says nothing.
class GameModelTest : public test::EngineTest {
 protected:
  static GameObject* findBelow(GameObject* o, const std::string& name) {
    for (GameObject* c : o->children()) {
      if (c->name() == name) return c;
      if (GameObject* f = findBelow(c, name)) return f;
    }
    return nullptr;
  }
  void SetUp() override {
    registerRenderComponents();
    registerAnimComponents();
    EngineTest::SetUp();
    installAnim(engine());
  }
};

TEST_F(GameModelTest, RobotsFormsAndCatsHaveTheirNodesAndClips) {
  const std::vector<std::string> joints = {
      "Hips", "Hips/Spine", "Hips/Spine/Chest", "Hips/Spine/Chest/Head", "Hips/Spine/Chest/Socket.Back",
      "Hips/Spine/Chest/UpperArm.L/ForeArm.L/Hand.L", "Hips/Spine/Chest/UpperArm.R/ForeArm.R/Hand.R/Socket.Weapon",
      "Hips/Thigh.L/Shin.L/Foot.L", "Hips/Thigh.R/Shin.R/Foot.R"};
  const std::vector<std::string> car = {"Body", "Cabin", "Wheel.FL", "Wheel.FR", "Wheel.RL", "Wheel.RR", "Light.L", "Light.R"};
  std::vector<std::string> truck = car;
  truck.insert(truck.end(), {"Wheel.ML", "Wheel.MR"});
  const std::vector<std::pair<std::string, float>> robotClips = {
      {"Idle", 1.0f},          {"Walk", 1.0f},         {"Run", 0.6f},          {"Airborne", 0.8f},
      {"Crouch", 1.0f},        {"TransformerToCar", 2.5f}, {"CarToTransformer", 2.5f}, {"Melee1", 0.7f},
      {"Melee2", 0.8f},        {"MeleeSpecial", 1.0f}, {"Sword1", 0.7f},       {"Sword2", 0.7f},
      {"SwordSpecial", 1.0f},  {"Special1", 1.2f},     {"Special2", 1.0f},     {"Special3", 1.2f},
      {"Hit", 0.5f},           {"Dead", 1.6f},         {"SwordOut", 0.8f},     {"SwordBack", 0.8f}};
  const std::vector<std::pair<std::string, float>> enemyClips = {
      {"Idle", 1.0f}, {"Walk", 1.0f}, {"Attack1", 0.9f}, {"Attack2", 1.1f}, {"Attack3", 0.9f},
      {"Hit", 0.5f},  {"Dead", 1.6f}, {"Special", 1.6f}};
  const std::vector<std::pair<std::string, float>> shooterClips = {
      {"Idle", 1.0f}, {"Walk", 1.0f}, {"Shoot", 0.8f}, {"Shoot2", 1.0f}, {"Hit", 0.5f}, {"Dead", 1.6f}};
  const std::set<std::string> looping = {"Idle", "Walk", "Run", "Airborne", "Crouch"};
  // The feet land at the start of their planted phase; the hand reaches the grip at 0.32 s
  // (lets go at 0.48 s); a blade's trail shows from the wind-up's end to the held follow-through.
  const std::map<std::string, std::string> heroCalls = {
      {"Walk", "LeftFoot@0.00 RightFoot@0.50"},
      {"Run", "LeftFoot@0.00 RightFoot@0.30"},
      {"SwordOut", "MakeSwordInHand@0.32"},
      {"SwordBack", "MakeSwordInHand@0.48"},
      {"Sword1", "ShowTrail@0.20(1) HideTrail@0.50"},
      {"Sword2", "ShowTrail@0.20(1) HideTrail@0.50"},
      {"SwordSpecial", "ShowTrail@0.44(0.35) HideTrail@0.80"}};
  // The shooters fire from the clip: a burst of two from Muzzle.A, and four alternating
  // between the two muzzles. Their walk has no footsteps.
  const std::map<std::string, std::map<std::string, std::string>> shooterCalls = {
      {"enemy_rifle",
       {{"Shoot", "InstantiateBullet@0.30 InstantiateBullet@0.52"},
        {"Shoot2", "InstantiateBullet@0.26 InstantiateBullet1@0.42 InstantiateBullet@0.58 InstantiateBullet1@0.74"}}},
      {"enemy_gunner",
       {{"Shoot", "InstantiateBullet@0.30 InstantiateBullet@0.50"},
        {"Shoot2", "InstantiateBullet@0.28 InstantiateBullet1@0.44 InstantiateBullet@0.60 InstantiateBullet1@0.76"}}}};
  const std::vector<std::pair<std::string, float>> catClips = {{"Idle", 2.0f}, {"Walk", 1.0f}, {"Run", 0.6f}};
  const std::vector<std::string> cat = {"CatMesh", "Root", "Spine1", "Spine2", "Neck", "Head", "Tail3", "FrontPaw.L", "HindPaw.R"};
  enum Kind { kRobot, kEnemy, kShooter, kVehicle, kCat, kProp };
  struct Case {
    const char* file;
    const char* root;
    Kind kind;
    std::vector<std::string> parts;  // found anywhere below the root
    float height;                    // of the robot's head joint over the ground, roughly (m)
  } cases[] = {
      {"hero_ranger", "Ranger", kRobot, car, 1.9f},
      {"hero_bulwark", "Bulwark", kRobot, truck, 2.2f},
      {"hero_sabre", "Sabre", kRobot, {}, 1.9f},
      {"hero_volt", "Volt", kRobot, car, 1.7f},
      {"giant", "Giant", kRobot, {}, 5.7f},
      {"hero_ranger_form", "RangerForm", kVehicle, car, 0},
      {"hero_bulwark_form", "BulwarkForm", kVehicle, truck, 0},
      {"hero_volt_form", "VoltForm", kVehicle, car, 0},
      {"cat", "Cat", kCat, cat, 0},
      {"hero_sabre_form", "SabreForm", kCat, cat, 0},
      {"enemy_brawler", "Brawler", kEnemy, {}, 1.55f},
      {"enemy_rifle", "Rifleman", kShooter, {"Rifle", "Muzzle.A", "Muzzle.B"}, 1.6f},
      {"enemy_gunner", "Gunner", kShooter, {"HeavyGun", "Muzzle.A", "Muzzle.B"}, 1.95f},
      {"hero_sword", "Sword", kProp, {}, 0},
      {"health_pack", "HealthPack", kProp, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = std::string("models/") + c.file;
    GameObject* root = instantiateModel(engine(), path);
    ASSERT_TRUE(root) << log->dump();
    EXPECT_EQ(root->name(), c.root);
    if (c.kind == kRobot || c.kind == kEnemy || c.kind == kShooter) {
      for (const std::string& j : joints) EXPECT_TRUE(root->findChild(j)) << "no " << j;
      GameObject* head = root->findChild("Hips/Spine/Chest/Head");
      if (head) {
        EXPECT_NEAR(head->position().y, c.height, 0.25f * c.height);
      }
    }
    for (const std::string& p : c.parts) {
      GameObject* part = findBelow(root, p);
      EXPECT_TRUE(part) << "no " << p;
      // A vehicle's parts sit right under its root, and its wheels spin about their own X.
      if (part && c.kind == kVehicle) {
        EXPECT_EQ(part->parent(), root) << p;
        if (p.rfind("Wheel.", 0) == 0) {
          EXPECT_TRUE(sameRotation(part->localRotation(), Quat(1, 0, 0, 0))) << p;
        }
      }
    }
    // A pickup or a weapon is one mesh node placed or attached as it is: its only children
    // are the draws of its further materials ("Sword.1", ...), no nodes of its own.
    if (c.kind == kProp) {
      for (GameObject* part : root->children()) {
        EXPECT_EQ(part->name().rfind(std::string(c.root) + ".", 0), 0u) << part->name();
        EXPECT_TRUE(part->children().empty()) << part->name();
      }
    }
    const auto& clips = c.kind == kRobot   ? robotClips
                        : c.kind == kEnemy ? enemyClips
                        : c.kind == kShooter ? shooterClips
                        : c.kind == kCat   ? catClips
                                           : decltype(robotClips){};
    for (const auto& [name, seconds] : clips) {
      auto clip = engine().resources().load<AnimClip>(path + "#" + name);
      ASSERT_TRUE(clip) << name << "\n" << log->dump();
      EXPECT_NEAR(clip->duration, seconds, 1e-3f) << name;
      EXPECT_EQ(clip->loop, looping.count(name) > 0) << name;
      EXPECT_GE(clip->tracks.size(), 16u) << name << ": every joint is keyed";
      // The heroes' clips call the body's footsteps, sword and trail, the shooters' their
      // bullets; nothing else calls.
      std::string calls;
      for (const AnimEvent& e : clip->events) {
        char at[16];
        std::snprintf(at, sizeof at, "%.2f", e.time);
        calls += (calls.empty() ? "" : " ") + e.op + "@" + at + (e.arg.isNone() ? "" : "(" + e.arg.describe() + ")");
      }
      const std::map<std::string, std::string>* calledBy = c.kind == kRobot     ? &heroCalls
                                                           : c.kind == kShooter ? &shooterCalls.at(c.file)
                                                                                : nullptr;
      const auto expected = calledBy && calledBy->count(name) ? calledBy->at(name) : std::string();
      EXPECT_EQ(calls, expected) << name;
    }
    world().destroy(root);
  }
  EXPECT_EQ(log->count(LogLevel::Warning) + log->count(LogLevel::Error), 0) << log->dump();
}

}  // namespace
}  // namespace ts
