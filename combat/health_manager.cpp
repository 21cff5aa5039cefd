#include "combat/health_manager.h"

#include <algorithm>

#include "flow/game_manager.h"
#include "heroes/third_person.h"
#include "platform/anim/animator.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/kit/animal.h"
#include "platform/kit/blood_overlay.h"
#include "platform/kit/vehicle.h"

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

namespace {

// Seconds an explosion stays in the scene: a transformed body's, and a robot's or the
// giant's.
constexpr float kFormBlastLife = 0.5f;
constexpr float kRobotBlastLife = 2.0f;

// Registered name of the player's combat controller on a robot body (the combat
// controller is found by name so that the death needs nothing of it but its switch).
constexpr const char* kPlayerControllerType = "PlayerController";

bool isOn(const ObjectRef& o) { return o && o->activeSelf(); }

void setOff(Component* c) {
  if (c) c->setEnabled(false);
}

// The animator that plays a transformed body: on the body itself, or below it (an
// animal's skinned model).
Animator* formAnimator(GameObject& body) {
  if (Animator* a = body.getComponent<Animator>()) return a;
  if (AnimalController* animal = body.getComponent<AnimalController>())
    if (Animator* a = animal->animator()) return a;
  return body.getComponentInChildren<Animator>(true);
}

// The transformed body's death pose: the trigger "Death" and "Action" false.
void playFormDeath(GameObject& body) {
  if (Animator* a = formAnimator(body)) {
    a->setTrigger("Death");
    a->setBool("Action", false);
  }
}

}  // namespace

Manager* HealthManager::roster() const {
  if (Manager* m = _manager.get()) return m;
  return Manager::Instance();
}

PlayerStuff* HealthManager::currentHero() const {
  Manager* m = roster();
  return m ? m->hero(m->PlayerIndex) : nullptr;
}

void HealthManager::ReducePlayerHealth(float damage) {
  if (!takeHit(damage)) return;
  dieOnce(/*bulletHit=*/false);
}

void HealthManager::ReducePlayerHealth(float damage, const Collision&) {
  const bool dying = takeHit(damage);
  logStruckBody();
  if (dying) dieOnce(/*bulletHit=*/true);
}

bool HealthManager::takeHit(float damage) {
  // A hit adds to the blood in proportion to the share of the remaining health it takes.
  // With no health left any hit is more than all of it: the screen goes fully red
  // instead of dividing by nothing (which gave no number, or a blood-free screen for a
  // player already below zero).
  float added = 0.0f;
  if (playerHealth > 0.0f) added = damageBloodAmount * damage / playerHealth;
  else if (damage > 0.0f) added = 1.0f;
  BloodOverlay::BloodAmount = std::clamp(BloodOverlay::BloodAmount + added, 0.0f, 1.0f);
  playerHealth -= damage;
  updateBloodFloor();
  return playerHealth <= 0.0f && !deadOnce;
}

void HealthManager::updateBloodFloor() {
  // The floor grows with the health missing. Kept within the overlay's 0..1: a player far
  // below zero would otherwise lift the floor (and with it the faded amount) above full,
  // and a scene without a maximum has nothing to divide by: there the floor is the one of
  // zero health.
  const float floor =
      MaxHealth > 0.0f ? maxBloodIndication * (MaxHealth - playerHealth) / MaxHealth : maxBloodIndication;
  BloodOverlay::MinBloodAmount = std::clamp(floor, 0.0f, 1.0f);
}

void HealthManager::logStruckBody() const {
  Manager* m = roster();
  if (!m) return;
  if (m->IsGiant) {
    if (isOn(m->Giant.Player)) Log::info("giantlocal");
    else if (isOn(m->Giant.TransformedObject)) Log::info("giantgiantdamge");
    return;
  }
  PlayerStuff* hero = currentHero();
  if (!hero) return;
  if (isOn(hero->Player)) Log::info("playerdamaed");
  else if (isOn(hero->TransformedObject)) Log::info("transidamaed");
}

void HealthManager::dieOnce(bool bulletHit) {
  diedOneTime = true;
  PlayerDead = true;
  deadOnce = true;
  DisableAllControlles();

  if (Manager* m = roster()) {
    if (m->CurrentType == TransformType::Car && !m->IsGiant) {
      if (bulletHit) formDeathByBullet();
      else formDeathByBlow();
    } else if (m->CurrentType == TransformType::Transformer || m->IsGiant) {
      robotDeath();
    }
  }

  Kiv_GameController* level = controller.get();
  if (!level) level = GameManager::controller();
  if (level) level->GameLooseDelay = kLooseDelay;
  if (Manager* m = Manager::Instance()) m->attack = false;
  GameManager::Instance().GameLoose(kHealthReason);
}

void HealthManager::spawnBlast(const GameObject& at, float lifeSeconds) {
  if (!blast) return;
  World& w = engine().world();
  if (GameObject* fx = w.instantiate(*blast, at.position(), at.rotation())) w.destroy(fx, lifeSeconds);
}

void HealthManager::switchOffBulletParticles() {
  for (ObjectRef& o : bulletParticles)
    if (o) o->setActive(false);
}

void HealthManager::formDeathByBlow() {
  PlayerStuff* hero = currentHero();
  if (hero && hero->TransformedObject) spawnBlast(*hero->TransformedObject, kFormBlastLife);
  switchOffBulletParticles();
}

void HealthManager::formDeathByBullet() {
  PlayerStuff* hero = currentHero();
  GameObject* body = hero ? hero->TransformedObject.get() : nullptr;
  if (body) {
    playFormDeath(*body);
    if (AnimalController* animal = body->getComponent<AnimalController>()) {
      animal->SetInputEnabled(false);
      animal->setEnabled(false);
      Log::info("here wolf");
    } else if (VehicleController* car = body->getComponent<VehicleController>()) {
      // A shot-down car has no death pose: it stops where it is and blows up.
      car->SetInputEnabled(false);
      car->throttle = 0.0f;
      car->handbrakeHeld = true;
      spawnBlast(*body, kFormBlastLife);
    }
  }
  switchOffBulletParticles();
}

void HealthManager::robotDeath() {
  PlayerStuff* hero = currentHero();
  GameObject* robot = hero ? hero->Player.get() : nullptr;
  GameObject* dying = nullptr;
  if (robot && robot->activeSelf()) dying = robot;
  else if (Manager* m = roster()) dying = m->Giant.TransformedObject.get();
  if (dying) {
    if (Animator* a = dying->getComponent<Animator>()) a->setTrigger("Dead");
    setOff(dying->getComponent<ThirdPersonUserControl>());
    setOff(dying->getComponent<ThirdPersonCharacter>());
    setOff(dying->getComponentByTypeName(kPlayerControllerType));
  }
  // The explosion goes off where the hero's robot stands, also when the giant died.
  if (robot) spawnBlast(*robot, kRobotBlastLife);
  switchOffBulletParticles();
}

void HealthManager::IncreaseHealth(float HealthNew) {
  if (playerHealth >= MaxHealth) return;
  playerHealth = std::min(MaxHealth, playerHealth + HealthNew);
  updateBloodFloor();
}

void HealthManager::GameLoose() {
  engine().time().setTimeScale(1.0f);
  if (PlayerStuff* hero = currentHero())
    if (GameObject* body = hero->TransformedObject.get()) playFormDeath(*body);
  GameManager::Instance().GameLoose(kHealthReason);
}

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
