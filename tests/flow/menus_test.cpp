// The menus scene (data/scenes/Menus.json) through the engine loop: the first launch through
// consent and splash to the main menu, the return from a level straight to the main menu, the
// reset of progress, the back action of every panel, the fader's timing and the scene loader
// buttons.

#include "app/register_all.h"
#include "platform/anim/anim.h"
#include "platform/input/input.h"
#include "platform/render/render.h"
#include "tests/flow/flow_fixture.h"

namespace ts::test {
namespace {

const std::string kMain = "Canvas/MainMenu";
const std::string kLevels = "Canvas/LevelSelection";
const std::string kHeroes = "Canvas/PlayerSelection";

class MenusTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    ASSERT_TRUE(installRender(engine(), RenderOptions{}));
    installInput(engine());
    installUi(engine());
    installAnim(engine());
    registerAllComponents();  // the street, the heroes and the compliance buttons
  }

  // Loads the menus scene as the game does and runs its first frame.
  void arrive() {
    ASSERT_TRUE(engine().scenes().loadNow("Menus")) << log->dump();
    step();
    menus.log = log.get();
  }
  bool click(const std::string& path) {
    GameObject* o = obj(path);
    Button* b = o ? o->getComponent<Button>() : nullptr;
    return b && b->click();
  }
  // The Esc key (the pad's B feeds the same "Cancel").
  void back() {
    Input* in = engine().system<Input>();
    in->setVirtualButton("Cancel", true);
    step(2);
    in->setVirtualButton("Cancel", false);
    step(2);
  }
  // The one panel of the canvas that is on.
  std::string panelShown() {
    std::string on;
    for (GameObject* p : obj("Canvas")->children())
      if (p->activeInHierarchy()) on += (on.empty() ? "" : "+") + p->name();
    return on;
  }

  MenusCalls menus;
};

TEST_F(MenusTest, FirstLaunchPassesConsentAndSplashAndALaterArrivalOpensTheMainMenu) {
  ASSERT_FALSE(std::filesystem::exists(Kiv_SaveLoad::GetSavePath()));
  arrive();
  // Consent passes on at once; the splash holds for its WaitTime (2.5 s).
  EXPECT_EQ(menus.count("GotoConsentMenu"), 1);
  EXPECT_EQ(panelShown(), "SplashScreen");
  EXPECT_TRUE(GameManager::gameStarted);
  step();
  EXPECT_TRUE(log->hasInfo("New Game Creation Successful --> " + Kiv_SaveLoad::GetSavePath())) << log->dump();
  EXPECT_EQ(savedJson()["Level"], 1);
  EXPECT_EQ(savedJson()["Coins"], 0);
  // A desktop keeps the player's frame pacing; the phone values are for the phone.
  EXPECT_EQ(engine().application().vSyncCount, 1);
  EXPECT_EQ(engine().application().targetFrameRate, -1);
  EXPECT_EQ(engine().application().sleepTimeout, -1);

  play(2.3f);
  EXPECT_EQ(panelShown(), "SplashScreen");
  play(0.3f);
  EXPECT_EQ(panelShown(), "MainMenu");
  EXPECT_FALSE(shown(kMain + "/HelpScreen"));
  EXPECT_FALSE(shown(kMain + "/ExitDialogue"));
  EXPECT_EQ(menus.count(), 3);
  EXPECT_EQ(log->count(LogLevel::Error), 0) << log->dump();

  // Back from a level (game time stopped by its end panel): the main menu at once.
  engine().time().setTimeScale(0.0f);
  menus.mark();
  arrive();
  EXPECT_EQ(panelShown(), "MainMenu");
  EXPECT_EQ(menus.count(), 1);
  EXPECT_EQ(menus.count("GotoMainMenu"), 1);
  EXPECT_EQ(engine().time().timeScale(), 1.0f);
  play(3.0f);
  EXPECT_EQ(panelShown(), "MainMenu");
}

TEST_F(MenusTest, ThePhoneRunsTheSplashUnthrottled) {
  engine().application().setPlatform(Platform::Android);
  arrive();
  step();
  EXPECT_EQ(engine().application().vSyncCount, 0);
  EXPECT_EQ(engine().application().targetFrameRate, 300);
}

TEST_F(MenusTest, ResetProgressAsksFirstThenStartsANewGame) {
  SaveData::Instance.set(std::make_shared<SaveData>(false, 5, 700, 3000, std::vector<PlayerSaveableAttributes>{}));
  Kiv_SaveLoad::SaveProgress();
  SaveData::Instance.reset();
  GameManager::gameStarted = true;
  arrive();
  step();
  EXPECT_EQ(text(kMain + "/Coins/Value"), "700");

  ASSERT_TRUE(click(kMain + "/ResetBtn"));
  EXPECT_TRUE(shown(kMain + "/ResetDialogue"));
  ASSERT_TRUE(click(kMain + "/ResetDialogue/Box/NoBtn"));
  EXPECT_FALSE(shown(kMain + "/ResetDialogue"));
  EXPECT_EQ(savedJson()["Coins"], 700) << "kept";

  log->clear();
  ASSERT_TRUE(click(kMain + "/ResetBtn"));
  ASSERT_TRUE(click(kMain + "/ResetDialogue/Box/YesBtn"));
  EXPECT_EQ(savedJson()["Level"], 1);
  EXPECT_EQ(savedJson()["Coins"], 0);
  EXPECT_EQ(savedJson()["XP"], 0);
  EXPECT_EQ(SaveData::Instance->Coins, 0);
  EXPECT_TRUE(log->hasInfo("New Game Creation Successful --> " + Kiv_SaveLoad::GetSavePath())) << log->dump();
  EXPECT_FALSE(shown(kMain + "/ResetDialogue"));
  EXPECT_EQ(text(kMain + "/Coins/Value"), "0");
}

TEST_F(MenusTest, BackLeavesEachPanelTheWayItCame) {
  GameManager::gameStarted = true;
  arrive();
  MenusController* m = MenusController::Instance();
  ASSERT_NE(m, nullptr);
  struct Case {
    const char* name;
    std::function<void()> reach;
    std::string before, after;  // the panel on before and after one back step
    std::string closed;         // a dialog the step closes ("" none)
    std::string opened;         // a dialog the step opens ("" none)
  };
  const Case cases[] = {
      {"main menu", [&] { m->GotoMainMenu(); }, "MainMenu", "MainMenu", "", kMain + "/ExitDialogue"},
      {"quit dialog", [&] { m->GotoMainMenu(); click(kMain + "/Buttons/ExitBtn"); }, "MainMenu", "MainMenu",
       kMain + "/ExitDialogue", ""},
      {"help", [&] { m->GotoMainMenu(); click(kMain + "/Buttons/HelpBtn"); }, "MainMenu", "MainMenu",
       kMain + "/HelpScreen", ""},
      {"level selection", [&] { m->GotoLevelSelection(); }, "LevelSelection", "MainMenu", "", ""},
      {"hero selection", [&] { m->GotoPlayerSelection(); }, "PlayerSelection", "LevelSelection", "", ""},
      {"buy dialog", [&] { m->GotoPlayerSelection(); step(); obj(kHeroes + "/BuyDialog")->setActive(true); },
       "PlayerSelection", "PlayerSelection", kHeroes + "/BuyDialog", ""},
      {"settings from the main menu", [&] { m->GotoMainMenu(); click(kMain + "/Buttons/SettingsBtn"); },
       "SettingsMenu", "MainMenu", "", ""},
      {"settings from level selection", [&] { m->GotoLevelSelection(); m->GotoSettings(); }, "SettingsMenu",
       "LevelSelection", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.reach();
    step(2);
    EXPECT_EQ(panelShown(), c.before);
    if (!c.closed.empty()) { EXPECT_TRUE(shown(c.closed)); }
    if (!c.opened.empty()) { EXPECT_FALSE(shown(c.opened)); }
    back();
    EXPECT_EQ(panelShown(), c.after);
    if (!c.closed.empty()) { EXPECT_FALSE(shown(c.closed)); }
    if (!c.opened.empty()) { EXPECT_TRUE(shown(c.opened)); }
  }
  // The settings screen's Back button goes where it came from too.
  m->GotoLevelSelection();
  m->GotoSettings();
  ASSERT_TRUE(click("Canvas/SettingsMenu/Window/BackBtn"));
  EXPECT_EQ(panelShown(), "LevelSelection");
  EXPECT_EQ(log->count(LogLevel::Error), 0) << log->dump();
}

TEST_F(MenusTest, BackIsOneStepAFrame) {
  GameManager::gameStarted = true;
  arrive();
  MenusController::Instance()->GotoPlayerSelection();
  step();
  // The panel's Back button and the key in the same frame: level selection, not the main menu.
  ASSERT_TRUE(click(kHeroes + "/BackBtn"));
  MenusController::Instance()->Back();
  EXPECT_EQ(panelShown(), "LevelSelection");
}

// A fader over a plain scene: its image, and a Fader button.
constexpr const char* kFaderScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
    {"name": "Fader", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
      {"type": "Image", "fields": {"color": [0, 0, 0, 1], "raycastTarget": false}},
      {"type": "ScreenFader"}, {"type": "Fader"}]}]}]})";

TEST_F(MenusTest, StartFaderCoversTheScreenFromTwoAndAHalfToThreeAndAHalfSeconds) {
  ASSERT_TRUE(loadSceneText(kFaderScene));
  step();
  ScreenFader* f = ScreenFader::Instance();
  ASSERT_NE(f, nullptr);
  Image* img = obj("Canvas/Fader")->getComponent<Image>();
  EXPECT_FALSE(img->enabled()) << "the fader starts clear";

  obj("Canvas/Fader")->getComponent<Fader>()->StartFader();
  EXPECT_TRUE(img->enabled());
  EXPECT_EQ(img->alpha(), 0.0f);
  play(1.25f);
  EXPECT_NEAR(img->alpha(), 0.5f, 0.02f) << "half-way in";
  play(1.3f);  // 2.55 s
  EXPECT_TRUE(img->enabled());
  EXPECT_EQ(img->alpha(), 1.0f);
  play(0.9f);  // 3.45 s
  EXPECT_TRUE(img->enabled());
  EXPECT_EQ(img->alpha(), 1.0f) << "held until 3.5 s";
  play(0.3f);  // 3.75 s
  EXPECT_LT(img->alpha(), 1.0f);
  EXPECT_GT(img->alpha(), 0.8f);
  play(2.3f);  // 6.05 s
  EXPECT_FALSE(img->enabled()) << "clear again";
  EXPECT_EQ(img->alpha(), 0.0f);

  // The action between the halves runs once, while the screen is covered; the end call after.
  int between = 0, ended = 0;
  f->FadeInOut(2.0f, 0.5f, [&] { ++between; EXPECT_EQ(img->alpha(), 1.0f); }, [&] { ++ended; });
  play(1.45f);
  EXPECT_EQ(between, 0);
  play(0.1f);
  EXPECT_EQ(between, 1);
  EXPECT_EQ(ended, 0);
  play(1.1f);
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(img->enabled());
}

TEST_F(MenusTest, SceneLoaderLoadsByBuildIndexAndRefusesAnIndexOutsideTheList) {
  ASSERT_TRUE(loadSceneText(R"({"objects": [{"name": "Loader", "components": [{"type": "SceneLoader"}]}]})"));
  step();
  const int scenes = static_cast<int>(engine().project().scenes().size());
  ASSERT_LT(scenes, 5) << "the test needs an index past the list";
  Component* loader = obj("Loader")->getComponentByTypeName("SceneLoader");
  loader->callOperation("LoadScene4");
  step();
  EXPECT_EQ(log->count(LogLevel::Error), 1) << log->dump();
  EXPECT_TRUE(log->hasError("SceneLoader on \"Loader\": LoadScene4: the project lists " + std::to_string(scenes) +
                            " scene(s)"));
  EXPECT_NE(obj("Loader"), nullptr) << "nothing was loaded";
  EXPECT_EQ(engine().scenes().failedLoads(), 0);

  loader->callOperation("LoadScene2");
  step();
  EXPECT_EQ(engine().scenes().activeSceneName(), engine().project().scenes()[2]);
}

}  // namespace
}  // namespace ts::test
