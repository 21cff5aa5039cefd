#pragma once
// The enemy combat character: a small state machine (idle, rampage, patrol, chase, attack,
// dead) ticked by one delayed routine, beside the enemy's Animator, NavAgent, CircuitFollower
// and FieldOfView on the same object. It plays the matching animation states, keeps the
// enemy's health and health bar, takes "RecieveDamage", hurts the player through the
// player's health component, and removes its object a while after death. The attack-state
// hooks (combat/enemy_hooks.h) read its attack table and hit boxes.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "combat/combat_types.h"
#include "platform/anim/clip.h"
#include "platform/core/component.h"
#include "platform/core/event_list.h"
#include "platform/core/reflect.h"
#include "platform/core/routine.h"

namespace ts {

class AIHitBoxDamage;
class Animator;
class CircuitFollower;
class Collider;
class FieldOfView;
class Image;
class NavAgent;
class ParticleEffect;
class PhysicsBody;
struct AnimStateInfo;

// What every combat character answers; T is the type of a damage amount.
template <class T>
class AIBehaviourInterface {
 public:
  virtual ~AIBehaviourInterface() = default;
  virtual void Idle() = 0;
  virtual void Rampage() = 0;
  virtual void Patrol() = 0;
  virtual void Chase() = 0;
  virtual void Attack() = 0;
  virtual void Dead() = 0;
  virtual void RecieveDamage(T DamageAmount) = 0;
};

class BaseBehaviour : public Component, public AIBehaviourInterface<float> {
 public:
  // The enemy graph's attack states, by member name.
  enum class AnimationNameAttack : int32_t { Attack1 = 0, Attack2 = 1, Attack3 = 2 };

  // One attack animation: its state, the hit box it uses and the damage it deals.
  struct AnimationOverrideBaseAttack {
    AnimationNameAttack ClipName = AnimationNameAttack::Attack1;
    ColliderType Type = ColliderType::RightHand;
    std::shared_ptr<AnimClip> Clip;  // not read by the enemy
    float Damage = 20.0f;            // damage to the player per blow
    static void reflect(Reflect<AnimationOverrideBaseAttack>& r);
  };

  // Whether this character uses a state; an unused state hands a request on to the next entry.
  struct UsingState {
    State StateToWork = State::Idle;
    bool value = true;
    static void reflect(Reflect<UsingState>& r);
  };

  // ---- Designer fields, in the scene's order ----
  State AttackState = State::Idle;  // current state of the state machine
  float UpdateDelay = 0.5f;         // seconds between two ticks (every state but Attack)
  float AnimationSpeed = 1.0f;      // playback speed given to the Animator at creation
  Ref<Animator> Anim;               // found at creation on the same object
  int EnemyLayer = 10;              // layer of the player's bodies, copied into the hit boxes
  float Speed = 1.0f;               // walking speed given to the NavAgent at creation, m/s
  Ref<CircuitFollower> Tracker;     // moves the patrol point; found at creation
  Ref<NavAgent> Agent;              // walks the character; found at creation
  float DetectionRange = 200.0f;    // copied into View.viewRadius at creation, metres
  float AttackRange = 20.0f;        // below it a chase turns into an attack; above it back, metres
  float AttackDelay = 3.0f;         // longest random pause after an attack tick, seconds
  Ref<FieldOfView> View;            // perception; found at creation
  std::vector<AnimationOverrideBaseAttack> BaseAttackAnimationOverrideController;
  std::string IdleState = "Idle";
  std::string WalkState = "Walk";
  std::string DeadState = "Dead";
  std::string SpecialState = "Special";
  std::string HitState = "Hit";
  int AttackNumber = 0;             // attack variant of this tick: 1 or 2; 0 when reset
  bool useSpecial = false;          // the character has a special attack
  float SpecialDamage = 300.0f;     // damage of the special attack
  Ref<ParticleEffect> SpecialParticle;
  float SpecialAttackDelay = 2.0f;  // seconds from an attack tick to the special attack
  std::vector<UsingState> StateConditions;
  std::vector<Ref<Collider>> HitBox;                 // shape of each HitBoxDamageCache entry
  std::vector<Ref<AIHitBoxDamage>> HitBoxDamageCache;  // every enemy hit box below, in order
  Ref<Image> FG;                    // fill image of the health bar
  float Health = 100.0f;            // current health; its value when enabled is the maximum
  float MaxHealth = 0.0f;           // set when enabled
  ObjectRef Pelvis;                 // root of the ragdoll bones
  std::vector<Ref<PhysicsBody>> body;  // every body under Pelvis
  std::vector<Ref<Collider>> Col;      // every shape under Pelvis
  bool useAnimation = true;         // may do without a ragdoll (no Pelvis: no ragdoll set-up)
  EventList EventDead;              // run at the moment of death
  float DelayTime = 2.0f;           // seconds from death to removal
  EventList DelayedEventDead;       // run just before removal
  bool isStarted = false;           // the state routine may go on
  WaitSeconds WaitDelay;            // the one reusable wait of UpdateDelay seconds

  // ---- State machine ----
  // The state routine: one tick per wait while isStarted holds.
  Routine UpdateEnum();
  // Requests a state; states this character does not use are skipped (StateConditions).
  void UpdateState(State NextState);
  // The substitution of unused states; true when the request was handed on.
  bool ChangeState(State NextState);
  void Idle() override;
  void Rampage() override;
  void Patrol() override;
  void Chase() override;
  void Attack() override;
  // Death: once per character; later calls do nothing.
  void Dead() override;
  // Sets "AttackEnter", attacks, and resets the attack parameters after the clip's length.
  void StartAttack();
  void StopAttack();
  void ResetAnimator();
  // Plays the special state and hurts a seen player at once; the routine pauses until
  // StopFireThrow.
  void SpecialAttack();
  void StartFireThrow();
  void StopFireThrow();

  // ---- Damage ----
  // "RecieveDamage": plays the hit state, lowers Health, dies at or below 0.
  void RecieveDamage(float DamageAmount) override;
  // Lowers the player's health by `Damage` when the character sees the player.
  void GiveDamage(float Damage);
  // Index of the attack entry for an attack state (0 when none matches).
  int GiveIndex(const AnimStateInfo& Info) const;
  // Index of the first hit box of that body part (0 when none matches).
  int GiveIndex(ColliderType Type) const;
  void RetrieveAllCollider();
  void DisableAllCollider();
  // false: the ragdoll's bodies follow the animation and its shapes are off.
  void RagdollActive(bool value);
  // The removal routine: waits `DelayTime` seconds, runs DelayedEventDead, destroys the object.
  Routine DelayCall(float DelayTime);

  // The death ran (the character is gone from the fight even before it is removed).
  bool isDead() const { return dead_; }

  void onCreate() override;
  void onEnable() override;
  static void reflect(Reflect<BaseBehaviour>& r);

 private:
  GameObject* targetObject() const;
  bool warnedConditions_ = false;
  bool dead_ = false;
};

template <>
struct EnumNames<BaseBehaviour::AnimationNameAttack> {
  static constexpr std::pair<const char*, BaseBehaviour::AnimationNameAttack> members[] = {
      {"Attack1", BaseBehaviour::AnimationNameAttack::Attack1},
      {"Attack2", BaseBehaviour::AnimationNameAttack::Attack2},
      {"Attack3", BaseBehaviour::AnimationNameAttack::Attack3}};
};

}  // namespace ts
