// Lifecycle order, activation, destruction and handles, through real frames.

#include <gtest/gtest.h>

#include "tests/support/test_engine.h"

namespace ts {
namespace {

std::vector<std::string>* g_trace = nullptr;
std::string g_nextId = "?";  // the id the next Tracer is made with (its creation step runs on add)

// Records every step it gets as "name:step".
class Tracer : public Component {
 public:
  std::string id = g_nextId;
  void say(const char* step) {
    if (g_trace) g_trace->push_back(id + ":" + step);
  }
  void onCreate() override { say("create"); }
  void onEnable() override { say("enable"); }
  void onStart() override { say("start"); }
  void onPhysicsStep() override { say("physics"); }
  void onFrame() override { say("frame"); }
  void onLateFrame() override { say("late"); }
  void onDisable() override { say("disable"); }
  void onDestroy() override { say("destroy"); }
  static void reflect(Reflect<Tracer>& r) { r.field("id", &Tracer::id); }
};

// Only has a frame step.
class FrameOnly : public Component {
 public:
  int frames = 0;
  void onFrame() override { ++frames; }
};

class Registry : public Component {
 public:
  static Registry* instance;
  void onCreate() override { instance = this; }
  void onDestroy() override {
    if (instance == this) instance = nullptr;
  }
};
Registry* Registry::instance = nullptr;

// Reads the registry in its enable step: works only if every creation ran first.
class NeedsRegistry : public Component {
 public:
  bool sawRegistry = false;
  void onEnable() override { sawRegistry = Registry::instance != nullptr; }
};

class LifecycleTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    registerComponent<Tracer>("Tracer");
    registerComponent<Registry>("Registry");
    registerComponent<NeedsRegistry>("NeedsRegistry");
    g_trace = &trace;
  }
  void TearDown() override {
    EngineTest::TearDown();
    g_trace = nullptr;
  }
  Tracer* tracer(GameObject* o, const std::string& id) {
    g_nextId = id;
    return o->addComponent<Tracer>();
  }
  std::vector<std::string> take() {
    auto t = trace;
    trace.clear();
    return t;
  }
  std::vector<std::string> trace;
};

using V = std::vector<std::string>;

TEST_F(LifecycleTest, FirstFrameRunsStepsInFrameOrder) {
  GameObject* o = world().createObject("A");
  tracer(o, "a");
  EXPECT_EQ(take(), (V{"a:create", "a:enable"}));
  // 0.02 s frame = exactly one physics step.
  step(1, 0.02f);
  EXPECT_EQ(take(), (V{"a:start", "a:physics", "a:frame", "a:late"}));
  step(1, 0.0f);  // no game time: no physics step
  EXPECT_EQ(take(), (V{"a:frame", "a:late"}));
}

// A system and a component that record every phase of one frame.
class PhaseSystem : public EngineSystem {
 public:
  void onFrameBegin(Engine&) override { say("events"); }
  void onPhysicsStep(Engine&, float) override { say("simulate"); }
  void onAnimate(Engine&, float) override { say("animate"); }
  void onRender(Engine&) override { say("render"); }
  void onFrameEnd(Engine&) override { say("end"); }
  static void say(const char* what) {
    if (g_trace) g_trace->push_back(std::string("sys:") + what);
  }
};

class PhaseComponent : public Tracer {
 public:
  void Called() { say("named-call"); }
  Routine waitOneFrame() {
    co_await NextFrame{};
    say("routine");
  }
  void onStart() override {
    Tracer::onStart();
    startRoutine(waitOneFrame());
    invoke("Called", 0.0f);
  }
  void onDestroy() override { Tracer::onDestroy(); }
  static void reflect(Reflect<PhaseComponent>& r) { r.op("Called", &PhaseComponent::Called); }
};

TEST_F(LifecycleTest, FramePhasesRunInTheDocumentedOrder) {
  registerComponent<PhaseComponent>("PhaseComponent");
  engine().addSystem(std::make_unique<PhaseSystem>());
  g_nextId = "c";
  GameObject* o = world().createObject("O");
  o->addComponent<PhaseComponent>();
  take();
  step(1, 0.02f);
  EXPECT_EQ(take(), (V{"sys:events", "c:start", "c:physics", "sys:simulate", "c:frame", "c:named-call", "sys:animate",
                       "c:late", "sys:render", "sys:end"}));
  world().destroy(o);
  step(1, 0.02f);
  // A destroyed object gets no more steps and its routines stop with it.
  EXPECT_EQ(take(), (V{"sys:events", "sys:simulate", "sys:animate", "sys:render", "c:disable", "c:destroy", "sys:end"}));
}

TEST_F(LifecycleTest, ActivationPropagatesThroughTheHierarchy) {
  GameObject* parent = world().createObject("P");
  GameObject* child = world().createObject("C", parent);
  tracer(parent, "p");
  Tracer* c = tracer(child, "c");
  step(1, 0.0f);
  take();

  parent->setActive(false);
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
  EXPECT_EQ(take(), (V{"p:disable", "c:disable"}));
  step(1, 0.0f);
  EXPECT_TRUE(take().empty());

  // The child switched off on its own stays off when the parent comes back.
  child->setActive(false);
  parent->setActive(true);
  EXPECT_EQ(take(), (V{"p:enable"}));
  child->setActive(true);
  EXPECT_EQ(take(), (V{"c:enable"}));

  // Disabling only the component runs its disable step; the object stays on.
  c->setEnabled(false);
  EXPECT_EQ(take(), (V{"c:disable"}));
  step(1, 0.0f);
  EXPECT_EQ(take(), (V{"p:frame", "p:late"}));
}

TEST_F(LifecycleTest, InactiveObjectIsCreatedWhenFirstSwitchedOn) {
  GameObject* o = world().createObject("Sleeper");
  o->setActive(false);
  Tracer* t = tracer(o, "s");
  t->setEnabled(false);
  EXPECT_TRUE(take().empty());
  o->setActive(true);
  // Created even though the component itself is disabled; no enable and no start.
  EXPECT_EQ(take(), (V{"s:create"}));
  step(1, 0.0f);
  EXPECT_TRUE(take().empty());
  t->setEnabled(true);
  step(1, 0.0f);
  EXPECT_EQ(take(), (V{"s:enable", "s:start", "s:frame", "s:late"}));
}

TEST_F(LifecycleTest, BatchCreatesEverythingBeforeEnabling) {
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"name": "First", "components": [{"type": "NeedsRegistry"}]},
    {"name": "Second", "components": [{"type": "Registry"}]}
  ]})"));
  auto* n = world().find("First")->getComponent<NeedsRegistry>();
  EXPECT_TRUE(n->sawRegistry);
}

TEST_F(LifecycleTest, SceneLoadReplacesSceneButKeepsSurvivors) {
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"name": "Old", "components": [{"type": "Tracer", "fields": {"id": "old"}}]},
    {"name": "Keeper", "components": [{"type": "Tracer", "fields": {"id": "keep"}}]}
  ]})", "one.json"));
  world().markSurviveSceneChange(world().find("Keeper"));
  step(1, 0.0f);
  take();
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"name": "New", "components": [{"type": "Tracer", "fields": {"id": "new"}}]}
  ]})", "two.json"));
  EXPECT_EQ(take(), (V{"old:disable", "old:destroy", "new:create", "new:enable"}));
  EXPECT_EQ(world().find("Old"), nullptr);
  EXPECT_NE(world().find("Keeper"), nullptr);
  EXPECT_EQ(engine().scenes().activeSceneName(), "two");
  step(1, 0.0f);
  EXPECT_EQ(take(), (V{"new:start", "keep:frame", "new:frame", "keep:late", "new:late"}));
}

TEST_F(LifecycleTest, DestroyedHandlesReadAsGoneAtOnceAndStepsEndAtFrameEnd) {
  GameObject* o = world().createObject("Doomed");
  GameObject* child = world().createObject("Kid", o);
  Tracer* t = tracer(o, "d");
  tracer(child, "k");
  ObjectRef ref(o);
  Ref<Tracer> tref(t);
  ObjectRef childRef(child);
  step(1, 0.0f);
  take();
  world().destroy(o);
  // Gone at once for every handle, the child's included, in the frame that destroyed it.
  EXPECT_FALSE(ref);
  EXPECT_FALSE(tref);
  EXPECT_FALSE(childRef);
  EXPECT_EQ(world().find("Doomed"), nullptr);
  // Its memory stays until the end of the frame: the raw pointer is still safe here.
  EXPECT_EQ(o->name(), "Doomed");
  EXPECT_TRUE(take().empty());
  step(1, 0.0f);
  // No more frame steps; disable then destroy, children first.
  EXPECT_EQ(take(), (V{"k:disable", "d:disable", "k:destroy", "d:destroy"}));
  // A new object never revives an old handle.
  world().createObject("Fresh");
  EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DelayedDestructionUsesGameTime) {
  GameObject* o = world().createObject("Later");
  ObjectRef ref(o);
  world().destroy(o, 1.0f);
  step(30);  // 0.5 s
  EXPECT_TRUE(ref);
  engine().time().setTimeScale(0.0f);
  step(120);
  EXPECT_TRUE(ref) << "frozen game time must hold a delayed destruction";
  engine().time().setTimeScale(1.0f);
  step(31);
  EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DestroyingAComponentAlone) {
  GameObject* o = world().createObject("Host");
  Tracer* t = tracer(o, "t");
  auto* f = o->addComponent<FrameOnly>();
  step(1, 0.0f);
  take();
  world().destroy(t);
  EXPECT_EQ(o->getComponent<Tracer>(), nullptr);
  step(1, 0.0f);
  EXPECT_EQ(take(), (V{"t:disable", "t:destroy"}));
  EXPECT_EQ(o->components().size(), 1u);
  EXPECT_EQ(f->frames, 2);
}

TEST_F(LifecycleTest, ComponentsAddedDuringAFrameStepStartNextFrame) {
  class Spawner : public Component {
   public:
    void onFrame() override {
      if (!done) {
        done = true;
        g_nextId = "sp";
        gameObject().engine().world().createObject("Spawned")->addComponent<Tracer>();
      }
    }
    bool done = false;
  };
  world().createObject("S")->addComponent<Spawner>();
  step(1, 0.0f);
  EXPECT_EQ(take(), (V{"sp:create", "sp:enable"}));
  step(1, 0.0f);
  EXPECT_EQ(take(), (V{"sp:start", "sp:frame", "sp:late"}));
}

TEST_F(LifecycleTest, FindsByNameTagTypeAndHierarchy) {
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"name": "Root", "tag": "GameController", "children": [
      {"name": "Hidden", "active": false, "components": [{"type": "Registry"}]},
      {"name": "Shown", "children": [{"name": "Leaf", "tag": "Player", "components": [{"type": "NeedsRegistry"}]}]}
    ]}
  ]})"));
  GameObject* root = world().find("Root");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(world().find("Root/Shown/Leaf")->name(), "Leaf");
  EXPECT_EQ(world().find("Leaf"), world().find("Root/Shown/Leaf"));
  EXPECT_EQ(world().find("Hidden"), nullptr) << "find skips inactive objects";
  EXPECT_EQ(world().findWithTag("GameController"), root);
  EXPECT_EQ(world().findWithTag("Player")->name(), "Leaf");
  EXPECT_EQ(world().findFirst<Registry>(), nullptr);
  EXPECT_NE(world().findFirst<Registry>(true), nullptr);
  EXPECT_EQ(root->getComponentInChildren<Registry>(), nullptr);
  EXPECT_NE(root->getComponentInChildren<Registry>(true), nullptr);
  GameObject* leaf = world().find("Leaf");
  EXPECT_EQ(leaf->getComponentInParent<NeedsRegistry>(), leaf->getComponent<NeedsRegistry>());
  EXPECT_EQ(root->findChild("Hidden")->getComponentInParent<Registry>(), nullptr)
      << "an inactive object's own components are found only with includeInactive";
  EXPECT_NE(root->findChild("Hidden")->getComponentInParent<Registry>(true), nullptr);
  EXPECT_EQ(root->getComponentsInChildren<Component>(true).size(), 2u);
}

TEST_F(LifecycleTest, ComponentsWithoutStepsStayOffThePhaseLists) {
  class Quiet : public Component {};
  for (int i = 0; i < 100; ++i) world().createObject("q")->addComponent<Quiet>();
  auto* f = world().createObject("f")->addComponent<FrameOnly>();
  step(3);
  EXPECT_EQ(f->frames, 3);
  // Only the one component that steps is listed, and only for its own phase.
  EXPECT_EQ(engine().phaseListLength(kFramePhase), 1u);
  EXPECT_EQ(engine().phaseListLength(kLatePhase), 0u);
  EXPECT_EQ(engine().phaseListLength(kPhysicsPhase), 0u);
}

// Enemy kinds derive from one combat base and call their parent's steps; a parent that
// does not override a step must not drop its descendants out of that phase.
class CombatBase : public Component {
 public:
  int baseFrames = 0, baseLate = 0;
  void onFrame() override { ++baseFrames; }
};
class MeleeEnemy : public CombatBase {};
class Brute : public MeleeEnemy {
 public:
  int frames = 0, late = 0, physics = 0;
  void onFrame() override {
    MeleeEnemy::onFrame();
    ++frames;
  }
  void onLateFrame() override {
    MeleeEnemy::onLateFrame();  // Component's own: does nothing
    ++late;
  }
  void onPhysicsStep() override {
    MeleeEnemy::onPhysicsStep();
    ++physics;
  }
};

TEST_F(LifecycleTest, DerivedStepsThatCallTheirBaseKeepStepping) {
  registerComponent<Brute>("LifecycleBrute");
  auto* viaAdd = world().createObject("a")->addComponent<Brute>();
  auto* viaName = static_cast<Brute*>(world().createObject("b")->addComponent("LifecycleBrute"));
  ASSERT_NE(viaName, nullptr);
  step(5);
  for (Brute* b : {viaAdd, viaName}) {
    EXPECT_EQ(b->frames, 5);
    EXPECT_EQ(b->baseFrames, 5);
    EXPECT_EQ(b->late, 5);
    EXPECT_GT(b->physics, 0);
  }
  // Off and on again: still stepping.
  viaAdd->setEnabled(false);
  step(2);
  viaAdd->setEnabled(true);
  step(3);
  EXPECT_EQ(viaAdd->frames, 8);
  EXPECT_EQ(viaAdd->late, 8);
  EXPECT_EQ(viaName->frames, 10);
  static_assert(phasesOf<MeleeEnemy>() == kFramePhase);
  static_assert(phasesOf<Brute>() == kAllPhases);
}

// Searches by type remember, per component type, whether it is the type asked for: the
// answers must hold for bases, the exact type, side interfaces and unrelated types, asked
// in any order, for components added by type and by name.
struct Drawn {
  virtual ~Drawn() = default;
  virtual int layer() const = 0;
};
class DrawnBrute : public Brute, public Drawn {
 public:
  int layer() const override { return 3; }
};

TEST_F(LifecycleTest, TypeSearchesAnswerAlikeWhateverWasAskedBefore) {
  registerComponent<DrawnBrute>("LifecycleDrawnBrute");
  GameObject* a = world().createObject("a");
  GameObject* b = world().createObject("b");
  // Asked first where the answer is "no", then where it is "yes", and the other way round.
  Tracer* t = tracer(a, "t");
  EXPECT_EQ(a->getComponent<CombatBase>(), nullptr);
  EXPECT_EQ(a->getComponent<Drawn>(), nullptr);
  auto* drawn = static_cast<DrawnBrute*>(b->addComponent("LifecycleDrawnBrute"));
  ASSERT_NE(drawn, nullptr);
  auto* brute = a->addComponent<Brute>();
  EXPECT_EQ(b->getComponent<Tracer>(), nullptr);
  EXPECT_EQ(a->getComponent<Tracer>(), t);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(a->getComponent<CombatBase>(), brute);
    EXPECT_EQ(a->getComponent<MeleeEnemy>(), brute);
    EXPECT_EQ(a->getComponent<Drawn>(), nullptr);
    EXPECT_EQ(b->getComponent<CombatBase>(), drawn);
    EXPECT_EQ(b->getComponent<Brute>(), drawn);
    ASSERT_NE(b->getComponent<Drawn>(), nullptr);
    EXPECT_EQ(b->getComponent<Drawn>()->layer(), 3);
    EXPECT_EQ(b->getComponent<Drawn>(), static_cast<Drawn*>(drawn));
    EXPECT_EQ(a->getComponents<Component>().size(), 2u);
    EXPECT_EQ(world().findAll<CombatBase>().size(), 2u);
    EXPECT_EQ(world().findAll<Drawn>().size(), 1u);
    EXPECT_EQ(world().findAll<Tracer>().size(), 1u);
  }
}

}  // namespace
}  // namespace ts
