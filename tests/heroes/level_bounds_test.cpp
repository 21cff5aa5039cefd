// Leaving the playable area through the real level controller: the hero's body falling
// into an out-of-bounds volume loses the level for "out of area" once.

#include "heroes/heroes.h"
#include "platform/physics/physics.h"
#include "tests/flow/flow_fixture.h"
#include "tests/heroes/heroes_fixture.h"

namespace ts::test {
namespace {

class LevelBoundsTest : public FlowTest {
 protected:
  void SetUp() override {
    registerHeroesTestComponents();
    FlowTest::SetUp();
    installPhysics(engine());
  }
  void fall(float seconds) { step(static_cast<int>(seconds / 0.02f + 0.5f), 0.02f); }
};

TEST_F(LevelBoundsTest, TheHeroFallingOutOfTheAreaLosesTheLevelOnce) {
  // The level places Hero1 at Spawn1 (10, 0, 0). Below it: the out-of-bounds volume, and a
  // crate on the default layer that falls into it first.
  Json scene = fixtureScene();
  for (Json& o : scene["objects"])
    if (o["name"] == "Hero1") {
      o["layer"] = "Player";
      o["components"] = Json::parse(R"([{"type": "PhysicsBody"}, {"type": "SphereShape", "fields": {"radius": 0.5}}])");
    }
  scene["objects"].push_back(Json::parse(R"({"name": "OutOfBounds", "position": [10, -3, 0], "components": [
    {"type": "BoxShape", "fields": {"size": [20, 2, 20], "isTrigger": true}}, {"type": "LevelFailedOutOfBoundry"}]})"));
  scene["objects"].push_back(Json::parse(R"({"name": "Debris", "position": [10, -1, 5], "components": [
    {"type": "PhysicsBody"}, {"type": "SphereShape", "fields": {"radius": 0.5}}]})"));
  GameManager::Instance().CurrentLevel = 1;
  ASSERT_TRUE(loadSceneText(scene.dump()));
  fall(0.4f);
  ASSERT_LT(world().find("Debris")->position().y, -1.5f) << "the crate is inside the volume";
  EXPECT_EQ(GameManager::Instance().GameStatus, "") << "only the hero's layer counts";

  fall(0.4f);
  EXPECT_EQ(GameManager::Instance().GameStatus, "Loose");
  EXPECT_EQ(text("Canvas/LevelFailed/Reason/ReasonText"), "Time is up") << "reason 0: time or area";

  // Lifted back and falling in again: GameManager turns the second loss away.
  GameObject* hero = world().find("Hero1");
  hero->setPosition({10, 0, 0});
  fall(0.8f);
  EXPECT_LT(hero->position().y, -2.0f);
  EXPECT_EQ(log->count(LogLevel::Warning, "Game loose being called multiple times !"), 1) << log->dump();
  EXPECT_EQ(log->count(LogLevel::Warning, "already ended"), 0) << "the level controller heard one loss";
  play(3.0f);
  EXPECT_TRUE(shown("Canvas/LevelFailed"));
}

}  // namespace
}  // namespace ts::test
