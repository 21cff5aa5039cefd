#pragma once
// Registers every component type of the engine and the game, once.

namespace ts {
void registerAllComponents();
}  // namespace ts
