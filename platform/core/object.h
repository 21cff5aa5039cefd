#pragma once
// Scene objects: name, tag, layer, active flag, place in the hierarchy, local pose and
// the components attached to it. Objects are made by the World (or by scene and template
// loading) and destroyed through it; never delete one directly.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/value.h"

namespace ts {

class Engine;
class World;

enum class SendOptions { DontRequireReceiver, RequireReceiver };
enum class Space { World, Self };

class GameObject {
 public:
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  Engine& engine() const { return *engine_; }
  HandleId handleId() const { return handle_; }

  // ---- Identity ----
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  // Tag from the project's tag list ("Untagged" by default).
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  bool compareTag(std::string_view tag) const { return tag_ == tag; }
  // Physics layer, 0..31.
  int layer() const { return layer_; }
  void setLayer(int layer);

  // ---- Activation ----
  bool activeSelf() const { return activeSelf_; }
  // On when this object and every parent are on.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Switches the object; components whose on-state changes get their enable/disable
  // steps (and the creation step the first time they come on).
  void setActive(bool on);
  // destroy() was called on it (or a parent); handles to it already read as gone.
  bool isDestroyed() const { return destroyed_; }

  // ---- Hierarchy ----
  GameObject* parent() const { return parent_; }
  const std::vector<GameObject*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  GameObject* child(int index) const;
  // Re-parents (nullptr: to the root). With keepWorldPose the object stays where it is in
  // the world; otherwise its local pose is kept.
  void setParent(GameObject* parent, bool keepWorldPose = true);
  // Direct or deeper child by "Name" or "A/B/C" path, active or not.
  GameObject* findChild(std::string_view path) const;
  // "Root/Child/This".
  std::string path() const;
  GameObject* root();
  int siblingIndex() const;
  void setSiblingIndex(int index);
  bool isChildOf(const GameObject* ancestor) const;

  // ---- Pose (local) ----
  Vec3 localPosition() const { return localPos_; }
  void setLocalPosition(Vec3 p);
  Quat localRotation() const { return localRot_; }
  void setLocalRotation(Quat q);
  Vec3 localEulerAngles() const { return quatToEuler(localRot_); }
  void setLocalEulerAngles(Vec3 degrees) { setLocalRotation(eulerToQuat(degrees)); }
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s);

  // ---- Pose (world) ----
  Vec3 position() const;
  void setPosition(Vec3 p);
  Quat rotation() const;
  void setRotation(Quat q);
  Vec3 eulerAngles() const { return quatToEuler(rotation()); }
  void setEulerAngles(Vec3 degrees) { setRotation(eulerToQuat(degrees)); }
  void setPositionAndRotation(Vec3 p, Quat q);
  // World scale, ignoring skew from rotated non-uniform parents.
  Vec3 lossyScale() const;
  const Mat4& localToWorld() const;
  // Goes up whenever the world pose may have changed (this object's or a parent's local
  // pose, or its parent): caches of things worked out from the pose compare it.
  uint64_t poseVersion() const { return poseVersion_; }
  Mat4 worldToLocal() const;
  Vec3 forward() const { return rotation() * kForward; }
  Vec3 right() const { return rotation() * kRight; }
  Vec3 up() const { return rotation() * kUp; }
  Vec3 transformPoint(Vec3 local) const;
  Vec3 inverseTransformPoint(Vec3 world) const;
  Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
  Vec3 inverseTransformDirection(Vec3 world) const;
  void translate(Vec3 delta, Space space = Space::Self);
  // Rotates by Euler angles in degrees, about the object's own axes or the world's.
  void rotate(Vec3 eulerDegrees, Space space = Space::Self);
  void rotateAround(Vec3 point, Vec3 axis, float degrees);
  void lookAt(Vec3 target, Vec3 up = kUp);

  // ---- Components ----
  template <class T>
  T* addComponent();
  // By registered type name; nullptr (and an error line) when the name is unknown.
  Component* addComponent(std::string_view typeName);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // First component of type T (or derived), destroyed ones excluded.
  template <class T>
  T* getComponent() const;
  template <class T>
  std::vector<T*> getComponents() const;
  // Searches this object, then its children depth first. Inactive objects (this one
  // included) are skipped unless includeInactive.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
  // Searches this object, then each parent up to the root.
  template <class T>
  T* getComponentInParent(bool includeInactive = false) const;
  Component* getComponentByTypeName(std::string_view typeName) const;

  // ---- Messages by name ----
  // Calls the operation `name` with `arg` on every component of this object that has one.
  // Nothing is delivered to an object that is off or destroyed. With RequireReceiver, an
  // object that has no receiver logs an error. Returns whether some component received it.
  bool sendMessage(std::string_view name, const Value& arg = {},
                   SendOptions options = SendOptions::DontRequireReceiver);
  // The same for this object and every active child below it.
  bool broadcastMessage(std::string_view name, const Value& arg = {},
                        SendOptions options = SendOptions::DontRequireReceiver);
  // The same for this object and every parent up to the root.
  bool sendMessageUpwards(std::string_view name, const Value& arg = {},
                          SendOptions options = SendOptions::DontRequireReceiver);

 private:
  friend class World;
  friend class Component;
  friend class SceneBuilder;
  explicit GameObject(Engine& engine, std::string name);

  void markPoseDirty();
  void updateWorldMatrix() const;
  void refreshActiveInHierarchy(std::vector<GameObject*>& changed);
  void attachComponent(std::unique_ptr<Component> c, const TypeInfo* type);
  template <class T>
  static void collectInChildren(const GameObject* o, bool inc, std::vector<T*>& out);
  template <class T>
  static T* findInChildren(const GameObject* o, bool inc);
  bool deliver(std::string_view name, const Value& arg);

  Engine* engine_ = nullptr;
  HandleId handle_{};
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // false until the object joins the world
  bool destroyed_ = false;
  bool inWorld_ = false;            // false while staged by a background scene load
  bool surviveSceneChange_ = false;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;

  Vec3 localPos_{0.0f};
  Quat localRot_ = identityQuat();
  Vec3 localScale_{1.0f};
  mutable Mat4 world_{1.0f};
  mutable bool worldDirty_ = true;
  uint64_t poseVersion_ = 1;

  size_t worldIndex_ = 0;  // slot in World's object list
};

// ---- Template members ----

const TypeInfo& typeInfoFor(const std::type_info& t, const char* fallbackName, uint8_t phases);

template <class T>
T* GameObject::addComponent() {
  static_assert(std::is_base_of_v<Component, T>, "addComponent<T>: T must derive from Component");
  auto c = std::make_unique<T>();
  T* raw = c.get();
  attachComponent(std::move(c), &typeInfoFor(typeid(T), typeid(T).name(), phasesOf<T>()));
  return raw;
}

namespace detail {
// `c` as a T, or nullptr. A dynamic_cast that fails walks the whole class tree of the
// component comparing type names, and searches ask it of every component they pass: the
// answer is kept per component type (it never changes for one type), so only casts that
// succeed are done.
template <class T>
T* componentAs(Component* c) {
  if constexpr (std::is_same_v<T, Component>) {
    return c;
  } else {
    static std::vector<int8_t> known;  // by castId: 1 is a T, -1 is not, 0 not asked yet
    const uint32_t id = c->castId();
    if (id < known.size() && known[id] < 0) return nullptr;
    T* t = dynamic_cast<T*>(c);
    if (id != Component::kNoCastId) {
      if (id >= known.size()) known.resize(id + 1, 0);
      known[id] = t ? 1 : -1;
    }
    return t;
  }
}
}  // namespace detail

template <class T>
T* GameObject::getComponent() const {
  for (const auto& c : components_) {
    if (c->destroyed_) continue;
    if (auto* t = detail::componentAs<T>(c.get())) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_) {
    if (c->destroyed_) continue;
    if (auto* t = detail::componentAs<T>(c.get())) out.push_back(t);
  }
  return out;
}

template <class T>
T* GameObject::findInChildren(const GameObject* o, bool inc) {
  if (!inc && !o->activeInHierarchy_) return nullptr;
  if (auto* t = o->getComponent<T>()) return t;
  for (GameObject* ch : o->children_) {
    if (ch->destroyed_ || (!inc && !ch->activeInHierarchy_)) continue;
    if (auto* t = findInChildren<T>(ch, inc)) return t;
  }
  return nullptr;
}

template <class T>
void GameObject::collectInChildren(const GameObject* o, bool inc, std::vector<T*>& out) {
  if (!inc && !o->activeInHierarchy_) return;
  for (T* t : o->getComponents<T>()) out.push_back(t);
  for (GameObject* ch : o->children_) {
    if (ch->destroyed_ || (!inc && !ch->activeInHierarchy_)) continue;
    collectInChildren<T>(ch, inc, out);
  }
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
  return findInChildren<T>(this, includeInactive);
}

template <class T>
std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  collectInChildren<T>(this, includeInactive, out);
  return out;
}

template <class T>
T* GameObject::getComponentInParent(bool includeInactive) const {
  for (const GameObject* o = this; o; o = o->parent_) {
    if (!includeInactive && !o->activeInHierarchy_) continue;
    if (auto* t = o->getComponent<T>()) return t;
  }
  return nullptr;
}

}  // namespace ts
