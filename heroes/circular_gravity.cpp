/*
 * Pulls bodies towards a point above the object on each physics step, with a force that weakens
 * with squared distance, and remembers the last one pulled. Each frame then turns that body about
 * the object's vertical axis.
 */
#include "heroes/circular_gravity.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace ts {

void CircularGravity::onPhysicsStep() {
  PhysicsWorld* pw = engine().system<PhysicsWorld>();
  if (!pw) return;
  const Vec3 centre = gameObject().position();
  const Vec3 pullPoint = centre + Vec3(0.0f, kPullHeight, 0.0f);
  const float stepTime = engine().time().fixedDeltaTime();
  for (Collider* c : pw->overlapSphere(centre, PullRadius, LayersToPull)) {
    PhysicsBody* body = c->gameObject().getComponent<PhysicsBody>();
    if (!body) continue;
    direction = pullPoint - body->position();
    const float lengthSquared = glm::dot(direction, direction);
    // Measured from the raised pull point, while the overlap sphere is centred on the object.
    // Comparing squares avoids a root: MinRadius 2 skips bodies whose squared distance is below 4.
    if (lengthSquared < MinRadius * MinRadius) continue;
    // The added 1 keeps the divisor from reaching zero at the pull point. With DistanceMultiplier
    // 0.5 and a distance of 4, k is 9, a ninth of the full pull.
    const float k = lengthSquared * DistanceMultiplier + 1.0f;
    Log::info(k);
    t = &body->gameObject();
    // Zero only when the body sits on the pull point itself with MinRadius 0.
    const Vec3 towards = lengthSquared > 0.0f ? direction / std::sqrt(lengthSquared) : Vec3(0.0f);
    body->addForce(towards * (GravitationalPull / k) * body->mass() * stepTime);
  }
}

void CircularGravity::onFrame() {
  if (GameObject* pulled = t.get()) pulled->rotateAround(gameObject().position(), kUp, 1.0f);
}

void CircularGravity::reflect(Reflect<CircularGravity>& r) {
  using C = CircularGravity;
  r.field("PullRadius", &C::PullRadius)
      .field("GravitationalPull", &C::GravitationalPull)
      .field("MinRadius", &C::MinRadius)
      .field("DistanceMultiplier", &C::DistanceMultiplier)
      .field("LayersToPull", &C::LayersToPull);
}

}  // namespace ts
