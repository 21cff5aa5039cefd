#include "flow/flow.h"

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
  registerComponent<ButtonClickSounds>("ButtonClickSounds");
}

}  // namespace ts
