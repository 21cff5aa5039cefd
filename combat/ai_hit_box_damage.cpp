#include "combat/ai_hit_box_damage.h"

#include "combat/base_behaviour.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/physics/physics.h"

namespace ts {

void AIHitBoxDamage::onCreate() {
  Control = gameObject().getComponentInParent<BaseBehaviour>(true);
  if (!Control) Log::warn("AIHitBoxDamage on \"", gameObject().path(), "\": no BaseBehaviour on it or above it; it deals no damage");
}

void AIHitBoxDamage::onTriggerEnter(Collider& other, Collider& self) {
  // A character's body hears the triggers of every shape on it; this hit box answers for its own.
  if (&self.gameObject() != &gameObject()) return;
  if (!Attack || other.gameObject().layer() != LayerNumber) return;
  Attack = false;  // one blow per arming
  if (IsSpecial) TriggerEnter.invoke();
  else if (BaseBehaviour* control = Control.get()) control->GiveDamage(DamageAmount);
}

void AIHitBoxDamage::reflect(Reflect<AIHitBoxDamage>& r) {
  r.base<HitBoxBase>();
  r.field("Control", &AIHitBoxDamage::Control);
}

}  // namespace ts
