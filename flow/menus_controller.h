#pragma once
// The menus scene: one controller that shows exactly one of its panels at a time (consent,
// splash, main menu, level selection, hero selection, loading, settings) and re-initialises
// the panel it opens, and the small components of the consent, splash and main-menu panels.
//
// At the first arrival after launch the player passes consent and splash before the main
// menu; on every later arrival (back from a level) the main menu opens at once.
// GameManager::gameStarted is the only memory of that first arrival.
//
// Each change of panel logs "Menus: <operation>" ("Menus: GotoMainMenu"), so that a replay's
// log shows the way the player went.

#include <string>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/reflect.h"
#include "platform/ui/graphic.h"

namespace ts {

class MenusController : public Component {
 public:
  // ---- Designer fields: the panels ----
  ObjectRef consentMenu;
  ObjectRef splashScreen;
  ObjectRef mainMenu;
  ObjectRef playerSelection;
  ObjectRef levelSelection;
  ObjectRef loadingScreen;
  ObjectRef settingsMenu;
  // Seconds of the fade from black over a newly opened panel; 0: no fade.
  float panelFadeSeconds = 0.3f;

  // The controller of the running menus scene; nullptr outside it.
  static MenusController* Instance();
  // The same, for a panel's call of `op`: an error line naming the caller and the operation
  // when the scene has no controller.
  static MenusController* For(const Component& caller, const char* op);

  // ---- Operations (buttons) ----
  void GotoConsentMenu();
  void GotoSplashScreen();
  void GotoMainMenu();
  void GotoLevelSelection();
  void GotoPlayerSelection();
  // Hides every panel (settings included).
  void DisableAllMenus();
  // Opens the settings panel; CloseSettings goes back to the panel it was opened from.
  void GotoSettings();
  void CloseSettings();
  // One step back from what is on screen (Esc, the pad's B, the back buttons): closes the
  // open dialog, else leaves the panel: hero selection -> level selection -> main menu,
  // settings -> where it was opened from; on the main menu it asks whether to quit.
  void Back();

  void onCreate() override;
  void onDestroy() override;
  void onStart() override;
  void onFrame() override;
  static void reflect(Reflect<MenusController>& r);

 private:
  enum class Panel { None, Consent, Splash, MainMenu, LevelSelection, PlayerSelection, Loading, Settings };
  // Hides every panel, shows `panel`'s object and fades it in.
  void open(Panel panel, const char* op);
  const ObjectRef* handle(Panel panel) const;
  void fadeIn();
  // Switches an object off when it is set and on; true when it was on.
  static bool closeIfOpen(const ObjectRef& o);

  Panel shown_ = Panel::None;
  Panel beforeSettings_ = Panel::MainMenu;
  int64_t changedFrame_ = -1;  // frame of the last change of panel: one back step a frame
};

// The consent panel. Its first child is the dialog with the privacy and terms links and the
// Yes and No buttons. Opening the panel passes straight on to the splash panel; Yes and No
// act when a button calls them.
class ConsentScript : public Component {
 public:
  std::string PrivacyPolicyLink;   // http(s) address of the privacy policy
  std::string TermConditionsLink;  // http(s) address of the terms
  ObjectRef dialog;                // the first child, taken when the panel opens

  // The consent start, run by the menus controller when it opens the panel.
  void Begin();
  // Stores 1 under "IsFirsttime", hides the dialog and goes to the splash panel.
  void Yes();
  // Hides the dialog and goes to the splash panel.
  void No();
  // Open the links in the system's browser (http and https only).
  void openPrivacyPolicy();
  void openTermPolicy();
  static void reflect(Reflect<ConsentScript>& r);
};

// The splash panel: the title over the city for WaitTime seconds, then the main menu. The
// first screen of a run, it loads the save file.
class Kiv_SplashScreen : public Component {
 public:
  float WaitTime = 2.5f;  // seconds of game time the splash stays
  void onStart() override;
  static void reflect(Reflect<Kiv_SplashScreen>& r);

 private:
  Routine Wait();
};

// The main menu: play, help, quit (with its confirmation) and the reset of progress (with its
// confirmation), and the coin balance.
class Kiv_MainMenu : public Component {
 public:
  ObjectRef HelpScreen;
  ObjectRef ExitDialogue;
  ObjectRef ResetDialogue;  // asks before ResetSaveData; may be unset
  Ref<Text> CoinsText;      // the coin balance; may be unset

  // Opening steps: time scale 1, sound on, the save loaded if no screen did yet, the
  // dialogs closed, the balance shown. Run at the first frame and by the menus controller.
  void ReInitializeObject();
  // An interstitial request, then level selection.
  void PlayBtn();
  // Quits the game.
  void Exit();
  // Wipes the progress: the file is deleted and a fresh one (level 1, no coins) written.
  void ResetSaveData();
  void ShowHelp();
  void ShowExitDialogue();
  void ShowResetDialogue();

  void onStart() override;
  static void reflect(Reflect<Kiv_MainMenu>& r);

 private:
  void showCoins();
};

// Turns its object slowly about the world's up axis (the heroes on their stands). With
// `shownWith` set, its children are on only while that panel is (the stand of the hero
// selection is not in the main menu's view).
class Turntable : public Component {
 public:
  float degreesPerSecond = 20.0f;
  ObjectRef shownWith;
  void onFrame() override;
  void onLateFrame() override;
  static void reflect(Reflect<Turntable>& r);
};

// The lock over a level button: its Image is shown while the Button on its parent cannot be
// pressed (the button's own picture takes the disabled tint).
class LockBadge : public Component {
 public:
  void onLateFrame() override;
  static void reflect(Reflect<LockBadge>&) {}
};

}  // namespace ts
