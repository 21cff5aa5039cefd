#include "heroes/trigger_volumes.h"

#include "flow/game_manager.h"
#include "platform/core/object.h"
#include "platform/kit/messages.h"

namespace ts {

void LevelFailedOutOfBoundry::onTriggerEnter(Collider& other, Collider& /*self*/) {
  // GameManager itself turns away a second loss of the same level.
  if (other.gameObject().layer() == kPlayerLayer) GameManager::Instance().GameLoose(kOutOfAreaReason);
}

void Destroy::onTriggerEnter(Collider& other, Collider& /*self*/) {
  GameObject& victim = other.gameObject();
  if (victim.layer() == kTargetLayer) victim.sendMessage(kRecieveDamage, kDamage, SendOptions::RequireReceiver);
}

}  // namespace ts
