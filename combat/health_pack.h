#pragma once
// A one-time pickup: the first time the player's body (layer 10) touches its trigger it
// runs its scene-configured listeners (typically HealthManager.IncreaseHealth with the
// amount it heals, and switching its own object off). Later touches do nothing.

#include "platform/core/component.h"
#include "platform/core/event_list.h"
#include "platform/core/reflect.h"

namespace ts {

class HealthPack : public Component {
 public:
  // The player's layer: only its shapes pick the pack up.
  static constexpr int kPlayerLayer = 10;

  EventList Event;   // listeners run on the first pick-up
  bool tmp = false;  // the pack was used

  void onTriggerEnter(Collider& other, Collider& self) override;
  static void reflect(Reflect<HealthPack>& r);
};

}  // namespace ts
