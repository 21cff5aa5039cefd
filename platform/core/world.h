#pragma once
// The world: every live object of the active scene and of the objects that survive scene
// changes. Creation, instantiation, destruction and lookups go through it.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace ts {

class Engine;
struct Template;
struct BuiltObjects;

class World {
 public:
  explicit World(Engine& engine);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // A new empty object. Its creation and enable steps run as components are added.
  GameObject* createObject(std::string name, GameObject* parent = nullptr);
  // Copies a template (its root and everything below). The copy's references inside the
  // template point at the copy. Creation and enable steps run before this returns.
  // nullptr (and error lines) when the template does not load.
  GameObject* instantiate(const Template& tpl, GameObject* parent = nullptr);
  GameObject* instantiate(const Template& tpl, Vec3 position, Quat rotation,
                          GameObject* parent = nullptr);
  // Copies a live object and its children the same way (references to objects outside
  // it keep pointing at them).
  GameObject* clone(const GameObject& original, GameObject* parent = nullptr);
  GameObject* clone(const GameObject& original, Vec3 position, Quat rotation,
                    GameObject* parent = nullptr);

  // Destroys at the end of this frame, or at the end of the frame in which `delaySeconds`
  // of game time have passed. Handles read as gone at once (delayed: once it happens).
  // Pending objects get no further steps.
  void destroy(GameObject* object, float delaySeconds = 0.0f);
  void destroy(Component* component, float delaySeconds = 0.0f);
  // Keeps a root object (and its children) when another scene loads. A child is moved to
  // the root first.
  void markSurviveSceneChange(GameObject* object);
  bool survivesSceneChange(const GameObject* object) const;

  // Active object by name, or by "A/B/C" path from a root.
  GameObject* find(std::string_view nameOrPath) const;
  // First active object with the tag, in hierarchy order.
  GameObject* findWithTag(std::string_view tag) const;
  std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
  // First component of type T in hierarchy order (active objects only, unless asked).
  template <class T>
  T* findFirst(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> findAll(bool includeInactive = false) const;

  const std::vector<GameObject*>& roots() const { return roots_; }
  // Goes up by one whenever an object of the world changes parent, so that systems that
  // cache who belongs to whom (physics bodies and their shapes) know to look again.
  uint64_t hierarchyVersion() const { return hierarchyVersion_; }
  // Goes up by one whenever an object comes into the world, changes parent or gains a
  // component, so that code that scans a subtree for something (the buttons that click)
  // scans again only when there may be something new.
  uint64_t structureVersion() const { return structureVersion_; }
  // Objects in the world, destroyed-but-not-yet-freed ones included.
  size_t objectCount() const { return objects_.size(); }

  // ---- Engine side ----
  // Frees what is due: objects and components destroyed this frame and delayed ones whose
  // time came. Runs their disable and destruction steps first.
  void flushDestroyed();
  // Destroys every object that does not survive scene changes, at once.
  void unloadScene();
  // Takes over objects built outside the world (scene loading) and brings them on.
  void adopt(std::vector<std::unique_ptr<GameObject>> objects, const std::vector<GameObject*>& roots);
  // Makes an object that is not yet in the world (for the scene builder).
  std::unique_ptr<GameObject> makeDetached(std::string name);

  // Activation batches: every component that comes on gets onCreate before any onEnable.
  void activateTree(GameObject* root);
  void deactivateTree(GameObject* root, const std::vector<GameObject*>& changed);

 private:
  friend class GameObject;
  void addRoot(GameObject* o);
  void removeRoot(GameObject* o);
  void insertObject(std::unique_ptr<GameObject> o);
  void destroyNow(GameObject* o);
  void markDestroyed(GameObject* o);
  void bringOn(const std::vector<GameObject*>& changed);
  void bringOff(const std::vector<GameObject*>& changed);
  GameObject* adoptBuilt(BuiltObjects built, GameObject* parent, const Vec3* pos, const Quat* rot);
  template <class T>
  static void collect(GameObject* o, bool inc, std::vector<T*>& out, bool firstOnly);
  // First active object, in hierarchy order, for which `match` holds.
  GameObject* firstActive(const std::function<bool(GameObject*)>& match) const;

  Engine& engine_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<GameObject*> roots_;
  std::vector<HandleId> pendingObjects_;     // destroy called this frame
  std::vector<GameObject*> pendingNow_;
  std::vector<Component*> pendingComponents_;
  struct Delayed {
    double at;
    ObjectRef object;
    Ref<Component> component;
  };
  std::vector<Delayed> delayed_;
  uint64_t hierarchyVersion_ = 0;
  uint64_t structureVersion_ = 0;
};

template <class T>
void World::collect(GameObject* o, bool inc, std::vector<T*>& out, bool firstOnly) {
  if (o->isDestroyed() || (!inc && !o->activeInHierarchy())) return;
  for (T* t : o->getComponents<T>()) {
    out.push_back(t);
    if (firstOnly) return;
  }
  for (GameObject* c : o->children()) {
    collect<T>(c, inc, out, firstOnly);
    if (firstOnly && !out.empty()) return;
  }
}

template <class T>
T* World::findFirst(bool includeInactive) const {
  std::vector<T*> out;
  for (GameObject* r : roots_) {
    collect<T>(r, includeInactive, out, true);
    if (!out.empty()) return out.front();
  }
  return nullptr;
}

template <class T>
std::vector<T*> World::findAll(bool includeInactive) const {
  std::vector<T*> out;
  for (GameObject* r : roots_) collect<T>(r, includeInactive, out, false);
  return out;
}

}  // namespace ts
