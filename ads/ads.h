#pragma once
// ads: the ad and compliance layer. Game code uses the facade in ads/vorn_global.h only;
// app/ registers the components and installs the layer.
//
//   registerAdsComponents();         // once, with the other component types
//   installInterop(engine, adSdk);   // the native bridge ("none" or "sim")
//   installAds(engine);              // creates the ad manager before the first scene

#include "ads/vorn_ad_manager.h"
#include "ads/vorn_bridge.h"
#include "ads/vorn_config.h"
#include "ads/vorn_global.h"
#include "ads/vorn_panel.h"
#include "ads/vorn_test_ads.h"
#include "ads/vorn_tools.h"
#include "ads/vorn_types.h"

namespace ts {

class Engine;

// Registers every component type of the ad layer (and of platform/interop).
void registerAdsComponents();
// Runs VornInit: the manager, bridge and overlay exist before the first scene loads and
// survive every scene change.
void installAds(Engine& engine);

}  // namespace ts
