// Animator tests: a headless engine stepped frame by frame, the robot rig built from
// objects, the game's clip files and the test graph tests/data/anim_graph.json.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/anim/anim.h"
#include "tests/support/test_engine.h"

namespace ts {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// Every hook event of every instance, in order: "create:walk", "enter:walk:Walk", ...
std::vector<std::string> gHookLog;
std::vector<const void*> gHookSelf;  // the instance behind each line

struct RecordingHook : StateHook {
  std::string label = "unset";
  int entries = 0;
  int updates = 0;
  static void reflect(Reflect<RecordingHook>& r) { r.field("label", &RecordingHook::label); }
  void note(const std::string& s) {
    gHookLog.push_back(s);
    gHookSelf.push_back(this);
  }
  void onCreate(Animator&) override { note("create:" + label); }
  void onStateEnter(Animator&, const AnimStateInfo& s, int layer) override {
    ++entries;
    note("enter:" + label + ":" + s.name + ":" + std::to_string(layer));
  }
  void onStateUpdate(Animator&, const AnimStateInfo&, int) override { ++updates; }
  void onStateExit(Animator&, const AnimStateInfo& s, int layer) override {
    note("exit:" + label + ":" + s.name + ":" + std::to_string(layer));
  }
};

// Receives the clips' events and, when asked, the root motion.
struct AnimProbe : Component {
  bool handleRootMotion = false;
  int leftFoot = 0, rightFoot = 0, hits = 0;
  std::vector<int> steps;
  Vec3 rootSum{0.0f};
  int rootSteps = 0;
  void LeftFoot() { ++leftFoot; }
  void RightFoot() { ++rightFoot; }
  void Hit() { ++hits; }
  void Step(int n) { steps.push_back(n); }
  int shots = 0;
  void InstantiateBullet1() { ++shots; }
  bool onRootMotion(Vec3 dp, Quat) override {
    rootSum += dp;
    ++rootSteps;
    return handleRootMotion;
  }
  static void reflect(Reflect<AnimProbe>& r) {
    r.field("handleRootMotion", &AnimProbe::handleRootMotion);
    r.op("LeftFoot", &AnimProbe::LeftFoot).op("RightFoot", &AnimProbe::RightFoot).op("Hit", &AnimProbe::Hit).op("Step", &AnimProbe::Step);
    r.op("InstantiateBullet1", &AnimProbe::InstantiateBullet1);
  }
};

// The robot rig: 17 joints below the object, as the game's clips expect.
GameObject* makeRig(World& world, const std::string& name) {
  GameObject* root = world.createObject(name);
  struct J {
    const char* name;
    const char* parent;
    Vec3 pos;
  };
  const J joints[] = {
      {"Hips", "", {0, 1, 0}},
      {"Spine", "Hips", {0, 0.15f, 0}},
      {"Chest", "Hips/Spine", {0, 0.2f, 0}},
      {"Neck", "Hips/Spine/Chest", {0, 0.25f, 0}},
      {"Head", "Hips/Spine/Chest/Neck", {0, 0.1f, 0}},
      {"LeftArm", "Hips/Spine/Chest", {-0.25f, 0.2f, 0}},
      {"LeftForearm", "Hips/Spine/Chest/LeftArm", {0, -0.3f, 0}},
      {"LeftHand", "Hips/Spine/Chest/LeftArm/LeftForearm", {0, -0.25f, 0}},
      {"RightArm", "Hips/Spine/Chest", {0.25f, 0.2f, 0}},
      {"RightForearm", "Hips/Spine/Chest/RightArm", {0, -0.3f, 0}},
      {"RightHand", "Hips/Spine/Chest/RightArm/RightForearm", {0, -0.25f, 0}},
      {"LeftUpLeg", "Hips", {-0.12f, -0.05f, 0}},
      {"LeftLeg", "Hips/LeftUpLeg", {0, -0.45f, 0}},
      {"LeftFoot", "Hips/LeftUpLeg/LeftLeg", {0, -0.45f, 0}},
      {"RightUpLeg", "Hips", {0.12f, -0.05f, 0}},
      {"RightLeg", "Hips/RightUpLeg", {0, -0.45f, 0}},
      {"RightFoot", "Hips/RightUpLeg/RightLeg", {0, -0.45f, 0}},
  };
  for (const J& j : joints) {
    GameObject* parent = *j.parent ? root->findChild(j.parent) : root;
    GameObject* o = world.createObject(j.name, parent);
    o->setLocalPosition(j.pos);
  }
  return root;
}

// The same rig as scene-file children.
Json rigJson() {
  auto node = [](const char* name, Vec3 p, Json children = Json::array()) {
    return Json{{"name", name}, {"position", {p.x, p.y, p.z}}, {"children", children}};
  };
  auto limb = [&](const char* a, const char* b, const char* c, Vec3 pa, Vec3 pb, Vec3 pc) {
    return node(a, pa, Json::array({node(b, pb, Json::array({node(c, pc)}))}));
  };
  Json chest = node("Chest", {0, 0.2f, 0}, Json::array({
      limb("Neck", "Head", "Top", {0, 0.25f, 0}, {0, 0.1f, 0}, {0, 0.1f, 0}),
      limb("LeftArm", "LeftForearm", "LeftHand", {-0.25f, 0.2f, 0}, {0, -0.3f, 0}, {0, -0.25f, 0}),
      limb("RightArm", "RightForearm", "RightHand", {0.25f, 0.2f, 0}, {0, -0.3f, 0}, {0, -0.25f, 0})}));
  Json hips = node("Hips", {0, 1, 0}, Json::array({
      node("Spine", {0, 0.15f, 0}, Json::array({chest})),
      limb("LeftUpLeg", "LeftLeg", "LeftFoot", {-0.12f, -0.05f, 0}, {0, -0.45f, 0}, {0, -0.45f, 0}),
      limb("RightUpLeg", "RightLeg", "RightFoot", {0.12f, -0.05f, 0}, {0, -0.45f, 0}, {0, -0.45f, 0})}));
  return Json::array({hips});
}

float angleTo(Quat a, Vec3 euler) { return angleBetween(a * kForward, eulerToQuat(euler) * kForward) +
                                           angleBetween(a * kUp, eulerToQuat(euler) * kUp); }

class AnimTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    registerAnimComponents();
    registerStateHook<RecordingHook>("AnimTestHook");
    registerComponent<AnimProbe>("AnimProbe");
    installAnim(engine());
    gHookLog.clear();
    gHookSelf.clear();
    std::string err;
    graph = loadAnimControllerFile(test::testDataDir() / "anim_graph.json", err);
    ASSERT_TRUE(graph) << err;
  }

  Animator* rigWithGraph(const std::string& name = "Robot") {
    GameObject* o = makeRig(world(), name);
    probe = o->addComponent<AnimProbe>();
    auto* a = o->addComponent<Animator>();
    a->setController(graph);
    return a;
  }

  // Steps until `done` holds, at most `maxFrames`; returns the frames taken (-1: never).
  int stepUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 1; i <= maxFrames; ++i) {
      step();
      if (done()) return i;
    }
    return -1;
  }

  std::shared_ptr<AnimController> graph;
  AnimProbe* probe = nullptr;
};

TEST_F(AnimTest, GameControllersAndClipsLoadWithoutWarnings) {
  for (const char* path : {"anim/robot/robot", "anim/enemy/enemy", "anim/robot/transform"}) {
    auto c = engine().resources().load<AnimController>(path);
    ASSERT_TRUE(c) << path << "\n" << log->dump();
    c->resolve(engine().resources());
    EXPECT_FALSE(c->layers.empty()) << path;
  }
  EXPECT_EQ(log->count(LogLevel::Warning), 0) << log->dump();
  EXPECT_EQ(log->count(LogLevel::Error), 0) << log->dump();
}

// Each kind of condition, and exit time, leads out of Idle (or back) as the graph says.
TEST_F(AnimTest, TransitionsFireOnEachKindOfCondition) {
  struct Case {
    const char* name;
    std::function<void(Animator&)> act;
    const char* expect;
  };
  const Case cases[] = {
      {"float greater", [](Animator& a) { a.setFloat("Speed", 1.0f); }, "Walk"},
      {"float at the threshold does not pass", [](Animator& a) { a.setFloat("Speed", 0.5f); }, "Idle"},
      {"int equals", [](Animator& a) { a.setInteger("Mode", 2); }, "Punch"},
      {"int other value", [](Animator& a) { a.setInteger("Mode", 1); }, "Idle"},
      {"bool false", [](Animator& a) { a.setBool("Grounded", false); }, "Fall"},
      {"trigger", [](Animator& a) { a.setTrigger("Jump"); }, "Leap"},
      {"any state on trigger", [](Animator& a) { a.setTrigger("Die"); }, "Dead"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Animator* a = rigWithGraph(c.name);
    step();
    ASSERT_TRUE(a->isCurrentState("Idle"));
    c.act(*a);
    step();
    EXPECT_EQ(a->currentState().name, c.expect);
  }

  // Back again: float less, bool true, exit time of a one-shot state.
  Animator* a = rigWithGraph("Back");
  a->setFloat("Speed", 1.0f);
  step();
  a->setFloat("Speed", 0.0f);
  step();
  EXPECT_TRUE(a->isCurrentState("Idle"));
  a->setBool("Grounded", false);
  step();
  a->setBool("Grounded", true);
  step();
  EXPECT_TRUE(a->isCurrentState("Idle"));
  // Punch's clip lasts 0.6 s: it leaves at exit time 1, not before.
  a->setInteger("Mode", 2);
  step();
  a->setInteger("Mode", 0);
  ASSERT_TRUE(a->isCurrentState("Punch"));
  int frames = stepUntil([&] { return !a->isCurrentState("Punch"); }, 120);
  EXPECT_NEAR(frames, 36, 1);
  EXPECT_TRUE(a->isCurrentState("Idle"));
}

TEST_F(AnimTest, TriggerIsConsumedOnceAndResetClearsIt) {
  Animator* a = rigWithGraph();
  step();
  a->setTrigger("Jump");
  EXPECT_TRUE(a->isTriggerSet("Jump"));
  step();
  EXPECT_TRUE(a->isCurrentState("Leap"));
  EXPECT_FALSE(a->isTriggerSet("Jump"));
  // Leap (0.5 s) returns to Idle and the spent trigger does not send it back.
  stepUntil([&] { return a->isCurrentState("Idle"); }, 60);
  ASSERT_TRUE(a->isCurrentState("Idle"));
  step(30);
  EXPECT_TRUE(a->isCurrentState("Idle"));

  // A trigger set where no transition uses it waits; resetting it drops it.
  a->setFloat("Speed", 1.0f);
  step();
  ASSERT_TRUE(a->isCurrentState("Walk"));
  a->setTrigger("Jump");
  step(5);
  EXPECT_TRUE(a->isTriggerSet("Jump"));
  a->resetTrigger("Jump");
  a->setFloat("Speed", 0.0f);
  step(2);
  EXPECT_TRUE(a->isCurrentState("Idle"));
}

TEST_F(AnimTest, DampedFloatApproachesItsTargetOverExpectedFrames) {
  Animator* a = rigWithGraph();
  const float damp = 0.1f;
  float prev = 0.0f;
  for (int frame = 1; frame <= 60; ++frame) {
    a->setFloat("Speed", 1.0f, damp, kDt);
    float v = a->getFloat("Speed");
    EXPECT_GT(v, prev);
    EXPECT_LE(v, 1.0f);
    EXPECT_NEAR(v, 1.0f - std::exp(-frame * kDt / damp), 1e-4f) << "frame " << frame;
    prev = v;
  }
  // About 63% after one damping time (6 frames), over 99% after five (30 frames).
  a->setFloat("Speed", 0.0f);
  for (int i = 0; i < 6; ++i) a->setFloat("Speed", 1.0f, damp, kDt);
  EXPECT_NEAR(a->getFloat("Speed"), 0.632f, 0.01f);
  for (int i = 0; i < 24; ++i) a->setFloat("Speed", 1.0f, damp, kDt);
  EXPECT_GT(a->getFloat("Speed"), 0.99f);
  // No damping time: the value is set at once.
  a->setFloat("Speed", 0.25f, 0.0f, kDt);
  EXPECT_FLOAT_EQ(a->getFloat("Speed"), 0.25f);
}

TEST_F(AnimTest, HookEntryAndExitComeInOrderAndTheInstanceIsKept) {
  Animator* a = rigWithGraph();
  step();
  // Made once for the graph, before any entry: one per hooked state.
  ASSERT_EQ(gHookLog.size(), 2u);
  EXPECT_EQ(gHookLog[0], "create:walk");
  EXPECT_EQ(gHookLog[1], "create:punch");
  std::vector<StateHook*> walkHooks = a->hooks("Walk");
  ASSERT_EQ(walkHooks.size(), 1u);
  auto* walk = dynamic_cast<RecordingHook*>(walkHooks[0]);
  ASSERT_TRUE(walk);
  EXPECT_EQ(walk->label, "walk");

  for (int round = 0; round < 3; ++round) {
    a->setFloat("Speed", 1.0f);
    step(3);
    a->setFloat("Speed", 0.0f);
    step(3);
  }
  std::vector<std::string> expect = {"create:walk", "create:punch"};
  for (int round = 0; round < 3; ++round) {
    expect.push_back("enter:walk:Walk:0");
    expect.push_back("exit:walk:Walk:0");
  }
  EXPECT_EQ(gHookLog, expect);
  for (size_t i = 2; i < gHookSelf.size(); ++i) EXPECT_EQ(gHookSelf[i], walk);
  EXPECT_EQ(walk->entries, 3);
  EXPECT_EQ(walk->updates, 9);  // every animation frame in Walk, the entry frame included
  EXPECT_EQ(a->hooks("Walk")[0], walk);

  // play() runs the same steps; a second object gets hooks of its own.
  a->play("Punch");
  EXPECT_EQ(gHookLog.back(), "enter:punch:Punch:0");
  a->play("Walk");
  EXPECT_EQ(gHookLog[gHookLog.size() - 2], "exit:punch:Punch:0");
  EXPECT_EQ(gHookLog.back(), "enter:walk:Walk:0");
  Animator* b = rigWithGraph("Second");
  EXPECT_NE(b->hooks("Walk")[0], walk);
}

TEST_F(AnimTest, CrossFadeEntersAtOnceAndExitsWhenTheFadeEnds) {
  Animator* a = rigWithGraph();
  a->setFloat("Speed", 1.0f);  // so that Walk stays
  a->play("Punch");
  gHookLog.clear();
  a->crossFade("Walk", 0.25f);
  EXPECT_EQ(gHookLog, std::vector<std::string>({"enter:walk:Walk:0"}));
  EXPECT_TRUE(a->isInTransition());
  EXPECT_TRUE(a->isCurrentState("Punch"));
  EXPECT_TRUE(a->nextState().isName("Walk"));
  int frames = stepUntil([&] { return !a->isInTransition(); }, 60);
  EXPECT_NEAR(frames, 15, 1);
  EXPECT_EQ(gHookLog.back(), "exit:punch:Punch:0");
  EXPECT_TRUE(a->isCurrentState("Walk"));
}

TEST_F(AnimTest, OverrideSetChangesOneObjectOnly) {
  Animator* a = rigWithGraph("A");
  Animator* b = rigWithGraph("B");
  auto run = engine().resources().load<AnimClip>("anim/robot/run");
  ASSERT_TRUE(run);
  a->setOverrideClip("Walk", run);
  a->setFloat("Speed", 1.0f);
  b->setFloat("Speed", 1.0f);
  step(10);
  ASSERT_TRUE(a->isCurrentState("Walk"));
  ASSERT_TRUE(b->isCurrentState("Walk"));
  EXPECT_EQ(a->clipForSlot("Walk"), run);
  EXPECT_NE(b->clipForSlot("Walk"), run);
  EXPECT_EQ(graph->layers[0].states[1].motion.clips[0].clip->name, "Walk");
  // The state's length follows the override: 0.6 s cycles against 1 s.
  EXPECT_FLOAT_EQ(a->currentState().length, 0.6f);
  EXPECT_FLOAT_EQ(b->currentState().length, 1.0f);
  // And so does the pose: same time, different thigh swing.
  Quat qa = a->gameObject().findChild("Hips/LeftUpLeg")->localRotation();
  Quat qb = b->gameObject().findChild("Hips/LeftUpLeg")->localRotation();
  EXPECT_GT(std::abs(glm::dot(qa, qb) - 1.0f), 1e-4f);
  // Restoring the slot brings the graph's clip back.
  a->setOverrideClip("Walk", nullptr);
  EXPECT_FLOAT_EQ(a->currentState().length, 1.0f);
}

TEST_F(AnimTest, OverrideSetFromAnAssetFieldInASceneFile) {
  std::string scene = R"({"objects": [
    {"name": "Hero", "components": [
      {"type": "Animator", "fields": {"controller": "anim/robot/robot", "overrides": "anim/robot/sword_hero_overrides"}}]},
    {"name": "Other", "components": [{"type": "Animator", "fields": {"controller": "anim/robot/robot"}}]}]})";
  ASSERT_TRUE(loadSceneText(scene));
  auto* hero = world().find("Hero")->getComponent<Animator>();
  auto* other = world().find("Other")->getComponent<Animator>();
  step();
  EXPECT_EQ(hero->clipForSlot("Melee1")->name, "Sword1");
  EXPECT_EQ(other->clipForSlot("Melee1")->name, "Melee1");
}

TEST_F(AnimTest, AnimationEventsReachTheNamedOperation) {
  Animator* a = rigWithGraph();
  a->setFloat("Speed", 1.0f);
  step();
  ASSERT_TRUE(a->isCurrentState("Walk"));
  // Walk fires LeftFoot at 0 s and RightFoot at 0.5 s of each 1 s cycle.
  step(59);  // one second in Walk
  EXPECT_EQ(probe->leftFoot, 1);
  EXPECT_EQ(probe->rightFoot, 1);
  step(60);
  EXPECT_EQ(probe->leftFoot, 2);
  EXPECT_EQ(probe->rightFoot, 2);
  // A one-shot clip fires once however long it rests at its end.
  a->play("Punch");
  step(120);
  EXPECT_EQ(probe->hits, 1);
  // Arguments travel with the event; a looping clip repeats its events each cycle.
  std::string err;
  auto stepper = parseAnimClip(Json::parse(R"({"duration": 0.5, "events": [
      {"time": 0.1, "op": "Step", "arg": 1}, {"time": 0.3, "op": "Step", "arg": 2}]})"), "stepper.json", err);
  ASSERT_TRUE(stepper) << err;
  a->setOverrideClip("Walk", stepper);
  a->play("Walk", 0, 0.0f);
  step(60);
  EXPECT_EQ(probe->steps, std::vector<int>({1, 2, 1, 2}));

  // An event nobody receives is a warning (once), not an error.
  GameObject* mute = makeRig(world(), "Mute");
  auto* m = mute->addComponent<Animator>();
  m->setController(graph);
  m->setFloat("Speed", 1.0f);
  step(130);
  EXPECT_EQ(log->count(LogLevel::Warning, "animation event \"LeftFoot\" has no receiver"), 1) << log->dump();
}

TEST_F(AnimTest, RootMotionMovesTheObjectByTheClipDisplacement) {
  Animator* a = rigWithGraph();
  GameObject& o = a->gameObject();
  o.setEulerAngles({0, 90, 0});  // facing +X
  a->setRootMotion(true);
  a->setFloat("Speed", 1.0f);
  a->play("Walk");
  step(60);  // 1 s: one cycle, 1.5 m forward
  EXPECT_NEAR(o.position().x, 1.5f, 0.03f);
  EXPECT_NEAR(o.position().z, 0.0f, 1e-3f);
  EXPECT_EQ(probe->rootSteps, 60);
  EXPECT_NEAR(probe->rootSum.x, 1.5f, 0.03f);

  // Handled by a component: the step gets the displacement and the engine keeps out.
  probe->handleRootMotion = true;
  probe->rootSum = Vec3(0.0f);
  Vec3 before = o.position();
  step(30);
  EXPECT_NEAR(probe->rootSum.x, 0.75f, 0.02f);
  EXPECT_NEAR(glm::length(o.position() - before), 0.0f, 1e-5f);

  // Root motion off: no step, no movement, but the delta is still measured.
  probe->handleRootMotion = false;
  a->setRootMotion(false);
  int steps = probe->rootSteps;
  before = o.position();
  step(30);
  EXPECT_EQ(probe->rootSteps, steps);
  EXPECT_NEAR(glm::length(o.position() - before), 0.0f, 1e-5f);
  EXPECT_GT(a->deltaPosition().x, 0.0f);
}

TEST_F(AnimTest, RootRotationTurnsTheObject) {
  // A graph of one turning state, given inline.
  std::string err;
  auto turn = parseAnimController(Json::parse(R"({"layers": [{"states": [{"name": "Turn", "clip": "anim/robot/turn_right"}]}]})"),
                                  "inline", err);
  ASSERT_TRUE(turn) << err;
  GameObject* o = makeRig(world(), "Turner");
  auto* a = o->addComponent<Animator>();
  a->setController(turn);
  a->setRootMotion(true);
  step(30);  // half a cycle of 90 degrees per second
  EXPECT_NEAR(o->eulerAngles().y, 45.0f, 1.0f);
}

TEST_F(AnimTest, PoseFollowsTheClipAndBlends) {
  Animator* a = rigWithGraph();
  GameObject* chest = a->gameObject().findChild("Hips/Spine/Chest");
  GameObject* arm = a->gameObject().findChild("Hips/Spine/Chest/RightArm");
  step();
  // Idle holds the right arm at a roll of -8 degrees.
  EXPECT_LT(angleTo(arm->localRotation(), {0, 0, -8}), 0.5f);
  // The upper-body layer overrides the arm by its weight.
  a->setLayerWeight(1, 1.0f);
  step();
  EXPECT_LT(angleTo(arm->localRotation(), {0, 0, 0}), 0.5f);
  a->setLayerWeight(1, 0.5f);
  step();
  EXPECT_LT(angleTo(arm->localRotation(), {0, 0, -4}), 0.5f);
  a->setLayerWeight(1, 0.0f);

  // One-parameter blend: both clips play in the middle, one at each end.
  a->play("Mix");
  struct Row {
    float blend;
    int clips;
  };
  for (Row r : {Row{0.0f, 1}, Row{0.5f, 2}, Row{1.0f, 1}, Row{3.0f, 1}}) {
    a->setFloat("Blend", r.blend);
    step();
    EXPECT_EQ(a->playingClipCount(), r.clips) << "blend " << r.blend;
  }
  a->play("Empty");
  EXPECT_EQ(a->playingClipCount(), 0);
  (void)chest;
}

// The heroes' graph raises the gun on its upper-body layer while "Aim" is set, and lets
// go smoothly when it clears.
TEST_F(AnimTest, UpperBodyLayerFadesInAndOut) {
  GameObject* o = makeRig(world(), "Hero");
  auto* a = o->addComponent<Animator>();
  a->setController(engine().resources().load<AnimController>("anim/robot/robot"));
  GameObject* arm = o->findChild("Hips/Spine/Chest/RightArm");
  step();
  EXPECT_LT(angleTo(arm->localRotation(), {0, 0, -8}), 0.5f);  // idle
  a->setBool("Aim", true);
  step(20);
  EXPECT_TRUE(a->isCurrentState("Aim", 1));
  EXPECT_LT(angleTo(arm->localRotation(), {-85, 0, 0}), 0.5f);
  a->setBool("Aim", false);
  step();  // the fade starts
  EXPECT_TRUE(a->isInTransition(1));
  float last = 0.0f;
  for (int i = 0; i < 8; ++i) {  // 0.15 s fade: the arm comes down step by step
    step();
    float off = angleTo(arm->localRotation(), {-85, 0, 0});
    EXPECT_GT(off, last) << "frame " << i;
    last = off;
  }
  step(5);
  EXPECT_TRUE(a->isCurrentState("Empty", 1));
  EXPECT_LT(angleTo(arm->localRotation(), {0, 0, -8}), 0.5f);
}

TEST_F(AnimTest, SpeedScalesTimeAndDisabledAnimatorsStand) {
  struct Case {
    float playback;
    float rate;
    float expectNormalised;  // after 0.5 s in Rated (walk clip of 1 s at state speed 2)
  };
  for (Case c : {Case{1, 1, 1.0f}, Case{2, 1, 2.0f}, Case{1, 0.5f, 0.5f}, Case{0, 1, 0.0f}}) {
    Animator* a = rigWithGraph();
    a->setPlaybackSpeed(c.playback);
    a->setFloat("Rate", c.rate);
    a->play("Rated");
    step(30);
    EXPECT_NEAR(a->currentState().normalizedTime, c.expectNormalised, 1e-3f) << c.playback << " " << c.rate;
  }
  Animator* a = rigWithGraph("Off");
  a->setFloat("Speed", 1.0f);
  a->play("Walk");
  a->setEnabled(false);
  step(30);
  EXPECT_FLOAT_EQ(a->currentState().normalizedTime, 0.0f);
  a->setEnabled(true);
  step(30);
  EXPECT_NEAR(a->currentState().normalizedTime, 0.5f, 1e-3f);
}

TEST_F(AnimTest, SceneFieldsLoadAndTheEnemyGraphRuns) {
  // Stand-ins for the combat hooks the enemy graph names.
  registerStateHook<RecordingHook>("AIAttackBehaviour");
  Json enemy = {{"name", "Enemy"},
                {"components", Json::array({Json{{"type", "AnimProbe"}, {"fields", {{"handleRootMotion", true}}}},
                                            Json{{"type", "Animator"},
                                                 {"fields", {{"controller", "anim/enemy/enemy"},
                                                             {"speed", 1.5},
                                                             {"applyRootMotion", true}}}}})},
                {"children", rigJson()}};
  ASSERT_TRUE(loadSceneText(Json{{"objects", Json::array({enemy})}}.dump()));
  auto* a = world().find("Enemy")->getComponent<Animator>();
  ASSERT_TRUE(a);
  EXPECT_FLOAT_EQ(a->playbackSpeed(), 1.5f);
  EXPECT_TRUE(a->rootMotion());
  step();
  EXPECT_TRUE(a->isCurrentState("Idle"));
  EXPECT_EQ(a->playingClipCount(), 1);
  a->play("Walk");
  a->setBool("AttackEnter", true);
  a->setBool("AttackExit", false);
  a->setInteger("AttackNumber", 2);
  step(10);
  EXPECT_TRUE(a->isCurrentState("Attack2"));
  // Its clip fires the second muzzle once, 0.35 s in (at playback speed 1.5).
  auto* enemyProbe = world().find("Enemy")->getComponent<AnimProbe>();
  step(20);
  EXPECT_EQ(enemyProbe->shots, 1);
  a->setTrigger("Dead");
  step(10);
  EXPECT_TRUE(a->isCurrentState("Dead"));
  EXPECT_FALSE(log->hasWarning("Animator")) << log->dump();
}

TEST_F(AnimTest, BadDataIsAWarningThatNamesThePlace) {
  struct Case {
    const char* doc;
    const char* warning;
  };
  const Case cases[] = {
      {R"({"parameters": {"A": "float"}, "layers": [{"name": "L", "states": [{"name": "S", "transitions": [{"to": "Nowhere"}]}]}]})",
       "layer \"L\", state \"S\", transition 0: no state \"Nowhere\""},
      {R"({"parameters": {"A": "float"}, "layers": [{"name": "L", "states": [{"name": "S", "transitions": [{"to": "S", "when": [["A"]]}]}]}]})",
       "\"A\" is a number and takes >, <, == or !="},
      {R"({"layers": [{"name": "L", "states": [{"name": "S", "transitions": [{"to": "S", "when": [["Missing"]]}]}]}]})",
       "unknown parameter \"Missing\""},
      {R"({"parameters": {"B": "colour"}, "layers": []})", "parameter \"B\": type must be"},
      {R"({"layers": [{"name": "L", "states": [{"name": "S", "clip": "anim/robot/nothing_here"}]}]})",
       "state \"S\", clip \"anim/robot/nothing_here\": cannot be loaded"},
      {R"({"layers": [{"name": "L", "default": "Zzz", "states": [{"name": "S"}]}]})", "default: not a state"},
      {R"({"layers": [{"name": "L", "states": [{"name": "S", "hooks": [{"type": "NoSuchHook"}]}]}]})",
       "hook \"NoSuchHook\": no hook type of that name is registered"},
      {R"({"layers": [{"name": "L", "states": [{"name": "S", "hooks": [{"type": "AnimTestHook", "fields": {"label": 3}}]}]}]})",
       "hook \"AnimTestHook\", field \"label\": expected a text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doc);
    log->clear();
    std::string err;
    auto ctl = parseAnimController(Json::parse(c.doc), "bad.json", err);
    ASSERT_TRUE(ctl) << err;
    GameObject* o = makeRig(world(), "Bad");
    o->addComponent<Animator>()->setController(ctl);
    step();
    EXPECT_TRUE(log->hasWarning(c.warning)) << log->dump();
    EXPECT_TRUE(log->hasWarning("bad.json")) << log->dump();
  }
  // Not a controller at all: an error for the loader, no object.
  std::string err;
  EXPECT_FALSE(parseAnimController(Json::parse("[1, 2]"), "bad.json", err));
  EXPECT_FALSE(err.empty());

  // Run-time misuse names the object and changes nothing.
  log->clear();
  Animator* a = rigWithGraph();
  a->play("NoSuchState");
  a->setFloat("NoSuchParam", 1.0f);
  a->setFloat("NoSuchParam", 1.0f);
  a->setBool("Speed", true);
  EXPECT_TRUE(a->isCurrentState("Idle"));
  EXPECT_TRUE(log->hasWarning("Animator on \"Robot\": the controller")) << log->dump();
  EXPECT_EQ(log->count(LogLevel::Warning, "NoSuchParam"), 1);
  EXPECT_TRUE(log->hasWarning("\"Speed\" is not a bool parameter"));
}

TEST_F(AnimTest, ClipFileWarningsKeepTheGoodParts) {
  std::string err;
  auto clip = parseAnimClip(Json::parse(R"({"duration": -1, "loop": "yes",
      "joints": {"Hips": {"rotation": [[0, 0, 0, 0], [0.5], [1, 90, 0, 0], [0.2, 0, 0, 0]]}},
      "events": [{"time": 0.5, "op": "Ok", "arg": 2}, {"op": 7}]})"), "clips/bad_walk.json", err);
  ASSERT_TRUE(clip) << err;
  EXPECT_EQ(clip->name, "bad_walk");
  EXPECT_FLOAT_EQ(clip->duration, 1.0f);
  EXPECT_TRUE(clip->loop);
  ASSERT_EQ(clip->tracks.size(), 1u);
  EXPECT_EQ(clip->tracks[0].rotations.times.size(), 2u);  // the short and the backward key dropped
  ASSERT_EQ(clip->events.size(), 1u);
  EXPECT_EQ(clip->events[0].arg, Value(2));
  EXPECT_GE(log->count(LogLevel::Warning, "animation clip \"clips/bad_walk.json\""), 5) << log->dump();
  // Durations a float cannot hold fall back too.
  for (const char* d : {"1e300", "1e-60"}) {
    auto c = parseAnimClip(Json::parse(std::string(R"({"duration": )") + d + "}"), "clips/d.json", err);
    ASSERT_TRUE(c) << err;
    EXPECT_FLOAT_EQ(c->duration, 1.0f) << d;
  }
}

TEST_F(AnimTest, RootDeltaAcrossLoopBoundaries) {
  AnimClip c;
  c.duration = 1.0f;
  c.loop = true;
  c.rootPositions.times = {0.0f, 1.0f};
  c.rootPositions.values = {Vec3(0.0f), Vec3(0, 0, 2)};
  struct Row {
    float from, to, expectZ;
  };
  for (Row r : {Row{0.0f, 0.5f, 1.0f}, Row{0.75f, 1.25f, 1.0f}, Row{0.5f, 3.5f, 6.0f}, Row{1.0f, 1.0f, 0.0f}}) {
    Vec3 dp;
    Quat dq;
    c.rootDelta(r.from, r.to, dp, dq);
    EXPECT_NEAR(dp.z, r.expectZ, 1e-4f) << r.from << " -> " << r.to;
  }
  c.loop = false;
  Vec3 dp;
  Quat dq;
  c.rootDelta(0.5f, 3.0f, dp, dq);
  EXPECT_NEAR(dp.z, 1.0f, 1e-4f);
}

}  // namespace
}  // namespace ts
