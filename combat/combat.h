#pragma once
// combat: the enemies, the player's combat, health and damage, and the attack-state hooks.
// docs/COMBAT.md lists what each component does.

#include "combat/ai_hit_box_damage.h"
#include "combat/base_behaviour.h"
#include "combat/enemy_hooks.h"
#include "combat/field_of_view.h"
#include "combat/generic_hooks.h"
#include "combat/health_manager.h"
#include "combat/health_pack.h"
#include "combat/hit_box_damage.h"
#include "combat/player_controller.h"
#include "combat/player_hooks.h"

namespace ts {

// Registers every component type of the combat subsystem under its class name, and gives
// the level controller its achievement facts: the current hero from the roster, the deaths
// and revives from the health component.
void registerCombatComponents();

}  // namespace ts
