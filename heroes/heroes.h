#pragma once
// heroes: the hero roster and its change of form, the robot body's locomotion, the hero
// cameras and look controls, and the small scene components for physics and object
// lifetime. docs/HEROES.md lists what each does.

#include "heroes/ball_controller.h"
#include "heroes/circular_gravity.h"
#include "heroes/desktop_camera.h"
#include "heroes/follow_camera.h"
#include "heroes/lifetime.h"
#include "heroes/physics_links.h"
#include "heroes/player_health.h"
#include "heroes/roster.h"
#include "heroes/smooth_mouse_look.h"
#include "heroes/third_person.h"
#include "heroes/transformation.h"
#include "heroes/trigger_volumes.h"

namespace ts {

// Registers every component type of the heroes subsystem under its class name, and gives
// the kit's orbit cameras the game's rule: no camera retargets while a hero is changing
// form (GameManager's isTransforming), so the view stays on the body that went off.
void registerHeroesComponents();

// The rule above, as the orbit cameras ask it: true while a hero is changing form.
bool heroCameraHoldsTarget();

}  // namespace ts
