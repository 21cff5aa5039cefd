// The shipped scenes' modal panels through the real pointer hit test: nothing beneath an
// open pause, help or exit panel (or an ad notice) takes a click, and a second panel does
// not open over the first. The pause menu driven by keys while the HUD stays out of
// navigation, and the gameplay screen in Chinese.

#include <gtest/gtest.h>

#include "app/register_all.h"
#include "ads/ads.h"
#include "flow/flow.h"
#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/interop/interop.h"
#include "platform/render/render.h"
#include "platform/social/social.h"
#include "platform/ui/ui.h"
#include "tests/support/test_engine.h"

namespace ts::test {
namespace {

// Drives whole game scenes through injected pointer presses, keys and direct controller calls,
// then checks which panels are up. A test begins with start, which builds a fresh engine, installs
// the systems on it and loads the scene; ui points into that engine, so it is null before start
// and changes with each call. Objects are named by scene path, and a path that find does not
// resolve counts as not shown. The fixture also resets the game state and language, which are
// reached through static calls and would otherwise carry over from one test to the next.
class SceneModalTest : public EngineTest {
 protected:
  void SetUp() override {
    registerAllComponents();
    GameManager::resetForNewRun();
    resetAllSingles();
    EngineTest::SetUp();
  }
  void TearDown() override {
    Localization::setLanguage("en");
    EngineTest::TearDown();
    GameManager::resetForNewRun();
  }
  // Returns void because the ASSERT macros inside need it. makeEngine replaces the engine, so
  // every install has to come after it and before the scene loads.
  void start(const std::string& scene, int level = 1) {
    EngineConfig cfg;
    cfg.launch["level"] = level;
    cfg.launch["dev"] = true;  // the developer panel's buttons drive these levels
    makeEngine(cfg);
    ASSERT_TRUE(installRender(engine(), RenderOptions{}));
    installInput(engine());
    installAudio(engine(), true);
    installSocial(engine(), LocalGamesServiceOptions{0.0f});
    ui = &installUi(engine());
    installInterop(engine(), "none");
    installAds(engine());
    ASSERT_TRUE(engine().scenes().loadNow(scene)) << log->dump();
    step(2);
  }
  // A real press and release over the middle of the object at `path` (which must be on).
  void tapOn(const std::string& path) {
    GameObject* o = world().find(path);
    ASSERT_NE(o, nullptr) << path;
    // The rectangle is x, y, width, height: one at (100, 200) sized 80 by 40 is tapped at (140,
    // 220). Only the point is injected, so whatever lies on top there receives the press, not
    // necessarily the object at path.
    const Vec4 r = o->getComponent<RectTransform>()->screenRect();
    const Vec2 p(r.x + r.z * 0.5f, r.y + r.w * 0.5f);
    // Press and release each get their own frame, so the UI sees the button go down and then up.
    ui->injectPointer(p, true);
    step();
    ui->injectPointer(p, false);
    step();
  }
  bool shown(const std::string& path) { return world().find(path) != nullptr; }
  UiSystem* ui = nullptr;
};

TEST_F(SceneModalTest, NothingBehindTheOpenPausePanelTakesAClick) {
  start("GamePlay");
  ASSERT_TRUE(shown("Heroes/Ranger/Robot"));
  // The baseline for the taps below: the count must stay 1 while paused and fall to 0 after
  // resuming.
  ASSERT_EQ(GameManager::Instance().Objectives, 1);
  tapOn("Canvas/PauseBtn");
  ASSERT_TRUE(shown("Canvas/PauseMenu"));
  // Scaled time stands still, but step still runs frames, so the taps that follow are processed.
  EXPECT_EQ(engine().time().timeScale(), 0.0f);

  tapOn("Canvas/Buttons/SwapBtn");
  EXPECT_TRUE(shown("Heroes/Ranger/Robot")) << "the swap button is beneath the pause panel";
  EXPECT_FALSE(shown("Heroes/Bulwark/Robot"));
  tapOn("Canvas/Demo/ObjectiveBtn");
  EXPECT_EQ(GameManager::Instance().Objectives, 1) << "the debug objective button is beneath it too";
  tapOn("Canvas/ExitBtn");
  tapOn("Canvas/HelpBtn");
  EXPECT_FALSE(shown("Canvas/GameExit"));
  EXPECT_FALSE(shown("Canvas/HelpScreen"));

  // Resumed, the same buttons work again.
  tapOn("Canvas/PauseMenu/ResumeBtn");
  EXPECT_FALSE(shown("Canvas/PauseMenu"));
  EXPECT_EQ(engine().time().timeScale(), 1.0f);
  // This repeat shows that the earlier taps were aimed correctly and that the panel alone held
  // them back.
  tapOn("Canvas/Buttons/SwapBtn");
  EXPECT_TRUE(shown("Heroes/Bulwark/Robot"));
  tapOn("Canvas/Demo/ObjectiveBtn");
  EXPECT_EQ(GameManager::Instance().Objectives, 0);
}

TEST_F(SceneModalTest, ThePauseMenuIsDrivenByKeysWhileTheHudIsLeftToItsOwn) {
  start("GamePlay");
  Input* in = engine().system<Input>();
  // The key is released for a frame after being held for one, so repeated calls count as separate
  // presses.
  auto press = [&](Key k) {
    in->setKey(k, true);
    step();
    in->setKey(k, false);
    step();
  };
  // Gives an empty string both when no button has the focus and when the focus exists but is not
  // being shown.
  auto focus = [&]() -> std::string {
    Button* b = ui->focusedButton();
    return b && ui->focusShown() ? b->gameObject().path() : "";
  };
  EXPECT_TRUE(ui->navTargets().empty()) << "during play no HUD button can take the focus";
  press(Key::UpArrow);
  press(Key::Return);
  EXPECT_EQ(focus(), "");
  EXPECT_FALSE(shown("Canvas/PauseMenu"));

  // The pointer opens the menu, so no arrow key has been used in it yet; the first DownArrow lands
  // on Resume.
  tapOn("Canvas/PauseBtn");
  ASSERT_TRUE(shown("Canvas/PauseMenu"));
  press(Key::DownArrow);
  EXPECT_EQ(focus(), "Canvas/PauseMenu/ResumeBtn");
  // Three steps down from Resume reach Menu, and the three steps up below return to Resume, which
  // is the button Return then presses.
  press(Key::DownArrow);
  press(Key::DownArrow);
  press(Key::DownArrow);
  EXPECT_EQ(focus(), "Canvas/PauseMenu/MenuBtn");
  press(Key::UpArrow);
  press(Key::UpArrow);
  press(Key::UpArrow);
  press(Key::Return);
  EXPECT_FALSE(shown("Canvas/PauseMenu")) << "Submit pressed Resume";
  EXPECT_EQ(engine().time().timeScale(), 1.0f);
  EXPECT_EQ(focus(), "");
}

TEST_F(SceneModalTest, TheGameplayScreenReadsInChinese) {
  start("GamePlay");
  // What a label says and shows ("?" for a label that is not on screen).
  struct Shown {
    // text is the string stored in the label, which stays the lookup key; shownText is what the
    // current language makes of it.
    std::string text, shownText;
  };
  auto label = [&](const std::string& path) -> Shown {
    GameObject* o = world().find(path);
    Text* t = o ? o->getComponent<Text>() : nullptr;
    // A lambda that returns a value cannot use ASSERT, so a missing label is recorded here and the
    // placeholder below avoids the null pointer.
    EXPECT_NE(t, nullptr) << path;
    return t ? Shown{t->text, t->shownText()} : Shown{"?", "?"};
  };
  // Read before the language changes, to serve as the key for tr and as the English text to
  // compare with.
  const std::string instruction = label("Canvas/Instruction").text;
  ASSERT_FALSE(instruction.empty());
  ASSERT_TRUE(Localization::setLanguage("zh"));
  EXPECT_EQ(label("Canvas/Instruction").shownText, Localization::tr(instruction));
  // The equality above would also hold if tr handed back its own input, so this demands a real
  // translation.
  EXPECT_NE(label("Canvas/Instruction").shownText, instruction) << "the level's objective has an entry";
  EXPECT_EQ(label("Canvas/HelpBtn/Label").shownText, "帮助");
  EXPECT_EQ(label("Canvas/PauseBtn/Label").shownText, "II") << "a symbol stays";
  // No frame is run between a language change and the next read, so shownText must follow the
  // language at once.
  Localization::setLanguage("en");
  EXPECT_EQ(label("Canvas/HelpBtn/Label").shownText, "Help");
}

TEST_F(SceneModalTest, APanelOpenedFromCodeWhileAnotherIsUpStaysClosed) {
  start("GamePlay");
  Kiv_GameController* gc = GameManager::controller();
  ASSERT_NE(gc, nullptr);
  // One row: show and hide drive the panel that is up, and other tries to open the panel at
  // refused over it.
  struct Case {
    const char* up;
    void (Kiv_GameController::*show)();
    void (Kiv_GameController::*hide)();
    const char* refused;
    void (Kiv_GameController::*other)();
  };
  using C = Kiv_GameController;
  // The rows form a ring, so each of the three panels is once the one that is up and once the one
  // refused.
  const Case cases[] = {
      {"Canvas/PauseMenu", &C::ShowPause, &C::HidePause, "Canvas/HelpScreen", &C::ShowHelp},
      {"Canvas/HelpScreen", &C::ShowHelp, &C::HideHelp, "Canvas/GameExit", &C::ShowExit},
      {"Canvas/GameExit", &C::ShowExit, &C::HideExit, "Canvas/PauseMenu", &C::ShowPause},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.up);
    (gc->*c.show)();
    (gc->*c.other)();
    EXPECT_TRUE(shown(c.up));
    EXPECT_FALSE(shown(c.refused));
    // Each row names a different pair, so a warning left in the log by an earlier row cannot
    // satisfy this check.
    EXPECT_TRUE(log->hasWarning(std::string("modal panel \"") + c.refused + "\" opened while \"" + c.up + "\" is up"))
        << log->dump();
    (gc->*c.hide)();
    EXPECT_FALSE(shown(c.up));
    // Also shows that the refused panel was not kept back to open once the first one closed.
    EXPECT_EQ(ui->modalPanelUp(), nullptr) << "closing the first panel leaves nothing up";
  }
}

TEST_F(SceneModalTest, AnAdNoticeHoldsThePointerAndTheOtherNoticeWaits) {
  start("VornTestAds");
  GameObject* tools = world().find("VornTools");
  ASSERT_NE(tools, nullptr);
  tools->sendMessage("ShowPrivacyPolicy");
  VornTools* t = tools->getComponent<VornTools>();
  ASSERT_TRUE(t->privacyPolicyObj && t->privacyPolicyObj->activeInHierarchy());
  step();
  // The test screen's banner button lies beneath the notice.
  GameObject* banner = world().findFirst<VornTestAds>()->nativeBanner.get();
  // Switched off first so that a tap getting through would show as the banner turning on.
  banner->setActive(false);
  tapOn("VornTestAds/BtnShowNativeBanner");
  EXPECT_FALSE(banner->activeSelf());
  tools->sendMessage("ShowAgeAppropriateTips");
  // The notice object may be null or merely inactive; either counts as not shown.
  EXPECT_FALSE(t->AgeAppropriateTipsObj && t->AgeAppropriateTipsObj->activeInHierarchy());
  EXPECT_EQ(log->count(LogLevel::Warning, "modal panel \"VornTools/VornAgeAppropriateTips\" opened while \"VornTools/VornPrivacyPolicy\" is up"), 1)
      << log->dump();
  // Closed, the notice gives the screen back.
  tapOn("VornTools/VornPrivacyPolicy/Panel/Close");
  EXPECT_FALSE(t->privacyPolicyObj->activeSelf());
  tapOn("VornTestAds/BtnShowNativeBanner");
  // The same tap that did nothing under the notice now works, so the notice was what blocked it.
  EXPECT_TRUE(banner->activeSelf());
  tools->sendMessage("ShowAgeAppropriateTips");
  EXPECT_TRUE(t->AgeAppropriateTipsObj && t->AgeAppropriateTipsObj->activeInHierarchy());
}

}  // namespace
}  // namespace ts::test
