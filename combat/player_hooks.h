#pragma once
// The hooks on the heroes' attack states. AttackBehaviour (the melee and sword blows)
// switches on the blow's hit box with the blow's damage, plays the swing sound, and when
// the blow ends switches the box off and puts the game's time scale back to 1 (the end of
// any slowed blow). AnimatorBehaviourSpecial (the special attacks) switches on the special
// hit box, clears "SpecialBase" and, when the state ends, takes the special's damage
// listeners off that box.
//
// A hook binds to the PlayerController of the body it animates (on the Animator's object
// or above it); only an animator with none above it takes the first active one of the
// scene. The binding (controller, blow, hit box) is made on the first entry and kept for
// the hook's life.

#include "combat/hit_box_damage.h"
#include "combat/player_controller.h"
#include "platform/anim/state_hook.h"
#include "platform/audio/audio.h"
#include "platform/core/resources.h"

namespace ts {

class AttackBehaviour : public StateHook {
 public:
  int EnemyLayer = 10;          // layer the hit box may damage, taken from the controller
  float DamageAmount = 20.0f;   // the blow's damage, taken from its entry on the first entry
  TemplateRef Audio;            // template with the swing's sound source; may be empty
  int HitBoxNumber = 0;         // index of the blow's hit box in the controller's lists
  Ref<AudioSource> Source;      // this hook's copy of Audio's sound source
  int animationIndex = 0;       // the blow's entry in BaseAttackAnimationOverrideController
  Ref<PlayerController> Controller;
  Ref<HitBoxDamage> Damage;     // the blow's hit box, set on the first entry
  ObjectRef Parent;             // the scene's "Audio" object that holds the swing sounds

  void onCreate(Animator& animator) override;
  void onStateEnter(Animator& animator, const AnimStateInfo& state, int layer) override;
  void onStateExit(Animator& animator, const AnimStateInfo& state, int layer) override;
  static void reflect(Reflect<AttackBehaviour>& r);

 private:
  bool bound_ = false;
};

class AnimatorBehaviourSpecial : public StateHook {
 public:
  int EnemyLayer = 10;
  int HitBoxNumber = 0;
  Ref<PlayerController> Controller;
  Ref<HitBoxDamage> Damage;

  void onCreate(Animator& animator) override;
  void onStateEnter(Animator& animator, const AnimStateInfo& state, int layer) override;
  void onStateExit(Animator& animator, const AnimStateInfo& state, int layer) override;
  static void reflect(Reflect<AnimatorBehaviourSpecial>& r);

 private:
  bool bound_ = false;
  bool wasSpecial_ = false;  // the hit box's own IsSpecial, given back at the state's exit
  bool madeSpecial_ = false;
};

// The PlayerController of the body `animator` animates (its object or above), else the
// first active one of the scene; nullptr when there is none.
PlayerController* playerControllerFor(Animator& animator);

}  // namespace ts
