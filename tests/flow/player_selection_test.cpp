// The hero-selection panel through the engine loop, with the ad layer on channel OPPO
// answered by the simulated SDK: the roster against the save file, browsing and its ad
// pacing, buying with coins and with rewarded videos, and play loading the gameplay scene
// (a small stand-in for it) behind the loading bar.

#include "ads/ads.h"
#include "platform/input/input.h"
#include "platform/interop/interop.h"
#include "tests/flow/flow_fixture.h"

namespace ts::test {
namespace {

// The scene's own click sound on the buy button, counted.
struct ClickSound : Component {
  // Counts the presses that reach the action configured in the scene data, apart from listeners
  // added in code, so a test can see whether the panel dropped or doubled it.
  int clicks = 0;
  void Play() { ++clicks; }
  static void reflect(Reflect<ClickSound>& r) { r.op("Play", &ClickSound::Play); }
};

// One roster entry as a test describes it. Its position in the list matters too: sceneOf() derives
// the stand object's name and the video price from the index.
struct Hero {
  std::string name;
  int price;
  bool locked;
  bool model = true;  // PlayerObject set
};

// The defaults describe a complete, working panel. A test overrides just the part it is about, as
// in open({.nextScene = "MainMenu"}), so this must stay an aggregate for designated initializers
// to work.
struct PanelSetup {
  std::vector<Hero> heroes = {{"Ranger", 0, false}, {"Bulwark", 600, true}, {"Sabre", 900, true}, {"Volt", 1200, true}};
  std::string nextScene = "GamePlay";
  bool loadingSequence = false;
  bool fillBar = true;
};

// Must match the nesting that sceneOf() builds, because both the component fields in the scene
// data and the lookups in the tests use this path.
const std::string kPanel = "Canvas/PlayerSelection";

// Puts a RectTransform in front of the given components. The array is taken by value, so the
// insertion does not reach the caller's copy.
Json widget(const std::string& name, Json components, Json children = Json::array()) {
  const Json rect = {{"type", "RectTransform"}};
  components.insert(components.begin(), rect);
  return {{"name", name}, {"components", components}, {"children", children}};
}
Json label(const std::string& name) { return widget(name, Json::array({{{"type", "Text"}}})); }
// A button calling `op` on the panel (none: no configured action); `sound` adds the scene's
// click sound before it.
Json button(const std::string& name, const std::string& op, bool sound = false, Json children = Json::array()) {
  // The order of the entries is the order in the scene data: the sound first, then the panel's
  // method. With neither, the button has an empty action list, and what it does must come from
  // code.
  Json onClick = Json::array();
  if (sound) onClick.push_back({{"target", "Menus"}, {"component", "PlayerSelectionTestClick"}, {"op", "Play"}});
  if (!op.empty()) onClick.push_back({{"target", kPanel}, {"component", "Kiv_PlayerSelection"}, {"op", op}});
  return widget(name, Json::array({{{"type", "Image"}}, {{"type", "Button"}, {"fields", {{"onClick", onClick}}}}}), children);
}

// Builds the whole scene as JSON in the form loadSceneText() reads. The references between parts
// are plain paths, so renaming a widget here means changing the matching field entry as well.
Json sceneOf(const PanelSetup& p) {
  Json stand = Json::array(), players = Json::array();
  for (size_t i = 0; i < p.heroes.size(); ++i) {
    const Hero& h = p.heroes[i];
    stand.push_back({{"name", "Hero" + std::to_string(i)}});
    // The video price is the index, so the default roster gives Bulwark 1, Sabre 2 and Volt 3. A
    // hero without a model gets a null PlayerObject, which the bad-data test relies on.
    players.push_back({{"Name", h.name},
                       {"PlayerObject", h.model ? Json(kPanel + "/Stand/Hero" + std::to_string(i)) : Json()},
                       {"cashPrice", h.price},
                       {"rewardedVideoPrice", static_cast<int>(i)},
                       {"Locked", h.locked}});
  }
  Json ui = {{"lockedIndicator", kPanel + "/Locked"},
             {"LoadingScreen", kPanel + "/Loading"},
             {"FillBar", p.fillBar ? Json(kPanel + "/Loading/FillBar") : Json()},
             {"PlayBtn", kPanel + "/PlayBtn"},
             {"NextBtn", kPanel + "/NextBtn"},
             {"PrevBtn", kPanel + "/PrevBtn"},
             {"buyBtn", kPanel + "/BuyBtn"},
             {"buyDialog", kPanel + "/BuyDialog"},
             {"cashText", kPanel + "/BuyDialog/Cash"},
             {"buyWithCashBtn", kPanel + "/BuyDialog/CashBtn"},
             {"buyWithRewardedVideoBtn", kPanel + "/BuyDialog/VideoBtn"},
             {"NameText", kPanel + "/Name"},
             {"PriceText", kPanel + "/Price"}};
  Json fields = {{"NextScene", p.nextScene}, {"Selection_UI", ui}, {"Players", players}, {"LoadingSequence", p.loadingSequence}};
  Json dialog = widget("BuyDialog", Json::array(),
                       Json::array({label("Cash"),
                                    button("CashBtn", "BuyCurrentPlayerWithCashPrice", false, Json::array({label("Label")})),
                                    button("VideoBtn", "BuyCurrentPlayerWithRewardedVideo", false, Json::array({label("Label")}))}));
  // Starts closed, so a dialog that is shown later was opened by the buy button.
  dialog["active"] = false;
  // The bar starts at 0.7 so that the opening test can tell a real reset to 0 from a bar that was
  // empty all along.
  Json loading = widget("Loading", Json::array(),
                        Json::array({widget("FillBar", Json::array({{{"type", "Image"},
                                                                     {"fields", {{"type", "Filled"}, {"fillAmount", 0.7}}}}}))}));
  // BuyBtn is given no method of the panel, just the click sound. The listener that opens the
  // dialog is added by the panel at run time, and the coin test counts it.
  Json panel = widget("PlayerSelection", Json::array({{{"type", "Kiv_PlayerSelection"}, {"fields", fields}}}),
                      Json::array({{{"name", "Stand"}, {"children", stand}},
                                   widget("Locked", Json::array({{{"type", "Image"}}})),
                                   button("PlayBtn", "PlayLevel"), button("NextBtn", "Next"), button("PrevBtn", "Previous"),
                                   button("BuyBtn", "", true), dialog, loading, label("Name"), label("Price")}));
  // The Menus object carries the controller that BackBtn() goes through and the click counter that
  // button() names as its target.
  return {{"objects", Json::array({{{"name", "Menus"}, {"components", Json::array({{{"type", "MenusController"}}, {{"type", "PlayerSelectionTestClick"}}})}},
                                   {{"name", "Canvas"},
                                    {"components", Json::array({{{"type", "RectTransform"}}, {{"type", "Canvas"}}})},
                                    {"children", Json::array({panel})}}})}};
}

class PlayerSelectionTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    registerComponent<ClickSound>("PlayerSelectionTestClick");
    EngineConfig c;
    // The data root has to be in the configuration before the engine starts with it.
    c.dataRoot = standInDataRoot();
    sim = startWithSimulatedAds(c);
    ASSERT_NE(sim, nullptr) << log->dump();
    VornAdManager* m = VornAdManager::Instance();
    // Every "ins" request shows an interstitial, so each one is seen in the SDK's calls.
    std::erase_if(m->showAdList, [](const VornShowAD& e) { return e.key == "ins"; });
    VornShowAD ins;
    ins.key = "ins";
    ins.showAdType = ShowAdType::showInterstitialAd;
    ins.param = 77;
    m->showAdList.push_back(ins);
    m->adParamPool.clear();
    // Drops the messages of the start itself, so that the exact warning counts in the tests cover
    // just what the panel logs.
    log->clear();
  }

  // The game's data folder with the gameplay scene replaced by an empty stand-in.
  fs::path standInDataRoot() {
    const fs::path real = defaultDataRoot();
    const fs::path root = tmp / "data";
    fs::create_directories(root / "scenes");
    for (const auto& e : fs::directory_iterator(real))
      if (e.path().filename() != "scenes") fs::create_directory_symlink(e.path(), root / e.path().filename());
    std::ofstream(root / "scenes/GamePlay.json") << R"({"objects": [{"name": "StandInLevel"}]})";
    return root;
  }

  // A save file as an earlier run left it, not loaded yet in this run.
  void saveHeroes(int coins, const std::vector<PlayerSaveableAttributes>& heroes) {
    // The save goes through the game's own SaveProgress(), so its digest is valid. The arguments
    // after the first are level, coins, XP and heroes. Afterwards the record in memory is dropped,
    // so the next opening has to take its values from the file.
    SaveData::Instance.set(std::make_shared<SaveData>(false, 1, coins, 0, heroes));
    Kiv_SaveLoad::SaveProgress();
    SaveData::Instance.reset();
    GameManager::Instance().Initialized = false;
  }

  // Loads the panel's scene and runs its first frame (the opening).
  Kiv_PlayerSelection* open(const PanelSetup& p = {}) {
    // Returns null when the scene does not load. Pointers from an earlier open() belong to the
    // replaced scene, so tests must take the new result before going on.
    if (!loadSceneText(sceneOf(p).dump())) return nullptr;
    step();
    menus.log = log.get();
    menus.mark();
    // Looked up again at each opening, because the component belongs to the scene just loaded and
    // its count starts at 0 there.
    clickSound = world().findFirst<ClickSound>();
    return world().findFirst<Kiv_PlayerSelection>();
  }

  // Goes through the button's own click, so configured actions and listeners added in code both
  // take part. A missing object or Button gives false instead of a crash, which is why callers
  // assert the result.
  bool click(const std::string& name) {
    GameObject* o = obj(kPanel + "/" + name);
    Button* b = o ? o->getComponent<Button>() : nullptr;
    return b && b->click();
  }
  int insShown() const { return static_cast<int>(sim->callsOf("showInterstitialAd").size()); }
  std::vector<bool> savedLocks() {
    std::vector<bool> v;
    // Kept in a local so that the array the loop walks stays alive for the whole loop.
    const Json saved = savedJson();
    for (const Json& p : saved["players"]) v.push_back(p["Locked"].get<bool>());
    return v;
  }
  std::vector<std::string> toasts() {
    std::vector<std::string> v;
    // The tools object can be absent; that reads as no toasts.
    GameObject* tools = VornAdManager::Instance()->vornToolsObj.get();
    if (tools)
      for (VornToast* t : tools->getComponentsInChildren<VornToast>())
        if (Text* x = t->gameObject().getComponentInChildren<Text>(true)) v.push_back(x->text);
    return v;
  }
  // A key that was never written reads as -99, which no test expects, so a missing counter cannot
  // pass for 0 or 1.
  int setting(const char* key) { return engine().settings().getInt(key, -99); }
  // Runs whole frames at 60 per second; the default 2.5 s is 150 frames, enough for a simulated
  // video to play through and its reward to arrive.
  void watchVideos(float seconds = 2.5f) { engine().runSeconds(seconds, 1.0f / 60.0f); }

  SimAdSdk* sim = nullptr;
  MenusCalls menus;
  ClickSound* clickSound = nullptr;
};

TEST_F(PlayerSelectionTest, OpeningPullsSavedLocksOrSeedsTheSaveFromTheRoster) {
  using P = PlayerSaveableAttributes;
  struct Case {
    const char* name;
    bool saveFile;
    std::vector<P> saved;
    std::vector<bool> roster;  // lock states after the opening
  };
  // The third case has two saved heroes against a roster of four. The save then loses as a whole:
  // Bulwark was saved unlocked but comes out locked, as the roster has it. With four saved heroes
  // the save wins.
  const Case cases[] = {
      {"first run, no save file", false, {}, {false, true, true, true}},
      {"a save without heroes", true, {}, {false, true, true, true}},
      {"a hero was added since the save", true, {{"Ranger", 0, false}, {"Bulwark", 1, false}}, {false, true, true, true}},
      {"the save holds every hero", true,
       {{"Ranger", 0, false}, {"Bulwark", 5, false}, {"Sabre", 2, true}, {"Volt", 3, false}},
       {false, false, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Counters left by the previous case would be kept by the opening and hide a failure to seed
    // them.
    engine().settings().removeAll();
    // A stopped clock, as a paused level might leave it; the opening must set it back to 1.
    engine().time().setTimeScale(0.0f);
    if (c.saveFile) {
      saveHeroes(0, c.saved);
    } else {
      Kiv_SaveLoad::DeleteProgress();
      SaveData::Instance.reset();
      GameManager::Instance().Initialized = false;
    }
    Kiv_PlayerSelection* s = open();
    ASSERT_NE(s, nullptr);
    std::vector<bool> roster;
    for (const PlayerAttributes& p : s->Players) roster.push_back(p.Locked);
    EXPECT_EQ(roster, c.roster);
    EXPECT_EQ(savedLocks(), c.roster) << "the file holds what the roster shows";
    // Shows which side won. Bulwark's video price is 5 in the full save and 1, its index, in the
    // roster.
    EXPECT_EQ(savedJson()["players"][1]["rewardedVideoPrice"], c.saved.size() == 4 ? 5 : 1);
    // Both counters are seeded with 1 whatever the video prices are: Sabre's price is 2 in the
    // default roster, yet "Curr2" is 1 as well.
    EXPECT_EQ(setting("Curr1"), 1);
    EXPECT_EQ(setting("Curr2"), 1);
    EXPECT_EQ(engine().time().timeScale(), 1.0f);
    EXPECT_EQ(s->Selection_UI.FillBar->fillAmount, 0.0f);
    EXPECT_FALSE(shown(kPanel + "/Loading"));
  }
  // Counters already there are kept.
  engine().settings().setInt("Curr1", 3);
  // The stored 3 has to survive both the opening and a second initialisation by hand.
  open()->ReInitializeObject();
  EXPECT_EQ(setting("Curr1"), 3);
  EXPECT_EQ(log->count(LogLevel::Warning), 0) << log->dump();
}

TEST_F(PlayerSelectionTest, BrowsingShowsOneHeroAtATimeAndAsksForAnAdEverySecondPress) {
  Kiv_PlayerSelection* s = open();
  ASSERT_NE(s, nullptr);
  struct Expect {
    int hero;
    bool prev, next, play, locked;
    const char* price;
    int ins;  // interstitials requested so far
  };
  // Checks the whole visible state for one hero. Exactly one model on the stand may be shown, and
  // the lock sign and the buy button share one flag because they must appear together.
  auto check = [&](const Expect& e) {
    SCOPED_TRACE("hero " + std::to_string(e.hero));
    EXPECT_EQ(s->current, e.hero);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(shown(kPanel + "/Stand/Hero" + std::to_string(i)), i == e.hero);
    EXPECT_EQ(shown(kPanel + "/PrevBtn"), e.prev);
    EXPECT_EQ(shown(kPanel + "/NextBtn"), e.next);
    EXPECT_EQ(shown(kPanel + "/PlayBtn"), e.play);
    EXPECT_EQ(shown(kPanel + "/Locked"), e.locked);
    EXPECT_EQ(shown(kPanel + "/BuyBtn"), e.locked);
    EXPECT_EQ(text(kPanel + "/Name"), s->Players[static_cast<size_t>(e.hero)].Name);
    EXPECT_EQ(text(kPanel + "/Price"), e.price);
    EXPECT_EQ(insShown(), e.ins);
  };
  check({0, false, true, true, false, "", 0});
  // The ad pacing counts presses in both directions together. Presses one to three on Next give 0,
  // 1 and 1 requests, and the later press on Previous is the fourth, giving 2. Next disappears on
  // the last hero.
  const Expect forward[] = {{1, true, true, false, true, "600", 0},
                            {2, true, true, false, true, "900", 1},
                            {3, true, false, false, true, "1200", 1}};
  for (const Expect& e : forward) {
    ASSERT_TRUE(click("NextBtn"));
    step();
    check(e);
  }
  ASSERT_TRUE(click("PrevBtn"));
  step();
  check({2, true, true, false, true, "900", 2});
  EXPECT_EQ(s->num, 4);
}

TEST_F(PlayerSelectionTest, CoinsBuyALockedHeroOnlyWhenTheyCoverThePrice) {
  // An empty hero list leaves the locks to the roster, so the save contributes just the 500 coins.
  saveHeroes(500, {});
  Kiv_PlayerSelection* s = open();
  ASSERT_NE(s, nullptr);
  s->Next();
  // Extra refreshes on purpose: a panel that added its listener at each refresh without removing
  // the old one would have several by now.
  s->UpdateUI();
  s->UpdateUI();
  Button* buy = obj(kPanel + "/BuyBtn")->getComponent<Button>();
  EXPECT_EQ(buy->onClick.runtimeCount(), 1) << "refreshes do not stack the dialog opener";
  ASSERT_TRUE(buy->click());
  EXPECT_TRUE(shown(kPanel + "/BuyDialog"));
  EXPECT_EQ(clickSound->clicks, 1) << "the scene's own click action stays";
  EXPECT_EQ(text(kPanel + "/BuyDialog/Cash"), "500");
  EXPECT_EQ(text(kPanel + "/BuyDialog/CashBtn/Label"), "600");

  // 500 coins against 600: a toast and nothing else.
  const std::string before = savedText();
  // The comparison of the file text afterwards shows that no saved value moved. It would not
  // notice a needless save, since equal values give equal text.
  ASSERT_TRUE(click("BuyDialog/CashBtn"));
  step();
  EXPECT_EQ(toasts(), std::vector<std::string>{"金币不足"});
  EXPECT_EQ(SaveData::Instance->Coins, 500);
  EXPECT_TRUE(s->Players[1].Locked);
  EXPECT_EQ(savedText(), before);
  EXPECT_TRUE(shown(kPanel + "/BuyDialog"));
  EXPECT_FALSE(log->hasInfo("Current player index: "));

  // 600 coins: bought, and the file says so.
  SaveData::Instance->Coins = 600;
  // Exactly the price is enough: 600 against 600 leaves 0. No frame is run before the checks, so
  // the purchase, the save and the refresh must all finish within the click.
  ASSERT_TRUE(click("BuyDialog/CashBtn"));
  EXPECT_EQ(SaveData::Instance->Coins, 0);
  EXPECT_FALSE(s->Players[1].Locked);
  EXPECT_EQ(savedJson()["Coins"], 0);
  EXPECT_EQ(savedLocks(), (std::vector<bool>{false, false, true, true}));
  EXPECT_TRUE(log->hasInfo("Current player index: 1"));
  EXPECT_FALSE(shown(kPanel + "/BuyDialog"));
  EXPECT_TRUE(shown(kPanel + "/PlayBtn"));
  EXPECT_FALSE(shown(kPanel + "/BuyBtn"));

  // The purchase cannot be paid twice (the dialog's button pressed again).
  SaveData::Instance->Coins = 600;
  // Called directly because the dialog is closed by now. The hero is no longer locked, so the 600
  // coins must stay.
  s->BuyCurrentPlayerWithCashPrice();
  EXPECT_EQ(SaveData::Instance->Coins, 600);
}

TEST_F(PlayerSelectionTest, WatchedVideosCountDownAndUnlockWithoutTheLabelShowingZero) {
  struct Case {
    const char* name;
    int hero;
    int counter;                    // "CurrN" before the first video
    std::vector<std::string> label; // the video label on opening and after each video but the last
  };
  // For hero 2 the label reads 2, then 1 after the first video; the second video brings the
  // counter to 0 and unlocks the hero while the label stays at 1. A counter already at 0 must end
  // at 0, not at -1.
  const Case cases[] = {
      {"hero 1, one video", 1, 1, {"1"}},
      {"hero 2, two videos", 2, 2, {"2", "1"}},
      // Progress was reset after the counter ran out: one more video unlocks it.
      {"hero 1, counter already at 0", 1, 0, {"1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string key = "Curr" + std::to_string(c.hero);
    // Set before the opening, which keeps a counter that exists and would otherwise seed 1.
    engine().settings().setInt(key, c.counter);
    // Locks the heroes again for this case; the first and third cases both use hero 1, which the
    // first one unlocks.
    saveHeroes(0, {});
    Kiv_PlayerSelection* s = open();
    ASSERT_NE(s, nullptr);
    // Jumps straight to the hero instead of pressing Next, which would add ad requests. Setting
    // the index changes nothing on screen until UpdateUI() runs.
    s->current = c.hero;
    s->UpdateUI();
    ASSERT_TRUE(click("BuyBtn"));
    EXPECT_TRUE(shown(kPanel + "/BuyDialog/VideoBtn"));
    const std::string videoLabel = kPanel + "/BuyDialog/VideoBtn/Label";
    for (size_t v = 0; v < c.label.size(); ++v) {
      EXPECT_EQ(text(videoLabel), c.label[v]) << "before video " << v + 1;
      EXPECT_TRUE(s->Players[static_cast<size_t>(c.hero)].Locked);
      ASSERT_TRUE(click("BuyDialog/VideoBtn"));
      watchVideos();
    }
    EXPECT_FALSE(s->Players[static_cast<size_t>(c.hero)].Locked);
    EXPECT_EQ(setting(key.c_str()), 0);
    EXPECT_EQ(text(videoLabel), c.label.back()) << "the label never shows 0";
    EXPECT_FALSE(savedLocks()[static_cast<size_t>(c.hero)]);
    EXPECT_TRUE(log->hasInfo("Current player index: " + std::to_string(c.hero)));
    EXPECT_FALSE(shown(kPanel + "/BuyDialog"));
    EXPECT_TRUE(shown(kPanel + "/PlayBtn"));
  }

  // Videos do not unlock the fourth hero: no offer, and no ad for nothing.
  Kiv_PlayerSelection* s = open();
  s->current = 3;
  s->UpdateUI();
  ASSERT_TRUE(click("BuyBtn"));
  EXPECT_FALSE(shown(kPanel + "/BuyDialog/VideoBtn"));
  // The videos watched in the cases above are still on record, so they are cleared before checking
  // that no new one is requested. The method is then called directly, since its button is hidden.
  sim->clearCalls();
  s->BuyCurrentPlayerWithRewardedVideo();
  watchVideos();
  EXPECT_TRUE(sim->callsOf("showRewardVideo").empty());
  EXPECT_TRUE(s->Players[3].Locked);
  EXPECT_TRUE(log->hasWarning("hero 3 (\"Volt\") cannot be unlocked by videos")) << log->dump();
}

TEST_F(PlayerSelectionTest, AnUnfinishedVideoChangesNothing) {
  Kiv_PlayerSelection* s = open();
  ASSERT_NE(s, nullptr);
  s->current = 1;
  s->UpdateUI();
  sim->failKind("40");
  s->BuyCurrentPlayerWithRewardedVideo();
  // Runs longer than the 2.5 s the other tests give a video, so a reward that came late would be
  // caught too.
  watchVideos(6.0f);
  EXPECT_TRUE(s->Players[1].Locked);
  EXPECT_EQ(setting("Curr1"), 1);
  EXPECT_TRUE(savedLocks()[1]);
}

TEST_F(PlayerSelectionTest, AVideoWatchedAfterTheMenusAreGoneStillCountsAndUnlocks) {
  Kiv_PlayerSelection* s = open();
  ASSERT_NE(s, nullptr);
  s->current = 1;
  s->UpdateUI();
  s->BuyCurrentPlayerWithRewardedVideo();
  // Leaves the panel half a second in, while the video is still under way. From here on the old
  // panel pointer must not be used, so the results are read from the settings and the file.
  engine().runSeconds(0.5f, 1.0f / 60.0f);
  ASSERT_TRUE(loadSceneText(R"({"objects": [{"name": "Elsewhere"}]})"));
  watchVideos();
  EXPECT_EQ(setting("Curr1"), 0);
  EXPECT_EQ(savedLocks(), (std::vector<bool>{false, false, true, true}));
  EXPECT_TRUE(log->hasInfo("Current player index: 1"));

  // Back on the panel the hero is owned.
  s = open();
  EXPECT_FALSE(s->Players[1].Locked);
}

TEST_F(PlayerSelectionTest, PlayStoresTheHeroAndLoadsTheGameplaySceneBehindTheBar) {
  // All four heroes are in the save, so its locks apply and Sabre, locked in the roster, can be
  // played.
  saveHeroes(0, {{"Ranger", 0, false}, {"Bulwark", 1, true}, {"Sabre", 2, false}, {"Volt", 3, true}});
  Kiv_PlayerSelection* s = open({.loadingSequence = true});
  ASSERT_NE(s, nullptr);
  s->current = 2;
  s->UpdateUI();
  ASSERT_TRUE(click("PlayBtn"));
  const double pressed = engine().time().time();
  GameManager& gm = GameManager::Instance();
  // The stored number is one higher than the index: hero 2 is stored as 3.
  EXPECT_EQ(gm.CurrentPlayer, 3);
  EXPECT_EQ(gm.SessionStatus, 1);
  EXPECT_TRUE(shown(kPanel + "/Loading"));
  step();
  EXPECT_EQ(insShown(), 1) << "asked for at the press, before the wait ends";

  play(1.9f);
  EXPECT_EQ(s->async, nullptr) << "the loading sequence waits 2 s";
  EXPECT_EQ(s->Selection_UI.FillBar->fillAmount, 0.0f);
  // The load starts once the wait is over; held before it is switched in.
  for (int i = 0; i < 30 && !s->async; ++i) step();
  ASSERT_NE(s->async, nullptr);
  // The tolerance covers rounding in the summed frame times.
  EXPECT_GE(engine().time().time() - pressed, 2.0 - 1e-3);
  std::shared_ptr<AsyncLoad> load = s->async;
  // Holds the finished load back, so the scene and its bar stay alive long enough to watch several
  // frames. The shared pointer taken above also lets the loop check that the second press did not
  // start another load.
  load->allowSceneActivation = false;

  // A second press while loading starts nothing more.
  ASSERT_TRUE(click("PlayBtn"));
  std::vector<float> fills;
  for (int i = 0; i < 4; ++i) {
    step();
    fills.push_back(s->Selection_UI.FillBar->fillAmount);
    EXPECT_EQ(s->async, load);
  }
  EXPECT_EQ(fills, (std::vector<float>{0.3f, 0.6f, 1.0f, 1.0f})) << "built at 0.9: the bar shows it full";
  EXPECT_EQ(insShown(), 1);

  // Released, the load switches scenes and the panel goes away, so nothing below touches `s`. The
  // single log line confirms that the second press queued no further load.
  load->allowSceneActivation = true;
  step(2);
  EXPECT_EQ(engine().scenes().activeSceneName(), "GamePlay");
  EXPECT_NE(world().find("StandInLevel"), nullptr);
  EXPECT_EQ(log->count(LogLevel::Info, "scene \"GamePlay\" loaded"), 1);
}

TEST_F(PlayerSelectionTest, PlayAndBackWhenThingsGoWrong) {
  // A scene that does not load gives the panel back, and play works again.
  Kiv_PlayerSelection* s = open({.nextScene = "MainMenu"});
  ASSERT_NE(s, nullptr);
  s->PlayLevel();
  step(3);
  EXPECT_EQ(s->async, nullptr);
  EXPECT_FALSE(shown(kPanel + "/Loading"));
  EXPECT_TRUE(log->hasWarning("scene \"MainMenu\" did not load; back to hero selection")) << log->dump();
  s->NextScene = Scenes::GamePlay;
  s->PlayLevel();
  ASSERT_NE(s->async, nullptr);
  // Held so that the gameplay scene cannot replace the panel while the test goes on.
  s->async->allowSceneActivation = false;

  // A locked hero is not played, whatever calls play.
  s = open();
  // Playing hero 1 would store 2, so a value still at 1 shows that nothing was stored.
  GameManager::Instance().CurrentPlayer = 1;
  s->current = 1;
  s->PlayLevel();
  EXPECT_EQ(s->async, nullptr);
  EXPECT_EQ(GameManager::Instance().CurrentPlayer, 1);
  EXPECT_TRUE(log->hasWarning("hero 1 (\"Bulwark\") is locked; it cannot be played"));

  // Back goes to level selection through the menus controller.
  s->BackBtn();
  EXPECT_EQ(menus.count("GotoLevelSelection"), 1);
}

TEST_F(PlayerSelectionTest, BadRosterDataIsNamedAndThePanelGoesOn) {
  PanelSetup p;
  p.heroes[2].model = false;
  p.fillBar = false;
  Kiv_PlayerSelection* s = open(p);
  ASSERT_NE(s, nullptr);
  // Exactly two: one for the missing model and one for the missing bar. The other fields must not
  // add any.
  EXPECT_EQ(log->count(LogLevel::Warning), 2) << log->dump();
  EXPECT_TRUE(log->hasWarning(
      "Kiv_PlayerSelection on \"Canvas/PlayerSelection\": field \"Players[2].PlayerObject\" (\"Sabre\") is not set"));
  EXPECT_TRUE(log->hasWarning("field \"Selection_UI.FillBar\" is not set"));
  s->ReInitializeObject();
  EXPECT_EQ(log->count(LogLevel::Warning), 2) << "named once";
  s->current = 2;
  s->UpdateUI();
  // The hero without a model still takes its turn: no other model stands in for it, and its name
  // is shown.
  EXPECT_FALSE(shown(kPanel + "/Stand/Hero1"));
  EXPECT_EQ(text(kPanel + "/Name"), "Sabre");

  // The roster shrank since `current` was set: the last hero is shown.
  s->current = 9;
  // Three heroes remain, so an index of 9 is brought down to 2, the last valid one, where Next has
  // nothing to lead to.
  s->Players.pop_back();
  s->ReInitializeObject();
  EXPECT_EQ(s->current, 2);
  EXPECT_FALSE(shown(kPanel + "/NextBtn"));

  // No heroes at all: nothing to show or play.
  log->clear();
  PanelSetup none;
  none.heroes.clear();
  s = open(none);
  EXPECT_TRUE(log->hasWarning("field \"Players\" is empty"));
  EXPECT_FALSE(shown(kPanel + "/PlayBtn"));
  EXPECT_FALSE(shown(kPanel + "/NextBtn"));
  // With an empty roster these calls must return before they index into it; index 0 would already
  // be out of range.
  s->PlayLevel();
  s->BuyCurrentPlayerWithCashPrice();
  s->Next();
  EXPECT_EQ(s->async, nullptr);
  EXPECT_EQ(s->current, 0);
}

}  // namespace
}  // namespace ts::test
