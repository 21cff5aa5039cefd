#pragma once
// The hero-selection panel of the menus scene: one hero of the roster on the stand at a
// time, browsed with previous and next, a lock on the heroes not yet owned, which are bought
// with coins or (the second and third hero) by watching rewarded videos, and the play button
// that loads the gameplay scene in the background behind a loading bar.
//
// Lock states live in three places kept in step: the roster records here, SaveData.players
// and the save file. Opening the panel pulls the saved states in (or seeds the save from the
// roster on a first run, or when the roster grew); every unlock writes the whole roster back
// and saves. The video counters "Curr1" and "Curr2" live in the persistent settings only.

#include <memory>
#include <string>
#include <vector>

#include "flow/game_manager.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/reflect.h"
#include "platform/core/scene_manager.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"

namespace ts {

// One hero of the roster, in roster order.
struct PlayerAttributes {
  std::string Name;           // copied into the save file
  ObjectRef PlayerObject;     // the hero's display model on the stand
  int cashPrice = 0;          // price in coins
  int rewardedVideoPrice = 0; // carried into the save file with the hero
  bool Locked = false;        // not yet owned; overwritten from the save when the panel opens

  static void reflect(Reflect<PlayerAttributes>& r) {
    r.field("Name", &PlayerAttributes::Name)
        .field("PlayerObject", &PlayerAttributes::PlayerObject)
        .field("cashPrice", &PlayerAttributes::cashPrice)
        .field("rewardedVideoPrice", &PlayerAttributes::rewardedVideoPrice)
        .field("Locked", &PlayerAttributes::Locked);
  }
};

// The panel's widgets.
struct Selection_Elements {
  ObjectRef lockedIndicator;          // shown on locked heroes
  ObjectRef LoadingScreen;            // shown while the gameplay scene loads
  Ref<Image> FillBar;                 // loading progress, fill 0..1
  ObjectRef PlayBtn;                  // shown for owned heroes
  ObjectRef NextBtn;
  ObjectRef PrevBtn;
  Ref<Button> buyBtn;                 // shown on locked heroes; opens the buy dialog
  ObjectRef buyDialog;
  Ref<Text> cashText;                 // the coin balance in the buy dialog
  Ref<Button> buyWithCashBtn;         // its child label shows the coin price
  Ref<Button> buyWithRewardedVideoBtn;// its child label shows the videos still to watch
  // Optional labels: the name of the hero on the stand, and its coin price while it is
  // locked (empty once owned). Left unset, nothing is shown.
  Ref<Text> NameText;
  Ref<Text> PriceText;

  static void reflect(Reflect<Selection_Elements>& r) {
    using S = Selection_Elements;
    r.field("lockedIndicator", &S::lockedIndicator)
        .field("LoadingScreen", &S::LoadingScreen)
        .field("FillBar", &S::FillBar)
        .field("PlayBtn", &S::PlayBtn)
        .field("NextBtn", &S::NextBtn)
        .field("PrevBtn", &S::PrevBtn)
        .field("buyBtn", &S::buyBtn)
        .field("buyDialog", &S::buyDialog)
        .field("cashText", &S::cashText)
        .field("buyWithCashBtn", &S::buyWithCashBtn)
        .field("buyWithRewardedVideoBtn", &S::buyWithRewardedVideoBtn)
        .field("NameText", &S::NameText)
        .field("PriceText", &S::PriceText);
  }
};

class Kiv_PlayerSelection : public Component {
 public:
  // ---- Designer fields ----
  Scenes NextScene = Scenes::GamePlay;  // loaded by play, by member name
  Selection_Elements Selection_UI;
  std::vector<PlayerAttributes> Players;
  bool LoadingSequence = false;         // wait 2 s of game time before the load starts

  // ---- State ----
  std::shared_ptr<AsyncLoad> async;     // the running load of the gameplay scene
  int current = 0;                      // 0-based hero on the stand; kept between openings
  int num = 0;                          // browse presses, for the ad pacing

  // ---- Operations ----
  // Opening steps, run by the menus controller each time it opens the panel (and at the
  // component's first frame).
  void ReInitializeObject();
  void Previous();
  void Next();
  void BuyCurrentPlayerWithCashPrice();
  void BuyCurrentPlayerWithRewardedVideo();
  void CheckRewardedVideo();
  void PlayLevel();
  void BackBtn();
  // Writes the roster's names, video prices and lock states into SaveData and saves.
  void LocalSavePlayersData();
  // Shows the current hero and the buttons and lock that go with it.
  void UpdateUI();

  void onStart() override;
  void onFrame() override;
  static void reflect(Reflect<Kiv_PlayerSelection>& r);

  // Settings key counting the videos still to watch for the 0-based `hero`: "Curr1" and
  // "Curr2" for the second and third hero; nullptr for heroes videos cannot unlock.
  static const char* videoCounterKey(int hero);

 private:
  // The buy dialog: balance, coin price and videos left for the hero on the stand.
  void OpenBuyDialog();
  Routine LoadGameplay();
  // One rewarded video watched for `hero`. The ad layer outlives the menus scene, so this
  // also runs when the panel is gone: the counter and the unlock are stored all the same.
  static void VideoWatched(Ref<Kiv_PlayerSelection> self, int hero);
  // Unlocks `hero`, writes the roster to the save, refreshes and closes the dialog.
  void Unlock(int hero);
  // Keeps `current` on the roster (it may have shrunk since the last opening); false when
  // the roster is empty.
  bool clampCurrent();
  // Names the designer fields left unset, once per panel.
  void reportBadData();
  // Calls an operation of the scene's menus controller; an error line when there is none.
  void callMenus(const char* op);

  RoutineHandle load_{};  // the load routine, from play until the load has started
  bool loading_ = false;  // play was pressed and the gameplay scene is on its way
  bool reported_ = false;
};

}  // namespace ts
