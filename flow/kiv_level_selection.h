#pragma once
// The level-selection panel of the menus scene: a grid of numbered level buttons (only the
// unlocked ones can be pressed), an offer that unlocks every level after a rewarded video,
// and a back button. A pressed level is stored in GameManager and the menus controller
// moves on to hero selection.
//
// The scene's menus controller (MenusController::Instance) moves between the panels, so the
// panel needs no wiring in the scene for that.

#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/reflect.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"

namespace ts {

class Kiv_LevelSelection : public Component {
 public:
  // Most buttons the panel takes from LevelsPanel.
  static constexpr int kMaxLevelButtons = 20;
  // SaveData.Level once every level is unlocked.
  static constexpr int kAllLevelsUnlocked = 20;

  // ---- Designer fields ----
  bool Locked = false;          // levels open with progress (true) or all up to PlayableLevels
  int PlayableLevels = 6;       // levels that can ever be pressed
  ObjectRef LoadingScreen;      // shown when a level is pressed
  ObjectRef LevelsPanel;        // parent of the level buttons
  ObjectRef unlock;             // the unlock-all-levels offer
  Ref<Image> FillBar;           // loading bar, emptied when the panel opens
  Ref<AudioSource> ButtonClick; // click sound of the level buttons
  bool LoadingSequence = false; // wait 0.1 s of game time before hero selection
  // The level buttons in level order, at most 20: filled from LevelsPanel at every opening
  // (a list given in the scene is replaced).
  std::vector<Ref<Button>> LevelButtons;

  // ---- Operations ----
  // Opening steps, run when the menus controller opens the panel (and at the first frame).
  void ReInitializeObject();
  // A level button: `level` is the 1-based level number.
  void PlayLevel(int level);
  void BackBtn();
  // The unlock offer's button; the argument is not used.
  void UnlockAllLevels(int unused);
  // Takes the buttons from LevelsPanel, orders them by number and wires their clicks.
  void CacheButtons();
  // Makes the buttons of unlocked, playable levels pressable and the others not.
  void LevelsInit();
  // Level number of LevelButtons[k] (from its object's name); 0 when the button is gone.
  int levelOf(int k) const;

  void onStart() override;
  void onFrame() override;
  static void reflect(Reflect<Kiv_LevelSelection>& r);

 private:
  struct Wired {
    Ref<Button> button;
    int playId = 0;
    int clickId = 0;
  };
  Routine MoveOn();
  void ClickAction();
  // Calls an operation of the scene's menus controller; an error line when there is none.
  void callMenus(const char* op);
  std::vector<int> levels_;  // level number of each LevelButtons entry
  std::vector<Wired> wired_; // click actions this panel attached, to take off again
  RoutineHandle moveOn_{};
  bool reported_ = false;    // bad panel data is reported at the first opening only
};

}  // namespace ts
