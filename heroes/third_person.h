#pragma once
// The robot body's locomotion: ThirdPersonUserControl turns the stick, the jump button and
// the crouch key into one movement request per physics step; ThirdPersonCharacter turns
// that request into turning, animator parameters and a body velocity driven by the
// animation's root motion. Both sit on the robot's root object, beside its PhysicsBody,
// CapsuleShape and Animator (with applyRootMotion on).
//
// The game's own rules on top of a plain third-person walker: the ground test is a sphere
// sweep on the `Mask` layers; holding Jump pushes the body forward; objects can be hidden
// while airborne; gravity is boosted in the air; the capsule halves while crouching (a
// graph with a bool "Crouch" hears of it, others need none); and in the gun's aim mode (takeHorizontalInput off)
// the hero moves only along the camera's forward line, walking backwards by playing its
// walk forwards and reversing the root motion.

#include <vector>

#include "platform/anim/animator.h"
#include "platform/core/component.h"
#include "platform/core/reflect.h"
#include "platform/physics/physics.h"

namespace ts {

class ThirdPersonCharacter;

class ThirdPersonUserControl : public Component {
 public:
  // Forward push while Jump is held, m/s² along the body's forward direction.
  static constexpr float kJumpPush = 500.0f;
  // Most forward request the stick gives in aim mode (either direction of the stick).
  static constexpr float kAimForwardLimit = 0.6f;

  // ---- Fields ----
  bool takeHorizontalInput = true;  // false while the gun's aim mode is on
  Ref<ThirdPersonCharacter> m_Character;  // the character on the same object, taken at start
  ObjectRef m_Cam;                  // camera whose heading makes the stick camera-relative; may be empty
  Vec3 m_CamForward{0.0f};          // last camera forward, flat on the ground plane, unit
  Vec3 m_Move{0.0f};                // last movement request, world space
  bool m_Jump = false;              // jump asked; cleared after each physics step

  void onStart() override;
  void onFrame() override;
  void onPhysicsStep() override;
  static void reflect(Reflect<ThirdPersonUserControl>& r);
};

class ThirdPersonCharacter : public Component {
 public:
  // Radius of the ground sphere, metres. Swept from the body's origin (its feet), a sphere
  // this big counts anything on `Mask` within 4 m as ground: kerbs, ramps and steps of the
  // city never flicker the body into the air, and short drops stay grounded.
  static constexpr float kGroundSphereRadius = 4.0f;
  // Sweep length right after a jump, and while rising, metres.
  static constexpr float kJumpCheckDistance = 0.1f;
  static constexpr float kRisingCheckDistance = 0.01f;
  // Damping time of the "Forward" and "Turn" parameters, seconds.
  static constexpr float kParamDamping = 0.1f;
  // Animation speed while moving on the ground in aim mode.
  static constexpr float kAimAnimSpeed = 0.8f;
  // Share of the root motion's speed in aim mode (negative when walking backwards).
  static constexpr float kAimMoveFactor = 0.7f;

  // ---- Designer fields ----
  float m_MovingTurnSpeed = 360.0f;      // degrees per second at full forward amount
  float m_StationaryTurnSpeed = 180.0f;  // degrees per second standing
  float m_JumpPower = 12.0f;             // upward speed of a jump, m/s
  float m_GravityMultiplier = 2.0f;      // gravity while airborne, times the world's
  float m_RunCycleLegOffset = 0.2f;      // run-cycle phase offset for the jump leg
  float m_MoveSpeedMultiplier = 1.0f;    // scale of the root motion's speed
  float m_AnimSpeedMultiplier = 1.0f;    // animation speed while moving on the ground
  float m_GroundCheckDistance = 0.1f;    // current length of the ground sweep, metres
  LayerMask Mask = LayerMask::none();    // layers that count as ground
  std::vector<ObjectRef> objectsToDisableDuringJump;  // off when a jump starts, on at landing

  // ---- Run-time state ----
  Ref<PhysicsBody> m_Rigidbody;
  Ref<Animator> m_Animator;
  Ref<CapsuleShape> m_Capsule;
  Ref<ThirdPersonUserControl> tpu;
  bool m_IsGrounded = true;
  float m_OrigGroundCheckDistance = 0.0f;  // the designer's sweep length, taken at start
  float m_TurnAmount = 0.0f;               // radians
  float m_ForwardAmount = 0.0f;
  Vec3 m_GroundNormal{0.0f};
  float m_CapsuleHeight = 0.0f;            // standing height, metres
  Vec3 m_CapsuleCenter{0.0f};              // standing centre, object space
  bool m_Crouching = false;

  // One movement request: `move` in world space (length up to 1), crouch held, jump asked.
  void Move(Vec3 move, bool crouch, bool jump);

  void onStart() override;
  void onFrame() override;
  bool onRootMotion(Vec3 deltaPosition, Quat deltaRotation) override;
  static void reflect(Reflect<ThirdPersonCharacter>& r);

 private:
  void takeParts();
  void CheckGroundStatus();
  void ApplyExtraTurnRotation();
  void HandleGroundedMovement(bool crouch, bool jump);
  void HandleAirborneMovement();
  void ScaleCapsuleForCrouching(bool crouch);
  void PreventStandingInLowHeadroom();
  void UpdateAnimator(Vec3 move);
  // Whether something solid is above the body within its standing height.
  bool headroomBlocked() const;
  void showJumpObjects(bool on);

  // ScaleCapsuleForCrouching found the headroom clear this step (the capsule stood up):
  // PreventStandingInLowHeadroom need not sweep for it again.
  bool m_HeadroomClearThisStep = false;
};

}  // namespace ts
