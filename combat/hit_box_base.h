#pragma once
// What a hit box of the player (HitBoxDamage) and of an enemy (AIHitBoxDamage) share: a
// trigger volume on a fist, a foot or a sword, switched on only while an attack animation
// plays, that deals the attack's damage once per arming. Each carries its own trigger
// shape on the same object.

#include "combat/combat_types.h"
#include "platform/core/component.h"
#include "platform/core/event_list.h"
#include "platform/core/reflect.h"

namespace ts {

class HitBoxBase : public Component {
 public:
  bool Attack = false;          // armed: the next contact deals damage (enemy hit boxes)
  bool IsSpecial = false;       // a contact runs TriggerEnter instead of the normal damage
  ColliderType Type = ColliderType::RightHand;  // which body part this is
  EventList TriggerEnter;       // listeners run on a special contact
  float DamageAmount = 0.0f;    // damage of the current attack, set when the attack state starts
  int LayerNumber = 0;          // the only layer this hit box damages, set when the attack state starts

  static void reflect(Reflect<HitBoxBase>& r) {
    r.field("Attack", &HitBoxBase::Attack)
        .field("IsSpecial", &HitBoxBase::IsSpecial)
        .field("Type", &HitBoxBase::Type)
        .field("TriggerEnter", &HitBoxBase::TriggerEnter)
        .field("DamageAmount", &HitBoxBase::DamageAmount)
        .field("LayerNumber", &HitBoxBase::LayerNumber);
  }
};

}  // namespace ts
