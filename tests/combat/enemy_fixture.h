#pragma once
// A headless engine with real physics, animation and navigation, every combat component
// registered, and small scene texts for an enemy: a street with a navigation surface, a
// patrol circuit, the player's body (layer 10, with an aiming point tagged "LookAt"), the
// player's health component, and enemies with the enemy graph, a nav agent, a circuit
// follower, a field of view and a hit box on the right hand.

#include <string>

#include "combat/ai_hit_box_damage.h"
#include "combat/base_behaviour.h"
#include "combat/combat.h"
#include "combat/enemy_hooks.h"
#include "combat/field_of_view.h"
#include "flow/flow.h"
#include "platform/anim/anim.h"
#include "platform/nav/nav.h"
#include "platform/ui/ui_system.h"
#include "tests/heroes/heroes_fixture.h"

namespace ts::test {

struct EnemyOptions {
  std::string name = "Enemy";
  Vec3 position{0.0f};
  Json fields = Json::object();  // BaseBehaviour fields on top of the defaults below
  float viewAngle = 360.0f;
  bool hitBox = true;
};

// An enemy object: graph anim/enemy/enemy, agent, follower on "Patrol", view of layer 10,
// a kinematic body with its capsule, and a trigger hit box "HitBox.RightHand" half a metre
// in front of its chest.
inline Json enemyJson(const EnemyOptions& o) {
  Json fields = {{"UpdateDelay", 0.5},
                 {"DetectionRange", 10.0},
                 {"AttackRange", 2.0},
                 {"AttackDelay", 1.0},
                 {"Health", 100.0},
                 {"BaseAttackAnimationOverrideController",
                  Json::array({Json{{"ClipName", "Attack1"}, {"Type", "RightHand"}, {"Damage", 15}},
                               Json{{"ClipName", "Attack2"}, {"Type", "RightHand"}, {"Damage", 25}}})}};
  for (auto& [k, v] : o.fields.items()) fields[k] = v;
  Json enemy = {{"name", o.name},
                {"layer", 9},
                {"position", {o.position.x, o.position.y, o.position.z}},
                {"components",
                 Json::array({Json{{"type", "Animator"}, {"fields", {{"controller", "anim/enemy/enemy"}}}},
                              Json{{"type", "NavAgent"}},
                              Json{{"type", "CircuitFollower"}, {"fields", {{"circuit", "Patrol"}}}},
                              Json{{"type", "FieldOfView"}, {"fields", {{"viewAngle", o.viewAngle}, {"targetMask", {10}}}}},
                              Json{{"type", "BaseBehaviour"}, {"fields", fields}},
                              Json{{"type", "PhysicsBody"}, {"fields", {{"isKinematic", true}}}},
                              Json{{"type", "CapsuleShape"}, {"fields", {{"center", {0, 1, 0}}}}}})},
                {"children", Json::array()}};
  if (o.hitBox)
    enemy["children"].push_back(Json::parse(R"({"name": "HitBox.RightHand", "position": [0.2, 1.2, 0.5], "components": [
      {"type": "SphereShape", "fields": {"isTrigger": true, "radius": 0.4}},
      {"type": "AIHitBoxDamage", "fields": {"Type": "RightHand"}}]})"));
  return enemy;
}

// The street, the patrol circuit, the player at `player` and its health component.
inline Json streetJson(Vec3 player) {
  Json objects = Json::parse(R"([
    {"name": "Ground", "position": [0, -0.1, 0], "components": [{"type": "NavSurface", "fields": {"size": [120, 0.2, 120]}}]},
    {"name": "Patrol", "components": [{"type": "WaypointCircuit"}], "children": [
      {"name": "A", "position": [0, 0, -20]}, {"name": "B", "position": [10, 0, -20]}, {"name": "C", "position": [10, 0, -30]}]},
    {"name": "Player", "layer": 10, "components": [
      {"type": "PhysicsBody", "fields": {"isKinematic": true}},
      {"type": "CapsuleShape", "fields": {"center": [0, 1, 0]}}],
     "children": [{"name": "Aim", "tag": "LookAt", "position": [0, 1.5, 0]}]},
    {"name": "Health", "components": [{"type": "HealthManager", "fields": {"playerHealth": 5000}}]}
  ])");
  objects[2]["position"] = {player.x, player.y, player.z};
  return objects;
}

class EnemyTest : public HeroesTest {
 protected:
  void SetUp() override {
    registerUiComponents();
    registerAnimComponents();
    registerNavComponents();
    registerFlowComponents();
    registerCombatComponents();
    HeroesTest::SetUp();
    installAnim(engine());
    installNav(engine());
  }
  // Loads the street with these further objects and runs one frame.
  void loadStreet(Vec3 player, const Json& more) {
    Json objects = streetJson(player);
    for (const Json& o : more) objects.push_back(o);
    ASSERT_TRUE(loadSceneText(Json{{"objects", objects}}.dump()));
    step();
  }
  BaseBehaviour* enemy(const std::string& name = "Enemy") {
    GameObject* o = obj(name);
    return o ? o->getComponent<BaseBehaviour>() : nullptr;
  }
  float playerHealth() { return HealthManager::instance()->playerHealth; }
  // Runs physics-step frames until `done` holds, at most `seconds`; false when it never did.
  template <class F>
  bool playUntil(F&& done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / 0.02f); ++i) {
      if (done()) return true;
      step(1, 0.02f);
    }
    return done();
  }
};

}  // namespace ts::test
