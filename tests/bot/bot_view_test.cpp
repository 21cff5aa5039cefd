// What the playing bot reads and how its hands answer, on the shipped gameplay scene run
// through the real engine loop: the marker is the current objective's (or the enemy area
// the minimap shows), an enemy is seen only with nothing solid between, and the buttons it
// may press are the ones up on the screen.

#include "app/register_all.h"
#include "bot/bot.h"
#include "bot/bot_hands.h"
#include "bot/bot_view.h"
#include "combat/base_behaviour.h"
#include "platform/anim/anim.h"
#include "platform/input/input.h"
#include "platform/kit/messages.h"
#include "platform/nav/nav.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "tests/flow/flow_fixture.h"

namespace ts::test {
namespace {

class BotViewTest : public FlowTest {
 protected:
  void start(int level) {
    EngineConfig cfg;
    cfg.launch["level"] = level;
    cfg.seed = 1;
    makeEngine(cfg);
    ASSERT_TRUE(installRender(engine(), RenderOptions{}));
    installInput(engine());
    installServices();
    installUi(engine());
    installPhysics(engine());
    installAnim(engine());
    installNav(engine());
    registerAllComponents();
    ASSERT_TRUE(engine().scenes().loadNow("GamePlay")) << log->dump();
    view = makeSceneBotView(engine());
    step(2);
  }
  // The hero's body stands at `at`, facing up the street.
  void placeHero(Vec3 at) {
    GameObject* body = obj("Heroes/Ranger/Robot");
    ASSERT_TRUE(body && body->activeInHierarchy());
    body->setPosition(at);
  }
  bool sees(const std::string& name) {
    for (const BotEnemy& e : view->visibleEnemies())
      if (e.name == name) return true;
    return false;
  }
  bool up(const std::string& name) {
    for (const BotButton& b : view->buttons())
      if (b.name == name) return true;
    return false;
  }
  std::unique_ptr<BotView> view;
};

TEST_F(BotViewTest, TheMarkerIsTheCurrentObjectives) {
  start(4);
  BotObjective o = view->objective();
  EXPECT_EQ(o.number, 1);
  EXPECT_EQ(o.count, 3);
  EXPECT_EQ(o.done, 0);
  EXPECT_EQ(o.instruction, "Press Tab to swap to Bulwark, then stand on the blue pad");
  ASSERT_TRUE(o.marker);
  EXPECT_EQ(o.markerName, "Marker1");
  EXPECT_NEAR(glm::length(*o.marker - obj("Levels/Level4/Marker1")->position()), 0.0f, 1e-4f);
  // Each report moves the marker on to the next objective's; the last one ends the level.
  for (const char* next : {"Marker2", "Marker3"}) {
    GameManager::Instance().TaskComplete();
    step(1);
    o = view->objective();
    ASSERT_TRUE(o.marker);
    EXPECT_EQ(o.markerName, next);
    EXPECT_EQ(o.number, o.done + 1);
  }
  EXPECT_EQ(view->end().outcome, BotOutcome::Playing);
  GameManager::Instance().TaskComplete();
  step(1);
  EXPECT_EQ(view->end().outcome, BotOutcome::Won);
  EXPECT_EQ(view->objective().done, 3);
  EXPECT_FALSE(view->objective().marker) << "no marker once every objective is done";
}

TEST_F(BotViewTest, AnObjectiveWithoutItsOwnMarkerPointsAtTheAreaOnTheMinimap) {
  start(3);
  // "Clear the street" has no marker of its own: the minimap's amber area is the way, not
  // the shooters' own red dots, and the clock counts down.
  const BotObjective o = view->objective();
  ASSERT_TRUE(o.marker);
  EXPECT_EQ(o.markerName, "GunArea");
  ASSERT_TRUE(view->timeLeft());
  EXPECT_GT(*view->timeLeft(), 140.0f);
  EXPECT_LE(*view->timeLeft(), 150.0f);
}

TEST_F(BotViewTest, EnemiesAreSeenOnlyAliveInRangeAndWithNothingSolidBetween) {
  start(6);
  GameObject* brawler = obj("Levels/Level6/Brawler1");
  ASSERT_TRUE(brawler);
  placeHero({0, 0, -20});
  brawler->setPosition({0, 0, -14});
  step(1);
  ASSERT_TRUE(sees("Brawler1")) << "in the open, six metres ahead";
  const BotEnemy e = view->visibleEnemies().front();
  EXPECT_LE(e.distance, view->visibleEnemies().back().distance) << "nearest first";
  EXPECT_FALSE(e.shooter);

  // A wall between them hides it; the other brawlers out in the open stay seen.
  GameObject* wall = world().createObject("TestWall");
  wall->setPosition({0, 1.5f, -17});
  wall->addComponent<BoxShape>()->setSize({4, 3, 0.4f});
  step(1);
  EXPECT_FALSE(sees("Brawler1")) << "behind a wall";
  wall->setActive(false);
  step(1);
  EXPECT_TRUE(sees("Brawler1"));

  // Beyond the sight range, then dead: not seen.
  view->sightRange = 4.0f;
  EXPECT_FALSE(sees("Brawler1"));
  view->sightRange = 30.0f;
  brawler->sendMessage(kRecieveDamage, Value(100000.0f));
  step(1);
  EXPECT_FALSE(sees("Brawler1")) << "a dead enemy is no threat";
}

TEST_F(BotViewTest, TheHandsPressOnlyWhatIsUpOnTheScreen) {
  start(5);
  const BotHero h = view->hero();
  EXPECT_TRUE(h.present);
  EXPECT_EQ(h.form, BotForm::Robot);
  EXPECT_EQ(h.weapon, BotWeapon::Fists);
  EXPECT_GT(h.health, 0.0f);
  EXPECT_TRUE(up("TransformBtn"));
  EXPECT_TRUE(up("GunBtn"));
  EXPECT_FALSE(up("AimBtn")) << "the aim comes with the gun";
  EXPECT_FALSE(up("NextBtn")) << "the end panel is not up";

  BotHands hands(engine());
  std::string gun;
  for (const BotButton& b : view->buttons())
    if (b.name == "GunBtn") gun = b.path;
  ASSERT_TRUE(hands.click(gun));
  step(2);
  EXPECT_EQ(view->hero().weapon, BotWeapon::Gun);
  EXPECT_TRUE(up("AimBtn"));
  EXPECT_FALSE(hands.click("Canvas/LevelComplete/NextBtn")) << "a hidden button is not pressed";

  // A tap is one press: down for one frame, then up.
  Input& in = *engine().system<Input>();
  hands.tap("Aim");
  step(1);
  EXPECT_TRUE(in.buttonDown("Aim"));
  hands.beginFrame();
  step(1);
  EXPECT_FALSE(in.button("Aim"));
  step(1);
  EXPECT_TRUE(view->hero().aiming) << "the Aim key clicked the aim button";
}

}  // namespace
}  // namespace ts::test

namespace ts::test {
namespace {

// The whole bot on the shipped scene: a wall put up across its way after the navigation
// mesh was made (a parked van, a fallen sign) holds it up only a while; it backs off, steps
// round it and still finishes the level.
TEST_F(BotViewTest, TheBotGetsRoundAWallTheWayDoesNotKnowOf) {
  start(4);
  const Vec3 from = view->hero().position;
  ASSERT_TRUE(view->objective().marker);
  const Vec3 to = *view->objective().marker;
  ASSERT_FALSE(view->path(from, to).empty()) << "the mesh is made before the wall goes up";
  const Vec3 across = glm::normalize(Vec3(to.z - from.z, 0.0f, from.x - to.x));
  const Vec3 mid = (from + to) * 0.5f;
  GameObject* wall = world().createObject("TestWall");
  wall->setPosition({mid.x, 1.5f, mid.z});
  wall->setRotation(glm::quatLookAt(across, Vec3(0, 1, 0)));
  wall->addComponent<BoxShape>()->setSize({0.4f, 3.0f, 5.0f});
  Bot& bot = engine().addSystem(std::make_unique<Bot>(engine()));
  for (int i = 0; i < 60 * 60 && bot.report().empty(); ++i) step(1);
  EXPECT_TRUE(log->hasInfo("BOT: stuck on foot")) << "the wall was in the way";
  EXPECT_TRUE(bot.report().starts_with("BOT level=4 result=won")) << bot.report() << "\n" << log->dump();
}

}  // namespace
}  // namespace ts::test

namespace ts::test {
namespace {

// The car's run from a start facing away from the course: the bot backs the car round and
// drives the run, rather than ramming the kerb until it gives the car up.
TEST_F(BotViewTest, TheCarsRunFromAStartFacingAwayIsStillWon) {
  start(2);
  GameObject* body = obj("Heroes/Ranger/Robot");
  ASSERT_TRUE(body);
  body->setEulerAngles({0, 180, 0});
  Bot& bot = engine().addSystem(std::make_unique<Bot>(engine()));
  for (int i = 0; i < 90 * 60 && bot.report().empty(); ++i) step(1);
  EXPECT_TRUE(bot.report().starts_with("BOT level=2 result=won")) << bot.report() << "\n" << log->dump();
  EXPECT_FALSE(log->hasInfo("the car keeps getting stuck")) << "turned the car, not left it\n" << log->dump();
}

}  // namespace
}  // namespace ts::test
