/*
 * Rolls a physics ball by forces, with the heading kept on a separate parent object because the
 * ball's own rotation changes as it rolls. Frames move the parent to the ball and collect key
 * releases; physics steps turn the axes by the parent's rotation, push the body and spend a
 * pending jump.
 */
#include "heroes/ball_controller.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input.h"

namespace ts {

void BallController::onStart() {
  rb = gameObject().getComponent<PhysicsBody>();
  if (!rb) Log::warn("BallController on \"", gameObject().path(), "\": no PhysicsBody on the object; the ball cannot roll");
  if (!parent) Log::warn("BallController on \"", gameObject().path(), "\": field \"parent\" is empty; the ball pushes along the world axes");
  inputJump = false;
  grounded = false;
  movement = Vec3(0.0f);
  forwardVector = gameObject().forward();
  faceHeading();
}

void BallController::faceHeading() {
  if (GameObject* p = parent.get()) p->setRotation(lookRotation(forwardVector));
}

void BallController::onFrame() {
  if (GameObject* p = parent.get()) p->setPosition(gameObject().position());
  Input* in = engine().system<Input>();
  if (!in) return;
  // Held in a flag because frames and physics steps do not run one to one, and the release could
  // be over before the next step.
  if (in->keyUp(Key::Space)) inputJump = true;
  if (in->keyUp(Key::Q)) {
    // A quarter turn about the vertical: a heading of (0, 0, 1) becomes (-1, 0, 0).
    forwardVector = glm::angleAxis(glm::radians(-90.0f), kUp) * forwardVector;
    faceHeading();
  }
  if (in->keyUp(Key::E)) {
    forwardVector = glm::angleAxis(glm::radians(90.0f), kUp) * forwardVector;
    faceHeading();
  }
}

void BallController::onPhysicsStep() {
  PhysicsBody* body = rb.get();
  Input* in = engine().system<Input>();
  const Vec3 axes = in ? Vec3(in->axis("Horizontal"), 0.0f, in->axis("Vertical")) : Vec3(0.0f);
  const GameObject* p = parent.get();
  movement = (p ? p->rotation() : identityQuat()) * axes;
  // The axes are not normalised, so with both at 1 and speed 500 the diagonal push is about 707.
  if (body) body->addForce(movement * speed);
  grounded = false;
  // The ray starts at the centre, so the probe length includes the radius: a ball of radius 0.5
  // counts as grounded up to 0.1 above flat ground.
  if (PhysicsWorld* pw = engine().system<PhysicsWorld>())
    grounded = pw->raycast(gameObject().position(), -kUp, kGroundProbe, layerMask).has_value();
  if (inputJump && grounded && body) body->addForce(Vec3(0.0f, jumpStrength, 0.0f));
  // A jump asked for in the air is forgotten, not kept for the landing.
  inputJump = false;
}

void BallController::reflect(Reflect<BallController>& r) {
  using C = BallController;
  r.field("speed", &C::speed)
      .field("jumpStrength", &C::jumpStrength)
      .field("parent", &C::parent)
      .field("layerMask", &C::layerMask);
}

}  // namespace ts
