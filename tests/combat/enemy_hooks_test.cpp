// The animation-state hooks through real animators: the enemy's attack hook arming its own
// character's hit box (and dealing one blow per arming through real triggers), the generic
// shape and root-motion hooks, and the enemy graphs with every hook type they name.

#include <filesystem>

#include "combat/generic_hooks.h"
#include "platform/anim/animator.h"
#include "platform/anim/controller.h"
#include "platform/physics/physics.h"
#include "tests/combat/enemy_fixture.h"

namespace ts::test {
namespace {

class EnemyHooksTest : public EnemyTest {
 protected:
  // Two enemies side by side whose routines tick only once; the player stands at the
  // second one's fist.
  void loadTwoEnemies(const Json& more = Json::array(), Vec3 player = {0, 0, 1}) {
    EnemyOptions first;
    first.name = "First";
    first.position = {-10, 0, 0};
    first.fields = {{"UpdateDelay", 1000.0}};
    EnemyOptions second;
    second.name = "Second";
    second.fields = {{"UpdateDelay", 1000.0}};
    Json objects = Json::array({enemyJson(first), enemyJson(second)});
    for (const Json& o : more) objects.push_back(o);
    loadStreet(player, objects);
  }
  AIAttackBehaviour* attackHook(const std::string& enemyName, const char* state) {
    auto hooks = obj(enemyName)->getComponent<Animator>()->hooks(state);
    return hooks.empty() ? nullptr : dynamic_cast<AIAttackBehaviour*>(hooks[0]);
  }
  AIHitBoxDamage* hitBox(const std::string& enemyName) {
    return obj(enemyName + "/HitBox.RightHand")->getComponent<AIHitBoxDamage>();
  }
};

TEST_F(EnemyHooksTest, AttackHookArmsTheAnimatedEnemysOwnHitBox) {
  loadTwoEnemies();
  Animator* second = obj("Second")->getComponent<Animator>();
  second->play("Attack2");
  AIAttackBehaviour* hook = attackHook("Second", "Attack2");
  ASSERT_TRUE(hook);
  EXPECT_EQ(hook->Controller.get(), enemy("Second"));
  EXPECT_EQ(hook->animationIndex, 1);
  EXPECT_EQ(hook->HitBoxNumber, 0);
  EXPECT_EQ(hook->DamageAmount, 25.0f) << "the attack entry's damage";
  AIHitBoxDamage* box = hitBox("Second");
  EXPECT_EQ(hook->Damage.get(), box);
  EXPECT_TRUE(box->Attack);
  EXPECT_TRUE(obj("Second/HitBox.RightHand")->getComponent<Collider>()->enabled());
  EXPECT_EQ(box->LayerNumber, 10);
  EXPECT_EQ(box->DamageAmount, 25.0f);
  EXPECT_FALSE(hitBox("First")->Attack) << "the other enemy's hit box stays put away";
  EXPECT_FALSE(obj("First/HitBox.RightHand")->getComponent<Collider>()->enabled());

  second->play("Idle");
  EXPECT_FALSE(box->Attack);
  EXPECT_FALSE(obj("Second/HitBox.RightHand")->getComponent<Collider>()->enabled());

  // Re-entered after the table changed: the first binding stays.
  enemy("Second")->BaseAttackAnimationOverrideController[1].Damage = 99.0f;
  second->play("Attack2");
  EXPECT_EQ(hook->DamageAmount, 25.0f);
  EXPECT_EQ(box->DamageAmount, 25.0f);
  EXPECT_TRUE(box->Attack);
}

// An attack state with no entry uses entry 0, and a body part without a hit box uses hit box 0.
TEST_F(EnemyHooksTest, UnmatchedStatesAndTypesUseTheFirstEntry) {
  loadTwoEnemies();
  BaseBehaviour* b = enemy("Second");
  b->BaseAttackAnimationOverrideController[0].Type = ColliderType::LeftKick;
  obj("Second")->getComponent<Animator>()->play("Attack3");
  AIAttackBehaviour* hook = attackHook("Second", "Attack3");
  EXPECT_EQ(hook->animationIndex, 0);
  EXPECT_EQ(hook->HitBoxNumber, 0);
  EXPECT_EQ(hook->DamageAmount, 15.0f);
  EXPECT_TRUE(hitBox("Second")->Attack);
}

// An animated object that is no character (a stand-in body with the enemy graph) binds to
// the first character of the scene.
TEST_F(EnemyHooksTest, AnAnimatedObjectWithoutACharacterFallsBackToTheFirstOne) {
  loadTwoEnemies(Json::array({Json::parse(R"({"name": "Puppet", "components": [
      {"type": "Animator", "fields": {"controller": "anim/enemy/enemy"}}]})")}));
  obj("Puppet")->getComponent<Animator>()->play("Attack1");
  AIAttackBehaviour* hook = attackHook("Puppet", "Attack1");
  ASSERT_TRUE(hook);
  EXPECT_EQ(hook->Controller.get(), enemy("First"));
  EXPECT_TRUE(hitBox("First")->Attack);
}

// Real triggers: a crate on another layer inside the armed hit box changes nothing; the
// player stepping into it takes one blow, and the hit box stays disarmed although the
// overlap goes on; the next arming deals the next blow.
TEST_F(EnemyHooksTest, EnemyHitBoxDealsOneBlowPerArming) {
  loadTwoEnemies(Json::array({Json::parse(R"({"name": "Crate", "position": [0.2, 1.2, 0.6],
      "components": [{"type": "PhysicsBody", "fields": {"isKinematic": true}}, {"type": "BoxShape", "fields": {"size": [0.3, 0.3, 0.3]}}]})")}),
                 {0, 0, 3});
  play(1.1f);  // the view scans once: the enemy sees the player
  ASSERT_TRUE(enemy("Second")->View->Target);
  Animator* second = obj("Second")->getComponent<Animator>();
  AIHitBoxDamage* box = hitBox("Second");
  const float start = playerHealth();

  second->play("Attack1");
  play(0.3f);
  EXPECT_EQ(playerHealth(), start);
  EXPECT_TRUE(box->Attack) << "the crate is not on the player's layer";
  obj("Player")->setPosition({0, 0, 1});
  play(0.3f);
  EXPECT_FLOAT_EQ(start - playerHealth(), 15.0f);
  EXPECT_FALSE(box->Attack) << "disarmed by its blow";
  box->Attack = true;  // armed again while the overlap lasts: no new contact, no blow
  play(0.3f);
  EXPECT_FLOAT_EQ(start - playerHealth(), 15.0f);

  second->play("Idle");
  play(0.1f);
  second->play("Attack1");
  play(0.3f);
  EXPECT_FLOAT_EQ(start - playerHealth(), 30.0f);
  EXPECT_EQ(log->count(LogLevel::Info, "Damage15"), 2);
}

// The generic hooks on a small graph: "A" carries both, "B" nothing.
TEST_F(EnemyTest, ShapeAndRootMotionHooksFollowTheirFlags) {
  struct Case {
    bool enter, exit;
    bool onDuring, onAfter;
  } cases[] = {{true, true, false, true}, {true, false, false, false}, {false, true, true, true}, {false, false, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "enter " << c.enter << ", exit " << c.exit);
    Json graph = Json::parse(R"({"layers": [{"name": "Base", "default": "B", "states": [
        {"name": "A", "hooks": [{"type": "NoCollidersBehavior"},
                                {"type": "RootMotionBehaviour", "fields": {"OnEnter": true, "RootMotionOnEnter": true, "OnExit": true, "RootMotionOnExit": false}}]},
        {"name": "B"}]}]})");
    graph["layers"][0]["states"][0]["hooks"][0]["fields"] = {{"enter", c.enter}, {"exit", c.exit}};
    std::string error;
    auto controller = parseAnimController(graph, "test_graph", error);
    ASSERT_TRUE(controller) << error;
    GameObject* body = world().createObject("Body");
    body->addComponent<CapsuleShape>();
    GameObject* arm = world().createObject("Arm", body);
    arm->addComponent<BoxShape>();
    auto* a = body->addComponent<Animator>();
    a->setController(controller);
    step();
    a->play("A");
    EXPECT_TRUE(a->rootMotion());
    EXPECT_EQ(body->getComponent<Collider>()->enabled(), c.onDuring);
    EXPECT_EQ(arm->getComponent<Collider>()->enabled(), c.onDuring);
    a->play("B");
    EXPECT_FALSE(a->rootMotion());
    EXPECT_EQ(body->getComponent<Collider>()->enabled(), c.onAfter);
    EXPECT_EQ(arm->getComponent<Collider>()->enabled(), c.onAfter);
    world().destroy(body);
    step();
  }
}

// The enemy graphs: every hook type they name is registered, and the brawler graph has the
// states and parameters the state machine drives. The brawler's clips come with its model
// file; without it only the clips are missing.
TEST_F(EnemyTest, EnemyGraphsNameOnlyRegisteredHooks) {
  Animator* brawler = nullptr;
  for (const char* path : {"anim/enemy/enemy", "anim/enemy/brawler"}) {
    SCOPED_TRACE(path);
    log->clear();
    GameObject* o = world().createObject("Graph");
    auto* a = o->addComponent<Animator>();
    a->setController(engine().resources().load<AnimController>(path));
    ASSERT_TRUE(a->hasController());
    brawler = a;
    step();
    EXPECT_FALSE(log->hasWarning("no hook type")) << log->dump();
    for (const char* state : {"Idle", "Walk", "Attack1", "Attack2", "Attack3", "Hit", "Dead", "Special"})
      EXPECT_GE(a->controller->findState(0, state), 0) << state;
    for (const char* param : {"AttackEnter", "AttackExit", "AttackNumber", "Dead"}) EXPECT_TRUE(a->hasParameter(param)) << param;
    for (const char* state : {"Attack1", "Attack2", "Attack3"}) {
      auto hooks = a->hooks(state);
      ASSERT_EQ(hooks.size(), 1u) << state;
      EXPECT_TRUE(dynamic_cast<AIAttackBehaviour*>(hooks[0])) << state;
    }
  }
  auto special = brawler->hooks("Special");
  ASSERT_EQ(special.size(), 1u);
  auto* messages = dynamic_cast<SendMessageBehaviour*>(special[0]);
  ASSERT_TRUE(messages);
  EXPECT_EQ(messages->OnEnter, "StartFireThrow");
  EXPECT_EQ(messages->OnExit, "StopFireThrow");
  if (std::filesystem::exists(engine().resources().resourcesDir() / "models/enemy_brawler.glb")) {
    // The graph runs on a bare object here, so the clips' joints are not below it; every
    // other warning is the graph's own.
    EXPECT_EQ(log->count(LogLevel::Warning), log->count(LogLevel::Warning, "which is not below it")) << log->dump();
    EXPECT_EQ(log->count(LogLevel::Error), 0) << log->dump();
  }
}

}  // namespace
}  // namespace ts::test
