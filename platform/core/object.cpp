/*
 * Keeps a tree of scene objects linked by raw parent and child pointers, where each object owns
 * its components. Changes to the tree or to an on-flag first settle the effective on-state of the
 * whole subtree, then hand the list of flipped objects to the World to be brought on or off. Poses
 * are lazy: setters store a local value and mark the subtree dirty, and the matrix is rebuilt at
 * the next read. Messages reach components through the operations listed in their type info.
 * Objects that are not in the world yet keep hierarchy and pose but cause no activation work.
 */
#include "platform/core/object.h"

#include <algorithm>
#include <cassert>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"

namespace ts {

bool callOperationOn(Component& c, const OpInfo& op, std::string_view name, const Value& arg);

GameObject::GameObject(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {
  handle_ = HandleTable::add(this);
}

GameObject::~GameObject() {
  // Handles are normally removed when destroy() is called; objects freed with the world
  // (engine shutdown) remove theirs here.
  HandleTable::remove(handle_);
  // Runs while the components still exist: the member vector frees them only after this body ends.
  for (auto& c : components_) HandleTable::remove(c->handle_);
}

void GameObject::setLayer(int layer) {
  // A rejected value leaves the old layer in place: 32 is logged and ignored, 31 is accepted.
  if (layer < 0 || layer > 31) {
    Log::error("object \"", path(), "\": layer ", layer, " is outside 0..31");
    return;
  }
  layer_ = layer;
}

// ---- Activation ----

void GameObject::refreshActiveInHierarchy(std::vector<GameObject*>& changed) {
  // Reads the parent's effective flag, not its own switch, so a parent has to be refreshed before
  // its children; the recursion below keeps that order.
  const bool now = inWorld_ && !destroyed_ && activeSelf_ && (parent_ ? parent_->activeInHierarchy_ : true);
  if (now != activeInHierarchy_) {
    activeInHierarchy_ = now;
    changed.push_back(this);
  }
  for (GameObject* c : children_) c->refreshActiveInHierarchy(changed);
}

void GameObject::setActive(bool on) {
  if (activeSelf_ == on) return;
  activeSelf_ = on;
  // Outside the world only the switch is stored; the effective flag stays as it is.
  if (!inWorld_ || destroyed_) return;
  std::vector<GameObject*> changed;
  refreshActiveInHierarchy(changed);
  // Empty when a parent is off: this object's own switch moved, but nothing in the subtree changed
  // its effective state.
  if (changed.empty()) return;
  if (on) engine_->world().bringOn(changed);
  else engine_->world().bringOff(changed);
}

// ---- Hierarchy ----

GameObject* GameObject::child(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

GameObject* GameObject::root() {
  GameObject* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

bool GameObject::isChildOf(const GameObject* ancestor) const {
  for (const GameObject* o = parent_; o; o = o->parent_)
    if (o == ancestor) return true;
  return false;
}

void GameObject::setParent(GameObject* newParent, bool keepWorldPose) {
  if (newParent == parent_) return;
  // A cycle would make the walks up the parents, such as root() and path(), run forever.
  if (newParent == this || (newParent && newParent->isChildOf(this))) {
    Log::error("object \"", path(), "\" cannot become a child of itself or of its own child");
    return;
  }
  if (newParent && newParent->engine_ != engine_) return;
  // The world pose must be read before relinking, because it is worked out through the old parent.
  const Vec3 wp = position();
  const Quat wr = rotation();
  const Vec3 ws = lossyScale();
  World& world = engine_->world();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  } else if (inWorld_) {
    world.removeRoot(this);
  }
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  else if (inWorld_) world.addRoot(this);
  if (inWorld_) {
    ++world.hierarchyVersion_;
    ++world.structureVersion_;
  }
  // The survive flag is kept only on roots; gaining a parent drops it.
  if (surviveSceneChange_ && parent_) surviveSceneChange_ = false;
  if (keepWorldPose) {
    if (parent_) {
      const Quat pr = parent_->rotation();
      const Vec3 ps = parent_->lossyScale();
      localPos_ = parent_->inverseTransformPoint(wp);
      localRot_ = glm::normalize(glm::inverse(pr) * wr);
      // Divides per axis: world scale 2 under a parent scale of 4 gives local scale 0.5. A parent
      // axis of 0 cannot be divided by, so the world scale is used as it is.
      localScale_ = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z);
    } else {
      localPos_ = wp;
      localRot_ = wr;
      localScale_ = ws;
    }
  }
  // Needed even when the world pose is kept, since the cached matrix was built from the old
  // parent. Reading position() above left this object clean, so the early return in markPoseDirty
  // does not swallow the change.
  markPoseDirty();
  if (!inWorld_ || destroyed_) return;
  std::vector<GameObject*> changed;
  refreshActiveInHierarchy(changed);
  if (changed.empty()) return;
  // One flag decides for the whole list: children can only flip because this object did, and in
  // the same direction.
  if (activeInHierarchy_) world.bringOn(changed);
  else world.bringOff(changed);
}

GameObject* GameObject::findChild(std::string_view path) const {
  const GameObject* cur = this;
  // Takes one name per round: "A/B" finds A, cuts the path to "B" and goes on from A. The first
  // living child with a matching name is final; later siblings of the same name are not tried if
  // the rest of the path fails. An empty path gives nullptr.
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (GameObject* c : cur->children_)
      if (!c->destroyed_ && c->name_ == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return cur == this ? nullptr : const_cast<GameObject*>(cur);
}

std::string GameObject::path() const {
  if (!parent_) return name_;
  return parent_->path() + "/" + name_;
}

int GameObject::siblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : engine_->world().roots();
  auto it = std::find(list.begin(), list.end(), this);
  // -1 for an object without a parent that is not among the world's roots.
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void GameObject::setSiblingIndex(int index) {
  auto& list = parent_ ? parent_->children_ : engine_->world().roots_;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  // Clamped after the removal, so the index counts places in the final list: in A, B, C, moving A
  // to 2 gives B, C, A. Negative values put it first, too large ones last.
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, this);
  // The order of the hierarchy is part of its structure (searches give objects in it).
  if (inWorld_) {
    ++engine_->world().hierarchyVersion_;
    ++engine_->world().structureVersion_;
  }
}

// ---- Pose ----

void GameObject::markPoseDirty() {
  // Children of a dirty object are dirty already, and their versions went up when they
  // became so: nothing can have cached their pose since.
  if (worldDirty_) return;
  worldDirty_ = true;
  ++poseVersion_;
  for (GameObject* c : children_) c->markPoseDirty();
}

void GameObject::updateWorldMatrix() const {
  if (!worldDirty_) return;
  // Applied right to left: scale, then rotation, then translation.
  Mat4 local = glm::translate(Mat4(1.0f), localPos_) * glm::mat4_cast(localRot_) * glm::scale(Mat4(1.0f), localScale_);
  if (parent_) {
    // Cleaning an object cleans its whole chain of parents, so a clean object has no dirty parent.
    // markPoseDirty relies on this when it stops at an object that is already dirty.
    parent_->updateWorldMatrix();
    world_ = parent_->world_ * local;
  } else {
    world_ = local;
  }
  worldDirty_ = false;
}

void GameObject::setLocalPosition(Vec3 p) {
  localPos_ = p;
  markPoseDirty();
}
void GameObject::setLocalRotation(Quat q) {
  localRot_ = glm::normalize(q);
  markPoseDirty();
}
void GameObject::setLocalScale(Vec3 s) {
  localScale_ = s;
  markPoseDirty();
}

const Mat4& GameObject::localToWorld() const {
  updateWorldMatrix();
  return world_;
}
Mat4 GameObject::worldToLocal() const { return glm::inverse(localToWorld()); }

Vec3 GameObject::position() const { return Vec3(localToWorld()[3]); }
void GameObject::setPosition(Vec3 p) {
  setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p);
}

Quat GameObject::rotation() const {
  Quat q = localRot_;
  // Built from the local rotations rather than taken from the matrix, so scale cannot distort it;
  // the chain is walked on each call.
  for (const GameObject* o = parent_; o; o = o->parent_) q = o->localRot_ * q;
  return q;
}
void GameObject::setRotation(Quat q) {
  // Cancels the parent's rotation, so that parent times local gives the requested q.
  setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

void GameObject::setPositionAndRotation(Vec3 p, Quat q) {
  setPosition(p);
  setRotation(q);
}

Vec3 GameObject::lossyScale() const {
  Vec3 s = localScale_;
  for (const GameObject* o = parent_; o; o = o->parent_) s *= o->localScale_;
  return s;
}

Vec3 GameObject::transformPoint(Vec3 local) const { return Vec3(localToWorld() * Vec4(local, 1.0f)); }
Vec3 GameObject::inverseTransformPoint(Vec3 world) const { return Vec3(worldToLocal() * Vec4(world, 1.0f)); }
// Uses rotation only, so unlike the point version it ignores position and scale and keeps the
// vector's length.
Vec3 GameObject::inverseTransformDirection(Vec3 world) const { return glm::inverse(rotation()) * world; }

void GameObject::translate(Vec3 delta, Space space) {
  setPosition(position() + (space == Space::Self ? rotation() * delta : delta));
}

void GameObject::rotate(Vec3 eulerDegrees, Space space) {
  const Quat r = eulerToQuat(eulerDegrees);
  // Multiplying on the right turns about the object's own axes, on the left about the world's.
  if (space == Space::Self) setLocalRotation(localRot_ * r);
  else setRotation(r * rotation());
}

void GameObject::rotateAround(Vec3 point, Vec3 axis, float degrees) {
  // An axis of almost no length cannot be normalized, so the call does nothing.
  if (glm::length(axis) < 1e-9f) return;
  const Quat r = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
  // Turns the offset from the point: around the origin, 90 degrees about +Y takes (1, 0, 0) to (0,
  // 0, -1). The object's own rotation then gets the same turn, so it keeps its side towards the
  // point.
  setPosition(point + r * (position() - point));
  setRotation(r * rotation());
}

void GameObject::lookAt(Vec3 target, Vec3 up) {
  const Vec3 dir = target - position();
  // A target at the object's own position gives no direction, so the rotation is left alone.
  if (glm::length(dir) < 1e-6f) return;
  setRotation(lookRotation(dir, up));
}

// ---- Components ----

void GameObject::attachComponent(std::unique_ptr<Component> c, const TypeInfo* type) {
  Component* raw = c.get();
  raw->object_ = this;
  raw->type_ = type;
  raw->castId_ = type ? type->castId : Component::kNoCastId;
  // Searches remember per type whether it is a T: one type info must name one C++ type.
  assert(!type || !type->cppType || *type->cppType == typeid(*raw));
  raw->handle_ = HandleTable::add(raw);
  components_.push_back(std::move(c));
  if (inWorld_) ++engine_->world().structureVersion_;
  // On an object that is off or not in the world the component is only stored, without its
  // creation and enable steps.
  if (!inWorld_ || destroyed_ || !activeInHierarchy_) return;
  raw->created_ = true;
  raw->onCreate();
  // onCreate may have disabled or destroyed the component or switched the object off, so
  // everything is checked again. liveEnabled_ prevents a second onEnable if the component already
  // came on during onCreate.
  if (raw->enabled_ && !raw->destroyed_ && activeInHierarchy_ && !raw->liveEnabled_) {
    raw->liveEnabled_ = true;
    engine_->componentCameOn(*raw);
    raw->onEnable();
  }
}

Component* GameObject::addComponent(std::string_view typeName) {
  const TypeInfo* t = TypeRegistry::get().find(typeName);
  if (!t || !t->create) {
    Log::error("object \"", path(), "\": unknown component type \"", typeName, "\"");
    return nullptr;
  }
  auto c = t->create();
  Component* raw = c.get();
  attachComponent(std::move(c), t);
  return raw;
}

Component* GameObject::getComponentByTypeName(std::string_view typeName) const {
  // Compares the exact registered name, so a derived type is not found by its base's name as it is
  // with getComponent<T>.
  for (const auto& c : components_)
    if (!c->destroyed_ && c->type_->name == typeName) return c.get();
  return nullptr;
}

// ---- Messages ----

bool GameObject::deliver(std::string_view name, const Value& arg) {
  if (destroyed_ || !activeInHierarchy_) return false;
  bool received = false;
  // Handlers may add components; walk what was there when the message arrived (on the
  // stack for the usual handful, so that a message costs no allocation).
  Component* small[16];
  std::vector<Component*> big;
  Component** list = small;
  const size_t n = components_.size();
  if (n > 16) {
    big.resize(n);
    list = big.data();
  }
  for (size_t i = 0; i < n; ++i) list[i] = components_[i].get();
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    // An earlier handler of this same message may have destroyed this component.
    if (c->destroyed_) continue;
    const OpInfo* op = c->type_->op(name, arg);
    if (!op) continue;
    // Counts as received once a matching operation exists, whatever the call itself does.
    received = true;
    callOperationOn(*c, *op, name, arg);
  }
  return received;
}

static void reportNoReceiver(const GameObject& o, std::string_view name) {
  Log::error("message \"", name, "\" sent to \"", o.path(), "\" has no receiver");
}

bool GameObject::sendMessage(std::string_view name, const Value& arg, SendOptions options) {
  bool got = deliver(name, arg);
  if (!got && options == SendOptions::RequireReceiver) reportNoReceiver(*this, name);
  return got;
}

bool GameObject::broadcastMessage(std::string_view name, const Value& arg, SendOptions options) {
  std::vector<GameObject*> all{this};
  // The list grows while it is walked, hence the index instead of iterators. It is complete before
  // the first delivery, so handlers that re-parent objects do not change who is asked; deliver()
  // itself turns away objects that are off.
  for (size_t i = 0; i < all.size(); ++i)
    for (GameObject* c : all[i]->children_) all.push_back(c);
  bool got = false;
  // deliver() stands left of the || so that it still runs after an earlier object has received the
  // message.
  for (GameObject* o : all) got = o->deliver(name, arg) || got;
  if (!got && options == SendOptions::RequireReceiver) reportNoReceiver(*this, name);
  return got;
}

bool GameObject::sendMessageUpwards(std::string_view name, const Value& arg, SendOptions options) {
  std::vector<GameObject*> chain;
  // The chain is fixed before any handler runs, so re-parenting during delivery does not redirect
  // the message.
  for (GameObject* o = this; o; o = o->parent_) chain.push_back(o);
  bool got = false;
  for (GameObject* o : chain) got = o->deliver(name, arg) || got;
  if (!got && options == SendOptions::RequireReceiver) reportNoReceiver(*this, name);
  return got;
}

}  // namespace ts
