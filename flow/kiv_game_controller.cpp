/*
 * Runs one level from scene start to end panel. onStart copies the level and hero numbers from the
 * GameManager singleton, sets up the scene in a fixed order and presents the first objective.
 * After that, reports enter through OnLevelCheck, which reads the Objectives count and the
 * GameStatus string from GameManager and either presents the next objective or starts the
 * OnLevelStatus routine, once per level. FinishCount, the number of objectives presented so far,
 * ties markers and instructions together. Progress lives in SaveData and is written through
 * Kiv_SaveLoad, while unlocked achievements are also flagged in the engine settings.
 */
#include "flow/kiv_game_controller.h"

#include <cstdio>

#include "flow/flow_services.h"
#include "flow/kiv_save_load.h"
#include "flow/save_data.h"
#include "online/gpg_manager.h"
#include "online/gpgs_ids.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace ts {

std::function<AchievementFacts()> Kiv_GameController::achievementFacts;

namespace {
const Color kTimerRed{1.0f, 0.0f, 0.0f, 1.0f};

// Pads to at least two digits and does not cut longer numbers: 7 gives "07", 125 gives "125".
std::string twoDigits(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

// May return null, so callers test the result; the rest of their work, such as crediting and
// saving XP, goes on without the service.
GPG_Manager* gpg() {
  GPG_Manager* m = GPG_Manager::Instance();
  if (!m) Log::warn("No GPG_Manager in this run; the games-service call is skipped");
  return m;
}

// Sends the XP total held in SaveData, not the amount just earned, so the credit has to come
// first.
void reportXp() {
  if (GPG_Manager* m = gpg()) m->AddScoreToLeaderBorad(GPGSIds::get().leaderboard_high_xp, SaveData::Instance->XP);
}
}  // namespace

// A reference that yields no object is skipped silently, which lets callers pass optional panels
// and sounds without testing them.
void Kiv_GameController::show(const ObjectRef& o, bool on) {
  if (GameObject* g = o.get()) g->setActive(on);
}

// Maps the 1-based currentLevel to the 0-based list: level 3 is Levels[2], while 0 or a number
// past the end gives null. Several set-up helpers dereference the result untested, relying on
// onStart to have stopped on null.
Level_Data* Kiv_GameController::level() {
  if (currentLevel < 1 || currentLevel > static_cast<int>(Levels.size())) return nullptr;
  return &Levels[static_cast<size_t>(currentLevel - 1)];
}

// ---- Set-up ----

void Kiv_GameController::onStart() {
  // The order of the steps below matters. A "Loose" left from the previous attempt must be
  // cleared, or GameTimer and OnLevelCheck would take the new attempt as lost. Progress has to be
  // loaded before FirstPlayAchievement credits XP to it, and ActivateLevel has to set the
  // objective count and the time before the countdown reads them.
  GameManager& gm = GameManager::Instance();
  gm.GameStatus.clear();
  engine().time().setTimeScale(1.0f);
  flowSetAudioPaused(false);

  // Launch presets from the command line (--level, --hero) for a scene started directly;
  // only the first level of the run takes them, so that next level and retry still work.
  const Json& launch = engine().config().launch;
  const bool presets = !gm.launchPresetsApplied;
  gm.launchPresetsApplied = true;
  if (presets && launch.contains("level") && launch["level"].is_number_integer()) gm.CurrentLevel = launch["level"].get<int>();
  if (presets && launch.contains("hero") && launch["hero"].is_number_integer()) {
    gm.CurrentPlayer = launch["hero"].get<int>();
    // With status 1, SpawnPlayers takes the hero from CurrentPlayer instead of the level's own
    // primary hero.
    gm.SessionStatus = 1;
  }
  if (gm.CurrentLevel < 1 || gm.CurrentLevel > static_cast<int>(Levels.size())) {
    Log::error("Level ", gm.CurrentLevel, " does not exist in \"", gameObject().path(), "\" (", Levels.size(),
               " levels); playing level 1");
    // Corrected in GameManager and not just in this object, because NextLevel adds 1 to that
    // number and must count from the level really played.
    gm.CurrentLevel = 1;
  }

  currentLevel = gm.CurrentLevel;
  currentPlayer = gm.CurrentPlayer;
  Level_Data* lv = level();
  if (!lv) {
    Log::error("Kiv_GameController on \"", gameObject().path(), "\": field \"Levels\" is empty; no level to play");
    return;
  }
  isTimerEnabled = lv->isTimeBased;
  show(Game_Elements.Timer, isTimerEnabled);
  if (!gm.Initialized) InitializeGame();
  InitializeLevel();
  InitializeAudio();
  SpawnPlayers();
  ActivateLevel();
  if (!lv->Objectives.empty()) ActivateFinishPoint();
  if (isTimerEnabled) invokeRepeating("GameTimer", 0.0f, 1.0f);
  FirstPlayAchievement();
}

void Kiv_GameController::InitializeGame() {
  // The Initialized flag keeps later scene starts from replacing the live SaveData with a new one.
  SaveData::Instance.set(std::make_shared<SaveData>());
  Kiv_SaveLoad::LoadProgress();
  GameManager::Instance().Initialized = true;
}

void Kiv_GameController::InitializeLevel() {
  // Brings the scene to a known state whatever was left switched on in it: panels closed, heroes
  // hidden with their controls off, finish markers off. It must run before SpawnPlayers, which
  // shows the starting hero again. Gaps in the level data are only logged, and the set-up goes on.
  engine().time().setTimeScale(1.0f);
  for (const ObjectRef* p : {&Game_Elements.LevelComplete, &Game_Elements.FinalComplete, &Game_Elements.LevelFailed,
                             &Game_Elements.GameExit, &Game_Elements.LoadingScreen, &Game_Elements.PauseMenu,
                             &Game_Elements.HelpScreen})
    show(*p, false);
  if (Players.empty()) {
    Log::error("No Players have been assigned in the inspector !");
  } else {
    for (Player_Attributes& p : Players) {
      show(p.PlayerObject, false);
      if (ControlGroup* g = p.PlayerControls.get()) g->set(0.0f, false, false);
    }
  }
  Level_Data& lv = *level();
  if (lv.Objectives.empty()) {
    Log::error("No Objectives have been defined in the inspector !");
  } else {
    for (size_t i = 0; i < lv.Objectives.size(); ++i) {
      show(lv.Objectives[i].FinishPoint, false);
      if (lv.Objectives[i].Instruction.empty())
        Log::warn("Please write insctruction for Level->", GameManager::Instance().CurrentLevel, " Objective->", i + 1,
                  " in the inspector !");
    }
  }
  for (ItemSpawner& it : lv.Items) SetPlayerPosition(it.Item.get(), it.SpawnPoint.get());
  if (lv.GiveReward && lv.RewardLevels.empty()) Log::error("No Rewards have been defined in the inspector !");
}

void Kiv_GameController::InitializeAudio() {
  GameObject* parent = engine().world().find("SFXController");
  AudioSource_Parent = parent;
  // The effects object is created even when "SFXController" is not found; it then has no parent
  // and keeps its initial position.
  GameObject* fx = engine().world().createObject("FX_AudioSource", parent);
  if (parent) fx->setPositionAndRotation(parent->position(), parent->rotation());
  flowAddSoundSource(*fx, 128);
  FX_AudioSource = fx;
}

void Kiv_GameController::SetPlayerPosition(GameObject* player, GameObject* position) {
  if (!player || !position) return;
  player->setPosition(position->position());
  player->setRotation(position->rotation());
}

void Kiv_GameController::SpawnPlayers() {
  if (Players.empty()) return;
  const int count = static_cast<int>(Players.size());
  // Here currentPlayer is still the 1-based number from GameManager; SwitchPlayer later overwrites
  // it with a 0-based index. With 4 heroes, 4 passes, while 5 ends the method before any hero is
  // placed.
  if (currentPlayer - 1 >= count) {
    Log::error("Player->", currentPlayer, " has not been assigned in the inspector !");
    return;
  }
  Level_Data& lv = *level();
  const PlayerSpawn& primary = lv.PrimaryPlayer;
  if (primary.PlayerIndex < 0 || primary.PlayerIndex >= count) {
    Log::error("Player at Index->", primary.PlayerIndex, " has not been assigned in the inspector !");
  } else if (GameManager::Instance().SessionStatus == 1) {
    // A chosen hero below 1 cannot be placed; the level's own hero starts instead.
    const int chosen = currentPlayer - 1 >= 0 ? currentPlayer - 1 : primary.PlayerIndex;
    // Hero number 3 is Players[2], yet it starts at the spawn point of the level's primary hero.
    // The move comes before SwitchPlayer, so the hero is already in position when it is shown.
    SetPlayerPosition(Players[static_cast<size_t>(chosen)].PlayerObject.get(), primary.SpawnPoint.get());
    SwitchPlayer(chosen, true);
  } else {
    SetPlayerPosition(Players[static_cast<size_t>(primary.PlayerIndex)].PlayerObject.get(), primary.SpawnPoint.get());
    SwitchPlayer(primary.PlayerIndex, true);
  }
  if (!lv.EnableSecondarySpawns) return;
  if (lv.SecondaryPlayers.empty()) {
    Log::warn("You have not specified any secondary players for Level->", currentLevel);
    return;
  }
  // This loop only moves heroes; showing one and giving it the controls is left to SwitchPlayer. A
  // bad entry is logged and the next one is still tried.
  for (const PlayerSpawn& s : lv.SecondaryPlayers) {
    if (s.PlayerIndex == primary.PlayerIndex)
      Log::error("Secondary player at Index->", s.PlayerIndex, " already specified as primary !");
    else if (s.PlayerIndex < 0 || s.PlayerIndex >= count)
      Log::error("Player at Index->", s.PlayerIndex, " has not been assigned in the inspector !");
    else
      SetPlayerPosition(Players[static_cast<size_t>(s.PlayerIndex)].PlayerObject.get(), s.SpawnPoint.get());
  }
}

void Kiv_GameController::SwitchPlayer(int PlayerIndex, bool isActive) {
  // SwitchControls and ActivatePlayer index Players with this value untested, so a bad index has
  // to stop here, leaving the current hero as it is.
  if (PlayerIndex < 0 || PlayerIndex >= static_cast<int>(Players.size())) {
    Log::error("Player at index-> ", PlayerIndex, " does not exist !");
    return;
  }
  // PlayerMain still refers to the previous hero, so the hiding must come before ActivatePlayer
  // overwrites it. On the first switch it is empty. Switching to the same hero hides it for a
  // moment until SwitchControls shows it again.
  if (PlayerMain && isActive) PlayerMain->setActive(false);
  currentPlayer = PlayerIndex;
  SwitchControls();
  ActivatePlayer();
}

void Kiv_GameController::SwitchControls() {
  // Walks the whole roster and not just the previous hero, so it does not matter whose controls
  // were on before. If two entries shared one control group, the later entry would decide its
  // state.
  for (int i = 0; i < static_cast<int>(Players.size()); ++i) {
    Player_Attributes& p = Players[static_cast<size_t>(i)];
    ControlGroup* g = p.PlayerControls.get();
    if (i == currentPlayer) {
      show(p.PlayerObject, true);
      if (g) g->set(1.0f, true, true);
    } else if (g) {
      g->set(0.0f, false, false);
    }
  }
}

void Kiv_GameController::ActivatePlayer() {
  PlayerMain = Players[static_cast<size_t>(currentPlayer)].PlayerObject;
  show(PlayerMain, true);
}

void Kiv_GameController::ActivateLevel() {
  // The other levels are destroyed, not hidden, so this scene cannot go back to them; playing
  // another level takes a new scene load, as in NextLevel.
  for (int i = 0; i < static_cast<int>(Levels.size()); ++i) {
    Level_Data& lv = Levels[static_cast<size_t>(i)];
    if (i == currentLevel - 1) {
      show(lv.LevelObject, true);
    } else {
      if (GameObject* sp = lv.PrimaryPlayer.SpawnPoint.get()) engine().world().destroy(sp);
      if (GameObject* lo = lv.LevelObject.get()) engine().world().destroy(lo);
    }
  }
  Level_Data& lv = *level();
  // The count starts at the number of objectives to finish, and OnLevelCheck takes 0 as the win.
  // LevelTime is set for untimed levels too: their tick is not started, so it stays full for the
  // reward percentage.
  GameManager::Instance().Objectives = static_cast<int>(lv.Objectives.size());
  LevelTime = static_cast<float>(lv.levelSeconds());
}

// ---- Objectives ----

void Kiv_GameController::ActivateFinishPoint() {
  Level_Data& lv = *level();
  // With 3 objectives: at FinishCount 0 the first marker goes on; at 1 the first goes off and the
  // second on; at 3 the last goes off and the method returns without an instruction.
  // ShowInstruction raises the count, so it has to run after the markers are switched.
  const int n = static_cast<int>(lv.Objectives.size());
  if (FinishCount == 0) {
    if (n > 0) show(lv.Objectives[0].FinishPoint, true);
  } else {
    if (FinishCount - 1 < n) show(lv.Objectives[static_cast<size_t>(FinishCount - 1)].FinishPoint, false);
    if (FinishCount >= n) return;  // all objectives are done
    show(lv.Objectives[static_cast<size_t>(FinishCount)].FinishPoint, true);
  }
  ShowInstruction();
}

GameObject* Kiv_GameController::currentFinishPoint(int* number) {
  Level_Data* lv = level();
  if (!lv || levelEnded_ || GameManager::Instance().Objectives < 1) return nullptr;
  // The count was already raised when the objective was presented, so the one on screen sits one
  // below it: at 2 it is Objectives[1], reported as number 2.
  if (FinishCount < 1 || FinishCount > static_cast<int>(lv->Objectives.size())) return nullptr;
  if (number) *number = FinishCount;
  return lv->Objectives[static_cast<size_t>(FinishCount - 1)].FinishPoint.get();
}

void Kiv_GameController::ShowInstruction() {
  Level_Data* lv = level();
  if (!lv || FinishCount < 0 || FinishCount >= static_cast<int>(lv->Objectives.size())) return;
  const std::string& instruction = lv->Objectives[static_cast<size_t>(FinishCount)].Instruction;
  if (Text* t = Game_Elements.InstructionText.get()) t->setText(instruction);
  // Raised even when there is no text field to write to, because the markers follow this count.
  ++FinishCount;
  // One line per objective shown: a replay's log tells how far the level got.
  Log::info("Objective ", FinishCount, " of ", lv->Objectives.size(), ": ", instruction);
}

// ---- Countdown ----

void Kiv_GameController::GameTimer() {
  // The tick keeps arriving during a pause and returns here, so no time is lost and the text stays
  // as it was.
  if (TimerPaused) return;
  GameManager& gm = GameManager::Instance();
  const bool lost = gm.GameStatus == "Loose";
  // The second is taken off before the text is written, so a 60-second level first shows "00:59".
  // Time stands still once the level is lost or no objective is left.
  if (LevelTime >= 0.0f && !lost && gm.Objectives >= 1) LevelTime -= 1.0f;
  // 125 seconds give 2 minutes and 125 - 120 = 5 seconds, shown as "02:05".
  const int t = static_cast<int>(LevelTime);
  minutes = t / 60;
  seconds = t - 60 * minutes;
  time = twoDigits(minutes) + ":" + twoDigits(seconds);
  if (Text* txt = Game_Elements.Timer_txt.get()) txt->setText(time);
  // The warning covers the last 15 seconds down to 1; at 0 the code goes on to the loss check
  // below.
  if (LevelTime > 0.0f && LevelTime <= 15.0f) {
    if (Text* txt = Game_Elements.Timer_txt.get()) txt->color = kTimerRed;
    show(SFX_Elements.CountDown, true);
    if (gm.Objectives <= 0) show(SFX_Elements.CountDown, false);
    return;
  }
  // LevelTime starts as a whole number of seconds and drops by 1 each time, so it meets 0 exactly
  // and the equality test is enough. Running out of time is reported as failure reason 0.
  if (LevelTime == 0.0f && gm.GameStatus != "Loose" && gm.Objectives >= 1) {
    show(SFX_Elements.CountDown, false);
    gm.GameLoose(0);
  }
}

// ---- Level check ----

void Kiv_GameController::OnLevelCheck(int reasonIndex) {
  // GameManager must be up to date before a report arrives: the outcome is read from its count and
  // status, and the argument only tells which reason goes with a loss. Objectives left without a
  // loss mean the next one is presented; objectives left with a loss, or a count of 0, end the
  // level.
  GameManager& gm = GameManager::Instance();
  Level_Data* lv = level();
  if (!lv) return;
  const bool lost = gm.GameStatus == "Loose";
  if (levelEnded_) {
    // A report after the level was decided would credit the win twice or turn it into a
    // loss behind the end panel.
    Log::warn("Level ", currentLevel, " has already ended; the late report is ignored");
    return;
  }
  if (gm.Objectives >= 1 && !lost) {
    if (!lv->Objectives.empty()) ActivateFinishPoint();
    else Log::warn("No Objectives have been defined in the inspector !");
    return;
  }
  if (gm.Objectives > 0 && lost) {
    // One line a replay's log shows: which level went, and why.
    const bool known = reasonIndex >= 0 && reasonIndex < static_cast<int>(States.size());
    Log::info("Level ", currentLevel, " lost: reason ", reasonIndex,
              known ? " (" + States[static_cast<size_t>(reasonIndex)].Reason + ")" : std::string());
    DisableAudio();
    if (ReasonBased) SetGameOverReason(reasonIndex);
    flowPlayOnce(FX_AudioSource.get(), SFX_Elements.LevelFailedSFX);
    // Set before the routine starts, so a report that comes in during its waits is already
    // refused.
    levelEnded_ = true;
    startRoutine(OnLevelStatus());
    return;
  }
  if (gm.Objectives == 0) {
    // Once every objective has been presented, this call only switches the last marker off.
    if (!lv->Objectives.empty()) ActivateFinishPoint();
    else Log::warn("No Objectives have been defined in the inspector !");
    if (lv->GiveReward) GiveRewards();
    DisableAudio();
    flowPlayOnce(FX_AudioSource.get(), SFX_Elements.LevelCompleteSFX);
    levelEnded_ = true;
    startRoutine(OnLevelStatus());
  }
}

void Kiv_GameController::SetGameOverReason(int reasonIndex) {
  // A bad index leaves the failure panel's icon and text untouched; the level still ends, since
  // the caller carries on.
  if (reasonIndex < 0 || reasonIndex >= static_cast<int>(States.size())) {
    Log::error("Game over reason for index ", reasonIndex, " does not exist !");
    return;
  }
  const GameOver& g = States[static_cast<size_t>(reasonIndex)];
  show(Game_Elements.ReasonObject, true);
  if (Image* img = Game_Elements.GameOverLogo.get()) img->sprite = g.Icon;
  if (Text* t = Game_Elements.GameOverText.get()) t->setText(g.Reason);
}

void Kiv_GameController::GiveRewards() {
  Level_Data& lv = *level();
  if (lv.RewardLevels.empty()) {
    Log::error("No rewards have been defined in the inspector !");
    return;
  }
  for (const Reward_Data& tier : lv.RewardLevels) CalculateRewardAmount(tier);
}

void Kiv_GameController::CalculateRewardAmount(const Reward_Data& tier) {
  Level_Data& lv = *level();
  // The time left becomes a percentage, cut to a whole number: 45 of 120 seconds is 37.5, taken as
  // 37, so a tier from 30 to 37 matches and one starting at 38 does not. Both limits are
  // inclusive. A level of 0 seconds counts as 0 percent instead of dividing by zero.
  const int total = lv.levelSeconds();
  TimePerct = total > 0 ? LevelTime / static_cast<float>(total) * 100.0f : 0.0f;
  const int p = static_cast<int>(TimePerct);
  if (p < tier.MinTime || p > tier.MaxTime) return;
  for (size_t j = 0; j < tier.RewardInfo.size(); ++j) {
    const Reward_Info& info = tier.RewardInfo[j];
    if (info.RewardType != RewardTypes::Coins && info.RewardType != RewardTypes::Other) continue;
    // Each matching entry overwrites the one before, so the last match stays in the field.
    reward = info.RewardAmount;
    Log::info("Reward # ", j, "-> ", reward, " ", enumName(info.RewardType));
  }
}

void Kiv_GameController::DisableAudio() {
  for (ObjectRef& o : SFX_Elements.BGMusicLoops) show(o, false);
}

void Kiv_GameController::UpdateLevel() {
  SaveData& d = SaveData::Instance.get();
  Log::info("C:", currentLevel);
  Log::info("L", d.Level);
  // Only a win on the newest open level opens the next: with 4 on record, winning 4 makes it 5,
  // while a replay of 2 changes nothing. OnLevelStatus calls this before its delay, so the new
  // level is already saved while the player waits for the panel.
  if (currentLevel == d.Level) {
    Log::info("UP");
    d.Level += 1;
    Kiv_SaveLoad::SaveProgress();
  }
}

// ---- End of the level ----

Routine Kiv_GameController::OnLevelStatus() {
  // The tick is cancelled first, so the countdown cannot go on or report a loss during the waits
  // below.
  cancelInvoke("GameTimer");
  GameManager::Instance().PauseTimer();
  show(SFX_Elements.CountDown, false);
  if (GameManager::Instance().GameStatus == "Loose") {
    co_await WaitSeconds{GameLooseDelay};
    show(Game_Elements.LevelFailed, true);
  } else {
    UpdateLevel();
    co_await WaitSeconds{GameWinDelay};
    // Unlike the level record, coins and XP are credited for replayed levels as well.
    SaveData& d = SaveData::Instance.get();
    d.creditCoins(1000);
    d.creditXP(1000);
    Kiv_SaveLoad::SaveProgress();
    reportXp();
    // NextLevel refuses on this same test, so the two must agree on which level is the last.
    if (currentLevel == PlayableLevels) {
      show(Game_Elements.FinalComplete, true);
    } else {
      UnlockAchievements();
      show(Game_Elements.LevelComplete, true);
    }
  }
  flowRequestAd("ins");
  flowRefreshBanner("banner", false);
  co_await WaitSeconds{2.0f};
  // Time is stopped only after the panel has been up for two seconds; onStart sets the scale back
  // to 1 when a level scene starts again.
  engine().time().setTimeScale(0.0f);
}

// ---- Achievements ----

void Kiv_GameController::UnlockAchievement(const std::string& id) {
  if (GPG_Manager* m = gpg()) m->UnlockAchievement(id);
  // FirstPlayAchievement and UnlockAchievements test this flag before calling, which keeps the 500
  // XP from being paid twice. It is written whether or not the games service was there.
  Settings& s = engine().settings();
  s.setInt(id, 1);
  s.save();
  SaveData::Instance->creditXP(500);
  // Saved at once: the achievement is recorded as unlocked already, so XP left for a later
  // save would be lost for good if the game is closed first.
  Kiv_SaveLoad::SaveProgress();
  reportXp();
}

void Kiv_GameController::FirstPlayAchievement() {
  const std::string& id = GPGSIds::get().firstPlayAchievement;
  if (id.empty() || engine().settings().getInt(id, 0) == 1) return;
  UnlockAchievement(id);
}

void Kiv_GameController::UnlockAchievements() {
  // Row i below belongs to levelAchievements[i], so the two must keep the same order. With no
  // provider installed, the default facts make the three rows about hero and health false.
  const AchievementFacts facts = achievementFacts ? achievementFacts() : AchievementFacts{};
  const int L = currentLevel;
  const bool rows[9] = {L == 2,
                        L == 4,
                        facts.playerIndex == 1 && L == 5,
                        facts.hasHealth && !facts.diedOneTime && L == 6,
                        facts.hasHealth && facts.revivesTaken >= 2 && L == 8,
                        L == 10,
                        L == 12,
                        L == 15,
                        L == 20};
  const auto& ids = GPGSIds::get().levelAchievements;
  for (size_t i = 0; i < 9 && i < ids.size(); ++i) {
    // A row whose id is empty or already flagged is passed over. The rows name different levels,
    // so no more than one can hold in a call.
    if (!rows[i] || ids[i].empty() || engine().settings().getInt(ids[i], 0) == 1) continue;
    UnlockAchievement(ids[i]);
    return;
  }
}

// ---- Buttons ----

void Kiv_GameController::PauseGame() {
  flowRequestAd("ins");
  // Stops time and sound but opens no menu; that is ShowPause's part.
  engine().time().setTimeScale(0.0f);
  flowSetAudioPaused(true);
}

void Kiv_GameController::ResumeGame() {
  flowRequestAd("ins");
  engine().time().setTimeScale(1.0f);
  flowSetAudioPaused(false);
}

void Kiv_GameController::RetryLevel() {
  show(Game_Elements.LoadingScreen, true);
  flowRequestAd("ins");
  SceneManager& sm = engine().scenes();
  // A negative index cannot be used for loading, so the scene is then loaded by its name.
  if (sm.activeSceneIndex() >= 0) sm.loadScene(sm.activeSceneIndex());
  else sm.loadScene(sm.activeSceneName());
}

void Kiv_GameController::NextLevel() {
  if (currentLevel == PlayableLevels) return;
  // Raised in GameManager and not in currentLevel, because the controller of the next level scene
  // copies its number from there in onStart.
  GameManager::Instance().CurrentLevel += 1;
  show(Game_Elements.LoadingScreen, true);
  flowRequestAd("ins");
  engine().scenes().loadScene(enumName(NextScene));
}

void Kiv_GameController::MainMenu() {
  flowRefreshBanner("banner", false);
  flowRequestAd("ins");
  show(Game_Elements.LoadingScreen, true);
  engine().scenes().loadScene("Menus");
}

bool Kiv_GameController::PauseFromDevice() {
  // After the end, a pause menu would come on top of the end panel, and resuming from it would set
  // stopped time running again.
  if (levelEnded_ || pauseMenuShown()) return false;
  engine().time().setTimeScale(0.0f);
  flowSetAudioPaused(true);
  ShowPause();
  return true;
}

bool Kiv_GameController::pauseMenuShown() const {
  const GameObject* menu = Game_Elements.PauseMenu.get();
  return menu && menu->activeSelf();
}

void Kiv_GameController::ShowPause() { show(Game_Elements.PauseMenu, true); }
void Kiv_GameController::HidePause() { show(Game_Elements.PauseMenu, false); }
void Kiv_GameController::ShowHelp() { show(Game_Elements.HelpScreen, true); }
void Kiv_GameController::HideHelp() { show(Game_Elements.HelpScreen, false); }
void Kiv_GameController::ShowExit() { show(Game_Elements.GameExit, true); }
void Kiv_GameController::HideExit() { show(Game_Elements.GameExit, false); }

void Kiv_GameController::reflect(Reflect<Kiv_GameController>& r) {
  using C = Kiv_GameController;
  r.field("NextScene", &C::NextScene)
      .field("Players", &C::Players)
      .field("Game_Elements", &C::Game_Elements)
      .field("SFX_Elements", &C::SFX_Elements)
      .field("PlayableLevels", &C::PlayableLevels)
      .field("Levels", &C::Levels)
      .field("ReasonBased", &C::ReasonBased)
      .field("States", &C::States)
      .field("GameWinDelay", &C::GameWinDelay)
      .field("GameLooseDelay", &C::GameLooseDelay);
  r.op("OnLevelCheck", &C::OnLevelCheck);
  r.op("ShowInstruction", &C::ShowInstruction);
  r.op("UnlockAchievements", &C::UnlockAchievements);
  r.op("PauseGame", &C::PauseGame);
  r.op("ResumeGame", &C::ResumeGame);
  r.op("RetryLevel", &C::RetryLevel);
  r.op("NextLevel", &C::NextLevel);
  r.op("MainMenu", &C::MainMenu);
  // onStart and OnLevelStatus use this same name as a string to start and cancel the tick, so a
  // rename has to cover all three places.
  r.op("GameTimer", &C::GameTimer);
  r.op("ShowPause", &C::ShowPause);
  r.op("HidePause", &C::HidePause);
  r.op("ShowHelp", &C::ShowHelp);
  r.op("HideHelp", &C::HideHelp);
  r.op("ShowExit", &C::ShowExit);
  r.op("HideExit", &C::HideExit);
}

}  // namespace ts
