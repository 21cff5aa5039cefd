/*
 * Ties the combat types to string names and supplies the level controller with facts about the
 * current hero. Registration only records types and a function; no roster or health object is
 * touched while it runs. Those singletons are looked up later, whenever the stored function is
 * called.
 */
#include "combat/combat.h"

#include "combat/ai_hit_box_damage.h"
#include "combat/base_behaviour.h"
#include "combat/enemies_area.h"
#include "combat/enemy_hooks.h"
#include "combat/field_of_view.h"
#include "combat/generic_hooks.h"
#include "combat/health_pack.h"
#include "combat/hit_reaction.h"
#include "combat/tornado.h"
#include "combat/shooting_behaviour.h"
#include "flow/kiv_game_controller.h"
#include "heroes/roster.h"
#include "platform/anim/state_hook.h"

namespace ts {

namespace {
// Builds a fresh snapshot per call and tolerates either singleton being absent: with a roster but
// no health component, playerIndex is filled while the health fields keep their defaults.
AchievementFacts currentAchievementFacts() {
  AchievementFacts f;
  if (Manager* roster = Manager::Instance()) f.playerIndex = roster->PlayerIndex;
  if (HealthManager* h = HealthManager::instance()) {
    // Tells the reader that the two values below came from a live component rather than from
    // defaults.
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
  // The string matches the class's spelling, triple p included; changing one alone would break
  // that match.
  registerComponent<SwapppingBetweenAttacks>("SwapppingBetweenAttacks");
  registerComponent<ShakeObject>("ShakeObject");
  registerComponent<HitBoxDamage>("HitBoxDamage");
  registerStateHook<AttackBehaviour>("AttackBehaviour");
  registerStateHook<AnimatorBehaviourSpecial>("AnimatorBehaviourSpecial");
  registerComponent<BaseBehaviour>("BaseBehaviour");
  registerComponent<FieldOfView>("FieldOfView");
  registerComponent<AIHitBoxDamage>("AIHitBoxDamage");
  registerComponent<HitReaction>("HitReaction");
  registerComponent<Tornado>("Tornado");
  registerComponent<TornadoFlyActivator>("TornadoFlyActivator");
  registerComponent<TornadoControl>("TornadoControl");
  registerComponent<ThrowableTornado>("ThrowableTornado");
  registerComponent<ShootingBehaviour>("ShootingBehaviour");
  registerComponent<BulletAttribute>("BulletAttribute");
  registerComponent<BulletScript>("BulletScript");
  registerComponent<EnemiesArea>("EnemiesArea");
  registerStateHook<AIAttackBehaviour>("AIAttackBehaviour");
  registerStateHook<FallbackShots>("FallbackShots");
  registerStateHook<SendMessageBehaviour>("SendMessageBehaviour");
  registerStateHook<NoCollidersBehavior>("NoCollidersBehavior");
  registerStateHook<RootMotionBehaviour>("RootMotionBehaviour");
  // Stores the function itself, not its result, so facts are read at call time.
  Kiv_GameController::achievementFacts = currentAchievementFacts;
}

}  // namespace ts
