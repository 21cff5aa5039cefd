/*
 * Shows or hides the button panel once at start, depending on a launch setting, and hands five
 * reflected operations straight to the GameManager singleton, keeping no state of its own beyond
 * the panel reference.
 */
#include "flow/kiv_demo.h"

#include "flow/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"

namespace ts {

void KivDemo::onStart() {
  const Json& launch = engine().config().launch;
  // The type is tested before the value is read, so a missing "dev", the number 1 or a quoted
  // "true" counts as off.
  const bool dev = launch.contains("dev") && launch["dev"].is_boolean() && launch["dev"].get<bool>();
  if (GameObject* p = panel.get()) p->setActive(dev);
}

void KivDemo::TaskComplete() { GameManager::Instance().TaskComplete(); }
void KivDemo::GameLoose(int index) { GameManager::Instance().GameLoose(index); }
void KivDemo::PauseTimer() { GameManager::Instance().PauseTimer(); }
void KivDemo::ResumeTimer() { GameManager::Instance().ResumeTimer(); }
void KivDemo::SwitchPlayer(int index) { GameManager::Instance().SwitchPlayer(index, true); }

void KivDemo::reflect(Reflect<KivDemo>& r) {
  r.field("panel", &KivDemo::panel);
  r.op("TaskComplete", &KivDemo::TaskComplete);
  r.op("GameLoose", &KivDemo::GameLoose);
  r.op("PauseTimer", &KivDemo::PauseTimer);
  r.op("ResumeTimer", &KivDemo::ResumeTimer);
  r.op("SwitchPlayer", &KivDemo::SwitchPlayer);
}

}  // namespace ts
