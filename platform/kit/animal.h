#pragma once
// Four-legged character: a dynamic body (capsule or box, rotation frozen) that walks,
// runs, jumps and attacks from the virtual input, with an Animator on its object.
//
// Input (names from the project's input map): "Horizontal"/"Vertical" move it (relative
// to the main camera when there is one, else along the world axes), "Fire2" or Left Shift
// runs, "Jump" jumps, "FireBullets" attacks. The controller's own enabled flag stops it
// altogether; `inputEnabled` off leaves it standing (it slows to a halt).
//
// Animator parameters it drives when the graph has them: "Speed" (float, 0 idle, 0.5
// walk, 1 run), "Grounded" (bool), "Jump" (trigger), "Attack" (trigger), "Action" (bool,
// true while an attack lasts) and "Death" (trigger, when life runs out).
//
// Attack triggers (AnimalAttackTrigger on trigger shapes below the animal) deal the
// damage: the message "RecieveDamage" with (the trigger's damageMultiplier x the owning
// animal's attackStrength) to the object they touch, once per attack, never to an object
// that has an animal controller among its parents.

#include <string>
#include <vector>

#include "platform/anim/anim.h"
#include "platform/core/core.h"
#include "platform/physics/physics.h"

namespace ts {

class AnimalController : public Component {
 public:
  // ---- Designer fields ----
  float life = 100.0f;            // the animal's life; at or below 0 it dies once
  float attackStrength = 25.0f;   // damage of one attack before the trigger's multiplier
  float walkSpeed = 2.5f;         // m/s
  float runSpeed = 6.5f;          // m/s
  float acceleration = 18.0f;     // m/s² towards the wanted speed on the ground
  float airControl = 0.3f;        // share of the acceleration while airborne
  float turnSpeed = 300.0f;       // degrees per second towards the way it moves
  float jumpSpeed = 5.0f;         // m/s upwards at take-off
  float attackDuration = 0.6f;    // seconds one attack lasts
  float groundCheckDistance = 0.15f;  // metres below the feet that still count as ground
  LayerMask groundMask;
  bool cameraRelative = true;     // move relative to the camera tagged "MainCamera"
  bool inputEnabled = true;       // read the virtual input
  std::string horizontalAxis = "Horizontal";
  std::string verticalAxis = "Vertical";
  std::string runButton = "Fire2";
  bool runWithShift = true;       // Left Shift runs too
  std::string jumpButton = "Jump";
  std::string attackButton = "FireBullets";

  // ---- Moves (input writes them; code may set them while input is off) ----
  Vec2 move{0.0f};     // x right, y forward, -1..1
  bool run = false;

  // Starts a jump at the next physics step when on the ground.
  void Jump();
  // Starts an attack unless one lasts already or the animal is dead.
  void Attack();
  void SetInputEnabled(bool on);

  bool isGrounded() const { return grounded_; }
  bool isAttacking() const { return attackLeft_ > 0.0f; }
  bool isDead() const { return dead_; }
  // Counts attacks begun; triggers use it to strike once per attack.
  int attackSerial() const { return attackSerial_; }
  // Horizontal speed, m/s.
  float speed() const;
  PhysicsBody* body() const { return body_.get(); }
  Animator* animator() const { return animator_.get(); }

  void onCreate() override;
  void onFrame() override;
  void onPhysicsStep() override;
  static void reflect(Reflect<AnimalController>& r);

 private:
  void readInput();
  void die();
  void setParam(const char* name, float value);
  void setParam(const char* name, bool value);
  void trigger(const char* name);
  Vec3 wantedDirection() const;

  Ref<PhysicsBody> body_;
  Ref<Animator> animator_;
  bool grounded_ = false;
  bool jumpQueued_ = false;
  bool dead_ = false;
  float attackLeft_ = 0.0f;
  int attackSerial_ = 0;
  Vec2 asked_{0.0f};         // horizontal velocity asked for in the last step, m/s
  float airTime_ = 0.0f;     // seconds since the feet last found ground
  float frictionBoost_ = 0.0f;  // m/s added along the way it moves against ground friction
  float footOffset_ = 0.5f;  // metres from the origin down to the lowest point of the body
  // The shapes under the animal, found again only when the world's objects or components
  // change (World::structureVersion), not every step.
  std::vector<Ref<Collider>> shapes_;
  uint64_t shapesVersion_ = ~uint64_t{0};
};

// A trigger shape's damage: put it on an object with a trigger shape below the animal.
class AnimalAttackTrigger : public Component {
 public:
  float damageMultiplier = 1.0f;
  LayerMask targetLayers;  // layers it strikes (every layer by default)

  // Damage one strike deals: damageMultiplier x the owner's attackStrength, or x 1.
  float damage() const;
  AnimalController* owner() const;

  void onCreate() override;
  void onTriggerEnter(Collider& other, Collider& self) override;
  void onTriggerStay(Collider& other, Collider& self) override;
  static void reflect(Reflect<AnimalAttackTrigger>& r);

 private:
  void strike(Collider& other);
  Ref<AnimalController> owner_;
  int struckSerial_ = 0;  // the owner's attack this trigger already struck in
};

void registerAnimalComponents();

}  // namespace ts
