#pragma once
// The player's health: one HealthManager in the gameplay scene, on the roster's object.
// It keeps the health and the health bar's fill, clears the blood overlay when the level
// starts, and is the health component the roster reaches through PlayerHealth (the
// giant's health swap, the animal body's life on a swap). The level controller's
// achievements read diedOneTime and revivesTaken from it.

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
  // Lowers the player's health by `damage` (an enemy's blow or special attack).
  void ReducePlayerHealth(float damage);
  // The same for an enemy bullet that struck the body (`other`: the bullet's collision).
  void ReducePlayerHealth(float damage, const Collision& other);
  // Raises the health by `HealthNew`, never above MaxHealth (a health pack).
  void IncreaseHealth(float HealthNew);
  // The level is lost for health (scene-bound).
  void GameLoose();
  // Switches off every object of disableControlles.
  void DisableAllControlles();

  void onStart() override;
  void onFrame() override;
  void onDestroy() override;
  static void reflect(Reflect<HealthManager>& r);
};

}  // namespace ts
