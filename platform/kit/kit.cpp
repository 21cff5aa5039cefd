/*
 * Makes the kit's component types known by name through the packages' own register functions;
 * TweenRunner alone is registered directly, so a new package needs its call added.
 */
#include "platform/kit/kit.h"

#include "platform/core/reflect.h"

namespace ts {

void registerKitComponents() {
  registerComponent<TweenRunner>("TweenRunner");
  registerPoolComponents();
  registerOrbitCameraComponents();
  registerMinimapComponents();
  registerWeaponTrailComponents();
  registerBloodOverlayComponents();
  registerEffectProjectileComponents();
  registerVehicleComponents();
  registerAnimalComponents();
  registerPatrolComponents();
  registerFootstepsComponents();
}

}  // namespace ts
