// Ray, sphere-overlap and sphere-sweep queries, shape bounds and debug outlines.

#include <algorithm>
#include <cmath>

#include "platform/physics/physics.h"
#include "platform/physics/world_impl.h"

namespace ts::physics_detail {

namespace {

// Bullet needs a finite end point; nothing in a level is farther than this.
constexpr float kFarthest = 100000.0f;

// Infinity, the default distance, becomes kFarthest and a longer finite one is cut to it, so
// 250000 gives 100000. A negative finite distance passes through, and ray and sweep turn it down
// themselves.
float clampDistance(float d) { return std::isfinite(d) ? std::min(d, kFarthest) : kFarthest; }

// Child index of a compound hit, or -1.
int childOf(const btCollisionWorld::LocalShapeInfo* info) { return info ? info->m_triangleIndex : -1; }

// Rough test on the whole collision object; the exact shape test comes with the hit.
bool objectMayPass(const WorldImpl& w, const btCollisionObject* co, LayerMask mask, QueryTriggers trig) {
  // The user pointer leads from Bullet's object back to our record; an object without one is
  // skipped. A body passes whenever it has solid shapes, because those shapes may sit on different
  // layers: the mask is then applied to the single shape in addSingleResult. Static and trigger
  // objects stand for one shape, so accepts can settle them here.
  const auto* r = static_cast<const ObjRec*>(co->getUserPointer());
  if (!r) return false;
  if (r->kind == ObjKind::Body) return !r->body->solids.empty();
  return w.accepts(r->shape, mask, trig);
}

// A shape may be hit more than once (several triangles of a mesh): keep the nearest hit.
void keepNearest(std::vector<std::pair<ShapeRec*, RayHit>>& hits, ShapeRec* s, const RayHit& h) {
  // A linear search by shape record. A hit replaces the old one when it is strictly nearer, so of
  // two triangles at equal distance the first reported stays.
  for (auto& [shape, old] : hits)
    if (shape == s) {
      if (h.distance < old.distance) old = h;
      return;
    }
  hits.emplace_back(s, h);
}

bool under(const GameObject& o, const GameObject* ignore) { return ignore && (&o == ignore || o.isChildOf(ignore)); }

// Collects the hits of one ray. Bullet asks needsCollision about an object before the exact test,
// then calls addSingleResult for hits; the value returned there is the fraction beyond which
// Bullet stops looking. With `all` off that limit shrinks with each accepted hit. With `all` on it
// stays at 1, so that a near wall does not hide what stands behind it.
struct RayCallback : btCollisionWorld::RayResultCallback {
  const WorldImpl& w;
  LayerMask mask;
  QueryTriggers trig;
  bool all;
  const GameObject* ignore = nullptr;
  btVector3 from, to;
  std::vector<std::pair<ShapeRec*, RayHit>> hits;  // one per shape, few per query
  // The shape of the last accepted hit when `all` is off. As the limit shrinks with each of them,
  // this is the nearest one; `hits` may still hold shapes found earlier and farther away.
  ShapeRec* best = nullptr;

  RayCallback(const WorldImpl& wi, LayerMask m, QueryTriggers t, bool a) : w(wi), mask(m), trig(t), all(a) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!objectMayPass(w, co, mask, trig)) return false;
    // A body's shapes all sit on its object or under it.
    if (ignore) {
      const auto* r = static_cast<const ObjRec*>(co->getUserPointer());
      if (r->kind == ObjKind::Body && r->body->body && under(r->body->body->gameObject(), ignore)) return false;
    }
    return true;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    ShapeRec* s = w.shapeOf(r.m_collisionObject, childOf(r.m_localShapeInfo));
    // Turning a hit down returns the current limit unchanged, so a filtered shape does not shorten
    // the ray for the shapes behind it.
    if (!s || !w.accepts(s, mask, trig)) return m_closestHitFraction;
    if (under(s->collider->gameObject(), ignore)) return m_closestHitFraction;
    // A ray that starts inside a shape does not hit it.
    if (r.m_hitFraction <= btScalar(1e-6)) return m_closestHitFraction;
    const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                           : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    RayHit h;
    h.point = toTs(from.lerp(to, r.m_hitFraction));
    h.normal = glm::normalize(toTs(n));
    // A fraction of 0.25 on a 40 m segment is 10 m.
    h.distance = float(r.m_hitFraction) * float((to - from).length());
    h.collider = s->ref;
    keepNearest(hits, s, h);
    m_collisionObject = r.m_collisionObject;
    if (!all) {
      m_closestHitFraction = r.m_hitFraction;
      best = s;
    }
    return all ? m_closestHitFraction : r.m_hitFraction;
  }
};

// Gathers the shapes touching a probe sphere. contactTest may report several points for one shape,
// so `found` takes a record once; the returned 0 has no effect on the test.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  const WorldImpl& w;
  const btCollisionObject* probe;
  LayerMask mask;
  QueryTriggers trig;
  std::vector<ShapeRec*> found;

  OverlapCallback(const WorldImpl& wi, const btCollisionObject* p, LayerMask m, QueryTriggers t)
      : w(wi), probe(p), mask(m), trig(t) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return objectMayPass(w, static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, trig);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    // Bullet also reports points where the surfaces are merely close; a positive distance is a gap
    // and not an overlap.
    if (cp.getDistance() > 0) return 0;
    // The probe can be on either side of the pair, so the other object and its child index are
    // taken from the matching side.
    const bool probeFirst = w0->getCollisionObject() == probe;
    const btCollisionObject* other = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
    ShapeRec* s = w.shapeOf(other, probeFirst ? index1 : index0);
    if (s && w.accepts(s, mask, trig) && std::find(found.begin(), found.end(), s) == found.end()) found.push_back(s);
    return 0;
  }
};

// Same scheme as RayCallback for a moving sphere: fractions run from 0 at the start to 1 at
// `length` metres. `skip` holds the shapes overlapping the start; it is kept by reference and must
// outlive the sweep.
struct SweepCallback : btCollisionWorld::ConvexResultCallback {
  const WorldImpl& w;
  LayerMask mask;
  QueryTriggers trig;
  bool all;
  float length;
  const std::vector<ShapeRec*>& skip;
  std::vector<std::pair<ShapeRec*, RayHit>> hits;

  SweepCallback(const WorldImpl& wi, LayerMask m, QueryTriggers t, bool a, float len, const std::vector<ShapeRec*>& s)
      : w(wi), mask(m), trig(t), all(a), length(len), skip(s) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return objectMayPass(w, static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, trig);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    ShapeRec* s = w.shapeOf(r.m_hitCollisionObject, childOf(r.m_localShapeInfo));
    if (!s || !w.accepts(s, mask, trig)) return m_closestHitFraction;
    if (std::find(skip.begin(), skip.end(), s) != skip.end()) return m_closestHitFraction;
    const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                           : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    RayHit h;
    h.point = toTs(r.m_hitPointLocal);  // Bullet gives the world point here
    h.normal = glm::normalize(toTs(n));
    h.distance = float(r.m_hitFraction) * length;
    h.collider = s->ref;
    keepNearest(hits, s, h);
    if (!all) m_closestHitFraction = r.m_hitFraction;
    return all ? m_closestHitFraction : r.m_hitFraction;
  }
};

void sortHits(std::vector<RayHit>& hits) {
  std::sort(hits.begin(), hits.end(), [](const RayHit& a, const RayHit& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.collider->serial() < b.collider->serial();
  });
}

}  // namespace

bool WorldImpl::accepts(const ShapeRec* s, LayerMask mask, QueryTriggers trig) const {
  // A record whose component is gone cannot be asked for its layer or trigger flag, so that is
  // tested first.
  if (!s || !s->collider || !s->ref) return false;
  if (trig == QueryTriggers::Ignore && s->collider->isTrigger()) return false;
  return mask.contains(s->collider->gameObject().layer());
}

std::vector<RayHit> WorldImpl::ray(Vec3 origin, Vec3 dir, float maxDist, LayerMask mask, QueryTriggers trig,
                                   bool all, const GameObject* ignore) const {
  std::vector<RayHit> out;
  const float len = glm::length(dir);
  // A direction without length cannot be made unit. The negated test also refuses a NaN distance,
  // which `maxDist <= 0` would let through.
  if (len < 1e-9f || !(maxDist > 0)) return out;
  const float dist = clampDistance(maxDist);
  const btVector3 from = toBt(origin);
  const btVector3 to = toBt(origin + dir / len * dist);
  RayCallback cb(*this, mask, trig, all);
  cb.ignore = ignore;
  cb.from = from;
  cb.to = to;
  world->rayTest(from, to, cb);
  if (!all) {
    for (auto& [s, h] : cb.hits)
      if (s == cb.best) out.push_back(h);
    return out;
  }
  for (auto& [s, h] : cb.hits) out.push_back(h);
  sortHits(out);
  return out;
}

std::vector<Collider*> WorldImpl::overlap(Vec3 c, float r, LayerMask mask, QueryTriggers trig) const {
  std::vector<Collider*> out;
  if (!(r >= 0)) return out;
  // A zero radius becomes 0.1 mm, so a point query still has a sphere to test.
  btSphereShape sphere(std::max(r, 1e-4f));
  // The probe is never added to the world: contactTest works from its shape and pose, and both
  // live on the stack until it returns.
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(c)));
  OverlapCallback cb(*this, &probe, mask, trig);
  world->contactTest(&probe, cb);
  for (ShapeRec* s : cb.found) out.push_back(s->collider);
  std::sort(out.begin(), out.end(), [](const Collider* a, const Collider* b) { return a->serial() < b->serial(); });
  return out;
}

std::vector<RayHit> WorldImpl::sweep(Vec3 origin, float r, Vec3 dir, float maxDist, LayerMask mask,
                                     QueryTriggers trig, bool all) const {
  std::vector<RayHit> out;
  const float len = glm::length(dir);
  if (len < 1e-9f || !(r > 0)) return out;
  const Vec3 unit = dir / len;
  // What the sphere overlaps where it starts is not hit by the sweep.
  std::vector<Collider*> startOverlap = overlap(origin, r, mask, trig);
  std::vector<ShapeRec*> skip;
  for (Collider* c : startOverlap) skip.push_back(c->rec_);
  if (all)
    for (Collider* c : startOverlap) {
      RayHit h;
      h.normal = -unit;
      h.distance = 0;
      h.collider = c;
      out.push_back(h);
    }
  const float dist = clampDistance(maxDist);
  // A distance of zero leaves just the start overlaps, and those only when `all` is set.
  if (dist > 0) {
    btSphereShape sphere(r);
    const btTransform from(btQuaternion::getIdentity(), toBt(origin));
    const btTransform to(btQuaternion::getIdentity(), toBt(origin + unit * dist));
    SweepCallback cb(*this, mask, trig, all, dist, skip);
    world->convexSweepTest(&sphere, from, to, cb);
    std::vector<RayHit> swept;
    for (auto& [s, h] : cb.hits) swept.push_back(h);
    sortHits(swept);
    if (!all) {
      if (!swept.empty()) out.push_back(swept.front());
      return out;
    }
    for (auto& h : swept) out.push_back(h);
  }
  sortHits(out);
  return out;
}

ShapeBounds WorldImpl::boundsOf(const Collider& c) const {
  ShapeBounds b;
  const ShapeRec* s = c.rec_;
  // No record means the shape is off; a record without a shape has not been built or could not be.
  // Both give a zero-size box at the shape's centre.
  if (!s || !s->shape) {
    b.center = c.gameObject().transformPoint(c.center());
    return b;
  }
  btVector3 mn, mx;
  s->shape->getAabb(shapeWorldTransform(*s), mn, mx);
  b.center = toTs((mn + mx) * btScalar(0.5));
  b.size = toTs(mx - mn);
  return b;
}

// ---- Debug outlines ----

namespace {

// Takes the place of Bullet's debug drawer: Bullet breaks a shape's outline into drawLine calls,
// and each becomes one DebugLine. The other drawing calls do nothing.
class LineCollector : public btIDebugDraw {
 public:
  explicit LineCollector(std::vector<DebugLine>& out) : out_(out) {}
  void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override {
    DebugLine l;
    l.from = toTs(from);
    l.to = toTs(to);
    l.color = Color{float(color.x()), float(color.y()), float(color.z()), 1.0f};
    out_.push_back(l);
  }
  void drawContactPoint(const btVector3&, const btVector3&, btScalar, int, const btVector3&) override {}
  void reportErrorWarning(const char*) override {}
  void draw3dText(const btVector3&, const char*) override {}
  void setDebugMode(int mode) override { mode_ = mode; }
  int getDebugMode() const override { return mode_; }

 private:
  std::vector<DebugLine>& out_;
  int mode_ = DBG_DrawWireframe;
};

}  // namespace

void WorldImpl::debugLines(std::vector<DebugLine>& out) const {
  LineCollector lines(out);
  const btVector3 staticColor(0.6f, 0.6f, 0.6f), dynamicColor(0.2f, 0.9f, 0.2f), sleepingColor(0.1f, 0.4f, 0.1f),
      kinematicColor(0.3f, 0.5f, 1.0f), triggerColor(1.0f, 0.9f, 0.2f);
  btIDebugDraw* saved = world->getDebugDrawer();
  // The collector lives on this stack frame, so the former drawer has to be put back before
  // returning; otherwise the world would keep a dangling pointer.
  world->setDebugDrawer(&lines);
  for (const ShapeRec* s : ownObjects_) {
    const btVector3& color = s->collider->isTrigger() ? triggerColor : staticColor;
    world->debugDrawObject(s->object->getWorldTransform(), s->shape.get(), color);
  }
  for (const auto& b : bodyStore_) {
    if (!b->inWorld || b->solids.empty()) continue;
    // Kinematic is tested first: such a body is kept from sleeping, so isActive would show it as
    // dynamic.
    const btVector3& color = b->kinematicInWorld ? kinematicColor : b->rb->isActive() ? dynamicColor : sleepingColor;
    world->debugDrawObject(b->rb->getWorldTransform(), b->rb->getCollisionShape(), color);
  }
  for (const auto& j : joints_) {
    // A joint to the world has no second body and draws no line.
    if (!j->constraint || !j->a || !j->b) continue;
    const btVector3 from = j->a->rb->getWorldTransform().getOrigin();
    const btVector3 to = j->b->rb->getWorldTransform().getOrigin();
    lines.drawLine(from, to, btVector3(1, 1, 1));
  }
  world->setDebugDrawer(saved);
}

}  // namespace ts::physics_detail
