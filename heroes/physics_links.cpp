/*
 * Reacts to collisions and start-up with small physics changes: a one-time joint, an interpolation
 * mode for a group of bodies, and an event list run on contact with one layer.
 */
#include "heroes/physics_links.h"

#include "platform/core/object.h"

namespace ts {

void CollisionEnterAdd::onCollisionEnter(const Collision& collision) {
  // tmp is also a scene field, so an object loaded with it set never hooks on.
  if (tmp) return;
  GameObject* hook = collision.gameObject.get();
  // Other collisions leave tmp clear, so a later hook point can still take hold.
  if (!hook || !hook->compareTag("HookPoint")) return;
  tmp = true;
  // The joint sits on the hook point and holds this body where it touched.
  auto* joint = hook->addComponent<FixedJoint>();
  joint->setConnectedBody(gameObject().getComponent<PhysicsBody>());
}

void CollisionEnterAdd::reflect(Reflect<CollisionEnterAdd>& r) {
  r.field("tmp", &CollisionEnterAdd::tmp).field("CollidedObject", &CollisionEnterAdd::CollidedObject);
}

void ChangeRigidBodyToInterpolate::onStart() {
  // Emptied first, so the list holds just the bodies found by this start.
  body.clear();
  for (PhysicsBody* b : gameObject().getComponentsInChildren<PhysicsBody>()) {
    b->setInterpolation(Interpolate);
    body.emplace_back(b);
  }
}

void ChangeRigidBodyToInterpolate::reflect(Reflect<ChangeRigidBodyToInterpolate>& r) {
  r.field("Interpolate", &ChangeRigidBodyToInterpolate::Interpolate);
}

void CollisionEvent::onCollisionEnter(const Collision& collision) {
  GameObject* other = collision.gameObject.get();
  // kLayer is compared as a layer index, not as a mask bit. There is no latch here: each new
  // matching collision runs the list again.
  if (other && other->layer() == kLayer) OnCollided.invoke();
}

void CollisionEvent::reflect(Reflect<CollisionEvent>& r) { r.field("OnCollided", &CollisionEvent::OnCollided); }

}  // namespace ts
