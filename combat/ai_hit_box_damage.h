#pragma once
// An enemy's hit box: a trigger shape on a fist or a foot of the enemy, with this component
// on the same object. An attack state's hook switches the shape on and arms it; the first
// shape of the player's layer it touches disarms it and takes the attack's damage, through
// the enemy's own BaseBehaviour (which hurts only a player it sees).

#include "combat/hit_box_base.h"
#include "platform/core/handle.h"

namespace ts {

class BaseBehaviour;

class AIHitBoxDamage : public HitBoxBase {
 public:
  Ref<BaseBehaviour> Control;  // the enemy above this hit box, found at creation

  void onCreate() override;
  void onTriggerEnter(Collider& other, Collider& self) override;
  static void reflect(Reflect<AIHitBoxDamage>& r);
};

}  // namespace ts
