// The playing bot's decisions over a hand-made view, stepped frame by frame through the real
// engine loop and its input: what it does when its hero goes nowhere, on foot and in the car,
// when it is hurt by no one it sees, and when the enemy it fights slips out of sight.

#include <gtest/gtest.h>

#include <functional>

#include "bot/bot.h"
#include "platform/input/input.h"
#include "tests/support/test_engine.h"

namespace ts::test {
namespace {

// A level reduced to what the bot reads: a hero that moves only when a test moves it, a
// marker, a straight way to it, and enemies and health as the test sets them.
class FakeView final : public BotView {
 public:
  bool inLevel() const override { return true; }
  int level() const override { return 1; }
  BotObjective objective() const override { return objectiveShown; }
  std::optional<float> timeLeft() const override { return std::nullopt; }
  BotHero hero() const override { return heroShown; }
  BotCamera camera() const override { return {heroShown.position + Vec3(0, 2, -4), {0, 0, 1}}; }
  std::vector<BotEnemy> visibleEnemies() const override { return enemies; }
  std::vector<Vec3> visibleHealthPacks() const override { return {}; }
  std::vector<BotButton> buttons() const override { return shownButtons; }
  std::string tutorialMessage() const override { return ""; }
  BotEnd end() const override { return {}; }
  std::vector<Vec3> path(Vec3 from, Vec3 to) const override {
    if (onMesh && !onMesh(to)) return {};
    return {from, to};
  }

  BotObjective objectiveShown;
  BotHero heroShown;
  std::vector<BotEnemy> enemies;
  std::vector<BotButton> shownButtons;
  std::function<bool(Vec3)> onMesh;  // unset: the mesh is everywhere
};

class BotTest : public EngineTest {
 protected:
  void start(Vec3 marker, const std::string& instruction = "Walk to the square") {
    makeEngine();
    input = &installInput(engine());
    auto v = std::make_unique<FakeView>();
    view = v.get();
    view->heroShown.present = true;
    view->heroShown.form = BotForm::Robot;
    view->heroShown.health = view->heroShown.maxHealth = 100.0f;
    view->objectiveShown = {1, 1, 0, instruction, marker, "Square"};
    view->shownButtons = {{"TransformBtn", "Canvas/TransformBtn"}, {"JumpBtn", "Canvas/JumpBtn"}};
    bot = &engine().addSystem(std::make_unique<Bot>(engine(), std::move(v)));
  }
  // Steps `seconds` of frames; `each` runs after every frame.
  template <typename F>
  void run(double seconds, F each) {
    for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i) {
      step(1);
      each();
    }
  }
  void run(double seconds) {
    run(seconds, [] {});
  }
  float stick() { return input->axis("Vertical"); }

  FakeView* view = nullptr;
  Bot* bot = nullptr;
  Input* input = nullptr;
};

TEST_F(BotTest, AHeroGoingNowhereOnFootBacksOffAndStepsAside) {
  start({0, 0, 20});
  // Against a wall: the stick pushes on, the hero stays where it is.
  run(1.0);
  EXPECT_GT(stick(), 0.5f) << "walks on at first";
  bool backed = false, aside = false;
  run(2.5, [&] {
    backed |= stick() < -0.5f;
    aside |= std::abs(input->axis("Horizontal")) > 0.5f;
  });
  EXPECT_TRUE(log->hasInfo("BOT: stuck on foot: back off and step aside")) << log->dump();
  EXPECT_TRUE(backed) << "backs away from the wall";
  EXPECT_TRUE(aside) << "then steps aside";
  // Walking on freely: never taken for stuck.
  log->clear();
  run(6.0, [&] { view->heroShown.position.z += 5.0f / 60.0f; });
  EXPECT_FALSE(log->hasInfo("stuck")) << log->dump();
}

TEST_F(BotTest, ACarThatKeepsGettingStuckBacksOffThenGoesOnFoot) {
  start({0, 0, 60}, "Drive to the far end");
  view->heroShown.form = BotForm::Car;
  bool reversed = false, transformed = false;
  run(4.0, [&] { reversed |= stick() < -0.9f; });
  EXPECT_TRUE(log->hasInfo("BOT: the car is stuck: back off")) << log->dump();
  EXPECT_TRUE(reversed);
  // Stuck again and again: out of the car, on foot.
  run(10.0, [&] { transformed |= input->button("Transform"); });
  EXPECT_EQ(log->count(LogLevel::Info, "BOT: the car is stuck"), 3) << log->dump();
  EXPECT_EQ(bot->decision(), "stand up: the car keeps getting stuck");
  EXPECT_TRUE(transformed) << "pressed Transform to stand up";
}

TEST_F(BotTest, HurtByNoOneInSightItDoesNotStandStillOnTheMarker) {
  start({0, 0, 0});
  // On the marker, waiting for the objective: it stands.
  run(1.0);
  EXPECT_EQ(bot->decision(), "wait on marker Square");
  EXPECT_FLOAT_EQ(stick(), 0.0f);
  // The health bar falls with no one in sight: it moves about and looks round.
  bool moved = false, looked = false;
  run(2.0, [&] {
    view->heroShown.health -= 0.2f;
    moved |= std::abs(stick()) + std::abs(input->axis("Horizontal")) > 0.3f;
    looked |= input->axis("Mouse X") > 0.1f;
  });
  EXPECT_TRUE(moved);
  EXPECT_TRUE(looked);
}

TEST_F(BotTest, AnEnemyThatSlipsOutOfSightForAMomentIsStillFought) {
  start({0, 0, 30});
  view->enemies = {{"Brawler1", {0, 0, 1.5f}, 1.5f, false}};
  run(0.5);
  EXPECT_EQ(bot->decision(), "fight Brawler1");
  // Hidden a moment (a lamp post between): still the fight, the attack held.
  view->enemies.clear();
  bool fought = true;
  run(0.3, [&] { fought &= bot->decision() == "fight Brawler1" && input->button("FireBullets"); });
  EXPECT_TRUE(fought);
  // Gone for good: back to the way.
  run(1.0);
  EXPECT_EQ(bot->decision(), "goto marker Square");
}

TEST_F(BotTest, WithNothingToGoByItLooksRoundTheStreetsAndStaysOnTheMesh) {
  start({0, 0, 0});
  view->objectiveShown.marker.reset();
  // A square of street 30 m across; the hero walks where the stick sends it (the camera
  // looks up +z, so the stick's right is +x).
  view->onMesh = [](Vec3 p) { return std::abs(p.x) <= 15.0f && std::abs(p.z) <= 15.0f; };
  float farthest = 0.0f;
  bool stayed = true;
  run(60.0, [&] {
    view->heroShown.position += Vec3(input->axis("Horizontal"), 0, input->axis("Vertical")) * (5.0f / 60.0f);
    farthest = std::max(farthest, glm::length(view->heroShown.position));
    stayed &= view->onMesh(view->heroShown.position);
  });
  EXPECT_EQ(bot->decision(), "explore");
  EXPECT_TRUE(stayed) << "walked off the mesh to " << view->heroShown.position.x << "," << view->heroShown.position.z;
  EXPECT_GT(farthest, 8.0f) << "it went looking, not standing";
}

}  // namespace
}  // namespace ts::test
