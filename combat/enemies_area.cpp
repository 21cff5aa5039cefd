#include "combat/enemies_area.h"

#include <algorithm>
#include <string>

#include "flow/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/scheduler.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/kit/minimap.h"
#include "platform/nav/waypoint_circuit.h"
#include "platform/physics/physics.h"
#include "platform/render/components.h"
#include "platform/render/material.h"

namespace ts {

namespace {
constexpr int kPlayerLayer = 10;

// Whether the material is one that takes the body looks.
bool isBody(const Material* m) { return m && m->name.find("body") != std::string::npos; }

template <class R>
void changeBodies(const std::vector<R*>& renderers, const Material* mat) {
  if (!mat) return;
  for (R* r : renderers) {
    if (!r) continue;
    const auto& shared = r->sharedMaterials();
    auto it = std::find_if(shared.begin(), shared.end(), [](const auto& m) { return isBody(m.get()); });
    if (it == shared.end()) continue;  // no body here: the renderer keeps sharing its materials
    const size_t index = static_cast<size_t>(it - shared.begin());
    // The renderer's own copies: the other enemies of the kind keep their look.
    r->materials()[index]->mainTexture = mat->mainTexture;
  }
}
}  // namespace

void EnemiesArea::Enemy::reflect(Reflect<Enemy>& r) {
  r.field("EnemyPrefab", &Enemy::EnemyPrefab).field("Textures", &Enemy::Textures);
}

bool EnemiesArea::checkData() {
  const std::string where = "EnemiesArea on \"" + gameObject().path() + "\"";
  bool ok = true;
  if (secondarySpawnPoints.empty()) {
    Log::error(where, ": field \"secondarySpawnPoints\" is empty; the area calls in no second wave");
    ok = false;
  }
  if (enemyPrefabs.empty()) {
    Log::error(where, ": field \"enemyPrefabs\" is empty; the area calls in no second wave");
    ok = false;
  }
  for (size_t i = 0; i < enemyPrefabs.size(); ++i) {
    if (!enemyPrefabs[i].EnemyPrefab) {
      Log::error(where, ": field \"enemyPrefabs[", i, "].EnemyPrefab\" is not set; the area calls in no second wave");
      ok = false;
    }
    if (enemyPrefabs[i].Textures.empty())
      Log::error(where, ": field \"enemyPrefabs[", i, "].Textures\" is empty; those enemies keep their model's look");
  }
  if (maxNewEnemies < 2) {
    Log::error(where, ": field \"maxNewEnemies\" is ", maxNewEnemies, ", below 2; the second wave has 2 enemies");
    maxNewEnemies = 2;
  }
  return ok;
}

void EnemiesArea::onStart() {
  dataOk_ = checkData();
  if (enemiesInThisArea.empty())
    for (ShootingBehaviour* s : gameObject().getComponentsInChildren<ShootingBehaviour>()) enemiesInThisArea.emplace_back(s);
  // The enemies live beside the area, not inside it.
  GameObject* home = gameObject().parent();
  for (const Ref<ShootingBehaviour>& e : enemiesInThisArea)
    if (ShootingBehaviour* s = e.get()) s->gameObject().setParent(home, true);
  invokeRepeating("CheckDead", 1.0f, 1.0f);
}

void EnemiesArea::onTriggerEnter(Collider& other, Collider& self) {
  // Several shapes of the player may come in within one step; the first one calls the wave.
  if (!self.enabled() || other.gameObject().layer() != kPlayerLayer) return;
  SpawnSecondaryEnemiesIfPreviousDead();
  if (auto* marker = gameObject().getComponent<MinimapMarker>()) {
    marker->Hide();
    marker->Remove();
  }
  self.setEnabled(false);
}

void EnemiesArea::SpawnSecondaryEnemiesIfPreviousDead() {
  const int howMany = engine().random().range(2, std::max(2, maxNewEnemies) + 1);
  if (dataOk_) startRoutine(SpawnEnemies(howMany, particleTime));
  else startChecking = true;  // no second wave to wait for: the area is done once its first wave is
  Log::info("Spawned enemies... ", howMany);
}

Routine EnemiesArea::SpawnEnemies(int howMany, float delay) {
  Random& random = engine().random();
  World& world = engine().world();
  for (int i = 0; i < howMany; ++i) {
    const int pos = random.range(0, static_cast<int>(secondarySpawnPoints.size()));
    ObjectRef pointRef = secondarySpawnPoints[static_cast<size_t>(pos)];
    GameObject* point = pointRef.get();
    if (!point) {
      Log::warn("EnemiesArea on \"", gameObject().path(), "\": field \"secondarySpawnPoints[", pos,
                "]\" is gone; that enemy is not spawned");
      // The wave keeps its pace (and the routine always waits before it ends).
      co_await WaitSeconds{delay};
      continue;
    }
    // The effect points up; it removes itself.
    if (Particle) world.instantiate(*Particle, point->position(), eulerToQuat({-90.0f, 0.0f, 0.0f}));
    co_await WaitSeconds{delay};
    point = pointRef.get();
    if (!point) continue;  // removed while its effect played

    const int k = random.range(0, static_cast<int>(enemyPrefabs.size()));
    const Enemy& kind = enemyPrefabs[static_cast<size_t>(k)];
    GameObject* enemy = world.instantiate(*kind.EnemyPrefab, point->position(), identityQuat(), gameObject().parent());
    ShootingBehaviour* shooter = nullptr;
    if (enemy) {
      if (auto* follower = enemy->getComponentInChildren<CircuitFollower>(true)) follower->circuit = circuit;
      if (!kind.Textures.empty()) {
        const Material* look = kind.Textures[static_cast<size_t>(random.range(0, static_cast<int>(kind.Textures.size())))].get();
        ChangeMaterial(enemy->getComponentsInChildren<MeshRenderer>(true), look);
        ChangeMaterial(enemy->getComponentsInChildren<SkinnedMeshRenderer>(true), look);
      }
      shooter = enemy->getComponentInChildren<ShootingBehaviour>(true);
    }
    startChecking = true;
    // A kind without a shooter is an empty entry, which counts as dead.
    enemiesInThisArea.emplace_back(shooter);
  }
}

void EnemiesArea::ChangeMaterial(const std::vector<MeshRenderer*>& mesh, const Material* mat) { changeBodies(mesh, mat); }

void EnemiesArea::ChangeMaterial(const std::vector<SkinnedMeshRenderer*>& mesh, const Material* mat) {
  changeBodies(mesh, mat);
}

bool EnemiesArea::AllPreviousEnemiesDead() const {
  for (const Ref<ShootingBehaviour>& e : enemiesInThisArea)
    if (const ShootingBehaviour* s = e.get(); s && s->AttackState != State::Dead) return false;
  return true;
}

void EnemiesArea::CheckDead() {
  if (reported_ || !startChecking || !AllPreviousEnemiesDead()) return;
  // While the wave is still coming (the area's only routine), enemies that fell early do not
  // finish the area.
  if (engine().scheduler().routineCount(*this) > 0) return;
  reported_ = true;
  GameManager::Instance().TaskComplete();
  if (isInvoking("CheckDead")) cancelInvoke("CheckDead");
}

void EnemiesArea::reflect(Reflect<EnemiesArea>& r) {
  using E = EnemiesArea;
  r.field("secondarySpawnPoints", &E::secondarySpawnPoints)
      .field("enemyPrefabs", &E::enemyPrefabs)
      .field("circuit", &E::circuit)
      .field("maxNewEnemies", &E::maxNewEnemies)
      .field("enemiesInThisArea", &E::enemiesInThisArea)
      .field("particleTime", &E::particleTime)
      .field("Particle", &E::Particle)
      .field("startChecking", &E::startChecking);
  r.op("CheckDead", &E::CheckDead).op("SpawnSecondaryEnemiesIfPreviousDead", &E::SpawnSecondaryEnemiesIfPreviousDead);
}

}  // namespace ts
