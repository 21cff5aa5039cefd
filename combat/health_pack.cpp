#include "combat/health_pack.h"

#include "platform/core/object.h"
#include "platform/physics/physics.h"

namespace ts {

void HealthPack::onTriggerEnter(Collider& other, Collider& /*self*/) {
  if (tmp || other.gameObject().layer() != kPlayerLayer) return;
  // Marked used before the listeners run, so a listener that touches the pack again
  // (moving the hero onto it, a second shape of the same body) cannot run them twice.
  tmp = true;
  Event.invoke();
}

void HealthPack::reflect(Reflect<HealthPack>& r) {
  r.field("Event", &HealthPack::Event).field("tmp", &HealthPack::tmp);
}

}  // namespace ts
