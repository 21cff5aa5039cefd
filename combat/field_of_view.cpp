/*
 * Looks for objects around an enemy on a repeating timer that runs while the component is enabled.
 * Both scans go through one shared sphere and cone test and differ in what they do with each hit:
 * one keeps a single object and its aiming point, the other casts a ray and collects a list.
 */
#include "combat/field_of_view.h"

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/physics/physics.h"

namespace ts {

void FieldOfView::onCreate() { Sec = WaitSeconds{1.0f}; }

void FieldOfView::onEnable() { startRoutine(FindTargetsWithDelay()); }

// The targets found last stay as they are.
void FieldOfView::onDisable() { stopAllRoutines(); }

Routine FieldOfView::FindTargetsWithDelay() {
  for (;;) {
    // Waiting first puts the first scan one second after enabling; GiveSingleTarget is read anew
    // each round.
    co_await Sec;
    if (GiveSingleTarget) FindVisibleTarget();
    else FindVisibleTargets();
  }
}

template <class F>
void FieldOfView::forEachInCone(F&& visit) {
  auto* physics = engine().system<PhysicsWorld>();
  if (!physics) return;
  const Vec3 eye = gameObject().position();
  const Vec3 forward = gameObject().forward();
  for (Collider* shape : physics->overlapSphere(eye, viewRadius, targetMask)) {
    GameObject& other = shape->gameObject();
    Vec3 to = other.position() - eye;
    const float distance = glm::length(to);
    // An object standing exactly here has no direction to be seen in.
    if (distance < 1e-5f) continue;
    to /= distance;
    // The angle is measured from the forward axis, so 120 degrees reaches 60 to either side, and
    // exactly 60 is outside.
    if (angleBetween(forward, to) < viewAngle * 0.5f) visit(other, to, distance);
  }
}

void FieldOfView::FindVisibleTarget() {
  Target = nullptr;
  forEachInCone([this](GameObject& other, Vec3, float) { Target = &other; });
  GameObject* target = Target.get();
  if (!target) return;
  for (GameObject* child : target->children())
    if (!child->isDestroyed() && child->compareTag("LookAt")) LookAt = child;
}

void FieldOfView::FindVisibleTargets() {
  visibleTargets.clear();
  auto* physics = engine().system<PhysicsWorld>();
  const Vec3 eye = gameObject().position();
  forEachInCone([&](GameObject& other, Vec3 to, float distance) {
    // The ray ends at the object's position, so obstacles behind it do not count. physics needs no
    // null test here, because forEachInCone makes no visit without a physics world.
    if (!physics->raycast(eye, to, distance, obstacleMask)) visibleTargets.emplace_back(&other);
  });
}

void FieldOfView::reflect(Reflect<FieldOfView>& r) {
  using F = FieldOfView;
  r.field("GiveSingleTarget", &F::GiveSingleTarget)
      .field("viewRadius", &F::viewRadius)
      .field("viewAngle", &F::viewAngle)
      .field("targetMask", &F::targetMask)
      .field("obstacleMask", &F::obstacleMask)
      .field("visibleTargets", &F::visibleTargets)
      .field("Target", &F::Target)
      .field("LookAt", &F::LookAt);
  r.op("FindVisibleTarget", &F::FindVisibleTarget).op("FindVisibleTargets", &F::FindVisibleTargets);
}

}  // namespace ts
