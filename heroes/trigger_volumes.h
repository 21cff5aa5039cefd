#pragma once
// Trigger volumes of the level:
//   LevelFailedOutOfBoundry  the hero's body (layer 10) entering it loses the level
//   Destroy                  a character that area attacks damage (layer 9) entering it gets
//                            "RecieveDamage" 500, which kills it

#include "platform/core/component.h"
#include "platform/core/reflect.h"
#include "platform/physics/physics.h"

namespace ts {

class LevelFailedOutOfBoundry : public Component {
 public:
  // Layer of the hero's body.
  static constexpr int kPlayerLayer = 10;
  // GameManager's loss reason for "out of the playable area" (shared with the countdown).
  static constexpr int kOutOfAreaReason = 0;

  void onTriggerEnter(Collider& other, Collider& self) override;
};

class Destroy : public Component {
 public:
  // Layer of the characters that the volume kills.
  static constexpr int kTargetLayer = 9;
  // Damage sent with "RecieveDamage"; more than any character's health.
  static constexpr float kDamage = 500.0f;

  void onTriggerEnter(Collider& other, Collider& self) override;
};

}  // namespace ts
