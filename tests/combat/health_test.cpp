// The player's health component through the real loop: the start step, the health bar,
// the roster's view of it through PlayerHealth, and the level achievements that read it
// through the real level controller.

#include <cmath>

#include "combat/combat.h"
#include "heroes/heroes.h"
#include "platform/kit/blood_overlay.h"
#include "platform/physics/physics.h"
#include "tests/flow/flow_fixture.h"

namespace ts::test {
namespace {

class HealthTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    registerPhysicsComponents();
    registerHeroesComponents();
    registerCombatComponents();
  }
  HealthManager* health() { return HealthManager::instance(); }
  Image* bar() { return obj("Canvas/HealthBar")->getComponent<Image>(); }
};

// The roster's object with the health component, a health bar and the level configuration.
Json healthObjects(float playerHealth) {
  Json objects = Json::parse(R"([
    {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
     "children": [{"name": "HealthBar", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]},
    {"name": "Hero0"},
    {"name": "Hero1"},
    {"name": "Roster", "components": [
      {"type": "Manager", "fields": {"Players": [{"status": true, "Player": "Hero0"}, {"status": true, "Player": "Hero1"}]}},
      {"type": "HealthManager", "fields": {"playerHealthSlider": "Canvas/HealthBar"}}]},
    {"name": "Config", "components": [{"type": "LevelManager", "fields": {"Reference": "Roster", "HealthReference": "Roster"}}]}
  ])");
  objects[3]["components"][1]["fields"]["playerHealth"] = playerHealth;
  return objects;
}

TEST_F(HealthTest, StartFillsTheBarAndTheBarFollowsTheHealth) {
  BloodOverlay::BloodAmount = 0.8f;
  BloodOverlay::MinBloodAmount = 0.3f;
  ASSERT_TRUE(loadSceneText(Json{{"objects", healthObjects(250.0f)}}.dump()));
  step();
  HealthManager* h = health();
  ASSERT_TRUE(h);
  EXPECT_EQ(PlayerHealth::Instance(), h) << "the roster reaches it through its interface";
  EXPECT_EQ(LevelManager::Instance()->HealthReference.get(), h) << "a reference to the interface finds the component";
  EXPECT_EQ(h->_manager.get(), Manager::Instance());
  EXPECT_EQ(h->MaxHealth, 250.0f);
  EXPECT_EQ(bar()->fillAmount, 1.0f);
  EXPECT_EQ(BloodOverlay::BloodAmount, 0.0f) << "a level starts without blood on the screen";
  EXPECT_EQ(BloodOverlay::MinBloodAmount, 0.0f);

  h->playerHealth = 100.0f;
  step();
  EXPECT_FLOAT_EQ(bar()->fillAmount, 0.4f);
  h->SetHealthValue();
  EXPECT_EQ(h->MaxHealth, 100.0f);
  EXPECT_EQ(bar()->fillAmount, 1.0f);

  world().destroy(obj("Roster"));
  EXPECT_EQ(PlayerHealth::Instance(), nullptr) << "gone with its object";
}

TEST_F(HealthTest, AHeroWithNoHealthShowsAnEmptyBarNotANumberThatIsNone) {
  ASSERT_TRUE(loadSceneText(Json{{"objects", healthObjects(0.0f)}}.dump()));
  step(2);
  EXPECT_EQ(health()->MaxHealth, 0.0f);
  EXPECT_EQ(bar()->fillAmount, 0.0f);
  EXPECT_FALSE(std::isnan(bar()->fillAmount));
}

// The level achievements that ask about the hero and its health, won through the real
// level controller of a scene with the roster and the health component.
TEST_F(HealthTest, LevelAchievementsReadTheCurrentHeroAndTheDeaths) {
  struct Case {
    const char* what;
    int level, hero;
    bool died;
    int row;  // level-achievement row unlocked, -1 none
  } cases[] = {
      {"hero 2 wins level 5", 5, 2, false, 2},
      {"hero 1 wins level 5", 5, 1, false, -1},
      {"level 6 won without dying", 6, 1, false, 3},
      {"level 6 won after a death", 6, 1, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freshRun();
    registerCombatComponents();
    makeEngine();
    installServices();
    engine().settings().removeAll();  // no achievement unlocked before
    GameManager::Instance().CurrentLevel = c.level;
    GameManager::Instance().CurrentPlayer = c.hero;
    Json objects = healthObjects(300.0f);
    Json levels = Json::array();
    for (int l = 0; l < 8; ++l) levels.push_back(Json::parse(R"({"Objectives": [{"Instruction": "Win"}]})"));
    objects.push_back(Json::parse(R"({"name": "Services", "components": [{"type": "GPG_Manager"}]})"));
    objects.push_back(Json::parse(R"({"name": "Spawned"})"));
    Json levelController = Json::parse(R"({"name": "GameController", "tag": "GameController", "components": [
      {"type": "Kiv_GameController", "fields": {"PlayableLevels": 8, "Players": [{"PlayerObject": "Spawned"}]}}]})");
    levelController["components"][0]["fields"]["Levels"] = levels;
    objects.push_back(levelController);
    ASSERT_TRUE(loadSceneText(Json{{"objects", objects}}.dump()));
    step();
    ASSERT_TRUE(health());
    EXPECT_EQ(Manager::Instance()->PlayerIndex, c.hero - 1);
    health()->diedOneTime = c.died;
    GameManager::Instance().TaskComplete();
    play(3.0f);
    ASSERT_TRUE(controller()->levelEnded());
    const auto& ids = GPGSIds::get().levelAchievements;
    for (int row = 0; row < static_cast<int>(ids.size()); ++row)
      EXPECT_EQ(engine().settings().getInt(ids[static_cast<size_t>(row)], 0), row == c.row ? 1 : 0) << "row " << row;
  }
}

}  // namespace
}  // namespace ts::test
