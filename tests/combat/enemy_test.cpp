// The enemy combat character through the real loop: its state machine over a real
// navigation mesh, real perception scans, its health and death, the special attack, and
// FieldOfView's two scans.

#include <vector>

#include "platform/anim/animator.h"
#include "platform/nav/nav.h"
#include "platform/physics/physics.h"
#include "tests/combat/enemy_fixture.h"

namespace ts::test {
namespace {

// The distinct states an enemy passed through, in order.
struct StateTrail {
  std::vector<State> states;
  void sample(const BaseBehaviour& b) {
    if (states.empty() || states.back() != b.AttackState) states.push_back(b.AttackState);
  }
  bool contains(const std::vector<State>& seq) const {  // seq appears in order (not necessarily adjacent)
    size_t k = 0;
    for (State s : states)
      if (k < seq.size() && s == seq[k]) ++k;
    return k == seq.size();
  }
};

TEST_F(EnemyTest, PatrolsThenChasesAttacksAndGivesUpAsTheViewSays) {
  EnemyOptions o;
  o.fields = {{"Speed", 3.0}};
  loadStreet({0, 0, 40}, Json::array({enemyJson(o)}));
  BaseBehaviour* b = enemy();
  ASSERT_TRUE(b);
  GameObject* player = obj("Player");
  StateTrail trail;
  auto run = [&](float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / 0.02f); ++i) {
      step(1, 0.02f);
      trail.sample(*b);
    }
  };
  trail.sample(*b);
  run(2.0f);
  EXPECT_EQ(b->AttackState, State::Patrol);
  EXPECT_EQ(log->count(LogLevel::Info, "Rampage"), 1);
  EXPECT_NEAR(glm::length(b->Agent->destination() - b->Tracker->target->position()), 0.0f, 1.0f)
      << "the agent walks to the follower's patrol point";

  // Seen within the detection range: a chase, then an attack once closer than the range.
  player->setPosition(b->gameObject().position() + Vec3(2, 0, -7));
  run(6.0f);
  // The first (Idle) tick ran as the enemy was enabled.
  EXPECT_TRUE(trail.contains({State::Rampage, State::Patrol, State::Chase, State::Attack}));
  EXPECT_FALSE(b->Tracker->enabled()) << "the chase switches the patrol point off";
  ASSERT_EQ(b->AttackState, State::Attack);
  EXPECT_FALSE(b->View->enabled()) << "the scan rests while attacking";
  EXPECT_TRUE(b->Agent->isStopped);

  // Stepping back out of range: the chase again, the view on and the animation reset.
  player->setPosition(b->gameObject().position() + Vec3(0, 0, 5));
  ASSERT_TRUE(playUntil([&] { return b->AttackState == State::Chase; }, 2.0f));
  EXPECT_TRUE(b->View->enabled());
  EXPECT_EQ(b->AttackNumber, 0);
  EXPECT_EQ(b->Anim->getInteger("AttackNumber"), 0);
  EXPECT_FALSE(b->Anim->getBool("AttackEnter"));

  // Out of sight altogether: back to the patrol, the follower on again.
  player->setPosition({0, 0, 60});
  ASSERT_TRUE(playUntil([&] { return b->AttackState == State::Patrol; }, 4.0f));
  EXPECT_TRUE(b->Tracker->enabled());
  EXPECT_TRUE(b->View->enabled());
}

TEST_F(EnemyTest, UnusedStatesAreSkippedToTheNextEntry) {
  struct Case {
    const char* what;
    Json conditions;
    State afterFirstTick;
    int rampageLines;  // after three ticks
    bool warning;
  } cases[] = {
      {"empty list: taken unchanged", Json::array(), State::Rampage, 1, false},
      {"no rampage, then patrol", Json::parse(R"([{"StateToWork": "Rampage", "value": false}, {"StateToWork": "Patrol", "value": true}])"),
       State::Patrol, 0, false},
      {"rampage listed as used", Json::parse(R"([{"StateToWork": "Rampage", "value": true}, {"StateToWork": "Patrol", "value": true}])"),
       State::Rampage, 1, false},
      {"chained: rampage and patrol unused, chase", Json::parse(R"([{"StateToWork": "Rampage", "value": false}, {"StateToWork": "Patrol", "value": false}, {"StateToWork": "Chase", "value": true}])"),
       State::Chase, 0, false},
      {"an unused last entry has nowhere to go: used", Json::parse(R"([{"StateToWork": "Rampage", "value": false}])"), State::Rampage, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    makeEngine();
    installPhysics(engine());
    installAnim(engine());
    installNav(engine());
    log->clear();
    EnemyOptions o;
    o.fields = {{"StateConditions", c.conditions}};
    Json objects = streetJson({0, 0, 60});
    objects.push_back(enemyJson(o));
    ASSERT_TRUE(loadSceneText(Json{{"objects", objects}}.dump()));
    BaseBehaviour* b = enemy();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->AttackState, c.afterFirstTick) << "the first tick runs when the enemy is enabled";
    play(1.1f);  // two more ticks
    EXPECT_EQ(log->count(LogLevel::Info, "Rampage"), c.rampageLines);
    EXPECT_EQ(log->hasWarning("field \"StateConditions\""), c.warning) << log->dump();
  }
}

// A target exactly at AttackRange keeps the state either way: attacks start below the
// range and chases above it.
TEST_F(EnemyTest, AttackRangeBoundaries) {
  struct Case {
    const char* what;
    State from;
    float distance;
    State expect;
  } cases[] = {
      {"chasing, exactly at the range", State::Chase, 2.0f, State::Chase},
      {"chasing, just inside", State::Chase, 1.99f, State::Attack},
      {"attacking, exactly at the range", State::Attack, 2.0f, State::Attack},
      {"attacking, just outside", State::Attack, 2.01f, State::Chase},
  };
  // Ticks far apart, so that only the calls below move the state.
  EnemyOptions o;
  o.fields = {{"UpdateDelay", 1000.0}};
  loadStreet({0, 0, 3}, Json::array({enemyJson(o)}));
  BaseBehaviour* b = enemy();
  play(1.1f);  // one scan
  ASSERT_TRUE(b->View->Target.get() == obj("Player"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    b->View->setEnabled(true);
    Vec3 at = b->gameObject().position();
    obj("Player")->setPosition(at + Vec3(0, 0, c.distance));
    b->AttackState = c.from;
    if (c.from == State::Chase) b->Chase();
    else b->Attack();
    EXPECT_EQ(b->AttackState, c.expect);
  }
}

// The special attack hurts the player at once and stops the state machine; only the
// special clip's "StopFireThrow" sets it going again.
TEST_F(EnemyTest, SpecialAttackPausesTheStateMachineUntilStopFireThrow) {
  EnemyOptions o;
  o.fields = {{"useSpecial", true}, {"SpecialAttackDelay", 0.5}, {"SpecialDamage", 300}};
  o.hitBox = false;  // only the special hurts
  loadStreet({0, 0, 1}, Json::array({enemyJson(o)}));
  BaseBehaviour* b = enemy();
  ASSERT_TRUE(playUntil([&] { return b->Anim->isCurrentState("Special"); }, 6.0f)) << log->dump();
  EXPECT_FALSE(b->isStarted);
  EXPECT_TRUE(log->hasInfo("Damage300"));
  EXPECT_FLOAT_EQ(playerHealth(), 4700.0f) << "no hit box: the seen player is hurt at once";
  ASSERT_EQ(b->AttackState, State::Attack);

  // The player walks off; a running state machine would chase within a second.
  obj("Player")->setPosition(b->gameObject().position() + Vec3(0, 0, 6));
  play(1.5f);
  EXPECT_EQ(b->AttackState, State::Attack) << "paused while the special plays";
  // The special clip (2 s) sends StopFireThrow at 1.8 s.
  ASSERT_TRUE(playUntil([&] { return b->AttackState == State::Chase; }, 1.0f));
  EXPECT_TRUE(b->isStarted);
}

// Health, the bar, the hit state and a death that happens once however often a corpse is hit.
TEST_F(EnemyTest, DamageHealthBarAndASingleDeath) {
  EnemyOptions o;
  o.fields = {{"UpdateDelay", 1000.0},
              {"DelayTime", 2.0},
              {"FG", "EnemyBar/Frame/FG"},
              {"EventDead", Json::parse(R"([{"target": "DeadCount", "component": "HeroesTestHitCounter", "op": "Hit"}])")},
              {"DelayedEventDead", Json::parse(R"([{"target": "RemovedCount", "component": "HeroesTestHitCounter", "op": "Hit"}])")}};
  Json more = Json::array({enemyJson(o), Json::parse(R"({"name": "DeadCount", "components": [{"type": "HeroesTestHitCounter"}]})"),
                           Json::parse(R"({"name": "RemovedCount", "components": [{"type": "HeroesTestHitCounter"}]})"),
                           Json::parse(R"({"name": "EnemyBar", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
                              {"name": "Frame", "components": [{"type": "RectTransform"}], "children": [
                                {"name": "FG", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]}]})")});
  loadStreet({0, 0, 60}, more);
  BaseBehaviour* b = enemy();
  GameObject* enemyObject = obj("Enemy");
  GameObject* barRoot = obj("EnemyBar");
  Image* bar = obj("EnemyBar/Frame/FG")->getComponent<Image>();
  auto* deaths = obj("DeadCount")->getComponent<HitCounter>();
  auto* removals = obj("RemovedCount")->getComponent<HitCounter>();
  EXPECT_EQ(b->MaxHealth, 100.0f);
  EXPECT_EQ(bar->fillAmount, 1.0f);

  enemyObject->sendMessage(kRecieveDamage, 0.0f);
  EXPECT_TRUE(b->Anim->isCurrentState("Hit")) << "a hit of nothing still shows";
  EXPECT_EQ(b->Health, 100.0f);
  EXPECT_EQ(bar->fillAmount, 1.0f);
  enemyObject->sendMessage(kRecieveDamage, 40.0f);
  EXPECT_FLOAT_EQ(bar->fillAmount, 0.6f);
  EXPECT_FALSE(b->isDead());

  enemyObject->sendMessage(kRecieveDamage, 60.0f);  // exactly to 0
  EXPECT_TRUE(b->isDead());
  EXPECT_EQ(log->count(LogLevel::Info, "Dead"), 1);
  EXPECT_EQ(deaths->hits, 1);
  EXPECT_TRUE(b->Anim->isCurrentState("Dead"));
  EXPECT_FALSE(b->enabled());
  EXPECT_FALSE(b->Agent->enabled());
  EXPECT_FALSE(b->View->enabled());
  EXPECT_FALSE(b->Tracker->enabled());
  EXPECT_FALSE(enemyObject->getComponent<CapsuleShape>()->enabled());
  EXPECT_FALSE(barRoot->activeSelf()) << "the bar's root is hidden";

  // The corpse is hit again (gunfire, a tornado): no second death, no hit over the death.
  play(0.5f);
  enemyObject->sendMessage(kRecieveDamage, 30.0f);
  enemyObject->sendMessage("Dead");  // and asked to die by name
  EXPECT_FALSE(b->Anim->isCurrentState("Hit"));
  EXPECT_EQ(log->count(LogLevel::Info, "Dead"), 1);
  EXPECT_EQ(deaths->hits, 1);
  EXPECT_EQ(engine().scheduler().routineCount(*b), 1) << "one removal routine";

  play(1.4f);
  EXPECT_TRUE(obj("Enemy")) << "removed 2 s after the first death, not before";
  play(0.2f);
  EXPECT_FALSE(obj("Enemy"));
  EXPECT_EQ(removals->hits, 1);
}

// A special attack already scheduled still comes after death (and hurts a player seen
// before), but its end does not wake the corpse's state machine.
TEST_F(EnemyTest, PendingSpecialAttackSurvivesDeathButDoesNotRestartTheCorpse) {
  EnemyOptions o;
  o.fields = {{"useSpecial", true}, {"SpecialAttackDelay", 1.0}, {"DelayTime", 5.0}};
  o.hitBox = false;
  loadStreet({0, 0, 1}, Json::array({enemyJson(o)}));
  BaseBehaviour* b = enemy();
  ASSERT_TRUE(playUntil([&] { return b->isInvoking("SpecialAttack"); }, 6.0f)) << "an attack tick schedules it";
  obj("Enemy")->sendMessage(kRecieveDamage, 500.0f);
  ASSERT_TRUE(b->isDead());
  const float before = playerHealth();
  play(1.1f);
  EXPECT_TRUE(log->hasInfo("Damage300"));
  EXPECT_FLOAT_EQ(playerHealth(), before - 300.0f);
  obj("Enemy")->sendMessage("StopFireThrow");
  EXPECT_FALSE(b->isStarted);
  EXPECT_EQ(engine().scheduler().routineCount(*b), 1) << "only the removal routine";
}

// GiveDamage hurts the player only when the enemy saw it: a target, or an aiming point
// kept from an earlier scan; a destroyed target counts as none.
TEST_F(EnemyTest, GiveDamageNeedsATargetOrAKeptAimingPoint) {
  EnemyOptions o;
  o.fields = {{"UpdateDelay", 1000.0}};
  loadStreet({0, 0, 60}, Json::array({enemyJson(o), Json::parse(R"({"name": "Gone"})")}));
  BaseBehaviour* b = enemy();
  GameObject* player = obj("Player");
  GameObject* gone = obj("Gone");
  world().destroy(gone);
  struct Case {
    const char* what;
    GameObject* target;
    GameObject* lookAt;
    float loss;
  } cases[] = {
      {"target seen", player, nullptr, 20.0f},
      {"only a stale aiming point", nullptr, player->findChild("Aim"), 20.0f},
      {"nothing seen", nullptr, nullptr, 0.0f},
      {"a destroyed target", gone, nullptr, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    b->View->Target = c.target;
    b->View->LookAt = c.lookAt;
    const float before = playerHealth();
    log->clear();
    b->GiveDamage(20.0f);
    EXPECT_FLOAT_EQ(before - playerHealth(), c.loss);
    EXPECT_TRUE(log->hasInfo("Damage20")) << "written either way";
  }
}

TEST_F(EnemyTest, RagdollIsInertAndSkippedWithoutPelvis) {
  EnemyOptions with;
  with.name = "WithRagdoll";
  with.fields = {{"Pelvis", "WithRagdoll/Pelvis"}};
  Json withRagdoll = enemyJson(with);
  withRagdoll["children"].push_back(Json::parse(R"({"name": "Pelvis", "components": [
      {"type": "PhysicsBody"}, {"type": "BoxShape"}, {"type": "ConstantForce", "fields": {"force": [0, 5, 0]}}],
     "children": [{"name": "Thigh", "components": [{"type": "PhysicsBody"}, {"type": "CapsuleShape"}]}]})"));
  EnemyOptions without;
  without.name = "NoRagdoll";
  without.position = {5, 0, 0};
  loadStreet({0, 0, 60}, Json::array({withRagdoll, enemyJson(without)}));
  BaseBehaviour* r = enemy("WithRagdoll");
  ASSERT_EQ(r->body.size(), 2u);
  ASSERT_EQ(r->Col.size(), 2u);
  for (auto& body : r->body) EXPECT_TRUE(body->isKinematic());
  for (auto& shape : r->Col) EXPECT_FALSE(shape->enabled());
  EXPECT_FALSE(obj("WithRagdoll/Pelvis")->getComponent<ConstantForce>()->enabled());
  EXPECT_TRUE(enemy("NoRagdoll")->body.empty());
  EXPECT_TRUE(enemy("NoRagdoll")->Col.empty());
  EXPECT_FALSE(log->hasWarning("field \"Pelvis\""));
}

// FieldOfView on its own: a viewer facing +Z with a 90-degree cone; A (with an aiming point)
// and B inside the cone, B made after A; C behind the viewer.
class FieldOfViewTest : public EnemyTest {
 protected:
  void loadViewer(bool single) {
    Json objects = Json::parse(R"([
      {"name": "Viewer", "components": [{"type": "FieldOfView", "fields": {"viewRadius": 10, "viewAngle": 90, "targetMask": [10], "obstacleMask": [0]}}]},
      {"name": "A", "layer": 10, "position": [0, 0, 5], "components": [{"type": "SphereShape"}],
       "children": [{"name": "Chest"}, {"name": "Aim", "tag": "LookAt"}]},
      {"name": "B", "layer": 10, "position": [2, 0, 6], "components": [{"type": "SphereShape"}]},
      {"name": "C", "layer": 10, "position": [0, 0, -5], "components": [{"type": "SphereShape"}]},
      {"name": "Far", "layer": 10, "position": [0, 0, 30], "components": [{"type": "SphereShape"}]}
    ])");
    objects[0]["components"][0]["fields"]["GiveSingleTarget"] = single;
    ASSERT_TRUE(loadSceneText(Json{{"objects", objects}}.dump()));
    view = obj("Viewer")->getComponent<FieldOfView>();
  }
  FieldOfView* view = nullptr;
};

TEST_F(FieldOfViewTest, SingleScanTakesTheLastObjectAndKeepsTheAimingPoint) {
  loadViewer(true);
  play(0.9f);
  EXPECT_FALSE(view->Target) << "the first scan comes a second after enabling";
  play(0.2f);
  EXPECT_EQ(view->Target.get(), obj("B")) << "the last object in the cone wins";
  EXPECT_FALSE(view->LookAt) << "B has no aiming point";

  obj("B")->setPosition({0, 0, -6});
  play(1.0f);
  EXPECT_EQ(view->Target.get(), obj("A"));
  EXPECT_EQ(view->LookAt.get(), obj("A/Aim"));

  obj("A")->setPosition({0, 0, -7});
  play(1.0f);
  EXPECT_FALSE(view->Target);
  EXPECT_EQ(view->LookAt.get(), obj("A/Aim")) << "the aiming point is never cleared by a scan";

  // Switched off, the scan stops and the results stay.
  obj("A")->setPosition({0, 0, 5});
  view->setEnabled(false);
  play(2.0f);
  EXPECT_FALSE(view->Target);
}

TEST_F(FieldOfViewTest, ListScanLeavesOutWhatAnObstacleHides) {
  loadViewer(false);
  play(1.1f);
  ASSERT_EQ(view->visibleTargets.size(), 2u);
  EXPECT_EQ(view->visibleTargets[0].get(), obj("A"));
  EXPECT_EQ(view->visibleTargets[1].get(), obj("B"));

  GameObject* wall = world().createObject("Wall");
  wall->setPosition({0, 0, 2.5f});
  wall->addComponent<BoxShape>()->setSize({1, 2, 0.2f});
  play(1.0f);
  ASSERT_EQ(view->visibleTargets.size(), 1u);
  EXPECT_EQ(view->visibleTargets[0].get(), obj("B"));
  EXPECT_FALSE(view->Target) << "the list scan leaves Target alone";
}

}  // namespace
}  // namespace ts::test
