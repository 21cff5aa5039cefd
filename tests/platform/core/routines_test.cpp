// Delayed routines, named calls, messages, event lists and game time.

#include <gtest/gtest.h>

#include "tests/support/test_engine.h"

namespace ts {
namespace {

class Waiter : public Component {
 public:
  std::vector<std::string> log;
  Routine waitGame(float s) {
    log.push_back("begin");
    co_await WaitSeconds{s};
    log.push_back("game");
  }
  Routine waitUnscaled(float s) {
    co_await WaitUnscaled{s};
    log.push_back("unscaled");
  }
  Routine frames(int n) {
    for (int i = 0; i < n; ++i) {
      co_await NextFrame{};
      log.push_back("f" + std::to_string(engine().time().frameCount()));
    }
  }
  Routine inner() {
    log.push_back("inner-begin");
    co_await WaitSeconds{0.1f};
    log.push_back("inner-end");
  }
  // Ends before its first wait.
  Routine quick() {
    log.push_back("quick");
    co_return;
  }
  Routine outer() {
    co_await inner();
    log.push_back("outer-after");
  }
  int calls = 0;
  static inline int totalPings = 0;  // outlives destroyed components
  void Ping() {
    ++calls;
    ++totalPings;
  }
  float got = 0;
  void RecieveDamage(float d) { got += d; }
  static void reflect(Reflect<Waiter>& r) {
    r.op("Ping", &Waiter::Ping);
    r.op("RecieveDamage", &Waiter::RecieveDamage);
  }
};

class RoutinesTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    registerComponent<Waiter>("Waiter");
    obj = world().createObject("W");
    w = obj->addComponent<Waiter>();
  }
  GameObject* obj = nullptr;
  Waiter* w = nullptr;
};

TEST_F(RoutinesTest, GameTimeWaitHaltsAtTimeScaleZeroUnscaledDoesNot) {
  w->startRoutine(w->waitGame(1.0f));
  w->startRoutine(w->waitUnscaled(1.0f));
  EXPECT_EQ(w->log, (std::vector<std::string>{"begin"})) << "a routine runs at once up to its first wait";
  engine().time().setTimeScale(0.0f);
  step(120);  // 2 s of real time, no game time
  EXPECT_EQ(w->log, (std::vector<std::string>{"begin", "unscaled"}));
  engine().time().setTimeScale(1.0f);
  step(59);
  EXPECT_EQ(w->log.size(), 2u);
  step(2);
  EXPECT_EQ(w->log.back(), "game");
}

TEST_F(RoutinesTest, NextFrameResumesOncePerFrameAndNestedRoutinesRunInOrder) {
  step(1);
  w->startRoutine(w->frames(3));
  EXPECT_TRUE(w->log.empty());
  step(3);
  EXPECT_EQ(w->log, (std::vector<std::string>{"f2", "f3", "f4"}));
  w->log.clear();
  w->startRoutine(w->outer());
  step(10);
  EXPECT_EQ(w->log, (std::vector<std::string>{"inner-begin", "inner-end", "outer-after"}));
  EXPECT_EQ(engine().scheduler().routineCount(), 0);
}

TEST_F(RoutinesTest, RoutinesStopWhenTheObjectGoesOffButNotWhenDisabled) {
  w->startRoutine(w->waitGame(0.5f));
  w->setEnabled(false);
  step(40);
  EXPECT_EQ(w->log.back(), "game") << "disabling the component alone keeps its routines";
  w->setEnabled(true);
  w->log.clear();
  w->startRoutine(w->waitGame(0.5f));
  obj->setActive(false);
  EXPECT_EQ(engine().scheduler().routineCount(*w), 0);
  obj->setActive(true);
  step(60);
  EXPECT_EQ(w->log, (std::vector<std::string>{"begin"}));
  // Starting on an object that is off is refused with an error.
  obj->setActive(false);
  w->startRoutine(w->waitGame(0.1f));
  EXPECT_TRUE(log->hasError("routine not started"));
}

TEST_F(RoutinesTest, StopAllAndDestructionEndRoutines) {
  w->startRoutine(w->waitGame(0.2f));
  w->stopAllRoutines();
  step(30);
  EXPECT_EQ(w->log, (std::vector<std::string>{"begin"}));
  w->startRoutine(w->waitGame(0.2f));
  world().destroy(obj);
  step(30);
  EXPECT_EQ(engine().scheduler().routineCount(), 0);
}

// A routine that ends before its first wait, started outside the routine phase, is done and
// gone when start returns; its handle is still a fresh one (the sanitized build once caught
// start reading the freed entry here).
TEST_F(RoutinesTest, ARoutineThatEndsAtOnceIsDoneWhenStartReturns) {
  const RoutineHandle first = w->startRoutine(w->quick());
  const RoutineHandle second = w->startRoutine(w->quick());
  EXPECT_EQ(w->log, (std::vector<std::string>{"quick", "quick"}));
  EXPECT_NE(first.id, second.id);
  EXPECT_EQ(engine().scheduler().routineCount(*w), 0);
}

TEST_F(RoutinesTest, NamedCallsSurviveTheObjectGoingOffAndCanBeCancelled) {
  w->invoke("Ping", 0.5f);
  w->invokeRepeating("Ping", 1.0f, 0.25f);
  EXPECT_TRUE(w->isInvoking("Ping"));
  obj->setActive(false);
  step(31);  // 0.52 s
  EXPECT_EQ(w->calls, 1);
  step(30);  // 1.02 s: first repeat
  EXPECT_EQ(w->calls, 2);
  step(30);  // 1.52 s: two more repeats
  EXPECT_EQ(w->calls, 4);
  w->cancelInvoke("Ping");
  EXPECT_FALSE(w->isInvoking("Ping"));
  step(60);
  EXPECT_EQ(w->calls, 4);
  // Game time: frozen time holds a pending call.
  w->invoke("Ping", 0.1f);
  engine().time().setTimeScale(0.0f);
  step(60);
  EXPECT_EQ(w->calls, 4);
  EXPECT_TRUE(w->isInvoking());
  // Destruction ends them.
  engine().time().setTimeScale(1.0f);
  const int before = Waiter::totalPings;
  world().destroy(obj);
  step(20);
  EXPECT_EQ(Waiter::totalPings, before);
  // An operation that does not exist is an error, not a call.
  GameObject* o2 = world().createObject("O2");
  o2->addComponent<Waiter>()->invoke("Nope", 0.1f);
  EXPECT_TRUE(log->hasError("has no such operation"));
}

TEST_F(RoutinesTest, MessagesByNameAndTheRequireReceiverError) {
  EXPECT_TRUE(obj->sendMessage("RecieveDamage", 5.0f));
  EXPECT_TRUE(obj->sendMessage("RecieveDamage", 2));  // an int converts to float
  EXPECT_FLOAT_EQ(w->got, 7.0f);
  // A value of the wrong kind is an error and does not call.
  obj->sendMessage("RecieveDamage", "lots");
  EXPECT_TRUE(log->hasError("takes float"));
  EXPECT_FLOAT_EQ(w->got, 7.0f);
  // No receiver: silent by default, an error line with RequireReceiver.
  EXPECT_FALSE(obj->sendMessage("Missing"));
  EXPECT_FALSE(log->hasError("Missing"));
  EXPECT_FALSE(obj->sendMessage("Missing", {}, SendOptions::RequireReceiver));
  EXPECT_TRUE(log->hasError("message \"Missing\" sent to \"W\" has no receiver"));
  // An object that is off receives nothing.
  obj->setActive(false);
  EXPECT_FALSE(obj->sendMessage("RecieveDamage", 1.0f));
  EXPECT_FLOAT_EQ(w->got, 7.0f);
  // Upwards and broadcast.
  obj->setActive(true);
  GameObject* child = world().createObject("Child", obj);
  EXPECT_TRUE(child->sendMessageUpwards("RecieveDamage", 1.0f));
  EXPECT_TRUE(obj->broadcastMessage("Ping"));
  EXPECT_EQ(w->calls, 1);
}

// One name, one operation per argument kind: a message with a value and the same message
// without one reach different operations; registering the same kind twice is refused.
class Hurtable : public Component {
 public:
  std::vector<std::string> calls;
  void Hurt() { calls.push_back("none"); }
  void Hurt(float d) { calls.push_back("float " + std::to_string(static_cast<int>(d))); }
  void HurtText(std::string s) { calls.push_back("text " + s); }
  void Again(float) { calls.push_back("again"); }
  static void reflect(Reflect<Hurtable>& r) {
    r.op("Hurt", static_cast<void (Hurtable::*)()>(&Hurtable::Hurt));
    r.op("Hurt", static_cast<void (Hurtable::*)(float)>(&Hurtable::Hurt));
    r.op("Hurt", &Hurtable::HurtText);
    r.op("Hurt", &Hurtable::Again);  // a second float "Hurt": refused
  }
};
class ToughHurtable : public Hurtable {
 public:
  void Shrug(float) { calls.push_back("shrug"); }
  static void reflect(Reflect<ToughHurtable>& r) {
    r.base<Hurtable>();
    r.op("Hurt", &ToughHurtable::Shrug);  // replaces the base's float "Hurt"
  }
};
class Impostor : public Component {};

TEST_F(RoutinesTest, OperationsOverloadByArgumentKindAndCollisionsAreRefused) {
  registerComponent<Hurtable>("Hurtable");
  EXPECT_TRUE(log->hasError("type Hurtable: operation \"Hurt\" taking float is registered twice"));
  auto* h = obj->addComponent<Hurtable>();
  obj->sendMessage("Hurt");
  obj->sendMessage("Hurt", 3.0f);
  obj->sendMessage("Hurt", 2);  // an int reaches the float overload
  obj->sendMessage("Hurt", "ow");
  EXPECT_TRUE(h->callOperation("Hurt"));
  EXPECT_EQ(h->calls, (std::vector<std::string>{"none", "float 3", "float 2", "text ow", "none"}));

  registerComponent<ToughHurtable>("ToughHurtable");
  auto* t = world().createObject("T")->addComponent<ToughHurtable>();
  t->gameObject().sendMessage("Hurt", 1.0f);
  t->gameObject().sendMessage("Hurt");
  EXPECT_EQ(t->calls, (std::vector<std::string>{"shrug", "none"}));

  // A type name already taken by another type is refused; the first type keeps it.
  log->clear();
  registerComponent<Impostor>("Hurtable");
  EXPECT_TRUE(log->hasError("component type name \"Hurtable\" is already taken by another type"));
  EXPECT_NE(dynamic_cast<Hurtable*>(world().createObject("N")->addComponent("Hurtable")), nullptr);
  registerComponent<Hurtable>("Hurtable");  // the same registration again: quiet
  registerComponent<Hurtable>("Hurtable2");
  EXPECT_TRUE(log->hasError("cannot also be registered as \"Hurtable2\""));
}

TEST_F(RoutinesTest, EventListsRunConfiguredThenRuntimeListeners) {
  EventList ev;
  ev.configured().push_back({ObjectRef(obj), "Waiter", "RecieveDamage", Value(3.0f)});
  std::vector<int> order;
  int id = ev.addListener([&] { order.push_back(1); });
  ev.addListener([&](const Value&) { order.push_back(2); });
  ev.invoke();
  EXPECT_FLOAT_EQ(w->got, 3.0f);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  ev.removeListener(id);
  ev.invoke();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 2}));
  ev.removeRuntimeListeners();
  ev.invoke();
  EXPECT_EQ(order.size(), 3u);
  EXPECT_FLOAT_EQ(w->got, 9.0f) << "configured listeners stay";
  world().destroy(obj);
  ev.invoke();
  EXPECT_TRUE(log->hasError("target object is gone"));
}

TEST_F(RoutinesTest, PhysicsStepsFollowGameTime) {
  class Counter : public Component {
   public:
    int steps = 0;
    float seenDt = 0;
    void onPhysicsStep() override {
      ++steps;
      seenDt = engine().time().deltaTime();
    }
  };
  auto* c = world().createObject("C")->addComponent<Counter>();
  step(1);  // start
  c->steps = 0;
  step(60);  // 1 s at 0.02 s steps
  EXPECT_EQ(c->steps, 50);
  EXPECT_FLOAT_EQ(c->seenDt, 0.02f) << "frame time inside a physics step is the fixed step";
  engine().time().setTimeScale(0.0f);
  step(60);
  EXPECT_EQ(c->steps, 50);
  engine().time().setTimeScale(0.5f);
  step(60);
  EXPECT_EQ(c->steps, 75);
  EXPECT_NEAR(engine().time().smoothDeltaTime(), 0.5f / 60.0f, 1e-4f);
}

}  // namespace
}  // namespace ts
