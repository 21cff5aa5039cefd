/*
 * Turns a contact of the player's hit box into one hit. The contact must come from this object's
 * own shape, match the target layer and find the roster's attack flag set; then the target is
 * recorded, damage or the special listeners run, and the effect plays.
 */
#include "combat/hit_box_damage.h"

#include "combat/player_controller.h"
#include "heroes/roster.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/physics/physics.h"
#include "platform/render/effects.h"

namespace ts {

void HitBoxDamage::onCreate() {
  Control = gameObject().getComponentInParent<PlayerController>(true);
  if (!Control)
    Log::warn("HitBoxDamage on \"", gameObject().path(), "\": no PlayerController on it or above it; its hits go nowhere");
}

void HitBoxDamage::onTriggerEnter(Collider& other, Collider& self) {
  // Only this hit box's own shape: a body's trigger calls also reach the body's object.
  if (&self.gameObject() != &gameObject()) return;
  if (other.gameObject().layer() != LayerNumber) return;
  Manager* roster = Manager::Instance();
  if (!roster || !roster->attack) return;
  // The flag lives on the roster, so one contact uses it up for every hit box that reads it.
  roster->attack = false;  // one hit per arming; the held attack button re-arms it
  PlayerController* control = Control.get();
  // Set before the hit is dealt, since GiveDamage receives only the amount.
  if (control) control->Target = ObjectRef(&other.gameObject());
  if (IsSpecial) TriggerEnter.invoke();
  else if (control) control->GiveDamage(DamageAmount);
  if (GameObject* fx = Particle.get()) {
    fx->setActive(true);
    if (ParticleEffect* p = fx->getComponent<ParticleEffect>()) p->play();
    if (AudioSource* s = fx->getComponent<AudioSource>(); s && s->clip) s->playOneShot(s->clip);
  }
}

void HitBoxDamage::reflect(Reflect<HitBoxDamage>& r) {
  r.base<HitBoxBase>();
  r.field("Particle", &HitBoxDamage::Particle).field("Control", &HitBoxDamage::Control);
}

}  // namespace ts
