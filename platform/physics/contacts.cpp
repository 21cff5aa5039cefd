// Contact reports: which pairs of shapes touch after each physics step, the enter, stay
// and exit events that follow from it, and their delivery to the components of both sides.

#include <algorithm>
#include <limits>

#include "platform/core/object.h"
#include "platform/physics/physics.h"
#include "platform/physics/world_impl.h"

namespace ts::physics_detail {

namespace {

// Solid shapes touch as soon as Bullet keeps a contact point for them: it does so a
// little before the surfaces meet, in the step that resolves the impact, so the enter
// call carries the velocities from before the impact.
constexpr float kTouchDistance = std::numeric_limits<float>::infinity();

uint64_t pairKey(const ShapeRec* a, const ShapeRec* b) { return (uint64_t(a->id) << 32) | b->id; }

}  // namespace

void WorldImpl::reportContacts() {
  // Exits owed by shapes switched off since the last step come first.
  std::vector<ContactEvent> all = std::move(pendingExits_);
  pendingExits_.clear();
  for (auto& e : events_) all.push_back(std::move(e));
  events_.clear();
  dispatch(all);
}


ShapeRec* WorldImpl::shapeOf(const btCollisionObject* co, int childIndex) const {
  const auto* r = static_cast<const ObjRec*>(co->getUserPointer());
  if (!r) return nullptr;
  if (r->kind != ObjKind::Body) return r->shape;
  const BodyRec& b = *r->body;
  if (!b.compound) return b.solids.empty() ? nullptr : b.solids[0];
  if (childIndex < 0 || size_t(childIndex) >= b.solids.size()) return nullptr;
  return b.solids[size_t(childIndex)];
}

const btCollisionObject* WorldImpl::objectOf(const ShapeRec& s) const {
  if (s.object) return s.object.get();
  if (s.owner && s.owner->inWorld) return s.owner->rb.get();
  return nullptr;
}

Vec3 WorldImpl::preStepVelocityOf(const ShapeRec* s) const {
  return s->owner ? s->owner->preStepVelocity : Vec3(0.0f);
}

Collision WorldImpl::makeCollision(ShapeRec* self, ShapeRec* other, const btPersistentManifold* m, bool selfIsBody0) const {
  Collision c;
  c.collider = other->ref;
  c.gameObject = &other->collider->gameObject();
  c.body = other->owner ? other->owner->ref : Ref<PhysicsBody>();
  c.thisCollider = self->ref;
  c.relativeVelocity = preStepVelocityOf(other) - preStepVelocityOf(self);
  if (!m) return c;
  const btCollisionObject* c0 = m->getBody0();
  const btCollisionObject* c1 = m->getBody1();
  for (int k = 0; k < m->getNumContacts(); ++k) {
    const btManifoldPoint& pt = m->getContactPoint(k);
    if (pt.getDistance() > kTouchDistance) continue;
    ShapeRec* s0 = shapeOf(c0, pt.m_index0);
    ShapeRec* s1 = shapeOf(c1, pt.m_index1);
    const bool ours = selfIsBody0 ? (s0 == self && s1 == other) : (s1 == self && s0 == other);
    if (!ours) continue;
    ContactPoint cp;
    cp.point = toTs((pt.m_positionWorldOnA + pt.m_positionWorldOnB) * btScalar(0.5));
    // Bullet's normal points from body 1 towards body 0.
    const Vec3 n = toTs(pt.m_normalWorldOnB);
    cp.normal = selfIsBody0 ? n : -n;
    cp.separation = float(pt.getDistance());
    c.contacts.push_back(cp);
  }
  return c;
}

void WorldImpl::touch(ShapeRec* s0, ShapeRec* s1, bool trigger, const btPersistentManifold* m) {
  if (!s0 || !s1 || s0 == s1) return;
  ShapeRec* a = s0->id < s1->id ? s0 : s1;
  ShapeRec* b = a == s0 ? s1 : s0;
  auto [it, inserted] = pairs_.try_emplace(pairKey(a, b));
  Pair& p = it->second;
  if (!inserted) {
    p.lastSeen = steps;
    return;
  }
  p.a = a;
  p.b = b;
  p.trigger = trigger;
  p.since = p.lastSeen = steps;
  ContactEvent e;
  e.a = a->ref;
  e.b = b->ref;
  if (trigger) {
    e.kind = EventKind::TriggerEnter;
  } else {
    e.kind = EventKind::CollisionEnter;
    const bool aIs0 = a == s0;
    e.forA = makeCollision(a, b, m, aIs0);
    e.forB = makeCollision(b, a, m, !aIs0);
  }
  events_.push_back(std::move(e));
}

void WorldImpl::gatherContacts() {
  const int n = dispatcher->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    const int np = m->getNumContacts();
    if (np == 0) continue;
    const btCollisionObject* c0 = m->getBody0();
    const btCollisionObject* c1 = m->getBody1();
    // Pairs of sleeping things were not looked at this step: they stay as they were.
    if (!c0->isActive() && !c1->isActive()) continue;
    const auto* r0 = static_cast<const ObjRec*>(c0->getUserPointer());
    const auto* r1 = static_cast<const ObjRec*>(c1->getUserPointer());
    if (!r0 || !r1) continue;
    // A static shape moved into a sleeping body wakes it.
    if (r0->kind == ObjKind::Static && r1->dynamic() && !c1->isActive()) r1->body->rb->activate(true);
    if (r1->kind == ObjKind::Static && r0->dynamic() && !c0->isActive()) r0->body->rb->activate(true);
    const bool trigger = r0->trigger() || r1->trigger();
    const float limit = trigger ? 0.0f : kTouchDistance;
    const bool compound0 = r0->kind == ObjKind::Body && r0->body->compound;
    const bool compound1 = r1->kind == ObjKind::Body && r1->body->compound;
    if (!compound0 && !compound1) {
      bool touching = false;
      for (int k = 0; k < np && !touching; ++k) touching = m->getContactPoint(k).getDistance() <= limit;
      if (touching) touch(shapeOf(c0, -1), shapeOf(c1, -1), trigger, m);
      continue;
    }
    // Compound bodies: one pair per pair of shapes that touch.
    ShapeRec* seen[4][2] = {};
    int count = 0;
    for (int k = 0; k < np; ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      if (pt.getDistance() > limit) continue;
      ShapeRec* s0 = shapeOf(c0, pt.m_index0);
      ShapeRec* s1 = shapeOf(c1, pt.m_index1);
      bool dup = false;
      for (int q = 0; q < count; ++q) dup = dup || (seen[q][0] == s0 && seen[q][1] == s1);
      if (dup || count == 4) continue;
      seen[count][0] = s0;
      seen[count][1] = s1;
      ++count;
      touch(s0, s1, trigger, m);
    }
  }
  // Pairs not seen this step came apart, unless neither side was looked at (asleep).
  std::vector<std::pair<uint64_t, ContactEvent>> later;
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    Pair& p = it->second;
    bool keep = p.lastSeen == steps;
    if (!keep) {
      const btCollisionObject* ca = objectOf(*p.a);
      const btCollisionObject* cb = objectOf(*p.b);
      keep = ca && cb && !ca->isActive() && !cb->isActive();
    }
    if (keep) {
      if (p.trigger && p.since != steps) {
        ContactEvent e;
        e.kind = EventKind::TriggerStay;
        e.a = p.a->ref;
        e.b = p.b->ref;
        later.emplace_back(it->first, std::move(e));
      }
      ++it;
      continue;
    }
    later.emplace_back(it->first, exitEvent(p));
    it = pairs_.erase(it);
  }
  // Stable order: by the pair's shapes, oldest first.
  std::sort(later.begin(), later.end(), [](const auto& x, const auto& y) {
    if (x.first != y.first) return x.first < y.first;
    return int(x.second.kind) < int(y.second.kind);
  });
  for (auto& [key, e] : later) events_.push_back(std::move(e));
}

ContactEvent WorldImpl::exitEvent(const Pair& p) const {
  ContactEvent e;
  e.kind = p.trigger ? EventKind::TriggerExit : EventKind::CollisionExit;
  e.a = p.a->ref;
  e.b = p.b->ref;
  if (!p.trigger) {
    e.forA = makeCollision(p.a, p.b, nullptr, true);
    e.forB = makeCollision(p.b, p.a, nullptr, true);
  }
  return e;
}

void WorldImpl::dropPairsOf(ShapeRec* s, bool notify) {
  std::vector<std::pair<uint64_t, ContactEvent>> exits;
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    Pair& p = it->second;
    if (p.a != s && p.b != s) {
      ++it;
      continue;
    }
    ShapeRec* other = p.a == s ? p.b : p.a;
    const bool both = notify && p.a->ref && p.b->ref && !other->collider->gameObject().isDestroyed();
    if (both) {
      exits.emplace_back(it->first, exitEvent(p));
    }
    it = pairs_.erase(it);
  }
  std::sort(exits.begin(), exits.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  for (auto& [key, e] : exits) pendingExits_.push_back(std::move(e));
}

namespace {

// Calls `fn(component)` on every component of the shape's object and, when the shape rides
// on a body of another object, of the body's object. Handles are checked before each call:
// a callback may destroy or switch off anything.
template <class Fn>
void deliver(Collider& self, const Ref<Collider>& selfRef, const Ref<Collider>& otherRef, Fn&& fn) {
  GameObject* targets[2] = {&self.gameObject(), nullptr};
  if (PhysicsBody* body = self.attachedBody())
    if (&body->gameObject() != targets[0]) targets[1] = &body->gameObject();
  ObjectRef refs[2] = {targets[0], targets[1]};
  std::vector<Ref<Component>> list;
  for (const ObjectRef& r : refs) {
    GameObject* o = r.get();
    if (!o || !o->activeInHierarchy()) continue;
    list.clear();
    for (const auto& c : o->components()) list.emplace_back(c.get());
    for (const Ref<Component>& cr : list) {
      Component* c = cr.get();
      if (!c || !selfRef || !otherRef || !o->activeInHierarchy()) continue;
      fn(*c);
    }
  }
}

}  // namespace

void WorldImpl::dispatch(std::vector<ContactEvent>& events) {
  for (ContactEvent& e : events) {
    for (int side = 0; side < 2; ++side) {
      const Ref<Collider>& selfRef = side == 0 ? e.a : e.b;
      const Ref<Collider>& otherRef = side == 0 ? e.b : e.a;
      Collider* self = selfRef.get();
      Collider* other = otherRef.get();
      if (!self || !other) break;
      const Collision& col = side == 0 ? e.forA : e.forB;
      switch (e.kind) {
        case EventKind::TriggerEnter:
          deliver(*self, selfRef, otherRef, [&](Component& c) { c.onTriggerEnter(*otherRef.get(), *selfRef.get()); });
          break;
        case EventKind::TriggerStay:
          deliver(*self, selfRef, otherRef, [&](Component& c) { c.onTriggerStay(*otherRef.get(), *selfRef.get()); });
          break;
        case EventKind::TriggerExit:
          deliver(*self, selfRef, otherRef, [&](Component& c) { c.onTriggerExit(*otherRef.get(), *selfRef.get()); });
          break;
        case EventKind::CollisionEnter:
          deliver(*self, selfRef, otherRef, [&](Component& c) { c.onCollisionEnter(col); });
          break;
        case EventKind::CollisionExit:
          deliver(*self, selfRef, otherRef, [&](Component& c) { c.onCollisionExit(col); });
          break;
      }
    }
  }
}

}  // namespace ts::physics_detail
