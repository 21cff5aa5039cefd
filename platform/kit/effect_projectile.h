#pragma once
// The effect projectile: a glowing shot (a physics body flying straight ahead with a
// particle effect on it) that, on its first collision, replaces itself with an impact
// effect and deals a killing blow to whatever it struck.
//
// The blow is the game's damage message "RecieveDamage" with `damage` (a float) sent to
// the struck object; a receiver is required, so striking an object that takes no damage
// gives an error line. The projectile is destroyed in the same step.

#include <string>

#include "platform/core/core.h"
#include "platform/physics/physics.h"
#include "platform/render/effects.h"

namespace ts {

class EffectProjectile : public Component {
 public:
  // ---- Designer fields ----
  // Metres per second along the object's forward (+Z) at start.
  float speed = 25.0f;
  // Amount of the "RecieveDamage" message sent to the struck object.
  float damage = 1000000.0f;
  // Seconds of game time after which a shot that hit nothing removes itself (0: never).
  float lifetime = 5.0f;
  // Spawned where the shot strikes, facing away from the surface (data/templates);
  // null: a burst of sparks.
  TemplateRef impactTemplate;
  // The spark burst used without a template.
  int impactBurst = 30;
  Color impactColor{1.0f, 0.7f, 0.3f, 1.0f};
  // Seconds the impact object lives before it is destroyed (0: it stays).
  float impactLifetime = 1.5f;

  // True once the first collision was handled (later contacts in the same step are
  // ignored).
  bool hasHit() const { return hit_; }

  void onStart() override;
  void onCollisionEnter(const Collision& collision) override;
  static void reflect(Reflect<EffectProjectile>& r);

 private:
  GameObject* spawnImpact(Vec3 point, Quat rotation);
  bool hit_ = false;
};

// Registers EffectProjectile.
void registerEffectProjectileComponents();

}  // namespace ts
