#pragma once
// An enemy area: a sphere trigger with a minimap marker, the shooting enemies placed in it
// and a list of spawn points for a second wave. When the player first enters it, it calls
// in two or more further enemies, each announced by a spawn effect and given a random body
// look; from the first of them on it checks once a second whether every enemy of the area is
// dead, and then reports one finished objective (GameManager::TaskComplete) and stops.

#include <memory>
#include <vector>

#include "combat/shooting_behaviour.h"
#include "platform/core/component.h"
#include "platform/core/reflect.h"
#include "platform/core/resources.h"
#include "platform/core/routine.h"

namespace ts {

class Material;
class MeshRenderer;
class SkinnedMeshRenderer;
class WaypointCircuit;

class EnemiesArea : public Component {
 public:
  // One kind of enemy of the second wave and the body looks it may get.
  struct Enemy {
    TemplateRef EnemyPrefab;                          // carries a ShootingBehaviour and a CircuitFollower
    std::vector<std::shared_ptr<Material>> Textures;  // looks: each one's main texture goes on the "body" material
    static void reflect(Reflect<Enemy>& r);
  };

  // ---- Designer fields, in the scene's order ----
  std::vector<ObjectRef> secondarySpawnPoints;      // where second-wave enemies appear
  std::vector<Enemy> enemyPrefabs;                  // the second wave's kinds
  Ref<WaypointCircuit> circuit;                     // patrol circuit given to every spawned enemy
  int maxNewEnemies = 3;                            // the second wave has 2..maxNewEnemies enemies
  std::vector<Ref<ShootingBehaviour>> enemiesInThisArea;  // first wave and spawned; empty: found at start
  float particleTime = 0.5f;                        // seconds from a spawn effect to its enemy
  TemplateRef Particle;                             // the spawn effect
  bool startChecking = false;                       // the second wave has begun: the death check is live

  // Reports the objective once every enemy of the area is dead (after the second wave began
  // and while none of it is still to come).
  void CheckDead();
  // Every entry gone (destroyed, or never a shooter) or dead; true for an empty list.
  bool AllPreviousEnemiesDead() const;
  // Starts the second wave, whatever its name says: 2..maxNewEnemies enemies.
  void SpawnSecondaryEnemiesIfPreviousDead();
  // One spawn effect, then `particleTime` seconds later one enemy, `howMany` times.
  Routine SpawnEnemies(int howMany, float particleTime);
  // Puts `mat`'s main texture on each renderer's first material named "...body..." (the
  // renderer's own copy, so the other enemies of the kind keep their look).
  static void ChangeMaterial(const std::vector<MeshRenderer*>& mesh, const Material* mat);
  static void ChangeMaterial(const std::vector<SkinnedMeshRenderer*>& mesh, const Material* mat);

  void onStart() override;
  // The player (layer 10) entering calls the second wave in, once.
  void onTriggerEnter(Collider& other, Collider& self) override;
  static void reflect(Reflect<EnemiesArea>& r);

 private:
  // Checks the designer's data; false when the second wave cannot be spawned.
  bool checkData();
  bool reported_ = false;
  bool dataOk_ = true;
};

}  // namespace ts
