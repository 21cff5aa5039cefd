#include "combat/combat.h"

#include "combat/health_pack.h"
#include "flow/kiv_game_controller.h"
#include "heroes/roster.h"
#include "platform/anim/state_hook.h"

namespace ts {

namespace {
AchievementFacts currentAchievementFacts() {
  AchievementFacts f;
  if (Manager* roster = Manager::Instance()) f.playerIndex = roster->PlayerIndex;
  if (HealthManager* h = HealthManager::instance()) {
    f.hasHealth = true;
    f.diedOneTime = h->diedOneTime;
    f.revivesTaken = h->revivesTaken;
  }
  return f;
}
}  // namespace

void registerCombatComponents() {
  registerComponent<HealthManager>("HealthManager");
  registerComponent<HealthPack>("HealthPack");
  registerComponent<PlayerController>("PlayerController");
  registerComponent<SwapppingBetweenAttacks>("SwapppingBetweenAttacks");
  registerComponent<ShakeObject>("ShakeObject");
  registerComponent<HitBoxDamage>("HitBoxDamage");
  registerStateHook<AttackBehaviour>("AttackBehaviour");
  registerStateHook<AnimatorBehaviourSpecial>("AnimatorBehaviourSpecial");
  Kiv_GameController::achievementFacts = currentAchievementFacts;
}

}  // namespace ts
