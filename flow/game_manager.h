#pragma once
// The global game state: one GameManager per process, made on first use and kept across
// scene loads. Objective reports and defeats go through it to the level controller,
// which it finds anew through the tag "GameController" on every forwarding call.

#include <string>
#include <utility>

#include "platform/core/reflect.h"

namespace ts {

class Kiv_GameController;

// Member names are scene names ("GamePlay").
enum class Scenes : int32_t { SplashScreen = 0, MainMenu = 1, LevelSelection = 2, PlayerSelection = 3, GamePlay = 4 };
template <>
struct EnumNames<Scenes> {
  static constexpr std::pair<const char*, Scenes> members[] = {{"SplashScreen", Scenes::SplashScreen},
                                                               {"MainMenu", Scenes::MainMenu},
                                                               {"LevelSelection", Scenes::LevelSelection},
                                                               {"PlayerSelection", Scenes::PlayerSelection},
                                                               {"GamePlay", Scenes::GamePlay}};
};

enum class RewardTypes : int32_t { Coins = 0, Other = 1 };
template <>
struct EnumNames<RewardTypes> {
  static constexpr std::pair<const char*, RewardTypes> members[] = {{"Coins", RewardTypes::Coins},
                                                                    {"Other", RewardTypes::Other}};
};

class GameManager {
 public:
  // The single instance, made with the initial values on first use.
  static GameManager& Instance();
  // Drops the instance and clears gameStarted, as at process start (tests, a new run).
  static void resetForNewRun();
  // False until the menus scene first ran in this process.
  static bool gameStarted;

  bool Initialized = false;   // the save file was loaded into SaveData::Instance
  int CurrentLevel = 1;       // 1-based level to play
  int CurrentPlayer = 1;      // 1-based hero chosen on the selection screen
  std::string GameStatus;     // "" or "Loose"
  int Objectives = 0;         // objectives still to finish in the running level
  int SessionStatus = 0;      // 1: the level was started from the selection screens
  bool isTransforming = false;
  // The command line's --level / --hero were applied (once per run, by the first level).
  bool launchPresetsApplied = false;

  // One objective is done: lowers Objectives (never below 0) and asks for a level check.
  void TaskComplete();
  // The running level is lost for `reasonIndex` (0 time or area, 1 health); once per level.
  void GameLoose(int reasonIndex);
  void PauseTimer();
  void ResumeTimer();
  // Makes the hero at 0-based roster `index` the active one.
  void SwitchPlayer(int index, bool active);

  // The level controller of the running scene: the component on the object tagged
  // "GameController"; nullptr outside a gameplay scene.
  static Kiv_GameController* controller();

 private:
  GameManager() = default;
};

}  // namespace ts
