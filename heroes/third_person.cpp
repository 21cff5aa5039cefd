#include "heroes/third_person.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input.h"

namespace ts {

namespace {

// The shapes of `self`'s own body never count as ground or ceiling.
bool ownShape(const RayHit& hit, const PhysicsBody* self) { return self && hit.body() == self; }

// A sweep hit that was already overlapping the sphere where the sweep began.
bool startOverlap(const RayHit& hit) { return hit.distance <= 0.0f && hit.point == Vec3(0.0f); }

}  // namespace

// ---- ThirdPersonUserControl ----

void ThirdPersonUserControl::onStart() {
  m_Character = gameObject().getComponent<ThirdPersonCharacter>();
  if (!m_Character)
    Log::warn("ThirdPersonUserControl on \"", gameObject().path(),
              "\": no ThirdPersonCharacter on the object; the stick moves nothing");
}

void ThirdPersonUserControl::onFrame() {
  // The request stays latched until onPhysicsStep clears it, so a press seen between two physics
  // steps is not lost, and several frames within one step give a single push.
  if (m_Jump) return;
  Input* in = engine().system<Input>();
  m_Jump = in && in->button("Jump");
  // Holding Jump also pushes the body along its heading, once for every physics step
  // that cleared the request.
  if (m_Jump)
    if (auto* body = gameObject().getComponent<PhysicsBody>())
      body->addForce(gameObject().forward() * kJumpPush, ForceMode::Acceleration);
}

void ThirdPersonUserControl::onPhysicsStep() {
  Input* in = engine().system<Input>();
  const float h = in && takeHorizontalInput ? in->axis("Horizontal") : 0.0f;
  const float v = in ? in->axis("Vertical") : 0.0f;
  const bool crouch = in && in->key(Key::C);

  if (const GameObject* cam = m_Cam.get()) {
    Vec3 flat = cam->forward();
    flat.y = 0.0f;
    const float len = glm::length(flat);
    // A camera looking straight down or up has no flat heading; the length test gives a zero
    // vector there instead of dividing by zero.
    m_CamForward = len > 1e-6f ? flat / len : Vec3(0.0f);
    if (takeHorizontalInput) {
      // Stick values of 1 and -1 both ask for 0.6 forward. h is 0 in this branch, so the sideways
      // term adds nothing.
      m_Move = v * m_CamForward + h * cam->right();
    } else {
      // Aim mode: the hero keeps facing along the camera; pulling the stick back also
      // asks for forward movement, and the root-motion step turns it into a backwards walk.
      m_Move = std::clamp(std::fabs(v), 0.0f, kAimForwardLimit) * m_CamForward + h * cam->right();
    }
  } else {
    m_Move = v * kForward + h * kRight;
  }

  if (ThirdPersonCharacter* c = m_Character.get()) c->Move(m_Move, crouch, m_Jump);
  // Cleared even if the character could not jump, so a refused press is dropped rather than saved
  // for later.
  m_Jump = false;
}

void ThirdPersonUserControl::reflect(Reflect<ThirdPersonUserControl>& r) {
  using C = ThirdPersonUserControl;
  r.field("takeHorizontalInput", &C::takeHorizontalInput).field("m_Cam", &C::m_Cam);
}

// ---- ThirdPersonCharacter ----

void ThirdPersonCharacter::onStart() {
  GameObject& o = gameObject();
  takeParts();
  const std::string where = "ThirdPersonCharacter on \"" + o.path() + "\": ";
  if (!m_Rigidbody) Log::warn(where, "no PhysicsBody on the object; the body cannot move");
  if (!m_Capsule) Log::warn(where, "no CapsuleShape on the object; crouching is off");
  if (!m_Animator) Log::warn(where, "no Animator on the object; no root motion, so the body cannot walk or jump");
  // Must be taken before any jump, because jumping and rising overwrite m_GroundCheckDistance and
  // falling restores it from this copy.
  m_OrigGroundCheckDistance = m_GroundCheckDistance;
}

// Fills only the references that are still empty, so Move can call it again for parts missing at
// start. The standing capsule size is recorded when the capsule is first found, and standing up
// later restores exactly that size.
void ThirdPersonCharacter::takeParts() {
  GameObject& o = gameObject();
  if (!m_Animator) m_Animator = o.getComponent<Animator>();
  if (!tpu) tpu = o.getComponent<ThirdPersonUserControl>();
  if (!m_Rigidbody) {
    m_Rigidbody = o.getComponent<PhysicsBody>();
    // The body turns only through the character's own turning, never by contacts.
    if (PhysicsBody* body = m_Rigidbody.get()) body->setFreezeRotation(true);
  }
  if (!m_Capsule) {
    m_Capsule = o.getComponent<CapsuleShape>();
    if (CapsuleShape* cap = m_Capsule.get()) {
      m_CapsuleHeight = cap->height();
      m_CapsuleCenter = cap->center();
    }
  }
}

void ThirdPersonCharacter::onFrame() {
  if (!tpu) tpu = gameObject().getComponent<ThirdPersonUserControl>();
}

void ThirdPersonCharacter::Move(Vec3 move, bool crouch, bool jump) {
  if (!m_Animator || !m_Rigidbody || !m_Capsule) takeParts();
  if (!m_Rigidbody) return;

  // Into the body's own frame: z is forward, x is right.
  if (glm::length(move) > 1.0f) move = glm::normalize(move);
  GameObject& o = gameObject();
  move = o.inverseTransformDirection(move);
  CheckGroundStatus();
  const Vec3 normal = o.inverseTransformDirection(m_GroundNormal);
  move -= normal * glm::dot(move, normal);
  m_TurnAmount = std::atan2(move.x, move.z);
  m_ForwardAmount = move.z;

  ApplyExtraTurnRotation();
  if (m_IsGrounded) HandleGroundedMovement(crouch, jump);
  else HandleAirborneMovement();
  m_HeadroomClearThisStep = false;
  ScaleCapsuleForCrouching(crouch);
  PreventStandingInLowHeadroom();
  UpdateAnimator(move);
}

void ThirdPersonCharacter::CheckGroundStatus() {
  PhysicsWorld* pw = engine().system<PhysicsWorld>();
  PhysicsBody* body = m_Rigidbody.get();
  bool found = false;
  if (pw && body) {
    for (const RayHit& hit : pw->sphereCastAll(body->position(), kGroundSphereRadius, -kUp, m_GroundCheckDistance,
                                               Mask, QueryTriggers::Ignore)) {
      if (ownShape(hit, body)) continue;
      m_GroundNormal = hit.normal;
      found = true;
      break;
    }
  }
  Animator* anim = m_Animator.get();
  if (found) {
    m_IsGrounded = true;
    if (anim) anim->setRootMotion(true);
    // Runs at every grounded check, not just at landing. Walking off an edge leaves these objects
    // on, as only a jump hides them.
    showJumpObjects(true);
  } else {
    m_IsGrounded = false;
    m_GroundNormal = kUp;
    if (anim) anim->setRootMotion(false);
  }
}

void ThirdPersonCharacter::ApplyExtraTurnRotation() {
  // Quicker turns standing still than at a run.
  const float t = std::clamp(m_ForwardAmount, 0.0f, 1.0f);
  // With the default speeds 180 and 360, a forward amount of 0.5 gives 270. This is multiplied by
  // the angle in radians, so the turn slows as the body nears the requested heading.
  const float turnSpeed = m_StationaryTurnSpeed + (m_MovingTurnSpeed - m_StationaryTurnSpeed) * t;
  const float degrees = m_TurnAmount * turnSpeed * engine().time().deltaTime();
  if (degrees == 0.0f) return;
  PhysicsBody* body = m_Rigidbody.get();
  body->setRotation(glm::normalize(glm::angleAxis(glm::radians(degrees), kUp) * body->rotation()));
}

void ThirdPersonCharacter::HandleGroundedMovement(bool crouch, bool jump) {
  Animator* anim = m_Animator.get();
  // The jump needs the animator to be in the state named "Grounded"; a request made in another
  // state, or while crouching, is ignored.
  if (!jump || crouch || !anim || !anim->isCurrentState("Grounded")) return;
  PhysicsBody* body = m_Rigidbody.get();
  const Vec3 v = body->velocity();
  body->setVelocity(Vec3(v.x, m_JumpPower, v.z));
  m_IsGrounded = false;
  anim->setRootMotion(false);
  m_GroundCheckDistance = kJumpCheckDistance;
  showJumpObjects(false);
}

void ThirdPersonCharacter::HandleAirborneMovement() {
  PhysicsBody* body = m_Rigidbody.get();
  // The boost is scaled by the body's mass, so every body falls at gravity x multiplier.
  const Vec3 g = engine().system<PhysicsWorld>() ? engine().system<PhysicsWorld>()->gravity() : Vec3(0.0f);
  body->addForce((g * m_GravityMultiplier - g) * body->mass(), ForceMode::Force);
  // While rising, the sweep is almost zero so that the ground just left is less likely to be found
  // again; once falling, the designer's length returns to catch the landing.
  m_GroundCheckDistance = body->velocity().y < 0.0f ? m_OrigGroundCheckDistance : kRisingCheckDistance;
}

bool ThirdPersonCharacter::headroomBlocked() const {
  const PhysicsWorld* pw = engine().system<PhysicsWorld>();
  const PhysicsBody* body = m_Rigidbody.get();
  const CapsuleShape* cap = m_Capsule.get();
  if (!pw || !body || !cap) return false;
  const float half = cap->radius() * 0.5f;
  const Vec3 origin = body->position() + kUp * half;
  // Uses the recorded standing height even while the capsule is halved. With radius 0.5 and height
  // 2, a 0.25 sphere starts 0.25 above the body position and travels 1.75.
  for (const RayHit& hit : pw->sphereCastAll(origin, half, kUp, m_CapsuleHeight - half, LayerMask::all(),
                                             QueryTriggers::Ignore)) {
    // Surfaces already touching the sphere at its start, such as the floor, are not overhead
    // obstacles.
    if (ownShape(hit, body) || startOverlap(hit)) continue;
    return true;
  }
  return false;
}

void ThirdPersonCharacter::ScaleCapsuleForCrouching(bool crouch) {
  CapsuleShape* cap = m_Capsule.get();
  if (!cap) return;
  if (m_IsGrounded && crouch) {
    if (m_Crouching) return;
    cap->setHeight(cap->height() * 0.5f);
    cap->setCenter(cap->center() * 0.5f);
    m_Crouching = true;
    return;
  }
  // Standing up waits until nothing is overhead.
  if (headroomBlocked()) {
    m_Crouching = true;
    return;
  }
  m_HeadroomClearThisStep = true;
  cap->setHeight(m_CapsuleHeight);
  cap->setCenter(m_CapsuleCenter);
  m_Crouching = false;
}

void ThirdPersonCharacter::PreventStandingInLowHeadroom() {
  // The sweep ignores the body's own capsule, so standing it up just now changed nothing
  // the answer depends on.
  if (!m_Crouching && !m_HeadroomClearThisStep && headroomBlocked()) m_Crouching = true;
}

void ThirdPersonCharacter::UpdateAnimator(Vec3 move) {
  Animator* anim = m_Animator.get();
  if (!anim) return;
  const float dt = engine().time().deltaTime();
  anim->setFloat("Forward", m_ForwardAmount, kParamDamping, dt);
  anim->setFloat("Turn", m_TurnAmount, kParamDamping, dt);
  anim->setBool("OnGround", m_IsGrounded);
  // A graph that has a crouch pose follows the capsule; one without never hears of it.
  if (anim->hasParameter("Crouch")) anim->setBool("Crouch", m_Crouching);
  anim->setFloat("Jump", m_IsGrounded ? 0.0f : m_Rigidbody->velocity().y);
  // Which leg leads the run cycle, so a jump from a run lifts off from the right foot.
  const float phase = anim->currentState(0).normalizedTime + m_RunCycleLegOffset;
  const float cycle = phase - std::floor(phase);
  // Only the fraction of the cycle counts: a normalized time of 3.5 plus offset 0.2 gives 0.7, the
  // second half, hence a negative value. It is sent only on the ground, so the leg chosen at
  // take-off holds during the jump.
  const float jumpLeg = (cycle < 0.5f ? 1.0f : -1.0f) * m_ForwardAmount;
  if (m_IsGrounded) anim->setFloat("JumpLeg", jumpLeg);
  const bool aiming = tpu && !tpu->takeHorizontalInput;
  if (m_IsGrounded && glm::length(move) > 0.0f) anim->setPlaybackSpeed(aiming ? kAimAnimSpeed : m_AnimSpeedMultiplier);
  else anim->setPlaybackSpeed(1.0f);
}

// Ignores the animation's rotation, because ApplyExtraTurnRotation does the turning. Without a
// ThirdPersonUserControl, or in the air, the velocity is left alone.
bool ThirdPersonCharacter::onRootMotion(Vec3 deltaPosition, Quat /*deltaRotation*/) {
  const float dt = engine().time().deltaTime();
  PhysicsBody* body = m_Rigidbody.get();
  ThirdPersonUserControl* control = tpu.get();
  if (!control || !body || !m_IsGrounded || dt <= 0.0f) return true;
  float k = 1.0f;
  if (!control->takeHorizontalInput) {
    // Aim mode: the walk always plays forwards; stick back walks the body backwards.
    Input* in = engine().system<Input>();
    k = in && in->axis("Vertical") > 0.0f ? kAimMoveFactor : -kAimMoveFactor;
  }
  // Displacement over time gives speed: 0.05 m in 0.02 s is 2.5 m/s, or -1.75 when walking
  // backwards in aim mode. The vertical part is then replaced by the body's own, so gravity keeps
  // acting.
  Vec3 v = deltaPosition * m_MoveSpeedMultiplier * k / dt;
  v.y = body->velocity().y;
  body->setVelocity(v);
  return true;
}

void ThirdPersonCharacter::showJumpObjects(bool on) {
  for (const ObjectRef& ref : objectsToDisableDuringJump)
    if (GameObject* obj = ref.get()) obj->setActive(on);
}

void ThirdPersonCharacter::reflect(Reflect<ThirdPersonCharacter>& r) {
  using C = ThirdPersonCharacter;
  // m_OrigGroundCheckDistance is not registered, since onStart derives it from
  // m_GroundCheckDistance.
  r.field("m_MovingTurnSpeed", &C::m_MovingTurnSpeed)
      .field("m_StationaryTurnSpeed", &C::m_StationaryTurnSpeed)
      .field("m_JumpPower", &C::m_JumpPower)
      .field("m_GravityMultiplier", &C::m_GravityMultiplier)
      .field("m_RunCycleLegOffset", &C::m_RunCycleLegOffset)
      .field("m_MoveSpeedMultiplier", &C::m_MoveSpeedMultiplier)
      .field("m_AnimSpeedMultiplier", &C::m_AnimSpeedMultiplier)
      .field("m_GroundCheckDistance", &C::m_GroundCheckDistance)
      .field("Mask", &C::Mask)
      .field("objectsToDisableDuringJump", &C::objectsToDisableDuringJump);
}

}  // namespace ts
