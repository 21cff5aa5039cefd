/*
 * Moves an animal's physics body from player input or a direction set by other code, and mirrors
 * its state into an Animator. Frames catch button presses and update animation parameters; physics
 * steps run the attack timer, find the ground, steer the velocity and use up a queued jump. Once
 * life reaches zero the next step marks the animal dead, which stops input, jumps and attacks. A
 * trigger component deals the damage, comparing the controller's attack serial with its own so
 * that one attack lands once per trigger.
 */
#include "platform/kit/animal.h"
#include "platform/kit/messages.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/anim.h"
#include "platform/input/input.h"

namespace ts {

namespace {
constexpr float kAirGrace = 0.1f;  // seconds off the ground before "Grounded" reads false
}  // namespace

// ---- AnimalController ----

void AnimalController::onCreate() {
  PhysicsBody* b = &bodyOrAdd(gameObject(), 40.0f, "AnimalController");
  // The controller turns the body itself; contacts must never tip it over.
  b->setFreezeRotation(true);
  body_ = b;
  animator_ = gameObject().getComponentInChildren<Animator>(true);
}

void AnimalController::Jump() { jumpQueued_ = true; }

void AnimalController::Attack() {
  if (dead_ || isAttacking()) return;
  // A duration of zero would never enter the countdown in onPhysicsStep, and "Action" would stay
  // true; the small minimum makes it end on a step.
  attackLeft_ = std::max(attackDuration, 1e-3f);
  ++attackSerial_;
  trigger("Attack");
  setParam("Action", true);
}

void AnimalController::SetInputEnabled(bool on) {
  inputEnabled = on;
  // readInput no longer overwrites these once input is off, so without the reset the animal would
  // keep walking the last way it was steered. Code that steers by itself sets `move` after this
  // call.
  if (!on) {
    move = Vec2(0.0f);
    run = false;
  }
}

float AnimalController::speed() const {
  PhysicsBody* b = body_.get();
  if (!b) return 0.0f;
  const Vec3 v = b->velocity();
  return glm::length(Vec2(v.x, v.z));
}

void AnimalController::readInput() {
  Input* in = engine().system<Input>();
  if (!in) return;
  move = Vec2(in->axis(horizontalAxis), in->axis(verticalAxis));
  run = in->button(runButton) || (runWithShift && in->key(Key::LeftShift));
}

void AnimalController::onFrame() {
  // Presses are edges of this frame; keep them for the next physics step, which may come
  // only in a later frame.
  if (inputEnabled && !dead_) {
    if (Input* in = engine().system<Input>()) {
      if (in->buttonDown(jumpButton)) Jump();
      if (in->buttonDown(attackButton)) Attack();
    }
  }
  const float s = speed();
  const float walk = std::max(walkSpeed, 1e-3f);
  // Kept above walk so the division below cannot be by zero. With walk 2 and run 6, speed 1 gives
  // 0.25, 2 gives 0.5, 4 gives 0.75, and 6 or more gives 1.
  const float runV = std::max(runSpeed, walk + 1e-3f);
  const float blend = s <= walk ? 0.5f * s / walk : 0.5f + 0.5f * std::min(1.0f, (s - walk) / (runV - walk));
  setParam("Speed", blend);
  // A step or a bump that leaves the ground for a moment does not count as a fall.
  setParam("Grounded", grounded_ || airTime_ < kAirGrace);
}

Vec3 AnimalController::wantedDirection() const {
  Vec2 m = move;
  // Caps diagonals, (1, 1) becoming about (0.71, 0.71), while a half-pushed stick keeps its
  // smaller length and so a slower pace.
  if (glm::length(m) > 1.0f) m = glm::normalize(m);
  Vec3 fwd = kForward, right = kRight;
  if (cameraRelative) {
    if (GameObject* cam = engine().world().findWithTag("MainCamera")) {
      Vec3 f = cam->forward();
      f.y = 0.0f;
      if (glm::length(f) > 1e-3f) {
        fwd = glm::normalize(f);
        right = glm::cross(kUp, fwd);
      }
    }
  }
  return fwd * m.y + right * m.x;
}

void AnimalController::onPhysicsStep() {
  const float dt = engine().time().fixedDeltaTime();
  if (attackLeft_ > 0.0f) {
    attackLeft_ -= dt;
    if (attackLeft_ <= 0.0f) {
      attackLeft_ = 0.0f;
      setParam("Action", false);
    }
  }
  // The attack timer and death come before the body check, so they work for a kinematic body or
  // none at all.
  if (!dead_ && life <= 0.0f) die();
  PhysicsBody* b = body_.get();
  if (!b || b->isKinematic()) return;
  if (inputEnabled && !dead_) readInput();
  GameObject& self = gameObject();
  const Vec3 origin = self.position();

  // Ground: a short ray from the origin past the lowest point of the body's own shapes.
  if (PhysicsWorld* pw = engine().system<PhysicsWorld>()) {
    float lowest = 0.0f;
    bool any = false;
    const uint64_t version = engine().world().structureVersion();
    // The collider search is repeated only when the world's structure version changes; whether
    // each one is active, solid and part of this body is tested every step.
    if (version != shapesVersion_) {
      shapesVersion_ = version;
      shapes_.clear();
      for (Collider* c : self.getComponentsInChildren<Collider>(true)) shapes_.emplace_back(c);
    }
    for (const Ref<Collider>& r : shapes_) {
      Collider* c = r.get();
      if (!c || c->isDestroyed() || !c->gameObject().activeInHierarchy()) continue;
      if (c->isTrigger() || c->attachedBody() != b) continue;
      const ShapeBounds sb = c->bounds();
      if (sb.size == Vec3(0.0f)) continue;
      lowest = any ? std::min(lowest, sb.min().y) : sb.min().y;
      any = true;
    }
    // With the origin at height 1 and the lowest point at 0.2 the offset is 0.8, and the ray
    // reaches groundCheckDistance below the feet. When no shape counts, the last offset is kept.
    if (any) footOffset_ = std::max(0.0f, origin.y - lowest);
    grounded_ = pw->raycastIgnoring(self, origin, -kUp, footOffset_ + groundCheckDistance, groundMask,
                                    QueryTriggers::Ignore)
                    .has_value();
    airTime_ = grounded_ ? 0.0f : airTime_ + dt;
  }

  Vec3 v = b->velocity();
  const Vec3 dir = dead_ ? Vec3(0.0f) : wantedDirection();
  const float amount = std::min(1.0f, glm::length(dir));
  const Vec3 wanted = amount > 0.0f ? glm::normalize(dir) * amount * (run ? runSpeed : walkSpeed) : Vec3(0.0f);
  // Work from the velocity asked for last step unless something (a wall, a push) changed
  // it a lot. Ground friction takes a little off every step: a boost along the way it
  // moves, learnt from what went missing, hands that back so it keeps its designed speed.
  const Vec2 measured(v.x, v.z);
  const bool onCourse = glm::length(measured - asked_) < 0.5f;
  // If 4 was asked and 3.9 measured, the boost grows by 0.1; the next velocity set is 4.1,
  // friction brings it back to 4, and the boost settles.
  if (onCourse && grounded_ && glm::length(asked_) > 0.1f)
    frictionBoost_ = std::clamp(frictionBoost_ + glm::dot(asked_ - measured, glm::normalize(asked_)), 0.0f, 1.0f);
  Vec2 h = onCourse ? asked_ : measured;
  const Vec2 target(wanted.x, wanted.z);
  const float maxChange = acceleration * (grounded_ ? 1.0f : airControl) * dt;
  const Vec2 diff = target - h;
  // Limits the change in velocity per step, for slowing as well as speeding up: on the ground, at
  // acceleration 20 and a 0.02 s step, it is 0.4, so going from 0 to 4 takes ten steps.
  h += glm::length(diff) > maxChange ? glm::normalize(diff) * maxChange : diff;
  // Stored without the boost, since the next step compares it with the measured speed to learn
  // what friction took.
  asked_ = h;
  const float len = glm::length(h);
  const Vec2 boost = grounded_ && len > 0.1f ? h / len * frictionBoost_ : Vec2(0.0f);
  v.x = h.x + boost.x;
  v.z = h.y + boost.y;
  if (jumpQueued_ && grounded_ && !dead_) {
    v.y = jumpSpeed;
    airTime_ = kAirGrace;  // a jump shows at once
    trigger("Jump");
  }
  // Cleared even when no jump followed, so a press in mid-air is dropped instead of firing on
  // landing.
  jumpQueued_ = false;
  b->setVelocity(v);
  if (glm::length(h) > 0.01f || amount > 0.0f) b->wakeUp();

  // Face the way it is asked to go.
  if (amount > 0.1f) {
    const Vec3 f = self.forward();
    const float heading = glm::degrees(std::atan2(f.x, f.z));
    const float want = glm::degrees(std::atan2(dir.x, dir.z));
    // Wraps the difference into -180..180 to turn the short way: heading 170 and wanted -170 give
    // 20, not -340. Adding 540 keeps the fmod argument positive.
    float d = std::fmod(want - heading + 540.0f, 360.0f) - 180.0f;
    const float stepDeg = turnSpeed * dt;
    d = std::clamp(d, -stepDeg, stepDeg);
    b->setRotation(glm::angleAxis(glm::radians(heading + d), kUp));
  }

}

void AnimalController::die() {
  dead_ = true;
  attackLeft_ = 0.0f;
  move = Vec2(0.0f);
  trigger("Death");
  setParam("Action", false);
}

void AnimalController::setParam(const char* name, float value) {
  if (Animator* a = animator_.get(); a && a->hasParameter(name)) a->setFloat(name, value);
}

void AnimalController::setParam(const char* name, bool value) {
  if (Animator* a = animator_.get(); a && a->hasParameter(name)) a->setBool(name, value);
}

void AnimalController::trigger(const char* name) {
  if (Animator* a = animator_.get(); a && a->hasParameter(name)) a->setTrigger(name);
}

void AnimalController::reflect(Reflect<AnimalController>& r) {
  r.field("life", &AnimalController::life)
      .field("attackStrength", &AnimalController::attackStrength)
      .field("walkSpeed", &AnimalController::walkSpeed)
      .field("runSpeed", &AnimalController::runSpeed)
      .field("acceleration", &AnimalController::acceleration)
      .field("airControl", &AnimalController::airControl)
      .field("turnSpeed", &AnimalController::turnSpeed)
      .field("jumpSpeed", &AnimalController::jumpSpeed)
      .field("attackDuration", &AnimalController::attackDuration)
      .field("groundCheckDistance", &AnimalController::groundCheckDistance)
      .field("groundMask", &AnimalController::groundMask)
      .field("cameraRelative", &AnimalController::cameraRelative)
      .field("inputEnabled", &AnimalController::inputEnabled)
      .field("horizontalAxis", &AnimalController::horizontalAxis)
      .field("verticalAxis", &AnimalController::verticalAxis)
      .field("runButton", &AnimalController::runButton)
      .field("runWithShift", &AnimalController::runWithShift)
      .field("jumpButton", &AnimalController::jumpButton)
      .field("attackButton", &AnimalController::attackButton);
  r.op("Jump", &AnimalController::Jump);
  r.op("Attack", &AnimalController::Attack);
  r.op("SetInputEnabled", &AnimalController::SetInputEnabled);
}

// ---- AnimalAttackTrigger ----

void AnimalAttackTrigger::onCreate() { owner_ = gameObject().getComponentInParent<AnimalController>(true); }

AnimalController* AnimalAttackTrigger::owner() const { return owner_.get(); }

float AnimalAttackTrigger::damage() const {
  const AnimalController* o = owner_.get();
  return damageMultiplier * (o ? o->attackStrength : 1.0f);
}

void AnimalAttackTrigger::onTriggerEnter(Collider& other, Collider&) { strike(other); }

// An enemy already inside the trigger when the attack begins is struck too.
void AnimalAttackTrigger::onTriggerStay(Collider& other, Collider&) {
  // Without an owner there is no attack serial to limit repeats, so only entering strikes.
  if (owner_) strike(other);
}

void AnimalAttackTrigger::strike(Collider& other) {
  GameObject& target = other.gameObject();
  if (!targetLayers.contains(target.layer())) return;
  // Never the animals' own side: nothing with an animal controller above it.
  if (target.getComponentInParent<AnimalController>(true)) return;
  if (AnimalController* o = owner_.get()) {
    // Reached after the layer and side tests, so touching something outside targetLayers does not
    // use up the attack. The struck serial is kept per trigger: one attack hits one target through
    // it, and two triggers on an animal can each land a hit.
    if (!o->isAttacking() || struckSerial_ == o->attackSerial()) return;
    struckSerial_ = o->attackSerial();
  }
  target.sendMessage(kRecieveDamage, Value(damage()), SendOptions::RequireReceiver);
}

void AnimalAttackTrigger::reflect(Reflect<AnimalAttackTrigger>& r) {
  r.field("damageMultiplier", &AnimalAttackTrigger::damageMultiplier)
      .field("targetLayers", &AnimalAttackTrigger::targetLayers);
}

void registerAnimalComponents() {
  registerComponent<AnimalController>("AnimalController");
  registerComponent<AnimalAttackTrigger>("AnimalAttackTrigger");
}

}  // namespace ts
