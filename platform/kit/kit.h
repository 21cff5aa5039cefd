#pragma once
// platform/kit: ready-made packages the game uses as they are. Game code includes this
// header.

#include "platform/kit/animal.h"
#include "platform/kit/blood_overlay.h"
#include "platform/kit/effect_projectile.h"
#include "platform/kit/footsteps.h"
#include "platform/kit/messages.h"
#include "platform/kit/minimap.h"
#include "platform/kit/orbit_camera.h"
#include "platform/kit/patrol.h"
#include "platform/kit/pool.h"
#include "platform/kit/tween.h"
#include "platform/kit/vehicle.h"
#include "platform/kit/weapon_trail.h"

namespace ts {

// Registers every component type of the kit (once per process).
void registerKitComponents();

}  // namespace ts
