/*
 * Prepares the level panel and carries a press on a numbered button to the next menu. Each
 * ReInitializeObject resets the screen, finds and wires the buttons again, then opens or closes
 * them by the saved progress. A press stores the level in GameManager, shows the loading screen
 * and, after an optional short wait, asks MenusController for the player selection. LevelButtons
 * and levels_ run in parallel, so the same index gives a button and its level number.
 */
#include "flow/kiv_level_selection.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <string>

#include "ads/vorn_global.h"
#include "flow/flow_services.h"
#include "flow/game_manager.h"
#include "flow/kiv_save_load.h"
#include "flow/menus_controller.h"
#include "flow/save_data.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/input/input.h"

namespace ts {

namespace {

// The level number a button's object name holds: decimal digits only, 1 or more; 0 when
// the name is not one.
int levelNumberOf(const std::string& name) {
  // Signs, spaces and letters are refused here, since from_chars alone would read "-3" or the
  // start of "7a". Leading zeros pass: "07" is level 7.
  if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) return 0;
  int n = 0;
  const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
  // A number too large for int sets ec, so an overlong name also ends as 0.
  if (ec != std::errc() || end != name.data() + name.size()) return 0;
  return n;
}

// Every level opens: the record says so and the file keeps it. A record already past the
// last level (the last level won) is not lowered.
void grantAllLevels() {
  SaveData& d = liveProgress();
  d.Level = std::max(d.Level, Kiv_LevelSelection::kAllLevelsUnlocked);
  Kiv_SaveLoad::SaveProgress();
}

}  // namespace

void Kiv_LevelSelection::onStart() { ReInitializeObject(); }

// Can be run again for every opening of the panel. CacheButtons must come before LevelsInit, which
// works on the list it builds. The unlock offer is only ever hidden here, not shown again.
void Kiv_LevelSelection::ReInitializeObject() {
  if (Image* bar = FillBar.get()) bar->fillAmount = 0.0f;
  engine().time().setTimeScale(1.0f);
  flowSetAudioPaused(false);
  if (GameObject* screen = LoadingScreen.get()) screen->setActive(false);
  const SaveData& d = liveProgress();
  CacheButtons();
  LevelsInit();
  if (d.Level >= kAllLevelsUnlocked)
    if (GameObject* offer = unlock.get()) offer->setActive(false);
}

void Kiv_LevelSelection::CacheButtons() {
  // Take off what an earlier opening attached, so that one press runs its actions once.
  for (Wired& w : wired_)
    if (Button* b = w.button.get()) {
      b->onClick.removeListener(w.playId);
      b->onClick.removeListener(w.clickId);
    }
  wired_.clear();
  LevelButtons.clear();
  levels_.clear();

  // Set-up errors are logged on the first pass only, so reopening the panel does not repeat them.
  const bool report = !reported_;
  reported_ = true;
  GameObject* panel = LevelsPanel.get();
  if (!panel) {
    if (report)
      Log::error("Kiv_LevelSelection on \"", gameObject().path(), "\": field \"LevelsPanel\" is not set; no level buttons");
    return;
  }
  struct Found {
    Button* button;
    int level;
  };
  std::vector<Found> found;
  for (Button* b : panel->getComponentsInChildren<Button>()) {
    // The limit counts accepted buttons in the order the panel returns them, before sorting;
    // misnamed ones do not use it up.
    if (static_cast<int>(found.size()) >= kMaxLevelButtons) break;
    const int level = levelNumberOf(b->gameObject().name());
    if (level == 0) {
      if (report)
        Log::error("Kiv_LevelSelection on \"", gameObject().path(), "\": field \"LevelsPanel\": button \"",
                   b->gameObject().path(), "\" is not named by a level number (\"1\" to \"20\"); it is left out");
      continue;
    }
    found.push_back({b, level});
  }
  // Sorted by number and not by text, so buttons named "10", "2", "1" end as 1, 2, 10. Buttons
  // with the same number keep their panel order.
  std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.level < b.level; });

  for (size_t k = 0; k < found.size(); ++k) {
    Log::info("J", k);
    Button* b = found[k].button;
    const int level = found[k].level;
    LevelButtons.emplace_back(b);
    levels_.push_back(level);
    // The listeners hold a Ref and test it on each press instead of keeping a raw pointer, because
    // the button may outlive this component.
    Ref<Kiv_LevelSelection> self(this);
    Wired w;
    w.button = Ref<Button>(b);
    w.playId = b->onClick.addListener([self, level] {
      if (Kiv_LevelSelection* s = self.get()) s->PlayLevel(level);
    });
    w.clickId = b->onClick.addListener([self] {
      if (Kiv_LevelSelection* s = self.get()) s->ClickAction();
    });
    wired_.push_back(w);
  }
}

// Gives 0 for an index out of range or a button that is gone; real level numbers start at 1, so
// the two cannot be confused.
int Kiv_LevelSelection::levelOf(int k) const {
  if (k < 0 || k >= static_cast<int>(levels_.size()) || !LevelButtons[static_cast<size_t>(k)]) return 0;
  return levels_[static_cast<size_t>(k)];
}

void Kiv_LevelSelection::LevelsInit() {
  const int unlocked = liveProgress().Level;
  for (int k = 0; k < static_cast<int>(LevelButtons.size()); ++k) {
    Button* b = LevelButtons[static_cast<size_t>(k)].get();
    if (!b) continue;
    const int level = levelOf(k);
    // PlayableLevels is a limit even when Locked is off. With 15 playable, locking on and 4 on
    // record, level 4 opens and 5 stays closed; with locking off, 5 opens but 16 does not.
    const bool open = level <= PlayableLevels && (!Locked || level <= unlocked);
    b->setInteractable(open);
  }
}

void Kiv_LevelSelection::ClickAction() {
  flowRequestAd("ins");
  if (AudioSource* s = ButtonClick.get()) s->play();
}

void Kiv_LevelSelection::PlayLevel(int level) {
  GameManager& gm = GameManager::Instance();
  gm.CurrentLevel = level;
  // Status 1 makes Kiv_GameController start the level with the chosen hero and not the level's
  // own.
  gm.SessionStatus = 1;
  if (GameObject* screen = LoadingScreen.get()) screen->setActive(true);
  // A second press before the first moved on: the last level pressed is the one played.
  if (moveOn_) stopRoutine(moveOn_);
  moveOn_ = startRoutine(MoveOn());
}

Routine Kiv_LevelSelection::MoveOn() {
  if (LoadingSequence) co_await WaitSeconds{0.1f};
  // Cleared before the menus are called, so a later press starts a new move and does not try to
  // stop this one, whose wait is over.
  moveOn_ = {};
  callMenus("GotoPlayerSelection");
}

void Kiv_LevelSelection::BackBtn() { callMenus("GotoMainMenu"); }

void Kiv_LevelSelection::UnlockAllLevels(int /*unused*/) {
  // The reward may arrive after the menus scene is gone (the ad layer outlives it): the
  // levels are unlocked all the same, and the panel is updated only while it is there.
  Ref<Kiv_LevelSelection> self(this);
  VornGlobal::StartAds().CallAds("video", [self] {
    grantAllLevels();
    Kiv_LevelSelection* s = self.get();
    if (!s) return;
    if (GameObject* offer = s->unlock.get()) offer->setActive(false);
    // Reads the record again, so it has to follow grantAllLevels for the buttons to open.
    s->LevelsInit();
  });
}

void Kiv_LevelSelection::onFrame() {
  // Escape is how the back button of an Android device arrives; on other platforms the key does
  // nothing here.
  if (!engine().application().isAndroid()) return;
  if (Input* in = engine().system<Input>(); in && in->key(Key::Escape)) callMenus("GotoMainMenu");
}

void Kiv_LevelSelection::callMenus(const char* op) {
  // When no controller is found, the request is dropped and the panel stays as it is.
  if (MenusController* m = MenusController::For(*this, op)) m->callOperation(op);
}

void Kiv_LevelSelection::reflect(Reflect<Kiv_LevelSelection>& r) {
  using C = Kiv_LevelSelection;
  r.field("Locked", &C::Locked)
      .field("PlayableLevels", &C::PlayableLevels)
      .field("LoadingScreen", &C::LoadingScreen)
      .field("LevelsPanel", &C::LevelsPanel)
      .field("unlock", &C::unlock)
      .field("FillBar", &C::FillBar)
      .field("ButtonClick", &C::ButtonClick)
      .field("LoadingSequence", &C::LoadingSequence)
      .field("LevelButtons", &C::LevelButtons);
  r.op("ReInitializeObject", &C::ReInitializeObject);
  r.op("PlayLevel", &C::PlayLevel);
  r.op("BackBtn", &C::BackBtn);
  r.op("UnlockAllLevels", &C::UnlockAllLevels);
  r.op("CacheButtons", &C::CacheButtons);
  r.op("LevelsInit", &C::LevelsInit);
}

}  // namespace ts
