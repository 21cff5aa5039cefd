#pragma once
// combat: the player's health and the player's combat (so far). docs/COMBAT.md lists what each component does.

#include "combat/health_manager.h"
#include "combat/hit_box_damage.h"
#include "combat/player_controller.h"
#include "combat/player_hooks.h"

namespace ts {

// Registers every component type of the combat subsystem under its class name, and gives
// the level controller its achievement facts: the current hero from the roster, the deaths
// and revives from the health component.
void registerCombatComponents();

}  // namespace ts
