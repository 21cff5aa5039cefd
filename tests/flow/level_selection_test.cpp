// The level-selection panel through the engine loop, with the ad layer on channel OPPO
// answered by the simulated SDK: the buttons taken from the panel and ordered by number,
// the lock rules with saved progress, a press moving on to hero selection, the unlock of
// every level by a rewarded video, and bad panel data.

#include "ads/ads.h"
#include "platform/input/input.h"
#include "platform/interop/interop.h"
#include "tests/flow/flow_fixture.h"

namespace ts::test {
namespace {

// Builds a small menus scene as JSON from a PanelSpec, loads it into an engine with simulated ads
// and checks what Kiv_LevelSelection makes of its buttons. Tests go through open, which loads the
// scene, runs one frame and sets the mark from which menus counts requests. Results are read from
// GameManager, SaveData, the save file and the log. saveProgress has to run before open, because
// the panel takes its progress from the file while opening. A video finishes only as frames run,
// so the video tests step the engine for fixed spans and check between them.
struct PanelSpec {
  std::vector<std::string> buttons;  // object names under LevelsPanel, in hierarchy order
  bool locked = false;
  int playable = 6;
  bool loadingSequence = false;
  bool levelsPanel = true;  // the field is set
  bool menus = true;        // the scene has a menus controller
};

// Button has to stay third in this list: sceneOf writes the unlock button's click action into
// components[2].
Json button(const std::string& name) {
  return {{"name", name}, {"components", Json::array({{{"type", "RectTransform"}}, {{"type", "Image"}}, {{"type", "Button"}}})}};
}

Json sceneOf(const PanelSpec& p) {
  Json levels = Json::array();
  for (const std::string& n : p.buttons) levels.push_back(button(n));
  Json unlockBtn = button("Unlock");
  // The click is wired as scene data, so pressing Unlock runs the operation UnlockAllLevels by
  // name with argument 0, not a listener added by the test.
  unlockBtn["components"][2]["fields"] = {
      {"onClick", Json::array({{{"target", "Canvas/LevelSelection"}, {"component", "Kiv_LevelSelection"},
                                {"op", "UnlockAllLevels"}, {"arg", 0}}})}};
  // References are written as scene paths. With levelsPanel false the field is a JSON null, which
  // the panel reports as not set, although the LevelsPanel object itself is still in the scene.
  Json fields = {{"Locked", p.locked},
                 {"PlayableLevels", p.playable},
                 {"LoadingScreen", "Canvas/LevelSelection/Loading"},
                 {"LevelsPanel", p.levelsPanel ? Json("Canvas/LevelSelection/LevelsPanel") : Json()},
                 {"unlock", "Canvas/LevelSelection/Unlock"},
                 {"FillBar", "Canvas/LevelSelection/Loading/FillBar"},
                 {"ButtonClick", "Canvas/LevelSelection/Click"},
                 {"LoadingSequence", p.loadingSequence}};
  // Loading starts active and its FillBar at 0.7, so a test can tell that the opening really hid
  // the screen and emptied the bar; starting values of hidden and 0 would prove nothing.
  Json selection = {
      {"name", "LevelSelection"},
      {"components", Json::array({{{"type", "RectTransform"}}, {{"type", "Kiv_LevelSelection"}, {"fields", fields}}})},
      {"children",
       Json::array({{{"name", "LevelsPanel"}, {"components", Json::array({{{"type", "RectTransform"}}})}, {"children", levels}},
                    unlockBtn,
                    {{"name", "Loading"},
                     {"active", true},
                     {"children", Json::array({{{"name", "FillBar"},
                                                {"components", Json::array({{{"type", "RectTransform"}},
                                                                            {{"type", "Image"},
                                                                             {"fields", {{"type", "Filled"}, {"fillAmount", 0.7}}}}})}}})}},
                    {{"name", "Click"},
                     {"components", Json::array({{{"type", "AudioSource"},
                                                  {"fields", {{"clip", "sfx/countdown_tick"}, {"playOnStart", false}}}}})}}})}};
  Json objects = Json::array();
  // Leaving this object out gives a scene where the panel's requests have no receiver.
  if (p.menus) objects.push_back({{"name", "Menus"}, {"components", Json::array({{{"type", "MenusController"}}})}});
  objects.push_back({{"name", "Canvas"},
                     {"components", Json::array({{{"type", "RectTransform"}}, {{"type", "Canvas"}}})},
                     {"children", Json::array({selection})}});
  return {{"objects", objects}};
}

// Counts from one end to the other, both included, in either direction: numbered(25, 1) gives
// "25", "24" and so on down to "1", and equal ends give a single name.
std::vector<std::string> numbered(int from, int to) {
  std::vector<std::string> v;
  for (int i = from; from <= to ? i <= to : i >= to; i += from <= to ? 1 : -1) v.push_back(std::to_string(i));
  return v;
}

class LevelSelectionTest : public FlowTest {
 protected:
  // The base SetUp goes first because it registers the components the scenes need;
  // startWithSimulatedAds then makes the engine these tests run on. It returns null when the
  // simulated SDK or the ad manager is absent, and the test stops there.
  void SetUp() override {
    FlowTest::SetUp();
    sim = startWithSimulatedAds({});
    ASSERT_NE(sim, nullptr) << log->dump();
  }

  // Progress on disk as a finished game left it; nothing loaded yet in this run.
  void saveProgress(int level) {
    SaveData::Instance.set(std::make_shared<SaveData>(false, level, 0, 0, std::vector<PlayerSaveableAttributes>{}));
    Kiv_SaveLoad::SaveProgress();
    // With the live record dropped and Initialized cleared, the next panel has to load the level
    // from the file. Otherwise a test could pass on the record still in memory.
    SaveData::Instance.reset();
    GameManager::Instance().Initialized = false;
  }

  // Loads the panel's scene and runs its first frame (the opening).
  Kiv_LevelSelection* open(const PanelSpec& p) {
    if (!loadSceneText(sceneOf(p).dump())) return nullptr;
    step();
    menus.log = log.get();
    // Marking after the first frame leaves requests made during the opening out of the counts, and
    // each further open starts the counts again from zero.
    menus.mark();
    return world().findFirst<Kiv_LevelSelection>();
  }

  // Names in the panel's own button order, which is not the hierarchy order. A button that no
  // longer exists appears as "<gone>" so that a comparison fails readably.
  std::vector<std::string> order(const Kiv_LevelSelection& s) {
    std::vector<std::string> v;
    for (const Ref<Button>& b : s.LevelButtons) v.push_back(b ? b->gameObject().name() : "<gone>");
    return v;
  }
  // The levels whose buttons can be pressed, in button order.
  std::vector<int> pressable(const Kiv_LevelSelection& s) {
    std::vector<int> v;
    // The result holds level numbers and not indices: on a panel numbered from 1, index 0 gives
    // level 1. Unlike order, this follows every reference unchecked, so the buttons must still
    // exist.
    for (int k = 0; k < static_cast<int>(s.LevelButtons.size()); ++k)
      if (s.LevelButtons[static_cast<size_t>(k)]->isInteractable()) v.push_back(s.levelOf(k));
    return v;
  }
  // Searches the scene by object name and not LevelButtons, so it also reaches buttons the panel
  // did not take, such as "Back". Null when there is no such object.
  Button* levelButton(const std::string& name) {
    GameObject* o = obj("Canvas/LevelSelection/LevelsPanel/" + name);
    return o ? o->getComponent<Button>() : nullptr;
  }
  bool clickUnlock() { return obj("Canvas/LevelSelection/Unlock")->getComponent<Button>()->click(); }
  // The number under which the simulated SDK knows the rewarded video, read from the ad manager's
  // "video" entry so that the tests hold no copy of it.
  int videoUnit() { return VornAdManager::Instance()->SearchAdParam("video")->param; }

  SimAdSdk* sim = nullptr;
  // Its log pointer is null until open has run, so nothing may be counted before that.
  MenusCalls menus;
};

TEST_F(LevelSelectionTest, ButtonsAreOrderedByTheirNumberAndAPressPlaysThatLevel) {
  Kiv_LevelSelection* s = open({.buttons = {"10", "2", "1"}, .playable = 20});
  ASSERT_NE(s, nullptr);
  // Sorted as text the names would come out as 1, 10, 2; this order shows that they are compared
  // as numbers.
  EXPECT_EQ(order(*s), (std::vector<std::string>{"1", "2", "10"}));
  for (int k : {0, 1, 2}) EXPECT_TRUE(log->hasInfo("J" + std::to_string(k)));
  // Index 2 is "10" after the sort but "1" in the hierarchy, so storing level 10 shows that the
  // press uses the sorted list and the button's number, not its position.
  ASSERT_TRUE(s->LevelButtons[2]->click());
  EXPECT_EQ(GameManager::Instance().CurrentLevel, 10);
  step();
  // The total of 1 together with the named count of 1 rules out any other request beside the
  // expected one.
  EXPECT_EQ(menus.count(), 1);
  EXPECT_EQ(menus.count("GotoPlayerSelection"), 1);
  EXPECT_EQ(GameManager::Instance().CurrentLevel, 10);
  EXPECT_EQ(log->count(LogLevel::Error), 0) << log->dump();
}

TEST_F(LevelSelectionTest, TheFirstTwentyButtonsFoundAreTakenAndReopeningWiresThemOnce) {
  // Found in the order 25, 24, ..., 1: the first twenty are 25 down to 6.
  Kiv_LevelSelection* s = open({.buttons = numbered(25, 1), .playable = 25});
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->LevelButtons.size(), 20u);
  // The limit of twenty applies before the sort. Sorting all 25 first would have kept 1 to 20, and
  // the front would be "1".
  EXPECT_EQ(order(*s).front(), "6");
  EXPECT_EQ(order(*s).back(), "25");
  EXPECT_EQ(levelButton("5")->onClick.runtimeCount(), 0) << "a button past the twentieth is not a level button";

  // The menus controller opens the panel again and again: the list stays at twenty and a
  // press still runs its actions once.
  for (int i = 0; i < 3; ++i) s->ReInitializeObject();
  EXPECT_EQ(s->LevelButtons.size(), 20u);
  Button* b = levelButton("7");
  // A wired button carries two run-time listeners. If the three reopenings each added the pair
  // again, there would be eight.
  EXPECT_EQ(b->onClick.runtimeCount(), 2);
  ASSERT_TRUE(b->click());
  step();
  EXPECT_EQ(menus.count("GotoPlayerSelection"), 1);
  EXPECT_EQ(GameManager::Instance().CurrentLevel, 7);
}

TEST_F(LevelSelectionTest, LockRulesFollowSavedProgressAndPlayableLevels) {
  struct Case {
    bool locked;
    int saved;
    int playable;
    std::vector<int> pressable;
  };
  // With Locked set, levels open up to the smaller of the saved level and PlayableLevels: saved 8
  // with 6 playable opens 1 to 6. Without it the saved level does not count: saved 1 with 6
  // playable opens all six. The panel has eight buttons, more than any case opens, so a missing
  // upper limit would show.
  const Case cases[] = {
      {true, 3, 6, {1, 2, 3}},
      {true, 8, 6, {1, 2, 3, 4, 5, 6}},
      {true, 1, 6, {1}},
      {false, 1, 6, {1, 2, 3, 4, 5, 6}},
      {false, 8, 4, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("Locked " + std::to_string(c.locked) + ", saved level " + std::to_string(c.saved) +
                 ", playable " + std::to_string(c.playable));
    saveProgress(c.saved);
    Kiv_LevelSelection* s = open({.buttons = numbered(1, 8), .locked = c.locked, .playable = c.playable});
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SaveData::Instance->Level, c.saved) << "the panel loaded the save file";
    EXPECT_EQ(pressable(*s), c.pressable);
  }
  // A locked button does nothing when pressed.
  GameManager::Instance().CurrentLevel = 1;
  // The panel of the last case is still loaded, with four levels playable, so button 6 is locked
  // and click returns false.
  EXPECT_FALSE(levelButton("6")->click());
  step();
  EXPECT_EQ(GameManager::Instance().CurrentLevel, 1);
  EXPECT_EQ(menus.count(), 0);
}

TEST_F(LevelSelectionTest, APressStoresTheLevelShowsLoadingAndMovesOnAfterTheWait) {
  Kiv_LevelSelection* s = open({.buttons = numbered(1, 6), .loadingSequence = true});
  ASSERT_NE(s, nullptr);
  // The opening emptied the bar and hid the loading screen.
  EXPECT_FALSE(shown("Canvas/LevelSelection/Loading"));
  EXPECT_EQ(s->FillBar->fillAmount, 0.0f);

  ASSERT_TRUE(levelButton("4")->click());
  GameManager& gm = GameManager::Instance();
  EXPECT_EQ(gm.CurrentLevel, 4);
  EXPECT_EQ(gm.SessionStatus, 1);
  EXPECT_TRUE(shown("Canvas/LevelSelection/Loading"));
  EXPECT_TRUE(s->ButtonClick->isPlaying()) << "the click sound";
  EXPECT_TRUE(log->hasInfo("vorn:::lock for first")) << "the press asked for an interstitial";
  // Three frames are 0.05 s, short of the 0.1 s wait. The four frames that follow make seven,
  // about 0.117 s, by which time the request must have been made, and only once.
  step(3);
  EXPECT_EQ(menus.count(), 0) << "the loading sequence waits 0.1 s";
  step(4);
  EXPECT_EQ(menus.count(), 1);
  EXPECT_EQ(menus.count("GotoPlayerSelection"), 1);
  EXPECT_EQ(GameManager::Instance().CurrentLevel, 4);

  // Back goes to the main menu.
  s->BackBtn();
  EXPECT_EQ(menus.count("GotoMainMenu"), 1);
}

TEST_F(LevelSelectionTest, TheBackKeyLeavesOnlyOnAndroid) {
  Kiv_LevelSelection* s = open({.buttons = numbered(1, 3)});
  ASSERT_NE(s, nullptr);
  Input* in = engine().system<Input>();
  in->setKey(Key::Escape, true);
  step(2);
  EXPECT_EQ(menus.count("GotoMainMenu"), 0) << "not on a desktop";
  // The key stays down and only the platform changes, so the requests that follow can be due to
  // nothing else.
  engine().application().setPlatform(Platform::Android);
  step(2);
  EXPECT_EQ(menus.count("GotoMainMenu"), 2) << "each frame while the key is held";
  in->setKey(Key::Escape, false);
  step(2);
  EXPECT_EQ(menus.count("GotoMainMenu"), 2);
}

TEST_F(LevelSelectionTest, AWatchedVideoUnlocksEveryLevelOnce) {
  saveProgress(1);
  Kiv_LevelSelection* s = open({.buttons = numbered(1, 20), .locked = true, .playable = 20});
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(pressable(*s), std::vector<int>{1});
  EXPECT_TRUE(shown("Canvas/LevelSelection/Unlock"));

  ASSERT_TRUE(clickUnlock());
  step();
  EXPECT_EQ(SaveData::Instance->Level, 1) << "nothing before the video is watched";
  // Half a second brings the video on screen and the next second takes it past its completion.
  // Checking the level after each span ties the unlock to the completion, not to the press or the
  // start of the show.
  engine().runSeconds(0.5f, 1.0f / 60.0f);
  ASSERT_TRUE(sim->isShowing(videoUnit()));
  EXPECT_EQ(SaveData::Instance->Level, 1) << "the video is still playing";
  engine().runSeconds(1.0f, 1.0f / 60.0f);
  // Level 20 is what the unlock stores, in the live record and in the file; with 20 playable
  // levels that opens every button.
  EXPECT_EQ(SaveData::Instance->Level, 20);
  EXPECT_EQ(savedJson()["Level"], 20);
  EXPECT_FALSE(shown("Canvas/LevelSelection/Unlock"));
  EXPECT_EQ(pressable(*s).size(), 20u);

  // A second completion report for the same show grants nothing more.
  const int saves = log->count(LogLevel::Info, "Saving progress");
  findInterop(engine())->post({"SDKManager", "onAdComplete",
                               "{\"type\":\"40\",\"param\":\"" + std::to_string(videoUnit()) + "\",\"msg\":\"\"}"});
  step(2);
  EXPECT_EQ(log->count(LogLevel::Info, "Saving progress"), saves);

  // The next run opens the panel with the offer hidden.
  SaveData::Instance.reset();
  GameManager::Instance().Initialized = false;
  s = open({.buttons = numbered(1, 20), .locked = true, .playable = 20});
  EXPECT_FALSE(shown("Canvas/LevelSelection/Unlock"));
  EXPECT_EQ(pressable(*s).size(), 20u);
}

TEST_F(LevelSelectionTest, AFailedOrCancelledVideoUnlocksNothing) {
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled by the player" : "failed in the SDK");
    saveProgress(2);
    Kiv_LevelSelection* s = open({.buttons = numbered(1, 6), .locked = true});
    ASSERT_NE(s, nullptr);
    sim->failKind("40", !cancel);
    // The reward is due 5 s into the show, so closing the video after about half a second comes
    // before it. The 8 s run afterwards goes beyond that point, so a reward still granted after
    // the close would be noticed.
    sim->delays.reward = 5.0f;
    ASSERT_TRUE(clickUnlock());
    engine().runSeconds(0.5f, 1.0f / 60.0f);
    if (cancel) {
      ASSERT_TRUE(sim->isShowing(videoUnit()));
      sim->closeByPlayer(videoUnit());
    }
    engine().runSeconds(8.0f, 1.0f / 60.0f);
    EXPECT_EQ(SaveData::Instance->Level, 2);
    EXPECT_EQ(savedJson()["Level"], 2);
    EXPECT_TRUE(shown("Canvas/LevelSelection/Unlock"));
    EXPECT_EQ(pressable(*s), (std::vector<int>{1, 2}));
    sim->failKind("40", false);
  }
}

TEST_F(LevelSelectionTest, AVideoWatchedAfterLeavingThePanelStillUnlocks) {
  saveProgress(1);
  // The panel is checked but its pointer is not kept, since the scene load below replaces the
  // scene it belongs to.
  ASSERT_NE(open({.buttons = numbered(1, 6), .locked = true}), nullptr);
  ASSERT_TRUE(clickUnlock());
  engine().runSeconds(0.5f, 1.0f / 60.0f);
  // The menus scene goes away while the video plays.
  ASSERT_TRUE(loadSceneText(R"({"objects": [{"name": "Elsewhere"}]})"));
  // The reward arrives with the panel gone, so granting it must not depend on the panel's objects.
  // Only the record and the file are left to check.
  engine().runSeconds(2.0f, 1.0f / 60.0f);
  EXPECT_EQ(SaveData::Instance->Level, 20);
  EXPECT_EQ(savedJson()["Level"], 20);
}

TEST_F(LevelSelectionTest, TheOfferIsHiddenOnceEveryLevelIsUnlocked) {
  struct Case {
    int saved;
    bool offer;
  };
  // 21: the last level was won after everything was open.
  for (const Case c : {Case{19, true}, Case{20, false}, Case{21, false}}) {
    SCOPED_TRACE("saved level " + std::to_string(c.saved));
    saveProgress(c.saved);
    ASSERT_NE(open({.buttons = numbered(1, 6), .locked = true}), nullptr);
    EXPECT_EQ(shown("Canvas/LevelSelection/Unlock"), c.offer);
  }
  // A watched video does not lower a level already past 20.
  world().findFirst<Kiv_LevelSelection>()->UnlockAllLevels(0);
  engine().runSeconds(2.0f, 1.0f / 60.0f);
  EXPECT_EQ(SaveData::Instance->Level, 21);
}

TEST_F(LevelSelectionTest, BadPanelDataIsReportedOnceAndThePanelGoesOn) {
  // Buttons whose names are not level numbers are left out; the others work.
  Kiv_LevelSelection* s = open({.buttons = {"2", "Back", "1", "-3", "3"}, .playable = 6});
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(order(*s), (std::vector<std::string>{"1", "2", "3"}));
  // One error for "Back" and one for "-3": a negative number is refused just like a word.
  EXPECT_EQ(log->count(LogLevel::Error), 2) << log->dump();
  EXPECT_TRUE(log->hasError("field \"LevelsPanel\": button \"Canvas/LevelSelection/LevelsPanel/Back\" is not named by a level number"))
      << log->dump();
  EXPECT_TRUE(log->hasError("button \"Canvas/LevelSelection/LevelsPanel/-3\""));
  // A refused button gets no listeners, so pressing it cannot start a level.
  EXPECT_EQ(levelButton("Back")->onClick.runtimeCount(), 0);
  s->ReInitializeObject();
  EXPECT_EQ(log->count(LogLevel::Error), 2) << "reported once";
  ASSERT_TRUE(levelButton("3")->click());
  step();
  EXPECT_EQ(menus.count("GotoPlayerSelection"), 1);

  // No LevelsPanel: one error naming the field; the back button and the offer still work.
  log->clear();
  // Since open marks the cleared log again, the count below covers this panel alone.
  s = open({.buttons = numbered(1, 3), .levelsPanel = false});
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->LevelButtons.empty());
  EXPECT_EQ(log->count(LogLevel::Error), 1) << log->dump();
  EXPECT_TRUE(log->hasError("Kiv_LevelSelection on \"Canvas/LevelSelection\": field \"LevelsPanel\" is not set"));
  s->BackBtn();
  EXPECT_EQ(menus.count("GotoMainMenu"), 1);

  // No menus controller: pressing a level says so and changes nothing else.
  log->clear();
  s = open({.buttons = numbered(1, 3), .menus = false});
  ASSERT_TRUE(levelButton("2")->click());
  step();
  // The chosen level is stored even though the request for hero selection finds no receiver and
  // ends as a logged error.
  EXPECT_EQ(GameManager::Instance().CurrentLevel, 2);
  EXPECT_TRUE(log->hasError("no MenusController in the scene for GotoPlayerSelection")) << log->dump();
}

}  // namespace
}  // namespace ts::test
