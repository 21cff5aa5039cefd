/*
 * Arms an enemy's hit box for as long as an attack state plays, and turns state starts and ends
 * into messages to the animated object. An attack hook binds to its character at creation,
 * resolves its attack entry and hit box on entry, and keeps them for later entries. Entry then
 * hands damage and layer to the hit box, and exit disarms it.
 */
#include "combat/enemy_hooks.h"

#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/physics/physics.h"

namespace ts {

void AIAttackBehaviour::onCreate(Animator& animator) {
  // Each enemy's graph arms that enemy's own hit boxes.
  BaseBehaviour* control = animator.gameObject().getComponentInParent<BaseBehaviour>(true);
  if (!control) {
    for (BaseBehaviour* b : animator.engine().world().findAll<BaseBehaviour>())
      if (b->isActiveAndEnabled()) {
        control = b;
        break;
      }
  }
  Controller = control;
  // Without a character the layer keeps its preset value and both state callbacks return at once.
  if (control) EnemyLayer = control->EnemyLayer;
}

void AIAttackBehaviour::onStateEnter(Animator& /*animator*/, const AnimStateInfo& state, int /*layer*/) {
  BaseBehaviour* control = Controller.get();
  if (!control) return;
  Log::info(control->gameObject().name());
  // The lookup runs only while no hit box is held, so a failed one is tried again at the next
  // entry, while a successful one is not repeated.
  if (!Damage) {
    animationIndex = control->GiveIndex(state);
    const auto& attacks = control->BaseAttackAnimationOverrideController;
    ColliderType type = ColliderType::RightHand;
    // With three entries, index 2 takes the third entry's type and damage; index 3 keeps RightHand
    // and the hook's own DamageAmount.
    if (animationIndex < static_cast<int>(attacks.size())) {
      type = attacks[static_cast<size_t>(animationIndex)].Type;
      DamageAmount = attacks[static_cast<size_t>(animationIndex)].Damage;
    } else {
      Log::warn("BaseBehaviour on \"", control->gameObject().path(),
                "\", field \"BaseAttackAnimationOverrideController\": no attack entry for the state \"", state.name,
                "\"; its first hit box deals ", DamageAmount);
    }
    // The same index is used for HitBoxDamageCache and HitBox, so both lists must be in the same
    // order.
    HitBoxNumber = control->GiveIndex(type);
    if (HitBoxNumber >= static_cast<int>(control->HitBoxDamageCache.size()) ||
        !control->HitBoxDamageCache[static_cast<size_t>(HitBoxNumber)]) {
      Log::warn("BaseBehaviour on \"", control->gameObject().path(), "\": no AIHitBoxDamage below it for the state \"",
                state.name, "\"; the attack deals no damage");
      return;
    }
    Damage = control->HitBoxDamageCache[static_cast<size_t>(HitBoxNumber)];
    Log::info(Damage->gameObject().name());
  }
  if (HitBoxNumber < static_cast<int>(control->HitBox.size()))
    if (Collider* shape = control->HitBox[static_cast<size_t>(HitBoxNumber)].get()) shape->setEnabled(true);
  // Written at every armed entry, so attack states that share one hit box each bring their own
  // damage.
  Damage->Attack = true;
  Damage->DamageAmount = DamageAmount;
  Damage->LayerNumber = EnemyLayer;
}

void AIAttackBehaviour::onStateExit(Animator& /*animator*/, const AnimStateInfo& /*state*/, int /*layer*/) {
  BaseBehaviour* control = Controller.get();
  if (!control) return;
  if (HitBoxNumber < static_cast<int>(control->HitBox.size()))
    if (Collider* shape = control->HitBox[static_cast<size_t>(HitBoxNumber)].get()) shape->setEnabled(false);
  // Damage is still empty here when the entry found no hit box.
  if (AIHitBoxDamage* hitBox = Damage.get()) hitBox->Attack = false;
}

void AIAttackBehaviour::reflect(Reflect<AIAttackBehaviour>& r) {
  r.field("EnemyLayer", &AIAttackBehaviour::EnemyLayer)
      .field("DamageAmount", &AIAttackBehaviour::DamageAmount)
      .field("HitBoxNumber", &AIAttackBehaviour::HitBoxNumber)
      .field("animationIndex", &AIAttackBehaviour::animationIndex);
}

void SendMessageBehaviour::onStateEnter(Animator& animator, const AnimStateInfo& /*state*/, int /*layer*/) {
  if (!OnEnter.empty()) animator.gameObject().sendMessage(OnEnter);
}

void SendMessageBehaviour::onStateExit(Animator& animator, const AnimStateInfo& /*state*/, int /*layer*/) {
  if (!OnExit.empty()) animator.gameObject().sendMessage(OnExit);
}

void SendMessageBehaviour::reflect(Reflect<SendMessageBehaviour>& r) {
  r.field("OnEnter", &SendMessageBehaviour::OnEnter).field("OnExit", &SendMessageBehaviour::OnExit);
}

}  // namespace ts
