/*
 * Owns the game objects and takes them through creation, activation and destruction. objects_
 * holds the ownership in no particular order, while roots_ and each object's children_ are plain
 * pointers that carry the hierarchy order. Built objects enter through adopt, which links them and
 * then runs their create and enable steps as one batch. Destruction has two stages: destroy marks
 * the object, drops its handles and queues it, and flushDestroyed later runs the disable and
 * destroy steps and frees the memory. Steps may call back into the world, so loops here work on
 * copies, handles or indices.
 */
#include "platform/core/world.h"

#include <algorithm>
#include <cassert>
#include <unordered_set>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/core/scene_file.h"

namespace ts {

World::World(Engine& engine) : engine_(engine) {}

World::~World() {
  // Engine shutdown: everything goes, survivors included, with their destruction steps.
  for (GameObject* r : std::vector<GameObject*>(roots_)) markDestroyed(r);
  flushDestroyed();
  objects_.clear();
}

void World::insertObject(std::unique_ptr<GameObject> o) {
  // The slot the object is about to take; destroyNow relies on it to find the owner without a
  // search.
  o->worldIndex_ = objects_.size();
  o->inWorld_ = true;
  objects_.push_back(std::move(o));
  ++structureVersion_;
}

void World::addRoot(GameObject* o) { roots_.push_back(o); }
void World::removeRoot(GameObject* o) { roots_.erase(std::remove(roots_.begin(), roots_.end(), o), roots_.end()); }

std::unique_ptr<GameObject> World::makeDetached(std::string name) {
  return std::unique_ptr<GameObject>(new GameObject(engine_, std::move(name)));
}

// A destroyed parent is ignored and the object becomes a root. No batch is run, as there are no
// components to bring on yet.
GameObject* World::createObject(std::string name, GameObject* parent) {
  auto o = makeDetached(std::move(name));
  GameObject* raw = o.get();
  insertObject(std::move(o));
  if (parent && !parent->isDestroyed()) {
    raw->parent_ = parent;
    parent->children_.push_back(raw);
  } else {
    addRoot(raw);
  }
  // Active only if its own flag is set and the whole chain above is active, which the parent's
  // flag already sums up.
  raw->activeInHierarchy_ = raw->activeSelf_ && (raw->parent_ ? raw->parent_->activeInHierarchy_ : true);
  return raw;
}

// ---- Activation batches ----

void World::bringOn(const std::vector<GameObject*>& changed) {
  // Every component of the batch is created before any is enabled, so that components
  // that register themselves when created can be found by the others' enable steps.
  // Handles guard against objects destroyed by an earlier step of the batch.
  std::vector<ObjectRef> refs(changed.begin(), changed.end());
  for (const ObjectRef& r : refs) {
    GameObject* o = r.get();
    if (!o || !o->activeInHierarchy_) continue;
    // Goes by index and reads the size anew each time, because onCreate may add components and so
    // move the list's storage.
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (c->destroyed_ || c->created_) continue;
      // Set before the call, so that a nested batch started by onCreate does not create the
      // component twice. It stays set when the object goes off, so onCreate is not repeated on the
      // next activation.
      c->created_ = true;
      c->onCreate();
      if (!r.get() || !o->activeInHierarchy_) break;
    }
  }
  for (const ObjectRef& r : refs) {
    GameObject* o = r.get();
    if (!o || !o->activeInHierarchy_) continue;
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      // enabled_ is the wanted state, liveEnabled_ records that the enable step has run; together
      // they keep onEnable and onDisable paired.
      if (c->destroyed_ || !c->created_ || !c->enabled_ || c->liveEnabled_) continue;
      c->liveEnabled_ = true;
      engine_.componentCameOn(*c);
      c->onEnable();
      if (!r.get() || !o->activeInHierarchy_) break;
    }
  }
}

void World::bringOff(const std::vector<GameObject*>& changed) {
  std::vector<ObjectRef> refs(changed.begin(), changed.end());
  for (const ObjectRef& r : refs) {
    GameObject* o = r.get();
    // Skips an object that an earlier onDisable of this batch has switched on again.
    if (!o || o->activeInHierarchy_) continue;
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      // Routines stop with their object going off; named calls go on.
      engine_.scheduler().stopAll(*c);
      if (!c->liveEnabled_) continue;
      c->liveEnabled_ = false;
      engine_.componentWentOff(*c);
      c->onDisable();
    }
  }
}

void World::activateTree(GameObject* root) {
  std::vector<GameObject*> changed;
  root->refreshActiveInHierarchy(changed);
  if (!changed.empty()) bringOn(changed);
}

// The flags must already be switched off when this is called, since bringOff passes over objects
// still active in the hierarchy.
void World::deactivateTree(GameObject*, const std::vector<GameObject*>& changed) { bringOff(changed); }

// Works in stages: all objects are inserted and linked, then all active flags are refreshed, and
// only then does one batch run. A create step can thus already find the other new objects through
// the world.
void World::adopt(std::vector<std::unique_ptr<GameObject>> objects, const std::vector<GameObject*>& roots) {
  for (auto& o : objects) insertObject(std::move(o));
  std::vector<GameObject*> changed;
  for (GameObject* r : roots) {
    if (!r->parent_) addRoot(r);
    else r->parent_->children_.push_back(r);
  }
  for (GameObject* r : roots) r->refreshActiveInHierarchy(changed);
  if (!changed.empty()) bringOn(changed);
}

// ---- Instantiation ----

GameObject* World::adoptBuilt(BuiltObjects built, GameObject* parent, const Vec3* pos, const Quat* rot) {
  if (built.roots.size() != 1) return nullptr;
  GameObject* root = built.roots.front();
  // Sets only the upward link; adopt adds the root to the parent's children.
  if (parent) root->parent_ = parent;
  // Under an unrotated, unscaled parent at (10, 0, 0), a position of (12, 0, 0) becomes the local
  // (2, 0, 0).
  if (pos) root->localPos_ = parent ? parent->inverseTransformPoint(*pos) : *pos;
  // World rotation is parent times local, so the parent's inverse goes on the left.
  if (rot) root->localRot_ = parent ? glm::inverse(parent->rotation()) * *rot : *rot;
  root->worldDirty_ = false;
  root->markPoseDirty();
  adopt(std::move(built.objects), built.roots);
  return root;
}

GameObject* World::instantiate(const Template& tpl, GameObject* parent) {
  BuiltObjects built;
  if (!SceneBuilder::build(engine_, tpl.doc, tpl.file, built)) return nullptr;
  return adoptBuilt(std::move(built), parent, nullptr, nullptr);
}

GameObject* World::instantiate(const Template& tpl, Vec3 position, Quat rotation, GameObject* parent) {
  BuiltObjects built;
  if (!SceneBuilder::build(engine_, tpl.doc, tpl.file, built)) return nullptr;
  return adoptBuilt(std::move(built), parent, &position, &rotation);
}

// Copies by saving the original to JSON and building that again, so the copy holds what the scene
// writer saves.
GameObject* World::clone(const GameObject& original, GameObject* parent) {
  Json doc = SceneBuilder::save(engine_, {&original}, true);
  BuiltObjects built;
  if (!SceneBuilder::build(engine_, doc, "copy of \"" + original.path() + "\"", built)) return nullptr;
  // A copy of a child starts where the original is in the world.
  Vec3 p = original.position();
  Quat r = original.rotation();
  return adoptBuilt(std::move(built), parent, &p, &r);
}

GameObject* World::clone(const GameObject& original, Vec3 position, Quat rotation, GameObject* parent) {
  Json doc = SceneBuilder::save(engine_, {&original}, true);
  BuiltObjects built;
  if (!SceneBuilder::build(engine_, doc, "copy of \"" + original.path() + "\"", built)) return nullptr;
  return adoptBuilt(std::move(built), parent, &position, &rotation);
}

// ---- Destruction ----

void World::markDestroyed(GameObject* o) {
  if (o->destroyed_) return;
  o->destroyed_ = true;
  HandleTable::remove(o->handle_);
  for (auto& c : o->components_) {
    if (c->destroyed_) continue;
    c->destroyed_ = true;
    HandleTable::remove(c->handle_);
    engine_.componentWentOff(*c);  // no more steps; onDisable comes at the flush
  }
  for (GameObject* ch : o->children_) markDestroyed(ch);
}

void World::destroy(GameObject* object, float delaySeconds) {
  if (!object || object->destroyed_) return;
  if (delaySeconds > 0.0f) {
    // Kept by handle, so an entry whose object is destroyed earlier by other means simply lapses.
    // The time is game time: a delay of 2.5 asked for at 10.0 falls due at 12.5, and a time scale
    // of 0 holds it back.
    delayed_.push_back({engine_.time().time() + delaySeconds, ObjectRef(object), {}});
    return;
  }
  markDestroyed(object);
  // Only the top object is queued; destroyNow gathers everything below it.
  pendingNow_.push_back(object);
}

void World::destroy(Component* component, float delaySeconds) {
  if (!component || component->destroyed_) return;
  if (delaySeconds > 0.0f) {
    delayed_.push_back({engine_.time().time() + delaySeconds, {}, Ref<Component>(component)});
    return;
  }
  component->destroyed_ = true;
  HandleTable::remove(component->handle_);
  engine_.componentWentOff(*component);
  pendingComponents_.push_back(component);
}

void World::markSurviveSceneChange(GameObject* object) {
  if (!object || object->destroyed_) return;
  // unloadScene looks at the flag on roots alone, so a flag left on a child would not save it.
  if (object->parent_) object->setParent(nullptr, true);
  object->surviveSceneChange_ = true;
}

bool World::survivesSceneChange(const GameObject* object) const {
  for (const GameObject* o = object; o; o = o->parent_)
    if (o->surviveSceneChange_) return true;
  return false;
}

// Lists each object before its children. Read backwards, this gives children before parents: A
// with children B and C, and D under B, is listed A B D C and taken down C D B A.
static void collectPreOrder(GameObject* o, std::vector<GameObject*>& out) {
  out.push_back(o);
  for (GameObject* c : o->children()) collectPreOrder(c, out);
}

// Takes down a subtree in separate passes: all onDisable calls, then all onDestroy calls, then the
// freeing. Any of these steps can therefore still reach the other objects of the subtree.
void World::destroyNow(GameObject* root) {
  std::vector<GameObject*> all;
  collectPreOrder(root, all);
  // Children first, each object's components in reverse order.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    GameObject* o = *it;
    for (size_t i = o->components_.size(); i-- > 0;) {
      Component* c = o->components_[i].get();
      if (c->liveEnabled_) {
        c->liveEnabled_ = false;
        c->onDisable();
      }
    }
  }
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    GameObject* o = *it;
    for (size_t i = o->components_.size(); i-- > 0;) {
      Component* c = o->components_[i].get();
      engine_.scheduler().forget(*c);
      // A component that never came on was not created either, so it gets no onDestroy.
      if (c->created_) {
        c->created_ = false;
        c->onDestroy();
      }
    }
  }
  // Unlink and free, children first.
  if (root->parent_) {
    auto& sib = root->parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), root), sib.end());
  } else {
    removeRoot(root);
  }
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    GameObject* o = *it;
    size_t idx = o->worldIndex_;
    assert(idx < objects_.size() && objects_[idx].get() == o);
    // Fills the gap with the last object, so that freeing needs no shifting: with five objects,
    // freeing slot 1 moves the one from slot 4 there and updates its index. This reorders
    // objects_, which is why hierarchy order is read from roots_ and children_.
    if (idx != objects_.size() - 1) {
      std::swap(objects_[idx], objects_.back());
      objects_[idx]->worldIndex_ = idx;
    }
    objects_.pop_back();
  }
}

void World::flushDestroyed() {
  const double now = engine_.time().time();
  if (!delayed_.empty()) {
    std::vector<Delayed> later;
    auto due = std::move(delayed_);
    delayed_.clear();
    for (auto& d : due) {
      // The small tolerance keeps rounding in the summed clock from putting a due entry off by a
      // frame.
      if (d.at > now + 1e-9) {
        later.push_back(std::move(d));
        continue;
      }
      // Each entry holds one handle, either object or component. If its target is already gone,
      // both read null and the entry is dropped.
      if (GameObject* o = d.object.get()) destroy(o);
      else if (Component* c = d.component.get()) destroy(c);
    }
    for (auto& d : later) delayed_.push_back(std::move(d));
  }
  // Destruction steps may destroy more; go round until nothing is pending.
  for (int round = 0; round < 64 && (!pendingNow_.empty() || !pendingComponents_.empty()); ++round) {
    // Moved out first, because onDisable and onDestroy may queue more while the loop runs; those
    // wait for the next round.
    auto comps = std::move(pendingComponents_);
    pendingComponents_.clear();
    for (Component* c : comps) {
      GameObject* o = c->object_;
      if (o->destroyed_) continue;  // goes with its object below
      if (c->liveEnabled_) {
        c->liveEnabled_ = false;
        c->onDisable();
      }
      engine_.scheduler().forget(*c);
      if (c->created_) {
        c->created_ = false;
        c->onDestroy();
      }
      auto& list = o->components_;
      // Erasing the owning pointer frees the component, so it must come after its last step.
      list.erase(std::remove_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; }), list.end());
    }
    auto objs = std::move(pendingNow_);
    pendingNow_.clear();
    // After destroy(child) and then destroy(parent) both are queued, but the parent's teardown
    // already covers the child. Only objects without a queued ancestor are torn down, or the child
    // would be freed twice.
    std::unordered_set<GameObject*> set(objs.begin(), objs.end());
    for (GameObject* o : objs) {
      bool underPending = false;
      for (GameObject* p = o->parent_; p; p = p->parent_)
        if (set.count(p)) underPending = true;
      if (!underPending) destroyNow(o);
    }
  }
}

// Flushes straight away instead of waiting for the end of the frame, so the old scene's steps have
// run before this returns.
void World::unloadScene() {
  for (GameObject* r : std::vector<GameObject*>(roots_))
    if (!r->surviveSceneChange_ && !r->destroyed_) destroy(r);
  // Delayed destructions of objects of the old scene are moot now.
  flushDestroyed();
}

// ---- Lookups ----

GameObject* World::find(std::string_view nameOrPath) const {
  // Any slash makes this a path: "A/B/C" looks for a root "A" and then "B/C" below it. An object
  // with a slash in its own name is thus not found by that name.
  if (nameOrPath.find('/') != std::string_view::npos) {
    std::string_view first = nameOrPath.substr(0, nameOrPath.find('/'));
    std::string_view rest = nameOrPath.substr(nameOrPath.find('/') + 1);
    for (GameObject* r : roots_) {
      if (r->destroyed_ || r->name() != first) continue;
      GameObject* o = r->findChild(rest);
      // An inactive hit does not end the search, as a later root of the same name may hold an
      // active one.
      if (o && o->activeInHierarchy()) return o;
    }
    return nullptr;
  }
  return firstActive([&](GameObject* o) { return o->name() == nameOrPath; });
}

GameObject* World::firstActive(const std::function<bool(GameObject*)>& match) const {
  // Hierarchy order: roots in order, each object before its children.
  std::vector<GameObject*> stack(roots_.rbegin(), roots_.rend());
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    // Dropping an inactive object drops its whole subtree, since nothing below it can be active in
    // the hierarchy.
    if (o->destroyed_ || !o->activeInHierarchy_) continue;
    if (match(o)) return o;
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
  }
  return nullptr;
}

GameObject* World::findWithTag(std::string_view tag) const {
  return firstActive([&](GameObject* o) { return o->tag() == tag; });
}

std::vector<GameObject*> World::findAllWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  // The match collects and then returns false, so the walk does not stop at the first hit and the
  // list comes out in hierarchy order.
  firstActive([&](GameObject* o) {
    if (o->tag() == tag) out.push_back(o);
    return false;
  });
  return out;
}

}  // namespace ts
