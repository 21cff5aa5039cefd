#include "flow/kiv_player_selection.h"

#include <algorithm>
#include <string>

#include "ads/vorn_global.h"
#include "flow/flow_services.h"
#include "flow/kiv_save_load.h"
#include "flow/menus_controller.h"
#include "flow/save_data.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/settings.h"
#include "platform/core/world.h"

namespace ts {

namespace {

// Shown when the balance does not cover the hero's price ("not enough coins").
constexpr const char* kNotEnoughCoins = "金币不足";
// Load progress at which the scene is built and only waits to be switched in.
constexpr float kLoadBuilt = 0.9f;
// Game-time pause before the load starts when LoadingSequence is set (seconds).
constexpr float kLoadingSequenceWait = 2.0f;

void show(const ObjectRef& o, bool on) {
  if (GameObject* g = o.get()) g->setActive(on);
}

template <class T>
void show(const Ref<T>& c, bool on) {
  if (T* t = c.get()) t->gameObject().setActive(on);
}

void setLabel(Text* t, const std::string& s) {
  if (t) t->setText(s);
}

// The label a button carries on itself or on a child (its caption).
Text* captionOf(const Ref<Button>& b) {
  Button* button = b.get();
  return button ? button->gameObject().getComponentInChildren<Text>(true) : nullptr;
}

// Videos still to watch for a locked hero, as the dialog shows them. A counter that reached
// 0 while the hero is still locked (progress reset since, or a run cut short between the
// settings and the save) means one more video: the label never shows 0.
int videosLeft(const Settings& s, const char* key) { return std::max(1, s.getInt(key, 1)); }

}  // namespace

const char* Kiv_PlayerSelection::videoCounterKey(int hero) {
  if (hero == 1) return "Curr1";
  if (hero == 2) return "Curr2";
  return nullptr;
}

void Kiv_PlayerSelection::onStart() { ReInitializeObject(); }

void Kiv_PlayerSelection::ReInitializeObject() {
  Settings& settings = engine().settings();
  bool created = false;
  for (const char* key : {"Curr1", "Curr2"})
    if (!settings.has(key)) {
      settings.setInt(key, 1);
      created = true;
    }
  if (created) settings.save();

  engine().time().setTimeScale(1.0f);
  flowSetAudioPaused(false);
  if (Image* bar = Selection_UI.FillBar.get()) bar->fillAmount = 0.0f;
  show(Selection_UI.LoadingScreen, false);
  // Back on the panel before the load began (it was closed during the wait): play again
  // starts afresh. A load already under way goes on.
  if (!async) {
    if (load_) stopRoutine(load_);
    load_ = {};
    loading_ = false;
  }

  reportBadData();
  SaveData& d = liveProgress();
  if (d.players.size() >= Players.size()) {
    for (size_t i = 0; i < Players.size(); ++i) {
      Players[i].rewardedVideoPrice = d.players[i].rewardedVideoPrice;
      Players[i].Locked = d.players[i].Locked;
    }
  } else {
    LocalSavePlayersData();
  }
  UpdateUI();
}

void Kiv_PlayerSelection::reportBadData() {
  if (reported_) return;
  reported_ = true;
  const std::string where = "Kiv_PlayerSelection on \"" + gameObject().path() + "\": field \"";
  if (Players.empty()) Log::warn(where, "Players\" is empty; there is no hero to choose");
  for (size_t i = 0; i < Players.size(); ++i) {
    if (!Players[i].PlayerObject)
      Log::warn(where, "Players[", i, "].PlayerObject\" (\"", Players[i].Name,
                "\") is not set; that hero has no model on the stand");
    if (Players[i].cashPrice < 0)
      Log::warn(where, "Players[", i, "].cashPrice\" (\"", Players[i].Name, "\") is ", Players[i].cashPrice,
                "; it is taken as 0");
  }
  const Selection_Elements& ui = Selection_UI;
  const std::pair<const char*, bool> widgets[] = {{"lockedIndicator", bool(ui.lockedIndicator)},
                                                  {"LoadingScreen", bool(ui.LoadingScreen)},
                                                  {"FillBar", bool(ui.FillBar)},
                                                  {"PlayBtn", bool(ui.PlayBtn)},
                                                  {"NextBtn", bool(ui.NextBtn)},
                                                  {"PrevBtn", bool(ui.PrevBtn)},
                                                  {"buyBtn", bool(ui.buyBtn)},
                                                  {"buyDialog", bool(ui.buyDialog)},
                                                  {"cashText", bool(ui.cashText)},
                                                  {"buyWithCashBtn", bool(ui.buyWithCashBtn)},
                                                  {"buyWithRewardedVideoBtn", bool(ui.buyWithRewardedVideoBtn)}};
  for (const auto& [name, set] : widgets)
    if (!set) Log::warn(where, "Selection_UI.", name, "\" is not set");
}

bool Kiv_PlayerSelection::clampCurrent() {
  if (Players.empty()) {
    current = 0;
    return false;
  }
  current = std::clamp(current, 0, static_cast<int>(Players.size()) - 1);
  return true;
}

void Kiv_PlayerSelection::LocalSavePlayersData() {
  std::vector<PlayerSaveableAttributes> list;
  list.reserve(Players.size());
  for (const PlayerAttributes& p : Players) list.push_back({p.Name, p.rewardedVideoPrice, p.Locked});
  liveProgress().players = std::move(list);
  Kiv_SaveLoad::SaveProgress();
}

void Kiv_PlayerSelection::UpdateUI() {
  const Selection_Elements& ui = Selection_UI;
  show(ui.buyBtn, false);
  const bool any = clampCurrent();
  for (size_t i = 0; i < Players.size(); ++i) show(Players[i].PlayerObject, static_cast<int>(i) == current);
  show(ui.PrevBtn, any && current > 0);
  show(ui.NextBtn, any && current + 1 < static_cast<int>(Players.size()));
  if (!any) {
    show(ui.PlayBtn, false);
    show(ui.lockedIndicator, false);
    setLabel(ui.NameText.get(), "");
    setLabel(ui.PriceText.get(), "");
    return;
  }
  const PlayerAttributes& hero = Players[static_cast<size_t>(current)];
  setLabel(ui.NameText.get(), hero.Name);
  setLabel(ui.PriceText.get(), hero.Locked ? std::to_string(std::max(0, hero.cashPrice)) : "");
  if (hero.Locked) {
    show(ui.PlayBtn, false);
    show(ui.lockedIndicator, true);
    show(ui.buyBtn, true);
    // The dialog opener is the button's one run-time action, however often the panel is
    // refreshed; actions wired in the scene stay.
    if (Button* b = ui.buyBtn.get()) {
      b->onClick.removeRuntimeListeners();
      Ref<Kiv_PlayerSelection> self(this);
      b->onClick.addListener([self] {
        if (Kiv_PlayerSelection* s = self.get()) s->OpenBuyDialog();
      });
    }
  } else {
    show(ui.PlayBtn, true);
    show(ui.lockedIndicator, false);
    show(ui.buyBtn, false);
  }
}

void Kiv_PlayerSelection::OpenBuyDialog() {
  if (!clampCurrent()) return;
  const PlayerAttributes& hero = Players[static_cast<size_t>(current)];
  show(Selection_UI.buyDialog, true);
  setLabel(Selection_UI.cashText.get(), std::to_string(liveProgress().Coins));
  setLabel(captionOf(Selection_UI.buyWithCashBtn), std::to_string(std::max(0, hero.cashPrice)));
  if (const char* key = videoCounterKey(current))
    setLabel(captionOf(Selection_UI.buyWithRewardedVideoBtn), std::to_string(videosLeft(engine().settings(), key)));
  CheckRewardedVideo();
}

void Kiv_PlayerSelection::CheckRewardedVideo() {
  // Only the second and third hero can be unlocked by videos: for the others the offer
  // would show an ad and give nothing.
  show(Selection_UI.buyWithRewardedVideoBtn, clampCurrent() && videoCounterKey(current) != nullptr);
}

void Kiv_PlayerSelection::Unlock(int hero) {
  if (hero < 0 || hero >= static_cast<int>(Players.size())) return;
  Log::info("Current player index: ", hero);
  Players[static_cast<size_t>(hero)].Locked = false;
  LocalSavePlayersData();
  UpdateUI();
  show(Selection_UI.buyDialog, false);
}

void Kiv_PlayerSelection::BuyCurrentPlayerWithCashPrice() {
  if (!clampCurrent()) return;
  PlayerAttributes& hero = Players[static_cast<size_t>(current)];
  // Already owned (the dialog left open after an unlock): nothing to pay for.
  if (!hero.Locked) return;
  const int price = std::max(0, hero.cashPrice);
  SaveData& d = liveProgress();
  if (d.Coins < price) {
    VornGlobal::ShowToast(kNotEnoughCoins);
    return;
  }
  d.Coins -= price;
  Unlock(current);
}

void Kiv_PlayerSelection::BuyCurrentPlayerWithRewardedVideo() {
  if (!clampCurrent()) return;
  const int hero = current;
  if (!videoCounterKey(hero)) {
    Log::warn("Kiv_PlayerSelection on \"", gameObject().path(), "\": hero ", hero, " (\"",
              Players[static_cast<size_t>(hero)].Name, "\") cannot be unlocked by videos; no video is requested");
    return;
  }
  if (!Players[static_cast<size_t>(hero)].Locked) return;
  // The hero is taken now: the reward belongs to the hero the video was asked for, even
  // when the stand shows another one by the time it is watched.
  Ref<Kiv_PlayerSelection> self(this);
  VornGlobal::StartAds().CallAds("video", [self, hero] { VideoWatched(self, hero); });
}

void Kiv_PlayerSelection::VideoWatched(Ref<Kiv_PlayerSelection> self, int hero) {
  Engine* e = Engine::currentOrNull();
  const char* key = videoCounterKey(hero);
  if (!e || !key) return;
  Kiv_PlayerSelection* panel = self.get();
  SaveData& d = liveProgress();
  const bool onRoster = panel && hero < static_cast<int>(panel->Players.size());
  const bool inSave = hero < static_cast<int>(d.players.size());
  // Owned by now (bought with coins while the video played): the video buys nothing more.
  const bool locked = onRoster ? panel->Players[static_cast<size_t>(hero)].Locked
                               : inSave && d.players[static_cast<size_t>(hero)].Locked;
  if (!locked) return;

  Settings& settings = e->settings();
  const int left = std::max(0, videosLeft(settings, key) - 1);
  settings.setInt(key, left);
  settings.save();
  if (left > 0) {
    if (panel) setLabel(captionOf(panel->Selection_UI.buyWithRewardedVideoBtn), std::to_string(left));
    return;
  }
  if (onRoster) {
    panel->Unlock(hero);
    return;
  }
  Log::info("Current player index: ", hero);
  d.players[static_cast<size_t>(hero)].Locked = false;
  Kiv_SaveLoad::SaveProgress();
}

void Kiv_PlayerSelection::Previous() {
  if (++num % 2 == 0) flowRequestAd("ins");
  --current;
  UpdateUI();
}

void Kiv_PlayerSelection::Next() {
  if (++num % 2 == 0) flowRequestAd("ins");
  ++current;
  UpdateUI();
}

void Kiv_PlayerSelection::PlayLevel() {
  // One load at a time: a second press while the first is under way changes nothing.
  if (loading_) return;
  if (!clampCurrent()) {
    Log::warn("Kiv_PlayerSelection on \"", gameObject().path(), "\": field \"Players\" is empty; there is no hero to play");
    return;
  }
  if (Players[static_cast<size_t>(current)].Locked) {
    Log::warn("Kiv_PlayerSelection on \"", gameObject().path(), "\": hero ", current, " (\"",
              Players[static_cast<size_t>(current)].Name, "\") is locked; it cannot be played");
    return;
  }
  GameManager& gm = GameManager::Instance();
  gm.SessionStatus = 1;
  gm.CurrentPlayer = current + 1;
  show(Selection_UI.LoadingScreen, true);
  loading_ = true;
  load_ = startRoutine(LoadGameplay());
  flowRequestAd("ins");
}

Routine Kiv_PlayerSelection::LoadGameplay() {
  if (LoadingSequence) co_await WaitSeconds{kLoadingSequenceWait};
  load_ = {};
  const char* name = enumName(NextScene);
  if (!name) {
    Log::error("Kiv_PlayerSelection on \"", gameObject().path(), "\": field \"NextScene\" holds ",
               static_cast<int>(NextScene), ", which is not a scene");
    loading_ = false;
    show(Selection_UI.LoadingScreen, false);
    co_return;
  }
  async = engine().scenes().loadSceneAsync(name);
}

void Kiv_PlayerSelection::onFrame() {
  if (!async) return;
  if (async->failed()) {
    // The scene manager said why; the player gets the panel back instead of a loading
    // screen that never ends.
    Log::warn("Kiv_PlayerSelection on \"", gameObject().path(), "\": scene \"", async->sceneName(),
              "\" did not load; back to hero selection");
    async.reset();
    loading_ = false;
    if (Image* bar = Selection_UI.FillBar.get()) bar->fillAmount = 0.0f;
    show(Selection_UI.LoadingScreen, false);
    return;
  }
  const float p = async->progress();
  if (Image* bar = Selection_UI.FillBar.get()) bar->fillAmount = p >= kLoadBuilt ? 1.0f : p;
}

void Kiv_PlayerSelection::BackBtn() { callMenus("GotoLevelSelection"); }

void Kiv_PlayerSelection::callMenus(const char* op) {
  if (MenusController* m = MenusController::For(*this, op)) m->callOperation(op);
}

void Kiv_PlayerSelection::reflect(Reflect<Kiv_PlayerSelection>& r) {
  using C = Kiv_PlayerSelection;
  r.field("NextScene", &C::NextScene)
      .field("Selection_UI", &C::Selection_UI)
      .field("Players", &C::Players)
      .field("LoadingSequence", &C::LoadingSequence);
  r.op("ReInitializeObject", &C::ReInitializeObject);
  r.op("Previous", &C::Previous);
  r.op("Next", &C::Next);
  r.op("BuyCurrentPlayerWithCashPrice", &C::BuyCurrentPlayerWithCashPrice);
  r.op("BuyCurrentPlayerWithRewardedVideo", &C::BuyCurrentPlayerWithRewardedVideo);
  r.op("CheckRewardedVideo", &C::CheckRewardedVideo);
  r.op("PlayLevel", &C::PlayLevel);
  r.op("BackBtn", &C::BackBtn);
  r.op("LocalSavePlayersData", &C::LocalSavePlayersData);
  r.op("UpdateUI", &C::UpdateUI);
}

}  // namespace ts
