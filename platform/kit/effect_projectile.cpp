/*
 * Launches a shot once at start and, on its first collision, trades it for an impact effect and a
 * damage message. onStart sets the velocity a single time, so the physics body carries the flight
 * with no per-frame code here. onCollisionEnter settles the place and facing, then hands them to
 * spawnImpact, which makes the effect a separate object so that it outlives the shot.
 */
#include "platform/kit/effect_projectile.h"
#include "platform/kit/messages.h"

namespace ts {

void EffectProjectile::onStart() {
  GameObject& o = gameObject();
  if (PhysicsBody* body = o.getComponent<PhysicsBody>()) {
    body->setVelocity(o.forward() * speed);
  } else {
    // Bad scene data: the shot cannot fly or collide without a body.
    Log::warn("EffectProjectile on \"", o.path(), "\": no PhysicsBody on the object; the shot stays put");
  }
  if (lifetime > 0.0f) engine().world().destroy(&o, lifetime);
}

void EffectProjectile::onCollisionEnter(const Collision& collision) {
  // Destruction waits for the end of the frame, so further contacts can still arrive; without this
  // flag each would deal the damage again.
  if (hit_) return;
  hit_ = true;
  GameObject& self = gameObject();
  // Fallback for a collision that carries no contacts: the effect sits at the shot's own position
  // and faces back against its heading.
  Vec3 point = self.position();
  Vec3 normal = -self.forward();
  if (!collision.contacts.empty()) {
    point = collision.contacts.front().point;
    // Contact normals point from the struck shape towards the shot: away from the surface.
    normal = collision.contacts.front().normal;
  }
  spawnImpact(point, lookRotation(normal));
  if (GameObject* struck = collision.gameObject.get())
    struck->sendMessage(kRecieveDamage, Value(damage), SendOptions::RequireReceiver);
  engine().world().destroy(&self);
}

GameObject* EffectProjectile::spawnImpact(Vec3 point, Quat rotation) {
  World& world = engine().world();
  GameObject* impact = nullptr;
  if (impactTemplate) {
    impact = world.instantiate(*impactTemplate, point, rotation);
  } else {
    impact = world.createObject(gameObject().name() + " Impact");
    impact->setPositionAndRotation(point, rotation);
    // Off while it is set up, so the burst plays with these fields when it comes on.
    impact->setActive(false);
    auto* fx = impact->addComponent<ParticleEffect>();
    fx->looping = false;
    fx->duration = 0.05f;
    fx->emissionRate = 0.0f;
    fx->burst = impactBurst;
    fx->lifetime = 0.5f;
    fx->speed = 6.0f;
    fx->spread = 75.0f;
    fx->size = 0.25f;
    fx->gravity = 0.5f;
    fx->startColor = impactColor;
    // Fades to transparent while green and blue drop faster than red: the default 1.0, 0.7, 0.3
    // ends at 1.0, 0.21, 0.03.
    fx->endColor = Color{impactColor.r, impactColor.g * 0.3f, impactColor.b * 0.1f, 0.0f};
    fx->texture = engine().resources().load<Texture>("fx/spark");
    impact->setActive(true);
  }
  if (impact && impactLifetime > 0.0f) world.destroy(impact, impactLifetime);
  return impact;
}

void EffectProjectile::reflect(Reflect<EffectProjectile>& r) {
  r.field("speed", &EffectProjectile::speed)
      .field("damage", &EffectProjectile::damage)
      .field("lifetime", &EffectProjectile::lifetime)
      .field("impactTemplate", &EffectProjectile::impactTemplate)
      .field("impactBurst", &EffectProjectile::impactBurst)
      .field("impactColor", &EffectProjectile::impactColor)
      .field("impactLifetime", &EffectProjectile::impactLifetime);
}

void registerEffectProjectileComponents() { registerComponent<EffectProjectile>("EffectProjectile"); }

}  // namespace ts
