/*
 * Recycles objects made from templates, and keeps one registry of pools by name for the whole
 * process. Spawning takes a free item of the same template or instantiates a new one; giveBack()
 * switches the object off and returns it under the pool, called at once by despawn() or by
 * onFrame() when a delay has run out. Items match templates by address, so keep_ shares ownership
 * of those that arrive through a TemplateRef, while a caller passing a plain Template must keep it
 * alive itself.
 */
#include "platform/kit/pool.h"
#include "platform/kit/messages.h"

#include <algorithm>
#include <map>

namespace ts {

namespace {
// Live pools by name. Handles, so a destroyed pool reads as gone.
std::map<std::string, Ref<SpawnPool>, std::less<>>& pools() {
  // Built on first use, so it doesn't depend on the order in which static objects are initialised.
  static std::map<std::string, Ref<SpawnPool>, std::less<>> p;
  return p;
}
}  // namespace

SpawnPool* SpawnPool::find(Engine&, std::string_view name, bool logMissing) {
  auto it = pools().find(name);
  SpawnPool* p = it == pools().end() ? nullptr : it->second.get();
  if (!p && logMissing) Log::error("object pool \"", name, "\" does not exist");
  return p;
}

void SpawnPool::onCreate() {
  auto& map = pools();
  if (auto it = map.find(poolName); it != map.end() && it->second && it->second.get() != this)
    Log::warn("object pool \"", poolName, "\" exists twice; \"", gameObject().path(), "\" replaces the first");
  map[poolName] = Ref<SpawnPool>(this);
}

void SpawnPool::onStart() {
  for (const TemplateRef& t : preloadTemplates) {
    if (!t) continue;
    for (int i = 0; i < preload; ++i) {
      GameObject* o = engine().world().instantiate(*t.tpl, &gameObject());
      if (!o) break;
      o->setActive(false);
      // Preloaded copies enter the list as free and get no despawn message.
      items_.push_back({ObjectRef(o), t.tpl.get(), false, -1.0});
      keep_.push_back(t.tpl);
    }
  }
}

void SpawnPool::onDestroy() {
  auto it = pools().find(poolName);
  // A pool that was replaced under its name must not remove its successor's entry.
  if (it != pools().end() && it->second.get() == this) pools().erase(it);
}

SpawnPool::Item* SpawnPool::itemFor(const GameObject* o) {
  for (Item& i : items_)
    if (i.object.get() == o) return &i;
  return nullptr;
}
const SpawnPool::Item* SpawnPool::itemFor(const GameObject* o) const {
  for (const Item& i : items_)
    if (i.object.get() == o) return &i;
  return nullptr;
}

GameObject* SpawnPool::spawn(const TemplateRef& tpl, Vec3 position, Quat rotation) {
  if (!tpl) {
    Log::error("object pool \"", poolName, "\": spawn with no template");
    return nullptr;
  }
  if (std::find(keep_.begin(), keep_.end(), tpl.tpl) == keep_.end()) keep_.push_back(tpl.tpl);
  return spawn(*tpl.tpl, position, rotation);
}

GameObject* SpawnPool::spawn(const Template& tpl, Vec3 position, Quat rotation) {
  // Objects destroyed from outside the pool drop out of it.
  std::erase_if(items_, [](const Item& i) { return !i.object; });
  GameObject* o = nullptr;
  for (Item& i : items_) {
    if (i.out || i.tpl != &tpl) continue;
    i.out = true;
    i.backAt = -1.0;
    o = i.object.get();
    break;
  }
  if (!o) {
    o = engine().world().instantiate(tpl, position, rotation, &gameObject());
    if (!o) return nullptr;
    items_.push_back({ObjectRef(o), &tpl, true, -1.0});
  }
  // A reused object still has its old pose, so it is moved before it is switched on and told;
  // handlers then see the new position.
  o->setPositionAndRotation(position, rotation);
  o->setActive(true);
  o->broadcastMessage(kOnSpawned);
  return o;
}

void SpawnPool::giveBack(Item& item) {
  // Marked free before the message goes out, so a handler that despawns the same object again
  // stops at the check in despawn(). The item isn't touched after the message, because a handler
  // that spawns may reallocate items_.
  item.out = false;
  item.backAt = -1.0;
  GameObject* o = item.object.get();
  if (!o) return;
  o->broadcastMessage(kOnDespawned);
  o->setActive(false);
  if (o->parent() != &gameObject()) o->setParent(&gameObject(), false);
}

void SpawnPool::despawn(GameObject* object, float delaySeconds) {
  Item* item = object ? itemFor(object) : nullptr;
  if (!item) {
    Log::warn("object pool \"", poolName, "\": \"", object ? object->path() : std::string("(none)"),
              "\" was not spawned by this pool");
    return;
  }
  if (!item->out) return;
  // A second delayed call replaces the first deadline, and a call without delay overrides a
  // pending one.
  if (delaySeconds > 0.0f) {
    item->backAt = engine().time().time() + delaySeconds;
    return;
  }
  giveBack(*item);
}

void SpawnPool::onFrame() {
  const double now = engine().time().time();
  for (size_t i = 0; i < items_.size(); ++i) {
    Item& it = items_[i];
    // The tiny tolerance lets a deadline that rounding puts just above the current time still
    // count as reached.
    if (it.out && it.backAt >= 0.0 && now + 1e-7 >= it.backAt) giveBack(items_[i]);
  }
}

bool SpawnPool::isSpawned(const GameObject* object) const {
  const Item* i = itemFor(object);
  return i && i->out;
}

int SpawnPool::spawnedCount() const {
  // Destroyed objects stay listed until the next spawn clears them out, so the handle is tested
  // too.
  return static_cast<int>(std::count_if(items_.begin(), items_.end(), [](const Item& i) { return i.out && i.object; }));
}
int SpawnPool::freeCount() const {
  return static_cast<int>(std::count_if(items_.begin(), items_.end(), [](const Item& i) { return !i.out && i.object; }));
}

void SpawnPool::reflect(Reflect<SpawnPool>& r) {
  r.field("poolName", &SpawnPool::poolName)
      .field("preloadTemplates", &SpawnPool::preloadTemplates)
      .field("preload", &SpawnPool::preload);
}

void registerPoolComponents() { registerComponent<SpawnPool>("SpawnPool"); }

}  // namespace ts
