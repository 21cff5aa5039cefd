#pragma once
// The level controller of the gameplay scene (on the object tagged "GameController"):
// activates the chosen level, places the heroes and items, presents the objectives one
// after another, runs the optional countdown, decides win or loss when reports arrive,
// credits the win, unlocks achievements, shows the end panels and offers pause, retry,
// next level and the way back to the menus.

#include <functional>
#include <string>
#include <vector>

#include "flow/game_manager.h"
#include "flow/level_records.h"
#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace ts {

// What the level achievements read from the hero roster and the hero's health. Those
// subsystems install a provider; without one no hero or health condition holds.
struct AchievementFacts {
  int playerIndex = -1;      // active roster hero, 0-based
  bool hasHealth = false;    // a health component is there to ask
  bool diedOneTime = true;
  int revivesTaken = 0;
};

class Kiv_GameController : public Component {
 public:
  // ---- Designer fields ----
  Scenes NextScene = Scenes::SplashScreen;
  std::vector<Player_Attributes> Players;
  Game_Dialogues Game_Elements;
  SFX_Objects SFX_Elements;
  int PlayableLevels = 6;
  std::vector<Level_Data> Levels;
  bool ReasonBased = false;
  std::vector<GameOver> States;
  float GameWinDelay = 0.0f;    // seconds between the win and its panel
  float GameLooseDelay = 0.0f;  // seconds between the loss and its panel

  // ---- Run-time state ----
  int currentLevel = 0;
  int currentPlayer = 0;
  ObjectRef PlayerMain;
  ObjectRef AudioSource_Parent;
  ObjectRef FX_AudioSource;
  int FinishCount = 0;
  bool isTimerEnabled = false;
  bool TimerPaused = false;
  float LevelTime = 0.0f;  // seconds left
  int minutes = 0;
  int seconds = 0;
  std::string time;
  float TimePerct = 0.0f;
  int reward = 0;

  // ---- Operations ----
  void OnLevelCheck(int reasonIndex);
  void SwitchPlayer(int PlayerIndex, bool isActive);
  void ShowInstruction();
  void UnlockAchievements();
  void PauseGame();
  void ResumeGame();
  void RetryLevel();
  void NextLevel();
  void MainMenu();
  // The once-a-second countdown tick.
  void GameTimer();
  // The level was decided and its end routine started; later reports are ignored.
  bool levelEnded() const { return levelEnded_; }
  // The marker of the objective on screen (its FinishPoint), nullptr when it has none, when
  // every objective is done or once the level is decided; `number` gets its 1-based number.
  GameObject* currentFinishPoint(int* number = nullptr);

  // The pause the game opens by itself (a gamepad unplugged during the level): time stops,
  // the sound pauses and the pause menu shows, as from the pause button but without an ad.
  // False (nothing done) once the level has ended or while the pause menu is up.
  bool PauseFromDevice();
  // The pause menu is showing.
  bool pauseMenuShown() const;

  // Buttons of the pause menu, help and exit panels that only switch panels.
  void ShowPause();
  void HidePause();
  void ShowHelp();
  void HideHelp();
  void ShowExit();
  void HideExit();

  // Provider of the hero and health facts the achievements read.
  static std::function<AchievementFacts()> achievementFacts;

  void onStart() override;
  static void reflect(Reflect<Kiv_GameController>& r);

 private:
  Level_Data* level();
  void InitializeGame();
  void InitializeLevel();
  void InitializeAudio();
  void SpawnPlayers();
  void SetPlayerPosition(GameObject* player, GameObject* position);
  void SwitchControls();
  void ActivatePlayer();
  void ActivateLevel();
  void ActivateFinishPoint();
  void SetGameOverReason(int reasonIndex);
  void GiveRewards();
  void CalculateRewardAmount(const Reward_Data& tier);
  void DisableAudio();
  void UpdateLevel();
  void FirstPlayAchievement();
  void UnlockAchievement(const std::string& id);
  Routine OnLevelStatus();
  void show(const ObjectRef& o, bool on);
  bool levelEnded_ = false;  // the end-of-level routine has started
};

}  // namespace ts
