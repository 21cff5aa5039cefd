#pragma once
// The shooting enemies and their bullets.
//   ShootingBehaviour  an enemy combat character (BaseBehaviour) with two shot operations,
//                      InstantiateBullet and InstantiateBullet1, called by its attack clips'
//                      events: each fires one pooled bullet from a muzzle at the player with a
//                      random aiming error, and a shooter whose target body (or that body's
//                      parent) was switched off gives up and patrols again
//   BulletAttribute    on the bullet: hurts the player's health when it strikes an object on
//                      its EnemyLayer and goes back to the pool "VBullet"
//   BulletScript       on a particle stream of bullets: puts a hit effect where the particles
//                      strike
//   FallbackShots      a state hook of the shooters' attack states: fires the shots at set
//                      times of the state while its clip carries no events of its own

#include <memory>
#include <vector>

#include "combat/base_behaviour.h"
#include "platform/anim/state_hook.h"
#include "platform/core/resources.h"
#include "platform/render/effects.h"

namespace ts {

class AudioClip;
class AudioSource;

class ShootingBehaviour : public BaseBehaviour {
 public:
  // The pool every shooter's bullets come from.
  static constexpr const char* kBulletPool = "VBullet";

  // ---- Designer fields, after BaseBehaviour's ----
  ObjectRef LookObject;             // first muzzle (+Z: the barrel): aims, spawns, pushes InstantiateBullet's bullets
  ObjectRef LookObject1;            // second muzzle, for InstantiateBullet1
  TemplateRef Bullet;               // the bullet: a physics body and a BulletAttribute
  float BulletForce = 1000.0f;      // impulse along the muzzle's forward, newton-seconds
  float ShootDamage = 50.0f;        // damage of each bullet to the player's health
  float accuracy = 0.5f;            // 1 aims exactly; 0 gives the widest error
  float AccuracyRange = 10.0f;      // largest aiming error at accuracy 0, metres
  Ref<AudioSource> Source;          // shot sound source; may be empty
  std::shared_ptr<AudioClip> Clip;  // shot sound; may be empty

  // One bullet from the first muzzle, with the shot sound. With nothing to aim at (the view
  // has neither LookAt nor Target) there is no shot and no sound.
  void InstantiateBullet();
  // One bullet from the second muzzle, without a sound.
  void InstantiateBullet1();
  // `targetPos` moved by 0..(1 - accuracy) x AccuracyRange metres along world +x and +y
  // (each drawn on its own, both ends included); depth is never changed.
  Vec3 FindTargetPositionUsingAccuracy(Vec3 targetPos);

  // Takes the object's minimap marker off the map with it.
  void onDestroy() override;
  static void reflect(Reflect<ShootingBehaviour>& r);

 private:
  void fire(GameObject* muzzle, const char* muzzleField, bool withSound);
  bool warnedMuzzle_ = false;
  bool warnedBullet_ = false;
};

class BulletAttribute : public Component {
 public:
  int EnemyLayer = 10;         // the layer it damages (written by the shooter)
  float DamageAmount = 0.0f;   // damage to the player (written by the shooter)
  float DestroyTime = 2.0f;    // seconds from a hit on the player to the bullet's return to the pool
  ObjectRef HitEffect;         // child effect shown from a hit on the player until the return

  // Seconds a bullet that hits nothing flies before it goes back to the pool.
  static constexpr float kLifetime = 10.0f;

  // "OnSpawned": ready to strike again (on, its effect hidden, still), back in kLifetime s.
  void OnSpawned();
  // Strikes the player: its health, the hit effect, back to the pool after DestroyTime.
  // Anything else: back to the pool at once. A bullet strikes once per spawn.
  void onCollisionEnter(const Collision& collision) override;
  static void reflect(Reflect<BulletAttribute>& r);
};

class BulletScript : public Component {
 public:
  ObjectRef hitEffect;                                   // moved to where the particles strike; may be empty
  Ref<ParticleEffect> part;                              // the stream on the same object, found at start
  std::vector<ParticleCollisionEvent> collisionEvents;   // reused for every strike

  void onStart() override;
  // "onParticleCollision": a particle of `part` struck `other`.
  void onParticleCollision(ObjectRef other);
  static void reflect(Reflect<BulletScript>& r);
};

// The shots of an attack clip that has no events (a model file made before its clips had
// them): while the state plays, each `op` is called by name on the animated object at its
// `time`, once per cycle. As soon as the slot's clip has events of its own, those fire and
// this hook does nothing, so a shot never comes twice.
class FallbackShots : public StateHook {
 public:
  struct Shot {
    float time = 0.0f;  // seconds from the state's start, at speed 1
    std::string op = "InstantiateBullet";
    static void reflect(Reflect<Shot>& r);
  };
  std::string slot;         // the clip slot the state plays ("Shoot")
  std::vector<Shot> shots;  // in time order

  void onStateEnter(Animator& animator, const AnimStateInfo& state, int layer) override;
  void onStateUpdate(Animator& animator, const AnimStateInfo& state, int layer) override;
  static void reflect(Reflect<FallbackShots>& r);

 private:
  bool clipHasEvents(Animator& animator) const;
  size_t next_ = 0;   // first shot of this cycle not fired yet
  int cycle_ = 0;
};

}  // namespace ts
