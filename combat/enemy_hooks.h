#pragma once
// Animation-state hooks of the enemy graph (anim/enemy/*):
//   AIAttackBehaviour     on an attack state: switches on and arms the attack's hit box while
//                         the state plays, with the attack's damage and the player's layer
//   SendMessageBehaviour  sends a message to the animated object when the state starts and
//                         when it ends (the brawler's special state: "StartFireThrow",
//                         "StopFireThrow"; the model's clips carry no events)

#include <string>

#include "combat/ai_hit_box_damage.h"
#include "combat/base_behaviour.h"
#include "platform/anim/state_hook.h"

namespace ts {

class AIAttackBehaviour : public StateHook {
 public:
  int EnemyLayer = 10;        // layer the hit box may damage (the character's EnemyLayer)
  float DamageAmount = 20.0f; // damage per blow; the attack entry's Damage from the first entry on
  int HitBoxNumber = 0;       // index into the character's hit boxes, found on the first entry
  int animationIndex = 0;     // index of the attack entry, found on the first entry
  Ref<BaseBehaviour> Controller;  // the animated character
  Ref<AIHitBoxDamage> Damage;     // the hit box this state arms

  // Binds to the character being animated (its object or a parent); only an animated object
  // with no character at all falls back to the first one of the scene.
  void onCreate(Animator& animator) override;
  void onStateEnter(Animator& animator, const AnimStateInfo& state, int layer) override;
  void onStateExit(Animator& animator, const AnimStateInfo& state, int layer) override;
  static void reflect(Reflect<AIAttackBehaviour>& r);
};

class SendMessageBehaviour : public StateHook {
 public:
  std::string OnEnter;  // message sent when the state starts; empty: none
  std::string OnExit;   // message sent when the state ends; empty: none

  void onStateEnter(Animator& animator, const AnimStateInfo& state, int layer) override;
  void onStateExit(Animator& animator, const AnimStateInfo& state, int layer) override;
  static void reflect(Reflect<SendMessageBehaviour>& r);
};

}  // namespace ts
