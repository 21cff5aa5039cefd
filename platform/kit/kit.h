#pragma once
// platform/kit: ready-made packages the game uses as they are. Game code includes this
// header.

#include "platform/kit/orbit_camera.h"
#include "platform/kit/pool.h"
#include "platform/kit/tween.h"

namespace ts {

// Registers every component type of the kit (once per process).
void registerKitComponents();

}  // namespace ts
