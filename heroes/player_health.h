#pragma once
// The player's health as the roster sees it. The health component itself belongs to
// combat, which sits above heroes: it derives from PlayerHealth and registers itself as
// the instance in play, so that the roster can read and set the health without knowing
// the component (the giant's health swap, the animal body's life on a swap).

#include "platform/core/component.h"

namespace ts {

class PlayerHealth : public Component {
 public:
  float playerHealth = 0.0f;  // current health, health points
  float MaxHealth = 0.0f;     // the health a full bar shows, health points

  // Makes MaxHealth the current playerHealth and shows a full health bar.
  virtual void SetHealthValue() = 0;

  // The health component of the scene in play; nullptr when there is none.
  static PlayerHealth* Instance();

 protected:
  // The implementation's start step makes itself the instance in play (the latest
  // started wins; a destroyed one leaves the slot empty).
  static void makeInstance(PlayerHealth* self);
  // Empties the slot when `self` holds it (the implementation's destroy step).
  static void releaseInstance(PlayerHealth* self);
};

}  // namespace ts
