#pragma once
// A headless engine with physics installed, stepped one physics step per frame, and a
// component that records every contact call its object receives.

#include <functional>
#include <string>
#include <vector>

#include "platform/physics/physics.h"
#include "tests/support/test_engine.h"

namespace ts::test {

// Records contact calls in order, with the physics step they came in.
class ContactLog : public Component {
 public:
  struct Entry {
    std::string kind;   // "TriggerEnter", "TriggerStay", "TriggerExit", "CollisionEnter", "CollisionExit"
    std::string other;  // the other shape's object name
    std::string self;   // this side's shape's object name (trigger calls)
    int64_t step = 0;
  };
  std::vector<Entry> entries;
  std::vector<Collision> collisions;  // enter and exit, in order
  // Runs on trigger enter when set (tests that destroy or switch things from a callback).
  std::function<void(Collider&)> onEnter;
  // Also written here when set: survives the component (tests that destroy its object).
  std::vector<Entry>* mirror = nullptr;

  void onTriggerEnter(Collider& o, Collider& self) override {
    add("TriggerEnter", o, &self);
    if (onEnter) onEnter(o);
  }
  void onTriggerStay(Collider& o, Collider& self) override { add("TriggerStay", o, &self); }
  void onTriggerExit(Collider& o, Collider& self) override { add("TriggerExit", o, &self); }
  void onCollisionEnter(const Collision& c) override {
    add("CollisionEnter", *c.collider);
    collisions.push_back(c);
  }
  void onCollisionExit(const Collision& c) override {
    add("CollisionExit", *c.collider);
    collisions.push_back(c);
  }
  int count(const std::string& kind) const;
  // Just the kinds, in order.
  std::vector<std::string> kinds() const;
  // "TriggerEnter Ball, TriggerStay Ball, ..." with runs of stays folded to "TriggerStay*N".
  std::string summary() const;

 private:
  void add(const char* kind, Collider& other, Collider* self = nullptr);
};

class PhysicsTest : public EngineTest {
 protected:
  static constexpr float kStep = 0.02f;
  void SetUp() override;
  // Re-creates the engine with a project file whose "physics" section is `physicsJson`.
  void useProjectPhysics(const std::string& physicsJson);
  PhysicsWorld& world3d() { return (*engine().system<PhysicsWorld>()); }
  // Runs `n` frames of exactly one physics step each.
  void steps(int n) { step(n, kStep); }
  GameObject* obj(const std::string& path) { return world().find(path); }
  template <class T>
  T* comp(const std::string& path) {
    GameObject* o = obj(path);
    return o ? o->getComponent<T>() : nullptr;
  }
};

}  // namespace ts::test
