#pragma once
// Message names that several modules share: the packages send them and the game's
// components receive them. Send and receive through these constants, never a literal.

#include <string_view>

namespace ts {

// The damage message: a float amount, sent to the object that was struck.
inline constexpr std::string_view kRecieveDamage = "RecieveDamage";
// Broadcast to a pooled object and its children when the pool hands it out / takes it back.
inline constexpr std::string_view kOnSpawned = "OnSpawned";
inline constexpr std::string_view kOnDespawned = "OnDespawned";

}  // namespace ts
