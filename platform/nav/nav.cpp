/*
 * Registers the navigation component types by name and keeps at most one NavSystem per engine:
 * when one is already there, the settings passed in are ignored.
 */
#include "platform/nav/nav.h"

#include "platform/core/engine.h"
#include "platform/core/reflect.h"

namespace ts {

void registerNavComponents() {
  registerComponent<NavSurface>("NavSurface");
  registerComponent<NavAgent>("NavAgent");
  registerComponent<WaypointCircuit>("WaypointCircuit");
  registerComponent<CircuitFollower>("CircuitFollower");
}

NavSystem& installNav(Engine& engine, NavSettings settings) {
  if (auto* s = engine.system<NavSystem>()) return *s;
  return engine.addSystem(std::make_unique<NavSystem>(settings));
}

}  // namespace ts
