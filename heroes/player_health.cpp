/*
 * Keeps the one health component in play in a slot that the latest starter takes over.
 */
#include "heroes/player_health.h"

#include "platform/core/single.h"

namespace ts {

namespace {
Single<PlayerHealth> slot{"PlayerHealth"};
}  // namespace

PlayerHealth* PlayerHealth::Instance() { return slot.get(); }

void PlayerHealth::makeInstance(PlayerHealth* self) {
  // claim leaves an existing holder in place, so the old one must be released first.
  if (PlayerHealth* held = slot.get(); held && held != self) slot.release(held);
  slot.claim(self);
}

void PlayerHealth::releaseInstance(PlayerHealth* self) { slot.release(self); }

}  // namespace ts
