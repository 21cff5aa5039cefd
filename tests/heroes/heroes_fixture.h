#pragma once
// A headless engine with real physics, the virtual input, the null renderer and every
// heroes component registered, and a fresh GameManager; plus small receivers that record
// what the components under test send them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/game_manager.h"
#include "heroes/heroes.h"
#include "platform/input/input.h"
#include "platform/kit/kit.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "tests/support/test_engine.h"

namespace ts::test {

// Records every "RecieveDamage" amount it gets.
struct DamageLog : Component {
  std::vector<float> amounts;
  void RecieveDamage(float amount) { amounts.push_back(amount); }
  static void reflect(Reflect<DamageLog>& r) { r.op("RecieveDamage", &DamageLog::RecieveDamage); }
};

// Counts calls of its "Hit" operation (the target of scene-configured event lists).
struct HitCounter : Component {
  int hits = 0;
  void Hit() { ++hits; }
  static void reflect(Reflect<HitCounter>& r) { r.op("Hit", &HitCounter::Hit); }
};

inline void registerHeroesTestComponents() {
  registerPhysicsComponents();
  registerRenderComponents();
  registerKitComponents();
  registerHeroesComponents();
  registerComponent<DamageLog>("HeroesTestDamageLog");
  registerComponent<HitCounter>("HeroesTestHitCounter");
}

class HeroesTest : public EngineTest {
 protected:
  void SetUp() override {
    registerHeroesTestComponents();
    resetAllSingles();
    EngineTest::SetUp();
    installPhysics(engine());
    input = &installInput(engine());
    ASSERT_TRUE(installRender(engine(), RenderOptions{}));
  }
  void TearDown() override {
    EngineTest::TearDown();
    resetAllSingles();
  }
  // Runs frames of exactly one physics step each until `seconds` of game time passed.
  void play(float seconds) { step(static_cast<int>(seconds / 0.02f + 0.5f), 0.02f); }
  GameObject* obj(const std::string& path) { return world().find(path); }
  // Presses and releases a key over two frames; the release is seen in the second.
  void tap(Key k) {
    input->setKey(k, true);
    step();
    input->setKey(k, false);
    step();
  }

  Input* input = nullptr;
};

}  // namespace ts::test
