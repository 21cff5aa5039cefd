// The tutorial, the typed level intro and the special button's recharge through the engine
// loop, each on a small scene of its own: the order of the tutorial's steps and its one
// objective report, steps while game time stands still, the intro's timing and its faults,
// the recharge's steps, a restart, a button hidden while it recharges, and its banner request.

#include "ads/ads.h"
#include "platform/input/input.h"
#include "platform/interop/interop.h"
#include "tests/flow/flow_fixture.h"

namespace ts::test {
namespace {

Json node(const std::string& name, bool active = true, Json children = Json::array(), Json comps = Json::array()) {
  comps.insert(comps.begin(), Json{{"type", "RectTransform"}});
  Json o = {{"name", name}, {"components", comps}, {"children", children}};
  if (!active) o["active"] = false;
  return o;
}

Json canvas(Json children) {
  return {{"name", "Canvas"},
          {"components", Json::array({{{"type", "RectTransform"}}, {{"type", "Canvas"}}})},
          {"children", children}};
}

class TutorialTest : public FlowTest {
 protected:
  // Three messages in a panel, two pointers shown for the whole tutorial, and a watcher
  // that takes step 2 on a press of "Jump".
  static Json tutorialObjects(Json instruction = Json::array({"Canvas/Panel/M1", "Canvas/Panel/M2", "Canvas/Panel/M3"})) {
    Json ui = canvas(Json::array({node("Panel", false, Json::array({node("M1", false), node("M2", false), node("M3", false)})),
                                  node("Arrow", false), node("Keys", false)}));
    Json tutorial = {
        {"name", "Tutorial"},
        {"components", Json::array({{{"type", "GameTutorial"},
                                     {"fields", {{"Instruction", instruction},
                                                 {"MsgPanel", "Canvas/Panel"},
                                                 {"UI", Json::array({"Canvas/Arrow", "Canvas/Keys"})}}}}})},
        {"children", Json::array({{{"name", "Jump"},
                                   {"components", Json::array({{{"type", "TutorialInput"},
                                                                {"fields", {{"tutorial", "Tutorial"}, {"step", 2},
                                                                            {"buttonName", "Jump"}}}}})}}})}};
    return Json::array({ui, tutorial});
  }
  void loadTutorial(Json instruction = Json::array({"Canvas/Panel/M1", "Canvas/Panel/M2", "Canvas/Panel/M3"})) {
    ASSERT_TRUE(loadSceneText(Json{{"objects", tutorialObjects(instruction)}}.dump()));
    step();
  }
  GameTutorial* tutorial() { return obj("Tutorial")->getComponent<GameTutorial>(); }
  bool on(const std::string& path) { return obj(path)->activeSelf(); }
  // Presses and lets go of a virtual button over two frames.
  void press(const char* button) {
    engine().system<Input>()->setVirtualButton(button, true);
    step();
    engine().system<Input>()->setVirtualButton(button, false);
    step();
  }
};

TEST_F(TutorialTest, ThreeMessagesInOrderEndWithOneObjectiveReport) {
  GameManager::Instance().Objectives = 5;
  loadTutorial();
  GameTutorial* t = tutorial();
  EXPECT_TRUE(shown("Canvas/Panel"));
  EXPECT_TRUE(shown("Canvas/Panel/M1"));
  EXPECT_TRUE(shown("Canvas/Arrow") && shown("Canvas/Keys"));
  EXPECT_EQ(t->messageUp(), 1);

  t->ShowInstruction(2);  // early: message 1 is up
  EXPECT_TRUE(shown("Canvas/Panel/M1"));
  EXPECT_EQ(t->messageUp(), 1);

  t->ShowInstruction(1);
  EXPECT_FALSE(shown("Canvas/Panel"));
  EXPECT_FALSE(on("Canvas/Panel/M1"));
  // Inside the pause before message 2: the same step again, and the next one, do nothing.
  t->ShowInstruction(1);
  t->ShowInstruction(2);
  play(0.05f);
  EXPECT_FALSE(on("Canvas/Panel/M2"));
  play(0.1f);
  EXPECT_TRUE(shown("Canvas/Panel/M2"));
  EXPECT_EQ(t->messageUp(), 2);
  EXPECT_EQ(log->count(LogLevel::Info, "Tutorial step 1 of 3 done"), 1);
  EXPECT_EQ(log->count(LogLevel::Info, "Tutorial step 2 of 3 done"), 0);

  t->ShowInstruction(2);
  play(0.15f);
  EXPECT_TRUE(shown("Canvas/Panel/M3"));
  EXPECT_EQ(GameManager::Instance().Objectives, 5) << "only the last step reports";
  t->ShowInstruction(3);
  play(0.15f);
  EXPECT_EQ(GameManager::Instance().Objectives, 4);
  EXPECT_FALSE(shown("Canvas/Panel"));
  EXPECT_FALSE(on("Canvas/Panel/M3"));
  EXPECT_FALSE(on("Canvas/Arrow") || on("Canvas/Keys"));
  t->ShowInstruction(3);
  play(0.2f);
  EXPECT_EQ(GameManager::Instance().Objectives, 4) << "the tutorial reports once";
  EXPECT_EQ(log->count(LogLevel::Warning), 0) << log->dump();
}

TEST_F(TutorialTest, NothingCountsWhileGameTimeStandsStill) {
  installInput(engine());
  loadTutorial();
  GameTutorial* t = tutorial();
  t->ShowInstruction(1);
  play(0.15f);
  ASSERT_EQ(t->messageUp(), 2);
  // The pause menu stops game time: a press behind it must not start the game again.
  engine().time().setTimeScale(0.0f);
  press("Jump");
  EXPECT_EQ(t->messageUp(), 2);
  EXPECT_EQ(engine().time().timeScale(), 0.0f);
  engine().time().setTimeScale(1.0f);
  press("Jump");
  EXPECT_EQ(t->messageUp(), 0) << "the watcher takes step 2 once the game runs";
}

TEST_F(TutorialTest, AStepAfterTheLevelEndedLeavesTheEndPanelAlone) {
  Json scene = fixtureScene();
  for (Json& o : tutorialObjects()) {
    if (o["name"] == "Canvas") {
      for (Json& root : scene["objects"])
        if (root["name"] == "Canvas")
          for (Json& c : o["children"]) root["children"].push_back(c);
    } else {
      scene["objects"].push_back(o);
    }
  }
  GameManager::Instance().CurrentLevel = 1;
  ASSERT_TRUE(loadSceneText(scene.dump())) << log->dump();
  step(2);
  GameManager::Instance().TaskComplete();  // the level is won another way
  play(4.0f);
  ASSERT_EQ(engine().time().timeScale(), 0.0f) << "the end routine stopped game time";
  tutorial()->ShowInstruction(1);
  EXPECT_EQ(engine().time().timeScale(), 0.0f);
  EXPECT_TRUE(on("Canvas/Panel/M1"));
  EXPECT_EQ(log->count(LogLevel::Warning, "late report"), 0) << "no second objective report";
}

TEST_F(TutorialTest, BadStepsAndAnEmptyListAreReported) {
  loadTutorial();
  tutorial()->ShowInstruction(4);
  tutorial()->ShowInstruction(0);
  EXPECT_TRUE(log->hasWarning(
      "GameTutorial on \"Tutorial\": ShowInstruction(4): field \"Instruction\" has 3 message(s); nothing done"));
  EXPECT_TRUE(log->hasWarning("ShowInstruction(0)"));
  EXPECT_EQ(tutorial()->messageUp(), 1);

  log->clear();
  loadTutorial(Json::array());
  EXPECT_TRUE(log->hasWarning("GameTutorial on \"Tutorial\": field \"Instruction\" is empty"));
  EXPECT_FALSE(shown("Canvas/Panel"));
  EXPECT_FALSE(on("Canvas/Arrow"));
  EXPECT_EQ(tutorial()->messageUp(), 0);
}

// ---- The level intro ----

class IntroTest : public FlowTest {
 protected:
  void loadIntro(int level, Json texts, float letterPause = -1.0f) {
    GameManager::Instance().CurrentLevel = level;
    Json fields = {{"sound", "Click"}, {"Instruction", texts}, {"insTructionText", "Canvas/Intro/Text"}};
    if (letterPause >= 0.0f) fields["letterPause"] = letterPause;
    Json intro = node("Intro", true, Json::array({node("Text", true, Json::array(), Json::array({{{"type", "Text"}}}))}),
                      Json::array({{{"type", "AutoType"}, {"fields", fields}}}));
    Json click = {{"name", "Click"},
                  {"components", Json::array({{{"type", "AudioSource"},
                                               {"fields", {{"clip", "sfx/type_click"}, {"playOnStart", false}}}}})}};
    ASSERT_TRUE(loadSceneText(Json{{"objects", Json::array({canvas(Json::array({intro})), click})}}.dump()));
  }
};

TEST_F(IntroTest, TheLevelsTextIsTypedAtItsPaceAndThePanelGoes) {
  // Level 2 of three texts, at the default second per letter; times in game seconds from
  // the first frame.
  loadIntro(2, Json::array({"One", "Hi", "Three"}));
  struct Sample {
    float at;
    const char* label;
    bool panel;
  } samples[] = {{0.5f, "", true}, {0.95f, "", true}, {1.05f, "H", true}, {1.95f, "H", true},
                 {2.05f, "Hi", true}, {4.45f, "Hi", true}, {4.6f, "Hi", false}};
  float now = 0.0f;
  for (const Sample& s : samples) {
    SCOPED_TRACE(s.at);
    play(s.at - now);
    now = s.at;
    EXPECT_EQ(text("Canvas/Intro/Text"), s.label);
    EXPECT_EQ(shown("Canvas/Intro"), s.panel);
  }
  EXPECT_EQ(log->count(LogLevel::Warning), 0) << log->dump();
}

TEST_F(IntroTest, ALetterOutsideAsciiIsOneStep) {
  loadIntro(1, Json::array({"\xC3\x89t\xC3\xA9"}), 0.5f);  // "Été"
  play(1.05f);
  EXPECT_EQ(text("Canvas/Intro/Text"), "\xC3\x89");
  play(0.5f);
  EXPECT_EQ(text("Canvas/Intro/Text"), "\xC3\x89t");
  play(0.5f);
  EXPECT_EQ(text("Canvas/Intro/Text"), "\xC3\x89t\xC3\xA9");
}

TEST_F(IntroTest, ALevelWithoutTextHidesThePanelWithAWarning) {
  loadIntro(3, Json::array({"One", "Two"}));
  step();
  EXPECT_TRUE(log->hasWarning("AutoType on \"Canvas/Intro\": field \"Instruction\" has no text for level 3 (2 entries)"));
  EXPECT_FALSE(shown("Canvas/Intro"));
  EXPECT_EQ(text("Canvas/Intro/Text"), "");
}

// ---- The special button's recharge ----

class RechargeTest : public FlowTest {
 protected:
  void loadButton(float delay) {
    Json special = node("Special", true,
                        Json::array({node("Recharge", true, Json::array(),
                                          Json::array({{{"type", "Image"},
                                                        {"enabled", false},
                                                        {"fields", {{"type", "Filled"}, {"fillMethod", "Radial360"}}}}}))}),
                        Json::array({{{"type", "Image"}},
                                     {{"type", "Button"}},
                                     {{"type", "CountDown"},
                                      {"fields", {{"delay", delay},
                                                  {"FillImage", "Canvas/Special/Recharge"},
                                                  {"SpecialButton", "Canvas/Special"}}}}}));
    ASSERT_TRUE(loadSceneText(Json{{"objects", Json::array({canvas(Json::array({special}))})}}.dump()));
    step();
  }
  CountDown* countDown() { return obj("Canvas/Special")->getComponent<CountDown>(); }
  Image* fill() { return obj("Canvas/Special/Recharge")->getComponent<Image>(); }
  bool usable() { return obj("Canvas/Special")->getComponent<Button>()->interactable; }
};

TEST_F(RechargeTest, TenSecondsInStepsOfOneSecond) {
  loadButton(1.0f);
  countDown()->StartTimer(10.0f);
  EXPECT_FALSE(usable());
  EXPECT_TRUE(fill()->enabled());
  EXPECT_FLOAT_EQ(fill()->fillAmount, 1.0f);
  // Half-way through each second the overlay has lost one tenth more.
  play(0.5f);
  for (int k = 1; k <= 9; ++k) {
    SCOPED_TRACE(k);
    play(1.0f);
    EXPECT_NEAR(fill()->fillAmount, 1.0f - 0.1f * static_cast<float>(k), 1e-4f);
    EXPECT_FALSE(usable());
  }
  play(1.0f);  // 10.5 s
  EXPECT_TRUE(usable());
  EXPECT_FALSE(fill()->enabled());
  EXPECT_FLOAT_EQ(fill()->fillAmount, 1.0f);
  EXPECT_EQ(countDown()->CurrentTime, 0.0f);
}

TEST_F(RechargeTest, ASecondStartBeginsAgainAndAHiddenButtonKeepsCounting) {
  loadButton(0.1f);
  countDown()->StartTimer(2.0f);
  play(1.5f);
  countDown()->StartTimer(2.0f);
  play(1.0f);
  EXPECT_FALSE(usable()) << "the recharge started over";
  EXPECT_NEAR(fill()->fillAmount, 0.5f, 0.051f) << "one recharge counts, not two at once";
  play(1.1f);
  EXPECT_TRUE(usable());

  // Hidden with its control group for a second and a half of a two-second recharge, then
  // shown: the time it was away counts.
  countDown()->StartTimer(2.0f);
  play(0.25f);
  obj("Canvas/Special")->setActive(false);
  play(1.5f);
  obj("Canvas/Special")->setActive(true);
  step();
  EXPECT_NEAR(fill()->fillAmount, 0.15f, 0.051f);
  play(0.4f);
  EXPECT_TRUE(usable());
  EXPECT_FALSE(fill()->enabled());
}

TEST_F(RechargeTest, ABadStepIsReportedAndTheDefaultUsed) {
  loadButton(0.0f);
  countDown()->StartTimer(1.0f);
  EXPECT_TRUE(log->hasWarning("CountDown on \"Canvas/Special\": field \"delay\" is 0; a step of 0.1 s is used"));
  play(1.1f);
  EXPECT_TRUE(usable()) << "the recharge still ends";
}

// With the ad layer on channel OPPO, answered by the simulated SDK: the gameplay screen's
// banner goes up when the recharge button is created.
TEST_F(RechargeTest, CreatingTheButtonShowsTheBanner) {
  registerAdsComponents();
  EngineConfig c;
  c.launch["channel"] = "OPPO";
  makeEngine(c);
  installServices();
  installInterop(engine(), "sim");
  SimAdSdk* sim = findSimAdSdk(engine());
  ASSERT_NE(sim, nullptr);
  sim->showFrames = false;
  installAds(engine());
  sim->clearCalls();
  loadButton(0.1f);
  int shows = 0;
  for (const auto& call : sim->calls()) shows += call.method == "showNativeBanner";
  EXPECT_EQ(shows, 1);
}

}  // namespace
}  // namespace ts::test
