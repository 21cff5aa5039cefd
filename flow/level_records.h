#pragma once
// The designer's records of the gameplay scene: levels, spawns, objectives, reward tiers,
// heroes, the HUD widgets, sounds and failure reasons. Set in the scene file, read-only at
// run time. Scene references are weak handles.

#include <memory>
#include <string>
#include <vector>

#include "flow/game_manager.h"
#include "platform/core/handle.h"
#include "platform/audio/audio.h"
#include "platform/core/reflect.h"
#include "platform/render/texture.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"

namespace ts {

struct PlayerSpawn {
  int PlayerIndex = 0;   // 0-based index into the controller's Players
  ObjectRef SpawnPoint;  // its world position and rotation are used
  static void reflect(Reflect<PlayerSpawn>& r) {
    r.field("PlayerIndex", &PlayerSpawn::PlayerIndex).field("SpawnPoint", &PlayerSpawn::SpawnPoint);
  }
};

struct ItemSpawner {
  ObjectRef Item;
  ObjectRef SpawnPoint;
  static void reflect(Reflect<ItemSpawner>& r) {
    r.field("Item", &ItemSpawner::Item).field("SpawnPoint", &ItemSpawner::SpawnPoint);
  }
};

struct Objectives_Info {
  ObjectRef FinishPoint;    // shown only while this objective is current; may be null
  std::string Instruction;  // shown in the instruction label while current
  static void reflect(Reflect<Objectives_Info>& r) {
    r.field("FinishPoint", &Objectives_Info::FinishPoint).field("Instruction", &Objectives_Info::Instruction);
  }
};

struct Reward_Info {
  RewardTypes RewardType = RewardTypes::Coins;
  int RewardAmount = 0;
  static void reflect(Reflect<Reward_Info>& r) {
    r.field("RewardType", &Reward_Info::RewardType).field("RewardAmount", &Reward_Info::RewardAmount);
  }
};

// A tier applies when the whole percentage of level time left lies in [MinTime, MaxTime].
struct Reward_Data {
  int MinTime = 0;
  int MaxTime = 0;
  std::vector<Reward_Info> RewardInfo;
  static void reflect(Reflect<Reward_Data>& r) {
    r.field("MinTime", &Reward_Data::MinTime).field("MaxTime", &Reward_Data::MaxTime).field("RewardInfo", &Reward_Data::RewardInfo);
  }
};

struct Level_Data {
  ObjectRef LevelObject;
  PlayerSpawn PrimaryPlayer;
  bool EnableSecondarySpawns = false;
  std::vector<PlayerSpawn> SecondaryPlayers;
  std::vector<ItemSpawner> Items;
  std::vector<Objectives_Info> Objectives;
  bool isTimeBased = false;
  int Minutes = 0;
  int Seconds = 0;
  bool GiveReward = false;
  std::vector<Reward_Data> RewardLevels;

  // Level time in seconds.
  int levelSeconds() const { return Minutes * 60 + Seconds; }
  static void reflect(Reflect<Level_Data>& r) {
    r.field("LevelObject", &Level_Data::LevelObject)
        .field("PrimaryPlayer", &Level_Data::PrimaryPlayer)
        .field("EnableSecondarySpawns", &Level_Data::EnableSecondarySpawns)
        .field("SecondaryPlayers", &Level_Data::SecondaryPlayers)
        .field("Items", &Level_Data::Items)
        .field("Objectives", &Level_Data::Objectives)
        .field("isTimeBased", &Level_Data::isTimeBased)
        .field("Minutes", &Level_Data::Minutes)
        .field("Seconds", &Level_Data::Seconds)
        .field("GiveReward", &Level_Data::GiveReward)
        .field("RewardLevels", &Level_Data::RewardLevels);
  }
};

struct Player_Attributes {
  ObjectRef PlayerObject;
  Ref<ControlGroup> PlayerControls;  // the hero's on-screen controls
  static void reflect(Reflect<Player_Attributes>& r) {
    r.field("PlayerObject", &Player_Attributes::PlayerObject).field("PlayerControls", &Player_Attributes::PlayerControls);
  }
};

struct Game_Dialogues {
  ObjectRef LevelComplete;
  ObjectRef FinalComplete;
  ObjectRef LevelFailed;
  ObjectRef ReasonObject;
  Ref<Image> GameOverLogo;
  Ref<Text> GameOverText;
  ObjectRef GameExit;
  ObjectRef PauseMenu;
  ObjectRef HelpScreen;
  ObjectRef LoadingScreen;
  ObjectRef Timer;
  Ref<Text> Timer_txt;
  Ref<Text> InstructionText;
  static void reflect(Reflect<Game_Dialogues>& r) {
    r.field("LevelComplete", &Game_Dialogues::LevelComplete)
        .field("FinalComplete", &Game_Dialogues::FinalComplete)
        .field("LevelFailed", &Game_Dialogues::LevelFailed)
        .field("ReasonObject", &Game_Dialogues::ReasonObject)
        .field("GameOverLogo", &Game_Dialogues::GameOverLogo)
        .field("GameOverText", &Game_Dialogues::GameOverText)
        .field("GameExit", &Game_Dialogues::GameExit)
        .field("PauseMenu", &Game_Dialogues::PauseMenu)
        .field("HelpScreen", &Game_Dialogues::HelpScreen)
        .field("LoadingScreen", &Game_Dialogues::LoadingScreen)
        .field("Timer", &Game_Dialogues::Timer)
        .field("Timer_txt", &Game_Dialogues::Timer_txt)
        .field("InstructionText", &Game_Dialogues::InstructionText);
  }
};

struct SFX_Objects {
  std::vector<ObjectRef> BGMusicLoops;  // all switched off when the level ends
  std::shared_ptr<AudioClip> LevelCompleteSFX;  // played once at the end of a won level
  std::shared_ptr<AudioClip> LevelFailedSFX;
  ObjectRef CountDown;                  // the ticking of the last 15 seconds
  static void reflect(Reflect<SFX_Objects>& r) {
    r.field("BGMusicLoops", &SFX_Objects::BGMusicLoops)
        .field("LevelCompleteSFX", &SFX_Objects::LevelCompleteSFX)
        .field("LevelFailedSFX", &SFX_Objects::LevelFailedSFX)
        .field("CountDown", &SFX_Objects::CountDown);
  }
};

// One failure reason; the index given to GameLoose picks it.
struct GameOver {
  std::shared_ptr<Sprite> Icon;
  std::string Reason;
  static void reflect(Reflect<GameOver>& r) { r.field("Icon", &GameOver::Icon).field("Reason", &GameOver::Reason); }
};

}  // namespace ts
