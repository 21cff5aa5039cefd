/*
 * Ties the flow components to the names they are registered under, then adds two state hash
 * sources that turn the game state and the progress record into Json. The lambdas capture nothing
 * and look their objects up when called, so they read the values of that moment.
 */
#include "flow/flow.h"

#include "platform/core/state_hash.h"

namespace ts {

void registerFlowComponents() {
  registerComponent<Kiv_GameController>("Kiv_GameController");
  registerComponent<KivDemo>("KivDemo");
  registerComponent<Kiv_LevelSelection>("Kiv_LevelSelection");
  registerComponent<Kiv_StoreManager>("Kiv_StoreManager");
  registerComponent<Kiv_CrossPromotion>("Kiv_CrossPromotion");
  registerComponent<Kiv_OfferWall>("Kiv_OfferWall");
  registerComponent<Kiv_PlayerSelection>("Kiv_PlayerSelection");
  registerComponent<SettingsMenu>("SettingsMenu");
  registerComponent<GameTutorial>("GameTutorial");
  registerComponent<TutorialTrigger>("TutorialTrigger");
  registerComponent<TutorialInput>("TutorialInput");
  registerComponent<ObjectiveTrigger>("ObjectiveTrigger");
  registerComponent<AutoType>("AutoType");
  registerComponent<CountDown>("CountDown");
  registerComponent<MenusController>("MenusController");
  registerComponent<ConsentScript>("ConsentScript");
  registerComponent<Kiv_SplashScreen>("Kiv_SplashScreen");
  registerComponent<Kiv_MainMenu>("Kiv_MainMenu");
  registerComponent<Turntable>("Turntable");
  registerComponent<LockBadge>("LockBadge");
  registerComponent<SceneLoader>("SceneLoader");
  registerComponent<ScreenFader>("ScreenFader");
  registerComponent<Fader>("Fader");
  // The name must stay equal to kSelf in button_click_sounds.cpp, because the listeners built
  // there name their component by that string.
  registerComponent<ButtonClickSounds>("ButtonClickSounds");
  addFlowStateHashSources();
}

void addFlowStateHashSources() {
  // The game state and the progress record live outside the world; a run's state hash
  // covers them too.
  StateHash::addSource("GameManager", [] {
    // Instance() makes the manager if none exists yet, so this source has values to report even
    // before a level has run.
    const GameManager& g = GameManager::Instance();
    Json j = Json::object();
    // A static, so it is read from the class and not from the instance.
    j["gameStarted"] = GameManager::gameStarted;
    j["Initialized"] = g.Initialized;
    j["CurrentLevel"] = g.CurrentLevel;
    j["CurrentPlayer"] = g.CurrentPlayer;
    j["GameStatus"] = g.GameStatus;
    j["Objectives"] = g.Objectives;
    j["SessionStatus"] = g.SessionStatus;
    j["isTransforming"] = g.isTransforming;
    j["launchPresetsApplied"] = g.launchPresetsApplied;
    return j;
  });
  StateHash::addSource("SaveData", [] {
    const SaveData* d = SaveData::Instance.peek();
    // Only what toJson writes counts towards the hash; with no record the source gives a default
    // Json value.
    return d ? Kiv_SaveLoad::toJson(*d) : Json();
  });
}

}  // namespace ts
