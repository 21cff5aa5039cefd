// The player's health component through the real loop: the start step, the health bar,
// the roster's view of it through PlayerHealth, the level achievements that read it
// through the real level controller; then hits and the blood overlay, healing and the
// health pack, and the death of every form on a small roster scene with the real level
// controller.

#include <cmath>
#include <memory>

#include "combat/combat.h"
#include "combat/health_pack.h"
#include "heroes/heroes.h"
#include "platform/kit/blood_overlay.h"
#include "platform/physics/physics.h"
#include "tests/flow/flow_fixture.h"
#include "tests/heroes/roster_scene.h"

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

// ---- Hits, healing and death on a roster scene ----

// What a robot body's combat controller is registered as; the death only switches it off.
// Where the real controller is not registered (this test alone), a bare component of that
// name stands in.
struct StandInPlayerController : Component {};

// The roster scene with what the deaths act on: the robots and the giant walk on the
// heroes' locomotion with a hero graph and carry a combat controller, hero 1's transformed
// body is a car and hero 2's the animal with its graph; gun effects, a pack, and the level
// controller with the failure panel and its reasons.
class HealthRosterTest : public RosterTest {
 public:
  void SetUp() override {
    registerFlowComponents();
    registerOnlineComponents();
    RosterTest::SetUp();
    if (!TypeRegistry::get().find("PlayerController"))
      registerComponent<StandInPlayerController>("PlayerController");
    installSocial(engine(), LocalGamesServiceOptions{0.0f});
    BloodOverlay::resetAmounts();
  }
  void TearDown() override {
    RosterTest::TearDown();
    BloodOverlay::resetAmounts();
  }

  static Json& object(Json& scene, const std::string& name) {
    for (Json& o : scene["objects"])
      if (o["name"] == name) return o;
    throw std::runtime_error("no object " + name);
  }
  static void add(Json& scene, const std::string& name, Json component) {
    object(scene, name)["components"].push_back(std::move(component));
  }

  Json scene(float playerHealth = 100.0f) {
    RosterScene r;
    r.playerHealth = playerHealth;
    Json s = r.build();
    for (const std::string body : {"Hero0", "Hero1", "Hero2", "Hero3", "GiantBody"}) {
      const char* graph = body == "GiantBody" ? "anim/hero/giant" : "anim/hero/ranger";
      add(s, body, {{"type", "Animator"}, {"fields", {{"controller", graph}}}});
      add(s, body, {{"type", "ThirdPersonUserControl"}});
      add(s, body, {{"type", "ThirdPersonCharacter"}});
      add(s, body, {{"type", "PlayerController"}});
    }
    add(s, "Hero1Form", {{"type", "VehicleController"}, {"fields", {{"inputEnabled", false}}}});
    add(s, "Hero2Form", {{"type", "Animator"}, {"fields", {{"controller", "anim/animal/animal"}}}});
    object(s, "Hero2Form")["components"][2]["fields"]["inputEnabled"] = true;
    s["objects"].push_back({{"name", "GunFx"}});
    s["objects"].push_back({{"name", "Counter"}, {"components", {{{"type", "HeroesTestHitCounter"}}}}});
    s["objects"].push_back(Json::parse(R"({"name": "Pack", "position": [0, 1, 30], "components": [
      {"type": "BoxShape", "fields": {"size": [2, 2, 2], "isTrigger": true}},
      {"type": "HealthPack", "fields": {"Event": [
        {"target": "Roster", "component": "HealthManager", "op": "IncreaseHealth", "arg": 25},
        {"target": "Counter", "component": "HeroesTestHitCounter", "op": "Hit"}]}}]})"));
    Json& hm = object(s, "Roster")["components"][1]["fields"];
    hm["disableControlles"] = {"Hero0Controls", "Canvas/Attack"};
    hm["bulletParticles"] = {"GunFx"};
    hm["controller"] = "GameController";

    // The level controller of levels 1 to 4 (the roster scene plays level 4), with the
    // failure panel and a reason per loss.
    s["objects"].push_back(Json::parse(R"({"name": "Panels",
      "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
      "children": [{"name": "LevelFailed", "components": [{"type": "RectTransform"}], "children": [
        {"name": "Reason", "components": [{"type": "RectTransform"}], "children": [
          {"name": "ReasonText", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]}]}]})"));
    s["objects"].push_back({{"name", "Spawned"}});
    s["objects"].push_back(Json::parse(R"({"name": "Services", "components": [{"type": "GPG_Manager"}]})"));
    Json levelController = Json::parse(R"({"name": "GameController", "tag": "GameController", "components": [
      {"type": "Kiv_GameController", "fields": {
        "PlayableLevels": 4,
        "Players": [{"PlayerObject": "Spawned"}, {"PlayerObject": "Spawned"},
                    {"PlayerObject": "Spawned"}, {"PlayerObject": "Spawned"}],
        "Game_Elements": {"LevelFailed": "Panels/LevelFailed", "ReasonObject": "Panels/LevelFailed/Reason",
                          "GameOverText": "Panels/LevelFailed/Reason/ReasonText"},
        "ReasonBased": true,
        "States": [{"Reason": "Time is up"}, {"Reason": "Your hero ran out of health"}]}}]})");
    Json& levels = levelController["components"][0]["fields"]["Levels"];
    for (int l = 0; l < 4; ++l)
      levels.push_back(Json::parse(R"({"Objectives": [{"Instruction": "Clear the street"}]})"));
    s["objects"].push_back(levelController);
    return s;
  }

  bool loadHealthScene(const Json& s) {
    if (!loadSceneText(s.dump(), "health_scene.json")) return false;
    step(1, 0.02f);
    return true;
  }
  bool loadHealthScene(float playerHealth = 100.0f) { return loadHealthScene(scene(playerHealth)); }

  // The blast the death spawns: a plain object named "Blast".
  void giveBlast() {
    auto tpl = std::make_shared<Template>();
    tpl->name = "Blast";
    tpl->doc = Json::parse(R"({"objects": [{"name": "Blast"}]})");
    health().blast.tpl = tpl;
  }
  int blasts() {
    int n = 0;
    for (GameObject* r : world().roots())
      if (!r->isDestroyed() && r->name() == "Blast") ++n;
    return n;
  }
  bool enabled(const std::string& path, const char* type) {
    Component* c = any(path)->getComponentByTypeName(type);
    return c && c->enabled();
  }
  Animator* animator(const std::string& path) { return any(path)->getComponent<Animator>(); }
  Kiv_GameController* level() { return any("GameController")->getComponent<Kiv_GameController>(); }
  // A fresh engine and game state for the next case of a table, on `hero` (1-based) in
  // level 4.
  void restart(int hero) {
    TearDown();
    SetUp();
    GameManager::Instance().CurrentPlayer = hero;
  }
};

// What one hit does to the blood overlay and the health: the hit adds damageBloodAmount x
// damage / the health before it (clamped to 0..1), and the floor is maxBloodIndication x
// the share of the maximum that is missing.
TEST_F(HealthRosterTest, AHitRaisesTheBloodByItsShareOfTheHealthLeft) {
  ASSERT_TRUE(loadHealthScene(100.0f));
  HealthManager& h = health();
  ASSERT_EQ(h.MaxHealth, 100.0f);
  ASSERT_EQ(h.damageBloodAmount, 3.0f);
  ASSERT_EQ(h.maxBloodIndication, 0.6f);
  struct Case {
    const char* what;
    float maxHealth, healthBefore, bloodBefore, damage;
    float blood, floor, healthAfter;
  } cases[] = {
      {"a fifth of the health", 100, 100, 0.0f, 20, 0.6f, 0.12f, 80},
      {"half of it: clamped to a full screen", 100, 100, 0.0f, 50, 1.0f, 0.3f, 50},
      {"from 100 down to 40", 100, 100, 0.0f, 60, 1.0f, 0.36f, 40},
      {"on top of the blood already there", 100, 100, 0.3f, 10, 0.6f, 0.06f, 90},
      {"with no health left: full, not a number", 100, 0, 0.2f, 10, 1.0f, 0.66f, -10},
      {"below zero: full, not washed away", 100, -20, 0.2f, 10, 1.0f, 0.78f, -30},
      {"far below zero: the floor stays within the overlay's range", 100, -200, 0.0f, 10, 1.0f, 1.0f, -210},
      {"a touch of nothing at no health adds nothing", 100, 0, 0.4f, 0, 0.4f, 0.6f, 0},
      {"a scene with no maximum: the floor of zero health", 0, 0, 0.0f, 5, 1.0f, 0.6f, -5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    h.MaxHealth = c.maxHealth;
    h.playerHealth = c.healthBefore;
    BloodOverlay::BloodAmount = c.bloodBefore;
    h.ReducePlayerHealth(c.damage);
    EXPECT_NEAR(BloodOverlay::BloodAmount, c.blood, 1e-5f);
    EXPECT_NEAR(BloodOverlay::MinBloodAmount, c.floor, 1e-5f);
    EXPECT_FALSE(std::isnan(BloodOverlay::BloodAmount) || std::isnan(BloodOverlay::MinBloodAmount));
    EXPECT_EQ(h.playerHealth, c.healthAfter);
  }
}

TEST_F(HealthRosterTest, HealingStopsAtTheMaximumAndLowersTheFloor) {
  ASSERT_TRUE(loadHealthScene(100.0f));
  HealthManager& h = health();
  struct Case {
    const char* what;
    float before, heal, after, floor;
  } cases[] = {
      {"at full health nothing changes, not even the overlay", 100, 25, 100, 0.5f},
      {"40 healed by 25", 40, 25, 65, 0.21f},
      {"90 healed by 25 stops at the maximum", 90, 25, 100, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    h.playerHealth = c.before;
    BloodOverlay::MinBloodAmount = 0.5f;
    BloodOverlay::BloodAmount = 0.7f;
    h.IncreaseHealth(c.heal);
    EXPECT_EQ(h.playerHealth, c.after);
    EXPECT_NEAR(BloodOverlay::MinBloodAmount, c.floor, 1e-5f);
    EXPECT_EQ(BloodOverlay::BloodAmount, 0.7f) << "healing leaves the flare to fade";
  }
}

// The pack heals through its scene listeners, once, and only for the player's layer.
TEST_F(HealthRosterTest, AHealthPackTouchedTwiceHealsOnce) {
  ASSERT_TRUE(loadHealthScene(100.0f));
  health().playerHealth = 40.0f;
  GameObject* hero = any("Hero0");
  GameObject* pack = any("Pack");
  auto* counter = any("Counter")->getComponent<HitCounter>();

  // A crate (layer 0) dropped through the pack takes nothing.
  GameObject* crate = world().createObject("Crate");
  crate->setPosition(Vec3(0, 4, 30));
  crate->addComponent<PhysicsBody>();
  crate->addComponent<BoxShape>();
  play(1.0f);
  EXPECT_FALSE(pack->getComponent<HealthPack>()->tmp);
  EXPECT_EQ(counter->hits, 0);
  world().destroy(crate);

  for (int visit = 0; visit < 2; ++visit) {
    hero->setPosition(Vec3(0, 1, 30));
    play(0.2f);
    hero->setPosition(Vec3(0, 1, 0));
    play(0.2f);
  }
  EXPECT_TRUE(pack->getComponent<HealthPack>()->tmp);
  EXPECT_EQ(counter->hits, 1);
  EXPECT_EQ(health().playerHealth, 65.0f);
  EXPECT_NEAR(BloodOverlay::MinBloodAmount, 0.21f, 1e-5f);
}

// A hit of exactly the health left kills; the death runs once, later hits only lower the
// health and add blood, and the level is reported lost once.
TEST_F(HealthRosterTest, DeathAtZeroRunsOnceAndLaterHitsStillHurt) {
  ASSERT_TRUE(loadHealthScene(100.0f));
  HealthManager& h = health();
  roster().attack = true;

  h.ReducePlayerHealth(99.5f);
  EXPECT_FALSE(h.PlayerDead) << "half a point left is alive";
  h.playerHealth = 100.0f;
  h.ReducePlayerHealth(100.0f);
  EXPECT_EQ(h.playerHealth, 0.0f);
  EXPECT_TRUE(h.PlayerDead);
  EXPECT_TRUE(h.deadOnce);
  EXPECT_TRUE(h.diedOneTime);
  EXPECT_FALSE(on("Hero0Controls"));
  EXPECT_FALSE(on("Canvas/Attack"));
  EXPECT_FALSE(on("GunFx"));
  EXPECT_FALSE(roster().attack);
  EXPECT_EQ(GameManager::Instance().GameStatus, "Loose");
  EXPECT_EQ(level()->GameLooseDelay, 3.0f);
  EXPECT_FALSE(enabled("Hero0", "ThirdPersonUserControl"));

  // Bring back what the death switched off: a second death would switch it off again.
  any("Hero0Controls")->setActive(true);
  any("Hero0")->getComponent<ThirdPersonUserControl>()->setEnabled(true);
  BloodOverlay::BloodAmount = 0.0f;
  const Collision bullet;
  h.ReducePlayerHealth(30.0f);
  h.ReducePlayerHealth(20.0f, bullet);
  EXPECT_EQ(h.playerHealth, -50.0f);
  EXPECT_EQ(BloodOverlay::BloodAmount, 1.0f) << "hits after death still show";
  EXPECT_TRUE(on("Hero0Controls"));
  EXPECT_TRUE(enabled("Hero0", "ThirdPersonUserControl"));
  EXPECT_EQ(log->count(LogLevel::Warning, "Game loose being called multiple times"), 0) << "the level is lost once";
}

// Each form dies its own way, through a real roster that got there by its own buttons.
TEST_F(HealthRosterTest, EachFormDiesItsOwnWay) {
  enum class Form { Robot, Giant, Car, Animal };
  struct Case {
    const char* what;
    Form form;
    bool bullet;
    const char* struckLine;  // the bullet's log line
  } cases[] = {
      {"robot by a blow", Form::Robot, false, nullptr},
      {"robot by a bullet", Form::Robot, true, "playerdamaed"},
      {"giant by a blow", Form::Giant, false, nullptr},
      {"giant by a bullet", Form::Giant, true, "giantgiantdamge"},
      {"car by a blow", Form::Car, false, nullptr},
      {"car by a bullet", Form::Car, true, "transidamaed"},
      {"animal by a blow", Form::Animal, false, nullptr},
      {"animal by a bullet", Form::Animal, true, "transidamaed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart(c.form == Form::Car ? 2 : c.form == Form::Animal ? 3 : 1);
    ASSERT_TRUE(loadHealthScene(100.0f));
    giveBlast();
    const std::string hero = RosterScene::hero(GameManager::Instance().CurrentPlayer - 1);
    if (c.form == Form::Giant) roster().DoGiantTransform();
    if (c.form == Form::Car || c.form == Form::Animal) roster().DoTransform();
    play(2.6f);
    const std::string dying = c.form == Form::Giant                              ? "GiantBody"
                              : c.form == Form::Car || c.form == Form::Animal ? hero + "Form"
                                                                                : hero;
    ASSERT_TRUE(on(dying)) << "the form is in use";
    GameObject* body = any(dying);
    auto* car = body->getComponent<VehicleController>();
    if (car) car->throttle = 1.0f;  // under way when it dies
    play(1.0f);
    const float speedBefore = car ? car->forwardSpeed() : 0.0f;
    const Vec3 at = body->position();
    const Vec3 robotAt = any(hero)->position();

    if (c.bullet) health().ReducePlayerHealth(100.0f, Collision{});
    else health().ReducePlayerHealth(100.0f);
    ASSERT_TRUE(health().PlayerDead);
    EXPECT_EQ(log->count(LogLevel::Error), 0) << log->dump();
    if (c.struckLine) {
      EXPECT_EQ(log->count(LogLevel::Info, c.struckLine), 1) << log->dump();
    }
    EXPECT_FALSE(on("GunFx"));

    const bool robotDeath = c.form == Form::Robot || c.form == Form::Giant;
    if (robotDeath) {
      EXPECT_FALSE(enabled(dying, "ThirdPersonUserControl"));
      EXPECT_FALSE(enabled(dying, "ThirdPersonCharacter"));
      EXPECT_FALSE(enabled(dying, "PlayerController"));
      if (c.form == Form::Giant) {
        EXPECT_TRUE(enabled(hero, "ThirdPersonUserControl")) << "the robot that is off is left alone";
        EXPECT_TRUE(enabled(hero, "PlayerController"));
      }
      play(0.3f);
      EXPECT_TRUE(animator(dying)->isCurrentState("Dead"));
      ASSERT_EQ(blasts(), 1);
      EXPECT_NEAR(glm::distance(world().find("Blast")->position(), robotAt), 0.0f, 1e-4f)
          << "at the hero's robot, also for the giant";
      play(1.6f);
      EXPECT_EQ(blasts(), 1);
      play(0.2f);
      EXPECT_EQ(blasts(), 0) << "gone after 2 s";
      continue;
    }

    // A blow leaves a blast at the transformed body for 0.5 s; so does a bullet through a
    // car (the cat has its death pose instead).
    const bool blast = !c.bullet || c.form == Form::Car;
    ASSERT_EQ(blasts(), blast ? 1 : 0);
    if (blast) {
      EXPECT_NEAR(glm::distance(world().find("Blast")->position(), at), 0.0f, 1e-3f) << "at the transformed body";
      play(0.4f);
      EXPECT_EQ(blasts(), 1);
      play(0.2f);
      EXPECT_EQ(blasts(), 0) << "gone after 0.5 s";
    }
    EXPECT_EQ(log->count(LogLevel::Info, "here wolf"), c.form == Form::Animal && c.bullet ? 1 : 0);
    if (c.form == Form::Animal) {
      auto* animal = body->getComponent<AnimalController>();
      EXPECT_EQ(animal->enabled(), !c.bullet);
      EXPECT_EQ(animal->inputEnabled, !c.bullet);
      play(0.3f);
      EXPECT_EQ(animator(dying)->isCurrentState("Death"), c.bullet);
      EXPECT_FALSE(animator(dying)->getBool("Action"));
    }
    if (car) {
      ASSERT_GT(speedBefore, 2.0f) << "the car was driving";
      EXPECT_EQ(car->handbrakeHeld, c.bullet);
      EXPECT_EQ(car->throttle, c.bullet ? 0.0f : 1.0f);
      play(2.0f);
      if (c.bullet) {
        EXPECT_LT(std::abs(car->forwardSpeed()), 0.5f) << "a shot-down car stops";
      }
    }
  }
}

// Which body a bullet struck, while the hero lives on.
TEST_F(HealthRosterTest, ABulletLogsTheBodyItStruck) {
  ASSERT_TRUE(loadHealthScene(1000.0f));
  const Collision bullet;
  health().ReducePlayerHealth(1.0f, bullet);
  EXPECT_EQ(log->count(LogLevel::Info, "playerdamaed"), 1);
  health().ReducePlayerHealth(1.0f);
  EXPECT_EQ(log->count(LogLevel::Info, "playerdamaed"), 1) << "a blow logs nothing";
  // The giant in use while the robot it came from is on (the way back from the giant).
  roster().IsGiant = true;
  roster().Giant.Player = any("Hero0");
  health().ReducePlayerHealth(1.0f, bullet);
  EXPECT_EQ(log->count(LogLevel::Info, "giantlocal"), 1);
  EXPECT_EQ(log->count(LogLevel::Info, "giantgiantdamge"), 0);
  EXPECT_FALSE(health().PlayerDead);
}

// The death reports the loss for health: the level controller shows its failure panel
// with reason 1 after the death's 3 s. The scene-bound GameLoose reports the same reason
// at the controller's own delay, with time running again and the transformed body dying.
TEST_F(HealthRosterTest, TheLevelIsLostForHealthThroughTheLevelController) {
  for (bool sceneBound : {false, true}) {
    SCOPED_TRACE(sceneBound ? "scene-bound GameLoose" : "death");
    restart(3);  // the cat hero
    ASSERT_TRUE(loadHealthScene(100.0f));
    ASSERT_FALSE(on("Panels/LevelFailed"));
    if (sceneBound) {
      engine().time().setTimeScale(0.5f);
      ASSERT_TRUE(any("Roster")->getComponent<HealthManager>()->callOperation("GameLoose"));
      EXPECT_EQ(engine().time().timeScale(), 1.0f);
      EXPECT_TRUE(animator("Hero2Form")->isTriggerSet("Death"));
      EXPECT_FALSE(health().PlayerDead) << "only the report";
      step(1, 0.02f);
      EXPECT_TRUE(on("Panels/LevelFailed")) << "the controller's own delay, none here";
    } else {
      health().ReducePlayerHealth(150.0f);
      EXPECT_EQ(GameManager::Instance().GameStatus, "Loose");
      play(2.9f);
      EXPECT_FALSE(on("Panels/LevelFailed"));
      play(0.2f);
      EXPECT_TRUE(on("Panels/LevelFailed"));
    }
    EXPECT_TRUE(on("Panels/LevelFailed/Reason"));
    EXPECT_EQ(any("Panels/LevelFailed/Reason/ReasonText")->getComponent<Text>()->text, "Your hero ran out of health");
    EXPECT_TRUE(level()->levelEnded());
  }
}

}  // namespace
}  // namespace ts::test
