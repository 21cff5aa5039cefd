#pragma once
// A hit box of the player's body: a fist, a foot or the sword. It sits with its own trigger
// shape on a joint under the body's first child (the rig's Hips), is switched on by the
// attack-state hooks while a blow plays, and deals the blow once per arming of the
// roster's attack flag (the attack button re-arms it every frame it is held).

#include "combat/hit_box_base.h"
#include "platform/core/handle.h"

namespace ts {

class PlayerController;

class HitBoxDamage : public HitBoxBase {
 public:
  ObjectRef Particle;            // hit effect: a particle effect and maybe a sound source
  Ref<PlayerController> Control; // the controller among the hit box's parents, found at creation

  void onCreate() override;
  // An entering shape on LayerNumber while the roster's attack flag is set: one hit.
  void onTriggerEnter(Collider& other, Collider& self) override;
  static void reflect(Reflect<HitBoxDamage>& r);
};

}  // namespace ts
