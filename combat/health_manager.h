#pragma once
// The player's health: one HealthManager in the gameplay scene, on the roster's object.
// It keeps the health and the health bar's fill, feeds the blood overlay on every hit,
// and when the health runs out plays the death of the body in use, switches the controls
// off and reports the level lost. It is the health component the roster reaches through
// PlayerHealth (the giant's health swap, the animal body's life on a swap). The level
// controller's achievements read diedOneTime and revivesTaken from it.

#include <vector>

#include "flow/kiv_game_controller.h"
#include "heroes/player_health.h"
#include "heroes/roster.h"
#include "platform/core/reflect.h"
#include "platform/core/resources.h"
#include "platform/ui/graphic.h"

namespace ts {

class HealthManager : public PlayerHealth {
 public:
  // ---- Designer fields (playerHealth and MaxHealth come from PlayerHealth) ----
  Ref<Image> playerHealthSlider;            // fill image of the health bar
  std::vector<ObjectRef> disableControlles; // on-screen controls switched off at death
  TemplateRef blast;                        // explosion spawned where the body dies; may be empty
  std::vector<ObjectRef> bulletParticles;   // gun effects switched off at death
  bool PlayerDead = false;                  // the player has died
  bool deadOnce = false;                    // the death sequence has run
  float maxBloodIndication = 0.6f;          // blood overlay's floor at zero health, 0..1
  float damageBloodAmount = 3.0f;           // how strongly a hit adds to the blood overlay
  int revivesTaken = 0;                     // revives taken in this level
  bool diedOneTime = false;                 // the player died at least once in this level
  Ref<Kiv_GameController> controller;       // the level controller
  Ref<Manager> _manager;                    // the roster on the same object, found at start

  // The health component of the scene in play; nullptr when there is none.
  static HealthManager* instance();

  // MaxHealth becomes the current health and the bar shows full.
  void SetHealthValue() override;
  // Lowers the player's health by `damage` health points (an enemy's blow or special
  // attack): more blood on the screen, and at 0 or below the death sequence, once.
  void ReducePlayerHealth(float damage);
  // The same for an enemy bullet that struck the body (`other`: the bullet's collision);
  // also logs which body was struck.
  void ReducePlayerHealth(float damage, const Collision& other);
  // Raises the health by `HealthNew` health points, never above MaxHealth (a health
  // pack); nothing at all at full health.
  void IncreaseHealth(float HealthNew);
  // The level is lost for health (scene-bound): time runs again, the transformed body
  // plays its death, GameManager::GameLoose(1).
  void GameLoose();
  // Switches off every object of disableControlles.
  void DisableAllControlles();

  // Seconds between the death and the failure panel.
  static constexpr float kLooseDelay = 3.0f;
  // The level's loss reason for health running out.
  static constexpr int kHealthReason = 1;

  void onStart() override;
  void onFrame() override;
  void onDestroy() override;
  static void reflect(Reflect<HealthManager>& r);

 private:
  Manager* roster() const;
  PlayerStuff* currentHero() const;
  // The blood and the health of one hit; true when this hit starts the death.
  bool takeHit(float damage);
  // The blood overlay's floor from the health missing.
  void updateBloodFloor();
  // The log line naming the body a bullet struck.
  void logStruckBody() const;
  // The death sequence (once): controls off, the dying body, the level lost.
  void dieOnce(bool bulletHit);
  void robotDeath();
  void formDeathByBlow();
  void formDeathByBullet();
  void spawnBlast(const GameObject& at, float lifeSeconds);
  void switchOffBulletParticles();
};

}  // namespace ts
