#pragma once
// The small enumerations that the enemies, the player's combat, the hit boxes and the
// attack-state hooks share.

#include <cstdint>
#include <utility>

#include "platform/core/reflect.h"

namespace ts {

// States of an enemy's state machine.
enum class State : int32_t { Idle = 0, Rampage = 1, Patrol = 2, Chase = 3, Attack = 4, Dead = 5 };
template <>
struct EnumNames<State> {
  static constexpr std::pair<const char*, State> members[] = {
      {"Idle", State::Idle},   {"Rampage", State::Rampage}, {"Patrol", State::Patrol},
      {"Chase", State::Chase}, {"Attack", State::Attack},   {"Dead", State::Dead}};
};

// Which body part a hit box belongs to.
enum class ColliderType : int32_t { RightHand = 0, LeftHand = 1, RightKick = 2, LeftKick = 3, Sword = 4, Base = 5 };
template <>
struct EnumNames<ColliderType> {
  static constexpr std::pair<const char*, ColliderType> members[] = {
      {"RightHand", ColliderType::RightHand}, {"LeftHand", ColliderType::LeftHand},
      {"RightKick", ColliderType::RightKick}, {"LeftKick", ColliderType::LeftKick},
      {"Sword", ColliderType::Sword},         {"Base", ColliderType::Base}};
};

// The player's attack type.
enum class AttackType : int32_t { Melee = 0, Shoot = 1, Sword = 2 };
template <>
struct EnumNames<AttackType> {
  static constexpr std::pair<const char*, AttackType> members[] = {
      {"Melee", AttackType::Melee}, {"Shoot", AttackType::Shoot}, {"Sword", AttackType::Sword}};
};

}  // namespace ts
