// Contacts: trigger enter/stay/exit, collision enter/exit with contact data, who receives
// them, the layer table, switching things off mid-contact and destroyed objects.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "tests/platform/physics/physics_fixture.h"

namespace ts::test {
namespace {

class PhysicsContactTest : public PhysicsTest {
 protected:
  // A 2 m trigger box at the origin and a ball that flies through it along +x at 5 m/s.
  void loadFlyThrough(int ballLayer = 0) {
    ASSERT_TRUE(loadSceneText(R"({"objects": [
      {"name": "Gate", "components": [
        {"type": "BoxShape", "fields": {"size": [2, 2, 2], "isTrigger": true}}, {"type": "ContactLog"}]},
      {"name": "Ball", "layer": )" + std::to_string(ballLayer) + R"(, "position": [-3, 0, 0], "components": [
        {"type": "PhysicsBody", "fields": {"useGravity": false}}, {"type": "SphereShape", "fields": {"radius": 0.5}},
        {"type": "ContactLog"}]}]})"));
    comp<PhysicsBody>("Ball")->setVelocity({5, 0, 0});
  }
  // A ball dropped from 2 m onto a floor whose top is at y = 0.
  void loadDrop(int ballLayer = 0, int floorLayer = 0) {
    ASSERT_TRUE(loadSceneText(R"({"objects": [
      {"name": "Floor", "layer": )" + std::to_string(floorLayer) + R"(, "position": [0, -0.5, 0], "components": [
        {"type": "BoxShape", "fields": {"size": [20, 1, 20]}}, {"type": "ContactLog"}]},
      {"name": "Ball", "layer": )" + std::to_string(ballLayer) + R"(, "position": [0, 2, 0], "components": [
        {"type": "PhysicsBody"}, {"type": "SphereShape", "fields": {"radius": 0.5}}, {"type": "ContactLog"}]}]})"));
  }
};

TEST_F(PhysicsContactTest, ABodyPassingThroughATriggerGetsEnterStayAndExit) {
  loadFlyThrough();
  steps(80);
  auto* gate = comp<ContactLog>("Gate");
  auto* ball = comp<ContactLog>("Ball");
  // Overlap while |x| < 1.5: 3 m at 0.1 m a step, so about 30 steps inside.
  ASSERT_EQ(gate->count("TriggerEnter"), 1) << gate->summary();
  ASSERT_EQ(gate->count("TriggerExit"), 1) << gate->summary();
  EXPECT_NEAR(gate->count("TriggerStay"), 29, 2) << gate->summary();
  EXPECT_EQ(gate->entries.front().kind, "TriggerEnter");
  EXPECT_EQ(gate->entries.back().kind, "TriggerExit");
  // A stay in every step between enter and exit, none in the enter step.
  const int64_t enter = gate->entries.front().step, exit = gate->entries.back().step;
  EXPECT_EQ(gate->count("TriggerStay"), exit - enter - 1);
  EXPECT_EQ(ball->kinds(), gate->kinds()) << "both sides hear the same sequence";
  EXPECT_EQ(ball->entries.front().other, "Gate");
  EXPECT_EQ(gate->collisions.size(), 0u) << "a trigger never collides";
  EXPECT_NEAR(obj("Ball")->position().x, -3 + 80 * 5 * kStep, 1e-3f) << "triggers do not push";
}

TEST_F(PhysicsContactTest, CollisionEnterCarriesTheOtherShapeAndContactData) {
  loadDrop();
  steps(60);
  auto* ball = comp<ContactLog>("Ball");
  auto* floor = comp<ContactLog>("Floor");
  ASSERT_EQ(ball->count("CollisionEnter"), 1) << ball->summary();
  ASSERT_EQ(floor->count("CollisionEnter"), 1) << floor->summary();
  const Collision& hit = ball->collisions.front();
  EXPECT_EQ(hit.gameObject.get(), obj("Floor"));
  EXPECT_EQ(hit.collider.get(), comp<BoxShape>("Floor"));
  EXPECT_EQ(hit.thisCollider.get(), comp<SphereShape>("Ball"));
  EXPECT_EQ(hit.body.get(), nullptr) << "the floor is static";
  ASSERT_FALSE(hit.contacts.empty());
  for (const ContactPoint& p : hit.contacts) {
    EXPECT_NEAR(p.normal.y, 1.0f, 1e-3f) << "from the floor towards the ball";
    EXPECT_NEAR(p.point.y, 0.0f, 0.05f);
  }
  // Dropped 1.5 m: about 5.4 m/s downwards, so the floor comes up at the ball.
  EXPECT_NEAR(hit.relativeVelocity.y, 5.4f, 0.3f);
  const Collision& seen = floor->collisions.front();
  EXPECT_EQ(seen.body.get(), comp<PhysicsBody>("Ball"));
  EXPECT_NEAR(seen.contacts.front().normal.y, -1.0f, 1e-3f);
  EXPECT_NEAR(seen.relativeVelocity.y, -5.4f, 0.3f);
  // Lifting it off ends the collision.
  obj("Ball")->setPosition({0, 5, 0});
  steps(2);
  EXPECT_EQ(ball->count("CollisionExit"), 1) << ball->summary();
  EXPECT_TRUE(ball->collisions.back().contacts.empty());
}

TEST_F(PhysicsContactTest, TheLayerTableKeepsLayersApart) {
  useProjectPhysics(R"({"ignoreLayerPairs": [["Enemy", "Player"], [3, 99], "bad"]})");
  registerComponent<ContactLog>("ContactLog");
  EXPECT_EQ(log->count(LogLevel::Warning, "physics.ignoreLayerPairs["), 2) << log->dump();
  EXPECT_TRUE(log->hasWarning("physics.ignoreLayerPairs[1]")) << log->dump();
  EXPECT_FALSE(world3d().layersCollide(9, 10));
  EXPECT_FALSE(world3d().layersCollide(10, 9));
  EXPECT_TRUE(world3d().layersCollide(9, 9));
  loadDrop(/*ball*/ 10, /*floor*/ 9);
  steps(60);
  EXPECT_LT(obj("Ball")->position().y, -2.0f) << "the player's layer falls through the enemies' layer";
  EXPECT_EQ(comp<ContactLog>("Ball")->entries.size(), 0u);
  // The table is live: a trigger on layer 9 no longer sees layer 10 either.
  world3d().setLayersCollide(9, 10, true);
  obj("Ball")->setPosition({0, 2, 0});
  comp<PhysicsBody>("Ball")->setVelocity({0, 0, 0});
  steps(60);
  EXPECT_NEAR(obj("Ball")->position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsContactTest, ATriggerOnAChildReportsToItsObjectAndToTheBodysObject) {
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"name": "Hero", "position": [-3, 0, 0], "components": [
      {"type": "PhysicsBody", "fields": {"useGravity": false}}, {"type": "CapsuleShape"}, {"type": "ContactLog"}],
     "children": [{"name": "Fist", "position": [1, 0, 0], "components": [
       {"type": "SphereShape", "fields": {"radius": 0.3, "isTrigger": true}}, {"type": "ContactLog"}]}]},
    {"name": "Enemy", "layer": 9, "components": [{"type": "CapsuleShape"}, {"type": "ContactLog"}]}]})"));
  comp<PhysicsBody>("Hero")->setVelocity({2, 0, 0});
  steps(40);  // the fist reaches the enemy's capsule before the hero's own capsule does
  EXPECT_EQ(comp<ContactLog>("Hero/Fist")->count("TriggerEnter"), 1) << comp<ContactLog>("Hero/Fist")->summary();
  EXPECT_EQ(comp<ContactLog>("Hero")->count("TriggerEnter"), 1) << "the body's object hears its hit box";
  EXPECT_EQ(comp<ContactLog>("Enemy")->entries.at(0).other, "Fist");
  EXPECT_EQ(comp<SphereShape>("Hero/Fist")->attachedBody(), comp<PhysicsBody>("Hero"));
}

// A hero's fist and foot are two trigger shapes on one body. Each call names the shape of
// this side that fired: the fist and the foot hear only their own, the body's object hears
// both and tells them apart, and the shape that was hit names itself.
TEST_F(PhysicsContactTest, EachTriggerCallNamesTheShapeOfThisSideThatFired) {
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"name": "Hero", "components": [
      {"type": "PhysicsBody", "fields": {"useGravity": false}}, {"type": "ContactLog"}],
     "children": [
      {"name": "Fist", "position": [1, 0, 0], "components": [
        {"type": "SphereShape", "fields": {"radius": 0.3, "isTrigger": true}}, {"type": "ContactLog"}]},
      {"name": "Foot", "position": [0, -1, 0], "components": [
        {"type": "SphereShape", "fields": {"radius": 0.3, "isTrigger": true}}, {"type": "ContactLog"}]}]},
    {"name": "Enemy", "position": [2, 0, 0], "components": [
      {"type": "SphereShape", "fields": {"radius": 0.3}}, {"type": "ContactLog"}]},
    {"name": "Crate", "position": [4, -1, 0], "components": [
      {"type": "BoxShape", "fields": {"size": [0.6, 0.6, 0.6]}}, {"type": "ContactLog"}]}]})"));
  comp<PhysicsBody>("Hero")->setVelocity({2, 0, 0});
  // The fist passes the enemy (hero x 0.4..1.6), then the foot passes the crate (3.4..4.6).
  steps(130);
  auto* hero = comp<ContactLog>("Hero");
  ASSERT_EQ(hero->count("TriggerEnter"), 2) << hero->summary();
  ASSERT_EQ(hero->count("TriggerExit"), 2) << hero->summary();
  EXPECT_EQ(hero->entries.front().other, "Enemy");
  EXPECT_EQ(hero->entries.back().other, "Crate");
  const std::map<std::string, std::string> firedBy = {{"Enemy", "Fist"}, {"Crate", "Foot"}};
  for (const auto& e : hero->entries) EXPECT_EQ(e.self, firedBy.at(e.other)) << e.kind << " " << e.other;
  struct Side {
    const char* object;
    const char* other;
  } sides[] = {{"Hero/Fist", "Enemy"}, {"Hero/Foot", "Crate"}, {"Enemy", "Fist"}, {"Crate", "Foot"}};
  for (const Side& side : sides) {
    auto* heard = comp<ContactLog>(side.object);
    EXPECT_EQ(heard->count("TriggerEnter"), 1) << side.object << ": " << heard->summary();
    EXPECT_EQ(heard->count("TriggerExit"), 1) << side.object << ": " << heard->summary();
    for (const auto& e : heard->entries) {
      EXPECT_EQ(e.other, side.other) << side.object << " " << e.kind;
      EXPECT_EQ(e.self, obj(side.object)->name()) << side.object << " " << e.kind;
    }
  }
}

TEST_F(PhysicsContactTest, SwitchingOffMidContactGivesExitsWhileBothExist) {
  struct Case {
    const char* what;
    bool gateHearsExit;
    bool ballHearsExit;
  } cases[] = {
      {"shape off", true, true},    // the ball's shape component is switched off
      {"object off", true, false},  // the ball's object is switched off: it hears nothing
      {"destroyed", false, false},  // the ball is destroyed: nobody hears an exit
  };
  for (const Case& c : cases) {
    makeEngine();
    installPhysics(engine());
    loadFlyThrough();
    std::vector<ContactLog::Entry> ballHeard;
    comp<ContactLog>("Ball")->mirror = &ballHeard;
    steps(20);
    auto* gate = comp<ContactLog>("Gate");
    ASSERT_EQ(gate->count("TriggerEnter"), 1) << c.what;
    GameObject* b = obj("Ball");
    if (std::string(c.what) == "shape off") b->getComponent<SphereShape>()->setEnabled(false);
    else if (std::string(c.what) == "object off") b->setActive(false);
    else world().destroy(b);
    const size_t ballBefore = ballHeard.size();
    steps(3);
    EXPECT_EQ(gate->count("TriggerExit"), c.gateHearsExit ? 1 : 0) << c.what << ": " << gate->summary();
    int ballExits = 0;
    for (const auto& e : ballHeard) ballExits += e.kind == "TriggerExit";
    EXPECT_EQ(ballExits, c.ballHearsExit ? 1 : 0) << c.what;
    if (!c.ballHearsExit) {
      EXPECT_EQ(ballHeard.size(), ballBefore) << c.what << ": the ball got no further calls";
    }
    const size_t settled = gate->entries.size();
    steps(5);
    EXPECT_EQ(gate->entries.size(), settled) << c.what << ": no stays after the pair ended";
  }
}

TEST_F(PhysicsContactTest, NoCallbackReachesAnObjectDestroyedByAnEarlierCallback) {
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"name": "Trap", "components": [
      {"type": "BoxShape", "fields": {"size": [2, 2, 2], "isTrigger": true}}, {"type": "ContactLog"}]},
    {"name": "Alarm", "components": [
      {"type": "BoxShape", "fields": {"size": [2, 2, 2], "isTrigger": true}}, {"type": "ContactLog"}]},
    {"name": "Mouse", "position": [0, 0, 0], "components": [
      {"type": "PhysicsBody", "fields": {"useGravity": false}}, {"type": "SphereShape"}, {"type": "ContactLog"}]}]})"));
  // Whichever trigger hears the mouse first destroys it: the other must hear nothing of it,
  // and the mouse itself (its components live on until the end of the frame) hears nothing
  // after that moment. What the mouse heard is kept outside it.
  std::vector<ContactLog::Entry> mouseHeard;
  comp<ContactLog>("Mouse")->mirror = &mouseHeard;
  int destroyedBy = 0;
  size_t mouseHeardBefore = 0;
  for (const char* name : {"Trap", "Alarm"})
    comp<ContactLog>(name)->onEnter = [&](Collider& other) {
      ++destroyedBy;
      mouseHeardBefore = mouseHeard.size();
      world().destroy(&other.gameObject());
    };
  steps(3);
  EXPECT_EQ(destroyedBy, 1);
  EXPECT_EQ(comp<ContactLog>("Trap")->entries.size() + comp<ContactLog>("Alarm")->entries.size(), 1u);
  EXPECT_EQ(mouseHeard.size(), mouseHeardBefore) << "a call reached the destroyed mouse";
  EXPECT_EQ(obj("Mouse"), nullptr);
}

}  // namespace
}  // namespace ts::test

namespace ts::test {
namespace {

// The module's sample scene: things slide down a ramp into a trigger pit, a kinematic lift
// and a jointed pair hold still. Loaded from its file, as the game loads scenes.
TEST_F(PhysicsContactTest, ThePlaygroundSceneRunsFromItsFile) {
  ASSERT_TRUE(engine().scenes().loadNow((testDataDir() / "scenes" / "physics_playground.json").string())) << log->dump();
  steps(250);
  auto* pit = comp<ContactLog>("Pit");
  std::set<std::string> fell;
  for (const auto& e : pit->entries)
    if (e.kind == "TriggerEnter") fell.insert(e.other);
  EXPECT_EQ(fell, (std::set<std::string>{"A", "B", "C"})) << pit->summary();
  EXPECT_NEAR(obj("Lift")->position().y, 0.1f, 1e-5f);
  EXPECT_NEAR(obj("Chain/Weight")->position().y, 4.5f, 0.1f);
  EXPECT_EQ(log->count(LogLevel::Error) + log->count(LogLevel::Warning), 0) << log->dump();
}

}  // namespace
}  // namespace ts::test

namespace ts::test {
namespace {

// A body that falls asleep inside a trigger is still inside: stays go on, no exit.
TEST_F(PhysicsContactTest, ASleepingBodyStaysInItsTrigger) {
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxShape", "fields": {"size": [20, 1, 20]}}]},
    {"name": "Zone", "position": [0, 1, 0], "components": [
      {"type": "BoxShape", "fields": {"size": [4, 2, 4], "isTrigger": true}}, {"type": "ContactLog"}]},
    {"name": "Ball", "position": [0, 0.5, 0], "components": [{"type": "PhysicsBody"}, {"type": "SphereShape"}]}]})"));
  steps(200);
  ASSERT_TRUE(comp<PhysicsBody>("Ball")->isSleeping());
  auto* zone = comp<ContactLog>("Zone");
  const int stays = zone->count("TriggerStay");
  steps(10);
  EXPECT_EQ(zone->count("TriggerStay"), stays + 10);
  EXPECT_EQ(zone->count("TriggerExit"), 0);
  // Moving the zone away from the sleeping ball ends the overlap.
  obj("Zone")->setPosition({0, 10, 0});
  steps(1);
  EXPECT_EQ(zone->count("TriggerExit"), 1) << zone->summary();
}

}  // namespace
}  // namespace ts::test
