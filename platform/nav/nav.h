#pragma once
// platform/nav: navigation mesh and agents (on Recast/Detour), waypoint circuits and
// their followers. See docs/NAVIGATION.md.

#include "platform/nav/nav_components.h"
#include "platform/nav/nav_system.h"
#include "platform/nav/waypoint_circuit.h"

namespace ts {

class Engine;

// Registers "NavSurface", "NavAgent", "WaypointCircuit" and "CircuitFollower".
void registerNavComponents();
// Adds the navigation system to an engine (once); later calls return the first one.
NavSystem& installNav(Engine& engine, NavSettings settings = {});

}  // namespace ts
