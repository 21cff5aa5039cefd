// The level controller through the real loop: set-up, spawning, objectives, the countdown,
// wins and losses, credit, unlocking, achievements and the buttons.

#include <limits>

#include "app/register_all.h"
#include "tests/flow/flow_fixture.h"

namespace ts::test {
namespace {

// Drives the level controller by loading the fixture scene with playLevel, reporting results
// through GameManager and letting game time run until panels, save file and games service have
// caught up. Cases with several loads either reset the manager between them, to start afresh, or
// keep going, to show what the save record and the settings carry over. A finished win leaves game
// time stopped, so a case that plays on afterwards first sets the time scale back to 1. Faults and
// special set-ups are made by editing the controller's fields in the scene's JSON before it loads.
class LevelControllerTest : public FlowTest {
 protected:
  LocalGamesService& service() { return *engine().system<LocalGamesService>(); }
  // Takes the count once, because TaskComplete lowers Objectives as it goes. With 3 objectives i
  // runs 3, 2, 1; counting upwards against the live value would stop after two reports. With none
  // left nothing is reported.
  void win() {
    for (int i = GameManager::Instance().Objectives; i > 0; --i) GameManager::Instance().TaskComplete();
  }
  const GPGSIds& ids() { return GPGSIds::get(); }
};

// The checks read the state after the single frame that playLevel runs, so activation, placement
// and the first load of the save may not be spread over later frames.
TEST_F(LevelControllerTest, SetUpActivatesTheChosenLevelAndPlacesHeroAndItems) {
  Kiv_GameController* c = playLevel(1);
  ASSERT_TRUE(c);
  EXPECT_TRUE(shown("Level1"));
  EXPECT_EQ(obj("Level2"), nullptr) << "other levels are destroyed";
  EXPECT_EQ(obj("Spawns/Spawn2"), nullptr) << "with their primary spawn points";
  for (const char* hidden : {"Canvas/LevelComplete", "Canvas/FinalComplete", "Canvas/LevelFailed", "Canvas/GameExit",
                             "Canvas/PauseMenu", "Canvas/HelpScreen", "Canvas/LoadingScreen"})
    EXPECT_FALSE(shown(hidden)) << hidden;
  EXPECT_TRUE(shown("Canvas/Timer"));
  EXPECT_EQ(GameManager::Instance().Objectives, 1);
  EXPECT_EQ(text("Canvas/Instruction"), "Reach the tower");
  EXPECT_TRUE(shown("Hero1"));
  EXPECT_FALSE(shown("Hero2"));
  EXPECT_NEAR(glm::distance(obj("Hero1")->position(), Vec3(10, 0, 0)), 0.0f, 1e-4f);
  EXPECT_NEAR(obj("Hero1")->eulerAngles().y, 90.0f, 1e-3f);
  EXPECT_NEAR(glm::distance(obj("Crate")->position(), Vec3(0, 1, 7)), 0.0f, 1e-4f);
  // The idle hero's controls are switched off by three values together. Alpha alone would hide
  // them and still let them take input meant for the active group.
  auto* g1 = obj("Canvas/Controls1")->getComponent<ControlGroup>();
  auto* g2 = obj("Canvas/Controls2")->getComponent<ControlGroup>();
  EXPECT_TRUE(g1->alpha == 1.0f && g1->interactable && g1->blocksInput);
  EXPECT_TRUE(g2->alpha == 0.0f && !g2->interactable && !g2->blocksInput);
  GameObject* fx = obj("SFXController/FX_AudioSource");
  ASSERT_TRUE(fx);
  EXPECT_NEAR(glm::distance(fx->position(), Vec3(1, 2, 3)), 0.0f, 1e-4f);
  EXPECT_TRUE(GameManager::Instance().Initialized);
  EXPECT_TRUE(fs::exists(Kiv_SaveLoad::GetSavePath())) << "the first screen loads (creates) the save";
  EXPECT_EQ(log->count(LogLevel::Error), 0) << log->dump();
}

// CurrentPlayer counts heroes from 1 and is passed over while SessionStatus is 0: choice 1 then
// still starts level 2 with Hero2, but with status 1 the same choice starts Hero1. The starting
// point (20, 0, 0) belongs to the level, so it is the same in the three rows.
TEST_F(LevelControllerTest, SessionStatusPicksTheStartingHero) {
  struct Case {
    int session, chosen;
    const char* starts;
    const char* idle;
  } cases[] = {
      // Level 2's own hero is Hero2 (index 1); a chosen hero starts at its spawn point.
      {0, 1, "Hero2", "Hero1"},
      {1, 1, "Hero1", "Hero2"},
      {1, 2, "Hero2", "Hero1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.session) + "/" + std::to_string(c.chosen));
    // The reset has to come before the two assignments, or it would throw away the row's session
    // and hero.
    GameManager::resetForNewRun();
    GameManager::Instance().SessionStatus = c.session;
    GameManager::Instance().CurrentPlayer = c.chosen;
    ASSERT_TRUE(playLevel(2));
    EXPECT_TRUE(shown(c.starts));
    EXPECT_FALSE(shown(c.idle));
    EXPECT_NEAR(glm::distance(obj(c.starts)->position(), Vec3(20, 0, 0)), 0.0f, 1e-4f);
  }
}

TEST_F(LevelControllerTest, LaunchPresetsChooseLevelAndHero) {
  EngineConfig cfg;
  cfg.launch["level"] = 2;
  cfg.launch["hero"] = 1;
  // Launch values are handed over when an engine is made, so a new engine replaces the one from
  // SetUp and needs its audio and games service installed again before a level loads.
  makeEngine(cfg);
  installServices();
  // playLevel writes 1 into CurrentLevel, yet the preset of 2 wins. The hero preset also raises
  // SessionStatus to 1, which is what lets Hero1 take the place of the level's own hero.
  ASSERT_TRUE(playLevel(1));
  EXPECT_EQ(controller()->currentLevel, 2);
  EXPECT_EQ(GameManager::Instance().SessionStatus, 1);
  EXPECT_TRUE(shown("Hero1")) << "the chosen hero, not level 2's own";
}

TEST_F(LevelControllerTest, ObjectivesArePresentedOneAtATimeWithTheirMarkers) {
  ASSERT_TRUE(playLevel(2));
  struct Expect {
    const char* instruction;
    bool f1, f2, f3;
  } steps[] = {{"First", true, false, false}, {"Second", false, true, false}, {"Third", false, false, true}};
  // Each pass checks first and reports last, so pass i sees the state after i reports. The report
  // of the last pass, i = 2, finishes the level.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(text("Canvas/Instruction"), steps[i].instruction);
    EXPECT_EQ(shown("Level2/F1"), steps[i].f1);
    EXPECT_EQ(shown("Level2/F2"), steps[i].f2);
    EXPECT_EQ(shown("Level2/F3"), steps[i].f3);
    GameManager::Instance().TaskComplete();
  }
  EXPECT_FALSE(shown("Level2/F3")) << "the win hides the last marker";
  EXPECT_EQ(GameManager::Instance().Objectives, 0);
  // The panel opens with a delay after the last report, so game time has to run before it can be
  // seen.
  play(2.5f);
  EXPECT_TRUE(shown("Canvas/LevelComplete"));
}

TEST_F(LevelControllerTest, EndSoundsPlayOnTheCreatedEmitter) {
  struct Case {
    bool won;
  } cases[] = {{true}, {false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.won);
    GameManager::resetForNewRun();
    ASSERT_TRUE(playLevel(2));
    auto* fx = obj("SFXController/FX_AudioSource")->getComponent<AudioSource>();
    ASSERT_TRUE(fx);
    EXPECT_EQ(fx->priority, 128);
    EXPECT_FALSE(fx->isPlaying());
    if (c.won) win();
    else GameManager::Instance().GameLoose(1);
    // No frame has run since the end was reported, so the end sound and the stop of the music must
    // come from the report itself and cannot wait for an update.
    EXPECT_TRUE(fx->isPlaying());
    EXPECT_FALSE(shown("SFXController/Music")) << "the music stops at the end";
  }
}

TEST_F(LevelControllerTest, TheCountdownTicksTurnsRedAndLosesAtZero) {
  ASSERT_TRUE(playLevel(1));
  auto* timer = obj("Canvas/Timer/TimerText")->getComponent<Text>();
  EXPECT_EQ(timer->text, "01:59") << "the first tick comes at once";
  // The label stands at 119 s and loses one per second, so 119 - 89 = 30. At 30 it is still white
  // with the countdown sound off, and at 15 both have changed, which puts the warning limit
  // somewhere from 15 to 29.
  play(89.0f);
  EXPECT_EQ(timer->text, "00:30");
  EXPECT_FALSE(shown("SFXController/CountDown"));
  EXPECT_EQ(timer->color, (Color{1, 1, 1, 1}));
  play(15.0f);
  EXPECT_EQ(timer->text, "00:15");
  EXPECT_EQ(timer->color, (Color{1, 0, 0, 1}));
  EXPECT_TRUE(shown("SFXController/CountDown"));
  // A paused timer holds its value.
  GameManager::Instance().PauseTimer();
  // A running timer would show 00:10 after these five seconds.
  play(5.0f);
  EXPECT_EQ(timer->text, "00:15");
  GameManager::Instance().ResumeTimer();
  // The 15 seconds left before the pause are still there in full, and using them up loses the
  // level without a GameLoose call from the test.
  play(15.0f);
  EXPECT_EQ(timer->text, "00:00");
  EXPECT_EQ(GameManager::Instance().GameStatus, "Loose");
  EXPECT_FALSE(shown("SFXController/CountDown"));
  EXPECT_FALSE(shown("SFXController/Music"));
  EXPECT_EQ(text("Canvas/LevelFailed/Reason/ReasonText"), "Time is up");
  // activeSelf reads the reason's own flag and ignores its parents, so this holds even while the
  // delayed failure panel is still closed.
  EXPECT_TRUE(obj("Canvas/LevelFailed/Reason")->activeSelf());
  play(3.0f);
  EXPECT_TRUE(shown("Canvas/LevelFailed"));
  EXPECT_EQ(engine().time().timeScale(), 0.0f);
}

TEST_F(LevelControllerTest, AWinCreditsExactlyOnceAndUnlocksOnlyFromTheHighestLevel) {
  // Puts a record with level 3 into the save file and then a blank one into memory. The level must
  // read the file for the win to raise Level from 3 to 4.
  SaveData::Instance.set(std::make_shared<SaveData>());
  SaveData::Instance->Level = 3;
  Kiv_SaveLoad::SaveProgress();
  SaveData::Instance.set(std::make_shared<SaveData>());

  ASSERT_TRUE(playLevel(3));
  const int xpAfterFirstPlay = SaveData::Instance->XP;
  EXPECT_EQ(xpAfterFirstPlay, 500) << "the first-play achievement";
  win();
  play(3.0f);
  EXPECT_TRUE(shown("Canvas/FinalComplete")) << "level 3 is the last playable one here";
  EXPECT_FALSE(shown("Canvas/LevelComplete"));
  EXPECT_EQ(SaveData::Instance->Level, 4);
  EXPECT_EQ(SaveData::Instance->Coins, 1000) << "the reward tiers only write log lines";
  // 500 + 1000 = 1500. The last playable level adds no level achievement, which would bring
  // another 500.
  EXPECT_EQ(SaveData::Instance->XP, xpAfterFirstPlay + 1000);
  EXPECT_EQ(savedJson()["Coins"], 1000);
  EXPECT_EQ(savedJson()["Level"], 4);
  EXPECT_TRUE(log->hasInfo("C:3"));
  EXPECT_TRUE(log->hasInfo("L3"));
  EXPECT_TRUE(log->hasInfo("UP"));

  // Late reports after the end do not credit again.
  GameManager::Instance().TaskComplete();
  GameManager::Instance().GameLoose(0);
  play(3.0f);
  EXPECT_EQ(SaveData::Instance->Coins, 1000);
  EXPECT_TRUE(log->hasWarning("late report is ignored"));

  // The next-level button does nothing on the last playable level.
  controller()->NextLevel();
  EXPECT_EQ(GameManager::Instance().CurrentLevel, 3);
  EXPECT_FALSE(shown("Canvas/LoadingScreen"));

  // Winning level 2 afterwards keeps the unlocked level and credits again.
  engine().time().setTimeScale(1.0f);
  ASSERT_TRUE(playLevel(2));
  win();
  play(3.0f);
  EXPECT_EQ(SaveData::Instance->Level, 4);
  EXPECT_EQ(SaveData::Instance->Coins, 2000);
  // The log still holds the first win, so looking for the text would succeed regardless. Exactly
  // one line over both wins shows that the second unlocked nothing.
  int ups = 0;
  for (const LogLine& l : log->lines()) ups += l.text == "UP";
  EXPECT_EQ(ups, 1) << "level 2 is below the highest unlocked level";
  EXPECT_TRUE(shown("Canvas/LevelComplete"));
}

TEST_F(LevelControllerTest, RewardTiersFollowTheShareOfTimeLeft) {
  // The two rows sit on either side of a tier's limit. After 49 s, 50 of 100 seconds are left and
  // the 300-coin tier still applies; after 50 s, 49 are left and the 100-coin tier takes over. The
  // limit of one half is therefore inclusive.
  struct Case {
    float playFor;  // seconds before the win (100 s level)
    std::vector<std::string> lines;
    std::vector<std::string> absent;
  } cases[] = {
      // The first tick takes one second at once: 49 s more leaves exactly half.
      {49.0f, {"Reward # 0-> 300 Coins", "Reward # 1-> 2 Other"}, {"Reward # 0-> 100 Coins"}},
      {50.0f, {"Reward # 0-> 100 Coins"}, {"Reward # 0-> 300 Coins"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.playFor);
    GameManager::resetForNewRun();
    // The log outlives the manager's reset. The 300-coin line of the first row would otherwise
    // fail the absent check of the second.
    log->clear();
    ASSERT_TRUE(playLevel(3));
    play(c.playFor);
    win();
    for (const auto& l : c.lines) EXPECT_TRUE(log->hasInfo(l)) << l << "\n" << log->dump();
    for (const auto& l : c.absent) EXPECT_FALSE(log->hasInfo(l)) << l;
  }
}

TEST_F(LevelControllerTest, LevelAchievementsUnlockAtMostOnePerWin) {
  // Level 2 is not the last playable level here: its win tries the achievement rows.
  ASSERT_TRUE(playLevel(2, [](Json& f) { f["PlayableLevels"] = 3; }));
  // Read after the load, so the 500 for the first play is already included and the sum below
  // measures the win alone: 1000 for the level and 500 for one achievement. A second unlocked row
  // would make it 2000.
  const int xpStart = SaveData::Instance->XP;
  win();
  play(3.0f);
  const std::string& good = ids().levelAchievements[0];
  EXPECT_EQ(engine().settings().getInt(good), 1);
  EXPECT_EQ(SaveData::Instance->XP, xpStart + 1000 + 500);
  EXPECT_TRUE(log->hasInfo("Acheivement " + good + " is unlocked"));
  EXPECT_DOUBLE_EQ(service().progress(good), 100.0);
  EXPECT_EQ(service().bestScore(ids().leaderboard_high_xp), SaveData::Instance->XP);

  // The achievement's XP is in the file at once: quitting now and starting again keeps it.
  EXPECT_EQ(savedJson()["XP"], SaveData::Instance->XP);
  const int xpWon = SaveData::Instance->XP;
  // Stands in for a restart: the live record is blanked and filled again from the file. The
  // absence of a modification warning shows that the stored digest was renewed together with the
  // XP.
  SaveData::Instance.set(std::make_shared<SaveData>());
  Kiv_SaveLoad::LoadProgress();
  EXPECT_EQ(SaveData::Instance->XP, xpWon);
  EXPECT_FALSE(log->hasWarning("modification"));

  // The same win again: the achievement is recorded, so nothing more is added.
  engine().time().setTimeScale(1.0f);
  ASSERT_TRUE(playLevel(2));
  const int xpBefore = SaveData::Instance->XP;
  win();
  play(3.0f);
  // The gain is 1000 and not 1500, because the value kept in the settings under the achievement's
  // id outlasts the reload and holds back a second credit.
  EXPECT_EQ(SaveData::Instance->XP, xpBefore + 1000);
}

TEST_F(LevelControllerTest, CreditsStopAtTheLargestBalanceInsteadOfWrapping) {
  constexpr int kMax = std::numeric_limits<int>::max();
  // The third argument is Coins and the fourth XP. Coins have room for 10 more and receive 1000.
  // XP rises by 500 for the first play to kMax - 100, then receives 1000 and 500 with room for
  // 100. Plain int addition would overflow, which is undefined in C++, so credits have to be cut
  // at kMax.
  SaveData::Instance.set(std::make_shared<SaveData>(false, 2, kMax - 10, kMax - 600, std::vector<PlayerSaveableAttributes>{}));
  Kiv_SaveLoad::SaveProgress();
  // Leaves no live record at all, so the level has to take its values from the file just written.
  SaveData::Instance.reset();

  // Level 2 credits every kind: the first-play achievement, the win, a level achievement.
  ASSERT_TRUE(playLevel(2, [](Json& f) { f["PlayableLevels"] = 3; }));
  EXPECT_EQ(SaveData::Instance->XP, kMax - 100);
  win();
  play(3.0f);
  ASSERT_TRUE(shown("Canvas/LevelComplete"));
  // Confirms that the achievement was credited too. XP reaches kMax through the win alone, so the
  // total would not reveal a skipped achievement.
  EXPECT_EQ(engine().settings().getInt(ids().levelAchievements[0]), 1);
  EXPECT_EQ(SaveData::Instance->Coins, kMax);
  EXPECT_EQ(SaveData::Instance->XP, kMax);
  EXPECT_EQ(service().bestScore(ids().leaderboard_high_xp), kMax);

  // The file keeps its form: plain numbers that load back without a reset.
  EXPECT_EQ(savedJson()["Coins"], kMax);
  EXPECT_EQ(savedJson()["XP"], kMax);
  SaveData::Instance.set(std::make_shared<SaveData>());
  Kiv_SaveLoad::LoadProgress();
  EXPECT_FALSE(log->hasWarning("modification")) << log->dump();
  EXPECT_EQ(SaveData::Instance->Coins, kMax);
  EXPECT_EQ(SaveData::Instance->XP, kMax);
}

TEST_F(LevelControllerTest, TheFirstPlayAchievementComesOnce) {
  ASSERT_TRUE(playLevel(2));
  const std::string& id = ids().firstPlayAchievement;
  EXPECT_EQ(engine().settings().getInt(id), 1);
  EXPECT_EQ(SaveData::Instance->XP, 500);
  EXPECT_EQ(savedJson()["XP"], 500) << "recorded as unlocked, so its XP must not wait for a later save";
  step(2);
  // Reported in the level's first frame, before the sign-in result came back: refused
  // then, and sent again once the sign-in succeeds.
  EXPECT_TRUE(log->hasInfo("Acheivement " + id + " could not unlocked"));
  // 120 frames are two seconds of game time, enough for the sign-in to succeed and the refused
  // report to go out again.
  step(120);
  EXPECT_TRUE(log->hasInfo("Acheivement " + id + " is unlocked"));
  // A second load runs the first-play check again. If the record in the settings were not
  // consulted, XP would stand at 1000.
  ASSERT_TRUE(playLevel(2));
  EXPECT_EQ(SaveData::Instance->XP, 500) << "recorded under its key: not unlocked again";
}

TEST_F(LevelControllerTest, ButtonsDriveTimeAndScenes) {
  ASSERT_TRUE(playLevel(1));
  Kiv_GameController* c = controller();
  c->PauseGame();
  EXPECT_EQ(engine().time().timeScale(), 0.0f);
  c->ResumeGame();
  EXPECT_EQ(engine().time().timeScale(), 1.0f);
  registerAllComponents();  // the shipped gameplay scene holds the street, the heroes and the HUD
  // The level number and the loading screen change within the call, while the new scene is looked
  // for only after two more frames.
  c->NextLevel();
  EXPECT_EQ(GameManager::Instance().CurrentLevel, 2);
  EXPECT_TRUE(shown("Canvas/LoadingScreen"));
  step(2);
  EXPECT_EQ(engine().scenes().activeSceneName(), "GamePlay") << "the scene named by NextScene";
}

TEST_F(LevelControllerTest, DesignerFaultsAreReportedWithTheirTexts) {
  // The edits use JSON indices from 0. The messages count levels and objectives from 1, so
  // Levels[1] with Objectives[1] is reported as Level->2 Objective->2, but they give a player's
  // index as it stands in the field, such as 5 or 0.
  struct Case {
    const char* what;
    int level;
    std::function<void(Json&)> edit;
    // Severity expected in the log; the underscore sets it apart from the number of the level to
    // play.
    LogLevel level_;
    std::string text;
  } cases[] = {
      {"no players", 1, [](Json& f) { f["Players"] = Json::array(); }, LogLevel::Error,
       "No Players have been assigned in the inspector !"},
      {"no objectives", 1, [](Json& f) { f["Levels"][0]["Objectives"] = Json::array(); }, LogLevel::Error,
       "No Objectives have been defined in the inspector !"},
      {"empty instruction", 2, [](Json& f) { f["Levels"][1]["Objectives"][1]["Instruction"] = ""; }, LogLevel::Warning,
       "Please write insctruction for Level->2 Objective->2 in the inspector !"},
      {"no reward tiers", 3, [](Json& f) { f["Levels"][2]["RewardLevels"] = Json::array(); }, LogLevel::Error,
       "No Rewards have been defined in the inspector !"},
      {"bad primary", 1, [](Json& f) { f["Levels"][0]["PrimaryPlayer"]["PlayerIndex"] = 5; }, LogLevel::Error,
       "Player at Index->5 has not been assigned in the inspector !"},
      {"no secondaries", 3, [](Json& f) { f["Levels"][2]["SecondaryPlayers"] = Json::array(); }, LogLevel::Warning,
       "You have not specified any secondary players for Level->3"},
      {"secondary is primary", 3, [](Json& f) { f["Levels"][2]["SecondaryPlayers"][0]["PlayerIndex"] = 0; },
       LogLevel::Error, "Secondary player at Index->0 already specified as primary !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameManager::resetForNewRun();
    log->clear();
    // A designer fault is reported without being fatal: the level must still load and yield a
    // controller.
    ASSERT_TRUE(playLevel(c.level, c.edit));
    EXPECT_TRUE(log->has(c.level_, c.text)) << log->dump();
  }
  // A hero number beyond the roster, and reasons and heroes that do not exist.
  GameManager::resetForNewRun();
  log->clear();
  // This number counts from 1 and is checked although SessionStatus is 0 and the choice is not
  // used. SwitchPlayer below takes an index from 0 instead, and its message repeats that index
  // unchanged.
  GameManager::Instance().CurrentPlayer = 3;
  ASSERT_TRUE(playLevel(1));
  EXPECT_TRUE(log->hasError("Player->3 has not been assigned in the inspector !"));
  controller()->SwitchPlayer(7, true);
  EXPECT_TRUE(log->hasError("Player at index-> 7 does not exist !"));
  GameManager::Instance().GameLoose(4);
  EXPECT_TRUE(log->hasError("Game over reason for index 4 does not exist !"));
}

}  // namespace
}  // namespace ts::test
