// The shipped gameplay scene played through its HUD: input-script clicks on the demo and
// control buttons, the real level controller, the save file and the games service.

#include "app/register_all.h"
#include "combat/health_manager.h"
#include "combat/player_controller.h"
#include "platform/audio/audio.h"
#include "platform/kit/weapon_trail.h"
#include "platform/anim/anim.h"
#include "platform/nav/nav.h"
#include "platform/physics/physics.h"
#include "platform/input/input.h"
#include "platform/render/render.h"
#include "tests/flow/flow_fixture.h"

namespace ts::test {
namespace {

// Feeds the events of an input script (clicks, axes, buttons, keys) at their (unscaled)
// times, as a replay does.
class ClickScript : public EngineSystem {
 public:
  explicit ClickScript(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
      if (!line.empty()) events_.push_back(Json::parse(line));
  }
  void onFrameBegin(Engine& engine) override {
    while (next_ < events_.size() && events_[next_]["t"].get<double>() <= engine.time().unscaledTime() + 1e-6) {
      const Json& e = events_[next_++];
      std::string kind;
      for (const char* k : {"click", "axis", "button", "key"})
        if (e.contains(k)) kind = k;
      const ScriptEvents::Handler* h = ScriptEvents::handler(kind);
      errors += h ? (*h)(engine, e) : "no handler for \"" + kind + "\"";
    }
  }
  std::string errors;

 private:
  std::vector<Json> events_;
  size_t next_ = 0;
};

// Notes the calls the model clips make on the body it sits on, with the game time.
struct ClipCalls : Component {
  std::vector<std::pair<std::string, float>> calls;
  void note(const std::string& op) { calls.emplace_back(op, engine().time().time()); }
  void LeftFoot() { note("LeftFoot"); }
  void RightFoot() { note("RightFoot"); }
  void ShowTrail(float) { note("ShowTrail"); }
  void HideTrail() { note("HideTrail"); }
  void MakeSwordInHand() { note("MakeSwordInHand"); }
  static void reflect(Reflect<ClipCalls>& r) {
    r.op("LeftFoot", &ClipCalls::LeftFoot).op("RightFoot", &ClipCalls::RightFoot).op("ShowTrail", &ClipCalls::ShowTrail);
    r.op("HideTrail", &ClipCalls::HideTrail).op("MakeSwordInHand", &ClipCalls::MakeSwordInHand);
  }
  int count(const std::string& op) const {
    int n = 0;
    for (const auto& c : calls) n += c.first == op;
    return n;
  }
};

class GamePlaySceneTest : public FlowTest {
 protected:
  // `simulate`: with physics, animation and navigation, as the game runs (the fights need them).
  void start(int level, const char* script, const fs::path& dir = testDataDir(), bool simulate = false,
             bool audio = false) {
    EngineConfig cfg;
    cfg.launch["level"] = level;
    cfg.launch["dev"] = true;  // the developer panel's buttons drive these levels
    makeEngine(cfg);
    RenderOptions r;
    ASSERT_TRUE(installRender(engine(), r));
    installInput(engine());
    installServices();
    installUi(engine());
    if (audio) installAudio(engine(), true);
    if (simulate) {
      installPhysics(engine());
      installAnim(engine());
      installNav(engine());
    }
    clicks = &engine().addSystem(std::make_unique<ClickScript>(dir / script));
    registerAllComponents();  // the street, the heroes and the HUD
    ASSERT_TRUE(engine().scenes().loadNow("GamePlay")) << log->dump();
  }
  ClickScript* clicks = nullptr;
};

TEST_F(GamePlaySceneTest, ALevelIsWonThroughTheDemoButtons) {
  start(1, "flow_win_level1.jsonl");
  step(1);
  // Level 1 is the tutorial: no clock, one objective, and its first message up.
  EXPECT_FALSE(shown("Canvas/Timer"));
  EXPECT_EQ(text("Canvas/Instruction"), "Learn the controls: follow the steps");
  step(1);
  EXPECT_TRUE(shown("Canvas/Tutorial/Msg1"));
  play(8.0f);
  EXPECT_EQ(clicks->errors, "");
  EXPECT_TRUE(shown("Canvas/LevelComplete"));
  EXPECT_EQ(engine().time().timeScale(), 0.0f);
  Json save = savedJson();
  EXPECT_EQ(save["Coins"], 1000);
  EXPECT_EQ(save["Level"], 2);
  std::string hash = save["hashOfSaveData"];
  save["hashOfSaveData"] = "";
  EXPECT_EQ(Kiv_SaveLoad::HashGenerator(save.dump(4)), hash) << "the digest checks";
  EXPECT_TRUE(log->hasInfo("Saving progress --> " + Kiv_SaveLoad::GetSavePath()));
  EXPECT_TRUE(log->hasInfo("Acheivement " + GPGSIds::get().firstPlayAchievement));
  EXPECT_TRUE(log->hasInfo("GPG Login Sucess"));
  EXPECT_EQ(log->count(LogLevel::Error), 0) << log->dump();

  // The next-level button loads the scene again with level 2.
  ASSERT_EQ(UiSystem::clickPath(engine(), "Canvas/LevelComplete/NextBtn"), "");
  EXPECT_EQ(GameManager::Instance().CurrentLevel, 2);
  step(2);
  EXPECT_EQ(text("Canvas/Instruction"), "Press T to change into your car and drive to the crossing");
}

TEST_F(GamePlaySceneTest, ALossShowsTheFailurePanelWithItsReason) {
  start(2, "flow_lose_level2.jsonl");
  play(1.2f);
  EXPECT_EQ(text("Canvas/Instruction"), "Race to the finish arch before the clock runs out");
  EXPECT_TRUE(shown("Heroes/Ranger/Robot"));
  EXPECT_TRUE(log->hasInfo("i ============ 0"));
  play(0.5f);
  EXPECT_TRUE(shown("Heroes/Bulwark/Robot")) << "the HUD's swap button runs the roster's swap";
  EXPECT_FALSE(shown("Heroes/Ranger/Robot"));
  EXPECT_TRUE(log->hasInfo("i ============ 1"));
  play(5.0f);
  EXPECT_EQ(clicks->errors, "");
  EXPECT_TRUE(shown("Canvas/LevelFailed"));
  EXPECT_TRUE(shown("Canvas/LevelFailed/Reason"));
  EXPECT_EQ(text("Canvas/LevelFailed/Reason/ReasonText"), "Your hero was defeated");
  EXPECT_TRUE(obj("Canvas/LevelFailed/Reason/Logo")->getComponent<Image>()->sprite);
  EXPECT_EQ(savedJson()["Coins"], 0);
  // Retry reloads the same level.
  ASSERT_EQ(UiSystem::clickPath(engine(), "Canvas/LevelFailed/RetryBtn"), "");
  step(2);
  EXPECT_FALSE(shown("Canvas/LevelFailed"));
  EXPECT_EQ(text("Canvas/Instruction"), "Press T to change into your car and drive to the crossing");
  EXPECT_EQ(engine().time().timeScale(), 1.0f);
}

// The brawl of level 6 lost: data/scripts/fight_lose.jsonl walks the hero in among the
// brawlers and stands still; their fists take its health to 0, the robot falls, the
// controls go and the failure panel gives the reason of a defeat.
TEST_F(GamePlaySceneTest, TheBrawlIsLostWhenTheBrawlersBeatTheHero) {
  start(6, "fight_lose.jsonl", testDataDir().parent_path().parent_path() / "data" / "scripts", true);
  step(1);
  EXPECT_EQ(text("Canvas/Instruction"), "Beat the street brawlers: 3 left");
  // Each brawler in view shows its health bar where its head projects, under the HUD.
  {
    Camera* cam = Camera::current(engine());
    ASSERT_TRUE(cam);
    const std::vector<UiDrawItem> items = engine().system<UiSystem>()->drawList();
    int bars = 0;
    bool screenSeen = false, barAfterHud = false;
    for (const UiDrawItem& item : items) {
      GameObject& o = item.graphic->gameObject();
      const bool world = rootCanvasOf(o)->worldSpace();
      screenSeen = screenSeen || !world;
      barAfterHud = barAfterHud || (world && screenSeen);
      if (!world || o.name() != "FG") continue;
      ++bars;
      const Vec3 head = cam->worldToScreenPoint(o.parent()->parent()->position());
      EXPECT_GT(head.z, 0.0f);
      EXPECT_NEAR(item.screenRect.x + item.screenRect.z / 2, head.x, 0.5f);
      EXPECT_NEAR(item.screenRect.y + item.screenRect.w / 2, head.y, 0.5f);
      EXPECT_FALSE(item.hittable);
    }
    EXPECT_GE(bars, 1) << "a brawler in view";
    EXPECT_FALSE(barAfterHud) << "the bars draw first, under the HUD";
  }
  auto* health = obj("Roster")->getComponent<HealthManager>();
  ASSERT_TRUE(health);
  EXPECT_EQ(health->playerHealth, 100.0f);
  float lowest = 100.0f;
  for (int i = 0; i < 60 * 50 && !health->PlayerDead; ++i) {
    step(1);
    lowest = std::min(lowest, health->playerHealth);
  }
  EXPECT_EQ(clicks->errors, "");
  ASSERT_TRUE(health->PlayerDead) << "the brawlers' fists take the health (lowest " << lowest << ")";
  EXPECT_LE(health->playerHealth, 0.0f);
  EXPECT_EQ(log->count(LogLevel::Info, "Level 6 lost: reason 1 (Your hero was defeated)"), 1) << log->dump();
  EXPECT_FALSE(shown("Canvas/RobotControls"));
  EXPECT_FALSE(shown("Canvas/LevelFailed")) << "the panel waits for the fall";
  play(3.5f);
  EXPECT_TRUE(shown("Canvas/LevelFailed"));
  EXPECT_TRUE(shown("Canvas/LevelFailed/Reason"));
  EXPECT_EQ(text("Canvas/LevelFailed/Reason/ReasonText"), "Your hero was defeated");
  EXPECT_EQ(text("Canvas/Instruction"), "Beat the street brawlers: 3 left") << "no brawler was beaten";
  EXPECT_EQ(log->count(LogLevel::Error), 0) << log->dump();
}

// The hero's model clips drive its body: data/scripts/fight.jsonl walks the ranger up the
// street (Walk: a footfall every half second, left and right in turn) and holds the attack
// button (each blow's hook plays the swing on its own copy of SwingAudio); switched to the
// sword, it draws the blade into its hand and the blows show the blade's trail.
TEST_F(GamePlaySceneTest, TheHerosClipsCallItsFootstepsSwordAndTrailAndTheBlowsSwing) {
  registerComponent<ClipCalls>("ClipCalls");
  start(6, "fight.jsonl", testDataDir().parent_path().parent_path() / "data" / "scripts", true, true);
  step(1);
  GameObject* robot = obj("Heroes/Ranger/Robot");
  ASSERT_TRUE(robot);
  auto* calls = robot->addComponent<ClipCalls>();
  auto* controller = robot->getComponent<PlayerController>();
  ASSERT_TRUE(controller && controller->Trail) << "the template gives the trail";
  play(3.4f);  // walking from 0.5 s
  const int left = calls->count("LeftFoot"), right = calls->count("RightFoot");
  EXPECT_GE(left, 2);
  EXPECT_LE(std::abs(left - right), 1) << "the feet take turns";
  for (size_t i = 1; i < calls->calls.size(); ++i) {
    EXPECT_NE(calls->calls[i].first, calls->calls[i - 1].first) << "at " << calls->calls[i].second << " s";
    EXPECT_NEAR(calls->calls[i].second - calls->calls[i - 1].second, 0.5f, 0.2f) << "a walk's footfalls";
  }
  // The held attack button: the fists' blows swing.
  bool swung = false;
  for (int i = 0; i < 120 && !swung; ++i) {
    step(1);
    if (GameObject* audio = obj("Audio"))
      for (GameObject* copy : audio->children())
        if (auto* s = copy->getComponent<AudioSource>(); s && copy->name() == "SwingAudio" && s->isPlaying()) swung = true;
  }
  EXPECT_TRUE(swung) << "a blow plays the swing on its hook's copy of SwingAudio";
  // The sword, as the fist/sword switch takes it: drawn from the back into the hand (the
  // fists' flag goes with the switch), and its blows show the trail.
  calls->calls.clear();
  auto* animator = robot->getComponent<Animator>();
  ASSERT_TRUE(animator);
  animator->play("SwordOut");
  controller->UpdateEnum(2);
  animator->setBool("Melee", false);
  play(0.5f);
  EXPECT_EQ(calls->count("MakeSwordInHand"), 1);
  ASSERT_TRUE(controller->Sword && controller->HandPosition);
  EXPECT_EQ(controller->Sword->parent(), controller->HandPosition.get()) << "the hand took the sword";
  auto* trail = controller->Trail.get();
  ASSERT_TRUE(trail);
  bool trailShown = false;
  for (int i = 0; i < 60 * 6; ++i) {
    step(1);
    trailShown = trailShown || trail->emit;
  }
  EXPECT_TRUE(trailShown) << log->dump();
  EXPECT_GE(calls->count("ShowTrail"), 1);
  EXPECT_EQ(calls->count("ShowTrail"), calls->count("HideTrail") + (trail->emit ? 1 : 0));
  EXPECT_EQ(log->count(LogLevel::Warning, "no receiver"), 0) << log->dump();
  EXPECT_EQ(log->count(LogLevel::Error), 0) << log->dump();
}

// F fires the special, which starts its button's recharge (the Ranger's six seconds); F
// again during the recharge is not taken (a second special would start it over), and once
// the button is back F fires again.
TEST_F(GamePlaySceneTest, TheSpecialKeyWaitsForTheButtonsRecharge) {
  std::ofstream(tmp / "special.jsonl") << R"({"t": 1.0, "button": "Special", "down": true}
{"t": 1.1, "button": "Special", "down": false}
{"t": 3.0, "button": "Special", "down": true}
{"t": 3.1, "button": "Special", "down": false}
{"t": 8.0, "button": "Special", "down": true}
{"t": 8.1, "button": "Special", "down": false}
)";
  start(1, "special.jsonl", tmp);
  auto* recharge = obj("Canvas/Buttons/SpecialBtn")->getComponent<CountDown>();
  auto* button = obj("Canvas/Buttons/SpecialBtn")->getComponent<Button>();
  auto* overlay = obj("Canvas/Buttons/SpecialBtn/Recharge")->getComponent<Image>();
  ASSERT_TRUE(recharge && button && overlay);
  play(0.9f);
  EXPECT_FALSE(recharge->recharging());
  EXPECT_FALSE(overlay->enabled());
  play(0.3f);  // 1.2 s
  EXPECT_TRUE(recharge->recharging());
  EXPECT_FLOAT_EQ(recharge->MaxTime, 6.0f);
  EXPECT_FALSE(button->interactable);
  EXPECT_TRUE(overlay->enabled());
  play(2.0f);  // 3.2 s
  EXPECT_NEAR(recharge->CurrentTime, 2.0f, 0.15f) << "the press at 3 s did not start a second special";
  play(4.0f);  // 7.2 s
  EXPECT_FALSE(recharge->recharging());
  EXPECT_TRUE(button->interactable);
  play(1.0f);  // 8.2 s
  EXPECT_TRUE(recharge->recharging());
  EXPECT_LT(recharge->CurrentTime, 0.25f);
  EXPECT_EQ(clicks->errors, "");
  EXPECT_EQ(log->count(LogLevel::Error), 0) << log->dump();
}

// Level 2's two markers finish their objectives when the hero arrives: the hidden one ahead
// takes nothing, the current one reports once however long the robot stands on it, and the
// car counts as the hero. The hero is put on each marker as a teleport would.
TEST_F(GamePlaySceneTest, TheHeroArrivingOnTheCurrentMarkerFinishesItsObjectiveOnce) {
  std::ofstream(tmp / "none.jsonl") << "";
  start(2, "none.jsonl", tmp, true);
  play(0.5f);
  GameManager& gm = GameManager::Instance();
  ASSERT_EQ(gm.Objectives, 2);
  EXPECT_EQ(text("Canvas/Instruction"), "Press T to change into your car and drive to the crossing");
  auto put = [&](const char* body, const char* marker) {
    GameObject* b = obj(body);
    ASSERT_TRUE(b && obj(marker));
    b->getComponent<PhysicsBody>()->setPosition(obj(marker)->position() + Vec3{0.0f, 0.3f, 0.0f});
    b->getComponent<PhysicsBody>()->setVelocity(Vec3{0.0f});
  };
  auto reports = [&](const char* marker) { return obj(marker)->getComponent<ObjectiveTrigger>()->reported(); };

  put("Heroes/Ranger/Robot", "Levels/Level2/FarEnd");
  play(0.5f);
  EXPECT_EQ(gm.Objectives, 2) << "the far end's objective is not current yet";
  EXPECT_EQ(reports("Levels/Level2/FarEnd"), 0);

  put("Heroes/Ranger/Robot", "Levels/Level2/CrossStreet");
  play(1.5f);
  EXPECT_EQ(gm.Objectives, 1);
  EXPECT_EQ(reports("Levels/Level2/CrossStreet"), 1) << "standing on it reports once";
  EXPECT_EQ(text("Canvas/Instruction"), "Race to the finish arch before the clock runs out");
  EXPECT_FALSE(shown("Levels/Level2/CrossStreet"));
  EXPECT_TRUE(shown("Levels/Level2/FarEnd"));

  ASSERT_EQ(UiSystem::clickPath(engine(), "Canvas/Buttons/TransformBtn"), "");
  play(3.5f);  // the change into the car
  ASSERT_TRUE(shown("Heroes/Ranger/Form"));
  put("Heroes/Ranger/Form", "Levels/Level2/FarEnd");
  play(0.5f);
  EXPECT_EQ(gm.Objectives, 0) << "the car counts as the hero";
  EXPECT_EQ(reports("Levels/Level2/FarEnd"), 1);
  play(2.0f);
  EXPECT_TRUE(shown("Canvas/LevelComplete"));
  EXPECT_EQ(reports("Levels/Level2/FarEnd"), 1);
  EXPECT_EQ(log->count(LogLevel::Error), 0) << log->dump();
}

// Level 4's pads take one hero each: the Ranger standing on Bulwark's pad finishes nothing,
// and the swap button puts Bulwark on the spot, which does.
TEST_F(GamePlaySceneTest, APadForOneHeroWaitsForTheSwapToThatHero) {
  std::ofstream(tmp / "none.jsonl") << "";
  start(4, "none.jsonl", tmp, true);
  play(0.5f);
  GameManager& gm = GameManager::Instance();
  ASSERT_EQ(gm.Objectives, 3);
  GameObject* ranger = obj("Heroes/Ranger/Robot");
  ranger->getComponent<PhysicsBody>()->setPosition(obj("Levels/Level4/Marker1")->position() + Vec3{0.0f, 0.3f, 0.0f});
  play(1.0f);
  EXPECT_EQ(gm.Objectives, 3) << "the Ranger is not Bulwark";
  ASSERT_EQ(UiSystem::clickPath(engine(), "Canvas/Buttons/SwapBtn"), "");
  play(0.5f);
  ASSERT_TRUE(shown("Heroes/Bulwark/Robot"));
  EXPECT_EQ(gm.Objectives, 2) << "Bulwark came on the pad";
  EXPECT_EQ(text("Canvas/Instruction"), "Swap again (Tab): Sabre takes the purple pad");
  EXPECT_EQ(log->count(LogLevel::Error), 0) << log->dump();
}

// Each level plays in its own district: the level's start leaves only its own level object
// (streets, blocks, landmark and objectives) in the world, the hero stands on the district's
// floor, and the navigation mesh, made from what is left, reaches every place the level
// sends the hero and nothing of the other districts.
class GamePlayDistrictTest : public GamePlaySceneTest, public ::testing::WithParamInterface<int> {};

TEST_P(GamePlayDistrictTest, OnlyTheLevelsDistrictIsLeftWithTheNavigationMeshOnIt) {
  const int level = GetParam();
  // Per level: where its objectives send the hero (level 1's tutorial ends at the tower's
  // zone; level 5's first objective is the storm at the crossing).
  const std::vector<std::vector<std::string>> places = {
      {"TowerZone"}, {"CrossStreet", "FarEnd"}, {"GunArea", "Checkpoint"},
      {"Marker1", "Marker2", "Marker3"}, {"Crossing/TornadoArea", "TaxiRank"}, {"Square", "GiantSpot", "LastWave/Heavy1"}};
  std::ofstream(tmp / "none.jsonl") << "";
  {
    start(level, "none.jsonl", tmp, true);
    play(1.5f);
    const std::string base = "Levels/Level" + std::to_string(level);
    ASSERT_TRUE(shown(base + "/District"));
    for (int other = 1; other <= 6; ++other) {
      GameObject* o = obj("Levels/Level" + std::to_string(other));
      if (other != level) {
        EXPECT_TRUE(!o || o->isDestroyed()) << "level " << other << "'s district is gone";
      }
    }
    GameObject* spawn = obj("Spawns/Level" + std::to_string(level) + "Start");
    GameObject* hero = obj("Heroes/Ranger/Robot");
    ASSERT_TRUE(spawn && hero);
    EXPECT_NEAR(hero->position().y, 0.0f, 0.3f) << "the hero stands on the district's floor";
    EXPECT_LT(glm::length(Vec2(hero->position().x - spawn->position().x, hero->position().z - spawn->position().z)),
              1.5f);

    auto* nav = engine().system<NavSystem>();
    nav->ensureBuilt(engine());
    ASSERT_TRUE(nav->hasMesh());
    for (const std::string& place : places[static_cast<size_t>(level - 1)]) {
      GameObject* to = obj(base + "/" + place);
      ASSERT_TRUE(to) << place;
      EXPECT_GT(nav->pathLength(spawn->position(), to->position()), 0.0f) << "a way from the start to " << place;
    }
    // Another district's start lies off the mesh: only this district was built.
    Vec3 elsewhere = spawn->position() + Vec3{level < 6 ? 400.0f : -400.0f, 0.0f, 0.0f}, out;
    EXPECT_FALSE(nav->samplePosition(elsewhere, 20.0f, out));
    EXPECT_EQ(log->count(LogLevel::Error), 0) << log->dump();
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, GamePlayDistrictTest, ::testing::Range(1, 7));

TEST_F(GamePlaySceneTest, PauseMenuHelpAndExitPanels) {
  start(1, "flow_win_level1.jsonl");
  step(1);
  struct Case {
    const char* press;
    const char* panel;
    bool open;
  } cases[] = {
      {"Canvas/PauseBtn", "Canvas/PauseMenu", true},     {"Canvas/PauseMenu/ResumeBtn", "Canvas/PauseMenu", false},
      {"Canvas/HelpBtn", "Canvas/HelpScreen", true}, {"Canvas/HelpScreen/CloseBtn", "Canvas/HelpScreen", false},
      {"Canvas/ExitBtn", "Canvas/GameExit", true},        {"Canvas/GameExit/NoBtn", "Canvas/GameExit", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.press);
    ASSERT_EQ(UiSystem::clickPath(engine(), c.press), "");
    EXPECT_EQ(shown(c.panel), c.open);
    if (std::string(c.press) == "Canvas/PauseBtn") {
      EXPECT_EQ(engine().time().timeScale(), 0.0f);
    }
  }
  EXPECT_EQ(engine().time().timeScale(), 1.0f);
}

}  // namespace
}  // namespace ts::test

namespace ts::test {
namespace {

// The end panels as drawn by the real renderer on an offscreen surface. With
// TS_FLOW_SHOTS=DIR set the pictures are kept there for a look.
class GamePlayPicturesTest : public FlowTest {};

TEST_F(GamePlayPicturesTest, EndPanelsAreDrawnOverTheLevel) {
  struct Case {
    const char* name;
    int level;
    std::function<void()> end;
    const char* panel;
  } cases[] = {
      {"failure_panel", 2, [] { GameManager::Instance().GameLoose(1); }, "Canvas/LevelFailed"},
      {"win_panel", 1, [] { GameManager::Instance().TaskComplete(); }, "Canvas/LevelComplete"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameManager::resetForNewRun();
    EngineConfig cfg;
    cfg.launch["level"] = c.level;
    cfg.launch["dev"] = true;  // the developer panel's buttons drive these levels
    makeEngine(cfg);
    RenderOptions r;
    r.backend = RenderBackendKind::Offscreen;
    if (!installRender(engine(), r)) GTEST_SKIP() << "no offscreen GL context here: " << log->dump();
    installInput(engine());
    installServices();
    installUi(engine());
    registerAllComponents();  // the street, the heroes and the HUD
    ASSERT_TRUE(engine().scenes().loadNow("GamePlay")) << log->dump();
    step(2);
    c.end();
    play(3.0f);
    ASSERT_TRUE(shown(c.panel));
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(engine().system<Renderer>()->capture(engine(), rgba, w, h));
    ASSERT_EQ(w, 1280);
    ASSERT_EQ(h, 720);
    auto px = [&](int x, int y) {
      const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
      return Vec3(rgba[i], rgba[i + 1], rgba[i + 2]) / 255.0f;
    };
    // Inside the panel, clear of its texts and buttons: the panel's dark blue.
    const Vec3 inside = px(340, 420);
    EXPECT_LT(inside.r, 0.2f);
    EXPECT_LT(inside.g, 0.2f);
    EXPECT_GT(inside.b, inside.r);
    // Its title is drawn in a light colour somewhere across the top band.
    bool title = false;
    for (int x = 400; x < 880 && !title; ++x)
      for (int y = 195; y < 235 && !title; ++y) title = px(x, y).r > 0.8f;
    EXPECT_TRUE(title);
    if (const char* dir = std::getenv("TS_FLOW_SHOTS")) {
      EXPECT_TRUE(engine().system<Renderer>()->captureToPng(engine(), std::string(dir) + "/" + c.name + ".png"));
    }
  }
}

}  // namespace
}  // namespace ts::test
