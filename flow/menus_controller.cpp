/*
 * Runs the menus as a small state machine: the Goto operations pass through open(), which hides
 * the panels, shows the wanted one and records it in shown_ with the frame number. Most of them
 * then let the panel's own component set itself up and start a fade. Back reads shown_ to choose
 * the next step, so panels should be changed through these operations and not switched on
 * directly. The consent, splash and main-menu components find the controller through For and call
 * it to move on. Turntable and LockBadge stand apart and follow the state of other objects frame
 * by frame.
 */
#include "flow/menus_controller.h"

#include <memory>

#include "flow/flow_services.h"
#include "flow/game_manager.h"
#include "flow/kiv_level_selection.h"
#include "flow/kiv_player_selection.h"
#include "flow/kiv_save_load.h"
#include "flow/save_data.h"
#include "flow/screen_fader.h"
#include "flow/settings_menu.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/settings.h"
#include "platform/core/single.h"
#include "platform/input/input.h"
#include "platform/ui/controls.h"

namespace ts {

namespace {
Single<MenusController> menusSlot{"MenusController"};


void setShown(const ObjectRef& o, bool on) {
  if (GameObject* g = o.get()) g->setActive(on);
}

// An object that is on below a parent that is off counts as not shown.
bool isShown(const ObjectRef& o) {
  GameObject* g = o.get();
  return g && g->activeInHierarchy();
}

// The component of a panel: on the panel's object or below it.
template <class T>
T* panelComponent(const ObjectRef& panel) {
  GameObject* g = panel.get();
  return g ? g->getComponentInChildren<T>(true) : nullptr;
}
}  // namespace

// ---- MenusController ----

MenusController* MenusController::Instance() { return menusSlot.get(); }

// Still returns nullptr after logging, so callers have to test the result.
MenusController* MenusController::For(const Component& caller, const char* op) {
  MenusController* m = Instance();
  if (!m) Log::error(caller.gameObject().path(), ": no MenusController in the scene for ", op);
  return m;
}

void MenusController::onCreate() { menusSlot.claim(this); }
void MenusController::onDestroy() { menusSlot.release(this); }

void MenusController::onStart() {
  if (GameManager::gameStarted) {
    GotoMainMenu();
  } else {
    // On the first arrival this call already ends on the splash panel when the consent panel has
    // its ConsentScript, because Begin moves straight on. The flag is static and so outlives this
    // controller: the next menus scene takes the other branch.
    GotoConsentMenu();
    GameManager::gameStarted = true;
  }
}

const ObjectRef* MenusController::handle(Panel panel) const {
  // A new panel needs a case here and its handle in the list of DisableAllMenus; without the first
  // it would not appear, without the second it would stay on under the next panel.
  switch (panel) {
    case Panel::Consent: return &consentMenu;
    case Panel::Splash: return &splashScreen;
    case Panel::MainMenu: return &mainMenu;
    case Panel::LevelSelection: return &levelSelection;
    case Panel::PlayerSelection: return &playerSelection;
    case Panel::Loading: return &loadingScreen;
    case Panel::Settings: return &settingsMenu;
    case Panel::None: break;
  }
  return nullptr;
}

void MenusController::DisableAllMenus() {
  for (const ObjectRef* p : {&consentMenu, &splashScreen, &mainMenu, &playerSelection, &levelSelection, &loadingScreen,
                             &settingsMenu})
    setShown(*p, false);
  // With None recorded, Back does nothing and settings opened from here return to the main menu.
  shown_ = Panel::None;
}

void MenusController::open(Panel panel, const char* op) {
  Log::info("Menus: ", op);
  // Must come before shown_ is set below, since it resets it to None. shown_ takes the new panel
  // even when its handle is unset, so Back still knows where the player is.
  DisableAllMenus();
  if (const ObjectRef* p = handle(panel)) setShown(*p, true);
  shown_ = panel;
  changedFrame_ = engine().time().frameCount();
}

void MenusController::fadeIn() {
  if (panelFadeSeconds <= 0.0f) return;
  // Without a fader in the scene the panel simply appears at once.
  if (ScreenFader* f = ScreenFader::Instance()) f->FadeOut(panelFadeSeconds);
}

void MenusController::GotoConsentMenu() {
  open(Panel::Consent, "GotoConsentMenu");
  // Begin opens the splash panel from inside this call, so nothing that relies on the consent
  // panel being current may follow it. There is no fade here because the splash starts its own.
  if (ConsentScript* c = panelComponent<ConsentScript>(consentMenu)) c->Begin();
}

void MenusController::GotoSplashScreen() {
  open(Panel::Splash, "GotoSplashScreen");
  fadeIn();
}

void MenusController::GotoMainMenu() {
  open(Panel::MainMenu, "GotoMainMenu");
  // Set up after open() has switched the panel on and before the fade starts, so that old dialogs
  // and an old balance are not what fades in.
  if (Kiv_MainMenu* m = panelComponent<Kiv_MainMenu>(mainMenu)) m->ReInitializeObject();
  fadeIn();
}

void MenusController::GotoLevelSelection() {
  open(Panel::LevelSelection, "GotoLevelSelection");
  if (Kiv_LevelSelection* s = panelComponent<Kiv_LevelSelection>(levelSelection)) s->ReInitializeObject();
  fadeIn();
}

void MenusController::GotoPlayerSelection() {
  open(Panel::PlayerSelection, "GotoPlayerSelection");
  if (Kiv_PlayerSelection* s = panelComponent<Kiv_PlayerSelection>(playerSelection)) s->ReInitializeObject();
  fadeIn();
}

void MenusController::GotoSettings() {
  // A second call while settings are open would record Settings as the place to return to, and
  // CloseSettings would then fall to its default: a player who came from level selection would
  // land on the main menu.
  if (shown_ == Panel::Settings) return;
  // Read before open(), which overwrites shown_.
  beforeSettings_ = shown_ == Panel::None ? Panel::MainMenu : shown_;
  open(Panel::Settings, "GotoSettings");
  // The settings screen reads the stored settings afresh each time it opens.
  if (SettingsMenu* s = panelComponent<SettingsMenu>(settingsMenu)) s->Open();
  fadeIn();
}

void MenusController::CloseSettings() {
  // A late or repeated close must not move a player who has already left settings.
  if (shown_ != Panel::Settings) return;
  // Goes back through the Goto operations so that the panel is set up afresh, for instance with
  // changed settings in force. Origins without a case, such as the splash, lead to the main menu.
  switch (beforeSettings_) {
    case Panel::LevelSelection: GotoLevelSelection(); break;
    case Panel::PlayerSelection: GotoPlayerSelection(); break;
    default: GotoMainMenu(); break;
  }
}

bool MenusController::closeIfOpen(const ObjectRef& o) {
  if (!isShown(o)) return false;
  setShown(o, false);
  return true;
}

void MenusController::Back() {
  // A press that already changed the panel this frame (a back button and the key together,
  // or a panel's own back key) goes one step, not two.
  if (changedFrame_ == engine().time().frameCount()) return;
  switch (shown_) {
    case Panel::MainMenu: {
      Kiv_MainMenu* m = panelComponent<Kiv_MainMenu>(mainMenu);
      if (!m) return;
      // The || chain stops at the first dialog it closes, so one press closes one dialog. With the
      // exit question open, a press takes it away and does not quit; the next press asks again.
      if (closeIfOpen(m->ExitDialogue) || closeIfOpen(m->HelpScreen) || closeIfOpen(m->ResetDialogue)) return;
      m->ShowExitDialogue();
      return;
    }
    case Panel::LevelSelection: GotoMainMenu(); return;
    case Panel::PlayerSelection: {
      Kiv_PlayerSelection* s = panelComponent<Kiv_PlayerSelection>(playerSelection);
      // The buy dialog is tested first, so a press there closes the dialog and stays on hero
      // selection.
      if (s && closeIfOpen(s->Selection_UI.buyDialog)) return;
      // Not while the level is on its way: the load goes on behind the loading bar.
      if (s && isShown(s->Selection_UI.LoadingScreen)) return;
      GotoLevelSelection();
      return;
    }
    case Panel::Settings:
      // Escape also gives up a key the screen waits for: that press does only that. The
      // screen's own close hands back through its onClose (CloseSettings).
      if (SettingsMenu* s = panelComponent<SettingsMenu>(settingsMenu)) {
        if (!s->waitingForKey()) s->Close();
        return;
      }
      // Reached when the settings panel has no SettingsMenu to hand back through onClose.
      CloseSettings();
      return;
    // Consent and splash pass on by themselves; the loading screen leads into the level.
    case Panel::Consent:
    case Panel::Splash:
    case Panel::Loading:
    case Panel::None: return;
  }
}

void MenusController::onFrame() {
  // Without an input system the key does nothing, while buttons can still call Back.
  Input* in = engine().system<Input>();
  if (in && in->buttonDown("Cancel")) Back();
}

void MenusController::reflect(Reflect<MenusController>& r) {
  using C = MenusController;
  r.field("consentMenu", &C::consentMenu)
      .field("splashScreen", &C::splashScreen)
      .field("mainMenu", &C::mainMenu)
      .field("playerSelection", &C::playerSelection)
      .field("levelSelection", &C::levelSelection)
      .field("loadingScreen", &C::loadingScreen)
      .field("settingsMenu", &C::settingsMenu)
      .field("panelFadeSeconds", &C::panelFadeSeconds);
  r.op("GotoConsentMenu", &C::GotoConsentMenu);
  r.op("GotoSplashScreen", &C::GotoSplashScreen);
  r.op("GotoMainMenu", &C::GotoMainMenu);
  r.op("GotoLevelSelection", &C::GotoLevelSelection);
  r.op("GotoPlayerSelection", &C::GotoPlayerSelection);
  r.op("DisableAllMenus", &C::DisableAllMenus);
  r.op("GotoSettings", &C::GotoSettings);
  r.op("CloseSettings", &C::CloseSettings);
  r.op("Back", &C::Back);
}

// ---- ConsentScript ----

void ConsentScript::Begin() {
  GameObject& self = gameObject();
  // A panel without children keeps whatever dialog was set in the scene.
  if (!self.children().empty()) dialog = ObjectRef(self.children().front());
  No();
}

void ConsentScript::Yes() {
  // This stored value is the one difference from No; both then hide the dialog and go to the
  // splash.
  engine().settings().setInt("IsFirsttime", 1);
  setShown(dialog, false);
  if (MenusController* m = MenusController::For(*this, "GotoSplashScreen")) m->GotoSplashScreen();
}

void ConsentScript::No() {
  setShown(dialog, false);
  if (MenusController* m = MenusController::For(*this, "GotoSplashScreen")) m->GotoSplashScreen();
}

void ConsentScript::openPrivacyPolicy() { engine().application().openURL(PrivacyPolicyLink); }
void ConsentScript::openTermPolicy() { engine().application().openURL(TermConditionsLink); }

void ConsentScript::reflect(Reflect<ConsentScript>& r) {
  using C = ConsentScript;
  r.field("PrivacyPolicyLink", &C::PrivacyPolicyLink)
      .field("TermConditionsLink", &C::TermConditionsLink)
      .field("dialog", &C::dialog);
  r.op("Yes", &C::Yes);
  r.op("No", &C::No);
  r.op("openPrivacyPolicy", &C::openPrivacyPolicy);
  r.op("openTermPolicy", &C::openTermPolicy);
}

// ---- Kiv_SplashScreen ----

void Kiv_SplashScreen::onStart() {
  Application& app = engine().application();
  // The phone build runs unthrottled and never dims; a desktop keeps the frame pacing and
  // vertical sync the player chose.
  if (app.isAndroid()) {
    app.targetFrameRate = 300;
    app.vSyncCount = 0;
  }
  // Applies on desktops too, unlike the two settings above.
  app.sleepTimeout = -1;
  // Must come before Wait starts: the wait counts game time, so a scale of 0 left by a paused
  // level would hold the splash for good.
  engine().time().setTimeScale(1.0f);
  flowSetAudioPaused(false);
  liveProgress();
  startRoutine(Wait());
}

Routine Kiv_SplashScreen::Wait() {
  co_await WaitSeconds{WaitTime};
  // Looked up after the wait and not before it, so the routine does not carry a controller pointer
  // across frames.
  if (MenusController* m = MenusController::For(*this, "GotoMainMenu")) m->GotoMainMenu();
}

void Kiv_SplashScreen::reflect(Reflect<Kiv_SplashScreen>& r) { r.field("WaitTime", &Kiv_SplashScreen::WaitTime); }

// ---- Kiv_MainMenu ----

void Kiv_MainMenu::onStart() { ReInitializeObject(); }

// Runs from onStart and again whenever the controller opens the main menu, so the steps set fixed
// states and may be repeated. Anything added here must bear running twice in a row.
void Kiv_MainMenu::ReInitializeObject() {
  engine().time().setTimeScale(1.0f);
  flowSetAudioPaused(false);
  liveProgress();
  setShown(HelpScreen, false);
  setShown(ExitDialogue, false);
  setShown(ResetDialogue, false);
  showCoins();
}

void Kiv_MainMenu::showCoins() {
  if (Text* t = CoinsText.get()) t->setText(std::to_string(liveProgress().Coins));
}

void Kiv_MainMenu::PlayBtn() {
  // The result of the request is not looked at; level selection opens either way.
  flowRequestAd("ins");
  if (MenusController* m = MenusController::For(*this, "GotoLevelSelection")) m->GotoLevelSelection();
}

void Kiv_MainMenu::Exit() { engine().application().quit(0); }

// The order matters: the file has to be gone before LoadProgress, or the old progress would be
// read back into the new object. SaveData is replaced, not cleared, so a reference to it taken
// before this call must not be used afterwards. The label comes last to show the new balance.
void Kiv_MainMenu::ResetSaveData() {
  SaveData::Instance.reset();
  Kiv_SaveLoad::DeleteProgress();
  SaveData::Instance.set(std::make_shared<SaveData>());
  Kiv_SaveLoad::LoadProgress();
  GameManager::Instance().Initialized = true;
  setShown(ResetDialogue, false);
  showCoins();
}

void Kiv_MainMenu::ShowHelp() { setShown(HelpScreen, true); }
void Kiv_MainMenu::ShowExitDialogue() { setShown(ExitDialogue, true); }
void Kiv_MainMenu::ShowResetDialogue() { setShown(ResetDialogue, true); }

void Kiv_MainMenu::reflect(Reflect<Kiv_MainMenu>& r) {
  using C = Kiv_MainMenu;
  r.field("HelpScreen", &C::HelpScreen)
      .field("ExitDialogue", &C::ExitDialogue)
      .field("ResetDialogue", &C::ResetDialogue)
      .field("CoinsText", &C::CoinsText);
  r.op("ReInitializeObject", &C::ReInitializeObject);
  r.op("PlayBtn", &C::PlayBtn);
  r.op("Exit", &C::Exit);
  r.op("ResetSaveData", &C::ResetSaveData);
  r.op("ShowHelp", &C::ShowHelp);
  r.op("ShowExitDialogue", &C::ShowExitDialogue);
  r.op("ShowResetDialogue", &C::ShowResetDialogue);
}

// ---- Turntable ----

void Turntable::onFrame() {
  // Scaling by the frame's time keeps the speed independent of the frame rate: 20 degrees per
  // second over a frame of 0.05 seconds turns 1 degree, a full turn in 18 seconds.
  gameObject().rotate(Vec3(0.0f, degreesPerSecond * engine().time().deltaTime(), 0.0f), Space::World);
}

// After the frame's routines, which may have changed the panel (the splash's wait).
void Turntable::onLateFrame() {
  // Without a panel to follow, the children are left as they are.
  if (!shownWith) return;
  // The children are switched and the turntable's own object is left alone, so this check goes on
  // running and can bring them back. Children already in the right state are skipped.
  const bool on = isShown(shownWith);
  for (GameObject* child : gameObject().children())
    if (child->activeSelf() != on) child->setActive(on);
}

void Turntable::reflect(Reflect<Turntable>& r) {
  r.field("degreesPerSecond", &Turntable::degreesPerSecond).field("shownWith", &Turntable::shownWith);
}

// ---- LockBadge ----

void LockBadge::onLateFrame() {
  Image* lock = gameObject().getComponent<Image>();
  if (!lock) return;
  GameObject* parent = gameObject().parent();
  Button* b = parent ? parent->getComponent<Button>() : nullptr;
  // Without a Button on the parent the lock stays hidden. Just the Image is switched, not the
  // object, so the badge keeps watching and reappears when the button is disabled again.
  lock->setEnabled(b && !b->isInteractable());
}

}  // namespace ts
