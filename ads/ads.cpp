// Registration and installation of the ad layer.

#include "ads/ads.h"

#include "platform/interop/interop.h"

namespace ts {

// Makes the ad layer's component types known to the engine, after those of platform/interop, and
// starts the layer through VornInit. Registration has to come first, because VornInit instantiates
// a template built from such components.
void registerAdsComponents() {
  registerInteropComponents();
  registerComponent<VornBridge>("VornBridge");
  registerComponent<VornAdManager>("VornAdManager");
  registerComponent<VornTools>("VornTools");
  registerComponent<VornToast>("VornToast");
  registerComponent<VornPrivacyPolicy>("VornPrivacyPolicy");
  registerComponent<VornAgeAppropriate>("VornAgeAppropriate");
  registerComponent<VornBtn>("VornBtn");
  registerComponent<VornTestAds>("VornTestAds");
  registerComponent<VornTestAdsDemo>("VornTestAdsDemo");
}

void installAds(Engine& engine) { VornInit(engine); }

}  // namespace ts
