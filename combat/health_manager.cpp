#include "combat/health_manager.h"

#include <algorithm>

#include "flow/game_manager.h"
#include "platform/core/object.h"
#include "platform/kit/blood_overlay.h"

namespace ts {

HealthManager* HealthManager::instance() { return dynamic_cast<HealthManager*>(PlayerHealth::Instance()); }

void HealthManager::onStart() {
  makeInstance(this);
  PlayerDead = false;
  MaxHealth = playerHealth;
  _manager = gameObject().getComponent<Manager>();
  SetHealthValue();
  // A new level starts without the last one's blood on the screen.
  BloodOverlay::resetAmounts();
}

void HealthManager::onDestroy() { releaseInstance(this); }

void HealthManager::SetHealthValue() {
  MaxHealth = playerHealth;
  if (Image* bar = playerHealthSlider.get()) bar->fillAmount = 1.0f;
}

// Blows, bullets, health packs and the death sequence are completed with the combat
// components; until then a blow only lowers the health.
void HealthManager::ReducePlayerHealth(float damage) { playerHealth -= damage; }

void HealthManager::ReducePlayerHealth(float damage, const Collision&) { ReducePlayerHealth(damage); }

void HealthManager::IncreaseHealth(float HealthNew) {
  if (playerHealth < MaxHealth) playerHealth = std::min(MaxHealth, playerHealth + HealthNew);
}

void HealthManager::GameLoose() { GameManager::Instance().GameLoose(1); }

void HealthManager::DisableAllControlles() {
  for (ObjectRef& o : disableControlles)
    if (o) o->setActive(false);
}

void HealthManager::onFrame() {
  Image* bar = playerHealthSlider.get();
  if (!bar) return;
  // A scene that starts the player with no health has no maximum to divide by.
  bar->fillAmount = MaxHealth > 0.0f ? playerHealth / MaxHealth : 0.0f;
}

void HealthManager::reflect(Reflect<HealthManager>& r) {
  using H = HealthManager;
  r.field("playerHealth", &H::playerHealth)
      .field("playerHealthSlider", &H::playerHealthSlider)
      .field("disableControlles", &H::disableControlles)
      .field("blast", &H::blast)
      .field("bulletParticles", &H::bulletParticles)
      .field("PlayerDead", &H::PlayerDead)
      .field("deadOnce", &H::deadOnce)
      .field("MaxHealth", &H::MaxHealth)
      .field("maxBloodIndication", &H::maxBloodIndication)
      .field("damageBloodAmount", &H::damageBloodAmount)
      .field("revivesTaken", &H::revivesTaken)
      .field("diedOneTime", &H::diedOneTime)
      .field("controller", &H::controller)
      .field("_manager", &H::_manager);
  r.op("SetHealthValue", &H::SetHealthValue);
  r.op("ReducePlayerHealth", &H::ReducePlayerHealth);
  r.op("IncreaseHealth", &H::IncreaseHealth);
  r.op("GameLoose", &H::GameLoose);
  r.op("DisableAllControlles", &H::DisableAllControlles);
}

}  // namespace ts
