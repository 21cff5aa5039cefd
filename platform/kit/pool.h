#pragma once
// Object pools: named pools of templates. Spawning hands out a copy that is reused after
// it is given back, so a gun firing bullets makes a handful of objects, not thousands.
//
// A pool is a `SpawnPool` component in the scene (its objects live under it). Spawned
// objects get the message "OnSpawned" on all their components (and children), given-back
// ones "OnDespawned", both by name like any message.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/core.h"

namespace ts {

class SpawnPool : public Component {
 public:
  // ---- Designer fields ----
  std::string poolName = "Pool";
  // Templates made ahead of time, `preload` copies each, so the first shots cost nothing.
  std::vector<TemplateRef> preloadTemplates;
  int preload = 0;

  // The live pool of that name, or nullptr (with an error line when `logMissing`).
  static SpawnPool* find(Engine& engine, std::string_view name, bool logMissing = true);

  // A copy of `tpl` at the pose, switched on, told "OnSpawned". nullptr when the template
  // does not load.
  GameObject* spawn(const TemplateRef& tpl, Vec3 position, Quat rotation);
  GameObject* spawn(const Template& tpl, Vec3 position, Quat rotation);
  // Gives an object back now, or after `delaySeconds` of game time. Objects this pool did
  // not spawn are refused with a warning.
  void despawn(GameObject* object, float delaySeconds = 0.0f);
  bool isSpawned(const GameObject* object) const;
  int spawnedCount() const;
  int freeCount() const;

  void onCreate() override;
  void onStart() override;
  void onFrame() override;
  void onDestroy() override;
  static void reflect(Reflect<SpawnPool>& r);

 private:
  struct Item {
    ObjectRef object;
    const Template* tpl = nullptr;
    bool out = false;
    double backAt = -1.0;  // game time of a delayed give-back, -1 when none
  };
  Item* itemFor(const GameObject* o);
  const Item* itemFor(const GameObject* o) const;
  void giveBack(Item& item);
  std::vector<Item> items_;
  std::vector<std::shared_ptr<const Template>> keep_;  // templates spawned from stay loaded
};

void registerPoolComponents();

}  // namespace ts
