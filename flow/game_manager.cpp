/*
 * Holds the state that must outlive a scene and relays events to the running level's controller.
 * Each report changes the shared state first and calls the controller second, because OnLevelCheck
 * decides between going on, winning and losing from Objectives and GameStatus. Without a
 * controller the state still changes but nothing reacts to it.
 */
#include "flow/game_manager.h"

#include <memory>

#include "flow/kiv_game_controller.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/single.h"
#include "platform/core/world.h"

namespace ts {

bool GameManager::gameStarted = false;

namespace {
Single<GameManager> slot{"GameManager"};
}  // namespace

GameManager& GameManager::Instance() {
  // Made here rather than by the slot: nobody else may make a GameManager.
  if (!slot) slot.set(std::shared_ptr<GameManager>(new GameManager()));
  return *slot.peek();
}

void GameManager::resetForNewRun() {
  slot.reset();
  // A static member, so dropping the instance does not clear it.
  gameStarted = false;
}

Kiv_GameController* GameManager::controller() {
  Engine* e = Engine::currentOrNull();
  if (!e) return nullptr;
  GameObject* o = e->world().findWithTag("GameController");
  return o ? o->getComponent<Kiv_GameController>() : nullptr;
}

void GameManager::TaskComplete() {
  if (Objectives > 0) --Objectives;
  if (Kiv_GameController* c = controller()) c->OnLevelCheck(0);
}

void GameManager::GameLoose(int reasonIndex) {
  // The status stays "Loose" until the next level's onStart clears it, which makes a second defeat
  // stop here.
  if (GameStatus == "Loose") {
    Log::warn("Game loose being called multiple times !");
    return;
  }
  GameStatus = "Loose";
  if (Kiv_GameController* c = controller()) c->OnLevelCheck(reasonIndex);
}

void GameManager::PauseTimer() {
  if (Kiv_GameController* c = controller()) c->TimerPaused = true;
}

void GameManager::ResumeTimer() {
  if (Kiv_GameController* c = controller()) c->TimerPaused = false;
}

void GameManager::SwitchPlayer(int index, bool active) {
  if (Kiv_GameController* c = controller()) c->SwitchPlayer(index, active);
}

}  // namespace ts
