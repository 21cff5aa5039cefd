// The physics world: bookkeeping between components and Bullet, keeping bodies and shapes
// in step with their objects, joints and the fixed step. Contact reports live in
// contacts.cpp, queries and debug outlines in queries.cpp.

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/mesh_data.h"
#include "platform/core/object.h"
#include "platform/physics/physics.h"
#include "platform/physics/world_impl.h"

namespace ts::physics_detail {

namespace {

// Below these speeds for two seconds a dynamic body falls asleep (m/s, rad/s).
constexpr float kSleepLinear = 0.1f;
constexpr float kSleepAngular = 0.1f;
// Bullet multiplies the two sides' friction: 0.775 on both gives the usual 0.6 contact.
constexpr float kFriction = 0.775f;

// Mirrored objects have negative scale; a scale of (-2, 1, 1) gives (2, 1, 1), which keeps shape
// sizes positive. Compare `builtScale` with this value and not with the raw scale.
Vec3 absScale(const GameObject& o) { return glm::abs(o.lossyScale()); }

// Decides which collision objects may touch: the layer table, and no contacts between
// two things that never move or between a body and its own shapes.
class LayerFilter : public btOverlapFilterCallback {
 public:
  explicit LayerFilter(const WorldImpl& w) : w_(w) {}
  // Bullet asks this when two boxes start to overlap and keeps the pair on a yes. The answer is
  // not asked for again while they overlap, so a change of layer, kind or layer table has to take
  // the object out of the world and add it back.
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const auto* c0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* c1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    const auto* r0 = static_cast<const ObjRec*>(c0->getUserPointer());
    const auto* r1 = static_cast<const ObjRec*>(c1->getUserPointer());
    if (!r0 || !r1) return true;
    // A trigger under a body carries that body in its record, so it does not report the body's own
    // solids. The null test matters: without it two shapes with no body would count as belonging
    // to the same one.
    if (r0->body && r0->body == r1->body) return false;
    if (!r0->moving() && !r1->moving()) return false;
    if (r0->kind == ObjKind::Body && r0->body->solids.empty()) return false;
    if (r1->kind == ObjKind::Body && r1->body->solids.empty()) return false;
    // Two solid things that are not pushed by the simulation, such as a kinematic body and a wall,
    // have nothing to resolve. With a trigger on either side the pair is kept, so a kinematic body
    // can still set triggers off.
    if (!r0->trigger() && !r1->trigger() && !r0->dynamic() && !r1->dynamic()) return false;
    return w_.layersCollide(r0->layer, r1->layer);
  }

 private:
  const WorldImpl& w_;
};

}  // namespace

// Goes by the kind noted when the body was put into the world, not by the component's current
// flag.
bool ObjRec::dynamic() const { return kind == ObjKind::Body && body && !body->kinematicInWorld; }

WorldImpl& implOf(PhysicsWorld& w) { return w.impl(); }

// ---------------------------------------------------------------------------------------
// Construction and project settings

WorldImpl::WorldImpl(Engine& e, PhysicsWorld& f) : engine(e), face(f) {
  // A set bit b in row a means the two layers collide, so at first everything touches everything;
  // readProjectSettings then clears single pairs.
  for (auto& row : collide_) row = 0xFFFFFFFFu;
  // The world keeps plain pointers to these four parts, so they are built before it and must
  // outlive it.
  config = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
  broadphase = std::make_unique<btDbvtBroadphase>();
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
  // Static shapes get their boxes refreshed when they move, not every step.
  world->setForceUpdateAllAabbs(false);
  filter = std::make_unique<LayerFilter>(*this);
  world->getPairCache()->setOverlapFilterCallback(filter.get());
  // Runs after the world exists because setLayersCollide walks the stores, which are still empty
  // here, and before setGravity because it may replace the `gravity` member.
  readProjectSettings();
  world->setGravity(toBt(gravity));
}

WorldImpl::~WorldImpl() {
  // Components that outlive the world (engine shutdown order) must not reach back.
  for (auto& j : joints_) {
    // Joints go first: a constraint refers to the rigid bodies it links, so it must leave the
    // world before they do.
    breakJoint(*j);
    if (FixedJoint* fj = j->ref.get()) {
      fj->rec_ = nullptr;
      fj->world_ = nullptr;
    }
  }
  for (auto& s : shapeStore_) {
    if (s->object) world->removeCollisionObject(s->object.get());
    if (Collider* c = s->ref.get()) {
      c->rec_ = nullptr;
      c->world_ = nullptr;
    }
  }
  for (auto& b : bodyStore_) {
    if (b->inWorld) world->removeRigidBody(b->rb.get());
    if (PhysicsBody* pb = b->ref.get()) {
      pb->rec_ = nullptr;
      pb->world_ = nullptr;
    }
  }
  // By now nothing is left in the Bullet world, so the records can be freed. Bodies go before
  // shapes, since a body's Bullet shape points at shapes owned by the shape records. The world
  // goes before the solver, broadphase and dispatcher it uses.
  joints_.clear();
  bodyStore_.clear();
  shapeStore_.clear();
  world.reset();
}

// Gives a layer number from 0 to 31, or -1 for a number outside that range or a value that is
// neither a whole number nor a string. 31 is accepted, 32 gives -1.
static int layerFromJson(const Json& j, const Project& project) {
  if (j.is_number_integer()) {
    int v = j.get<int>();
    return v >= 0 && v < 32 ? v : -1;
  }
  if (j.is_string()) return project.layerByName(j.get<std::string>());
  return -1;
}

void WorldImpl::readProjectSettings() {
  const Project& project = engine.project();
  const Json& sec = project.section("physics");
  const std::string file = project.file().empty() ? std::string("project.json") : project.file().string();
  // Without a "physics" section the defaults stay: the initial gravity and a table where every
  // layer collides.
  if (!sec.is_object()) return;
  if (auto it = sec.find("gravity"); it != sec.end()) {
    const Json& g = *it;
    if (g.is_array() && g.size() == 3 && g[0].is_number() && g[1].is_number() && g[2].is_number()) {
      gravity = Vec3(g[0].get<float>(), g[1].get<float>(), g[2].get<float>());
    } else {
      Log::warn(file, ", physics.gravity: expected [x, y, z], using (0, -9.81, 0)");
    }
  }
  if (auto it = sec.find("ignoreLayerPairs"); it != sec.end()) {
    const Json& list = *it;
    if (!list.is_array()) {
      Log::warn(file, ", physics.ignoreLayerPairs: expected a list of [layer, layer] pairs; every layer collides");
      return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
      const Json& e = list[i];
      int a = -1, b = -1;
      if (e.is_array() && e.size() == 2) {
        a = layerFromJson(e[0], project);
        b = layerFromJson(e[1], project);
      }
      if (a < 0 || b < 0) {
        Log::warn(file, ", physics.ignoreLayerPairs[", i, "]: expected [layer, layer] with layer numbers 0..31 or layer names, got ",
                  e.dump(), "; entry skipped");
        continue;
      }
      // An entry [8, 9] clears bit 9 in row 8 and bit 8 in row 9. A bad entry is skipped above
      // with a warning and does not stop the ones after it.
      setLayersCollide(a, b, false);
    }
  }
}

void WorldImpl::setLayersCollide(int a, int b, bool on) {
  // Outside 0..31 the row index would leave the table and the shift would be undefined, so such
  // calls change nothing.
  if (a < 0 || a > 31 || b < 0 || b > 31) return;
  if (on) {
    // Both rows are written so that the table stays symmetric and a lookup gives the same answer
    // in either order.
    collide_[a] |= 1u << b;
    collide_[b] |= 1u << a;
  } else {
    collide_[a] &= ~(1u << b);
    collide_[b] &= ~(1u << a);
  }
  // Pairs already found were filtered with the old table: find them again.
  for (auto& s : ownObjects_) {
    world->removeCollisionObject(s->object.get());
    world->addCollisionObject(s->object.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
  }
  for (auto& b2 : bodyStore_)
    if (b2->inWorld) {
      removeFromWorld(*b2);
      addToWorld(*b2);
    }
}

// ---------------------------------------------------------------------------------------
// Registration

void WorldImpl::queueShape(ShapeRec& s) {
  // The flag keeps a record in the list at most once however many changes come in before the next
  // flush. flushDirty clears it when it takes the list.
  if (s.queued) return;
  s.queued = true;
  dirtyShapes_.push_back(&s);
}

void WorldImpl::queueBody(BodyRec& b) {
  if (b.queued) return;
  b.queued = true;
  dirtyBodies_.push_back(&b);
}

// Makes only the record; nothing reaches Bullet yet. The next flushDirty passes it to homeShape,
// which builds the Bullet shape and finds its body. Records live on the heap, so pointers to them
// stay valid while the store grows.
void WorldImpl::addShape(Collider& c) {
  assert(!c.rec_ && "shape registered twice");
  auto rec = std::make_unique<ShapeRec>();
  rec->collider = &c;
  rec->ref = &c;
  rec->id = nextShapeId_++;
  rec->objRec.shape = rec.get();
  c.rec_ = rec.get();
  queueShape(*rec);
  shapeStore_.push_back(std::move(rec));
}

void WorldImpl::removeShape(Collider& c) {
  ShapeRec* s = c.rec_;
  if (!s) return;
  const bool alive = !c.gameObject().isDestroyed();
  // Contact pairs are dropped and the shape detached while the record is still whole. It must also
  // leave the queue and the woken list before it is freed at the end, or the next flush or step
  // would follow a dangling pointer.
  dropPairsOf(s, alive);
  detachShape(*s);
  if (s->queued) dirtyShapes_.erase(std::remove(dirtyShapes_.begin(), dirtyShapes_.end(), s), dirtyShapes_.end());
  wokenStatics_.erase(std::remove(wokenStatics_.begin(), wokenStatics_.end(), s), wokenStatics_.end());
  c.rec_ = nullptr;
  auto it = std::find_if(shapeStore_.begin(), shapeStore_.end(), [s](const auto& p) { return p.get() == s; });
  assert(it != shapeStore_.end());
  // The last record fills the gap, so removal is cheap but the store does not keep creation order.
  // Query results are sorted by serial for that reason.
  std::swap(*it, shapeStore_.back());
  shapeStore_.pop_back();
}

void WorldImpl::shapeChanged(Collider& c) {
  // A shape that is off has no record. It needs no mark either, as enabling it makes a new record
  // and builds from the current fields.
  if (!c.rec_) return;
  c.rec_->needsBuild = true;
  c.rec_->needsHome = true;
  queueShape(*c.rec_);
}

void WorldImpl::addBody(PhysicsBody& pb) {
  assert(!pb.rec_ && "body registered twice");
  // Written as a negation so that NaN is caught along with zero and negative masses.
  if (!(pb.mass_ > 0.0f)) {
    Log::warn("object \"", pb.gameObject().path(), "\", component \"PhysicsBody\", field \"mass\": must be above 0, got ",
              pb.mass_, "; using 1");
    pb.mass_ = 1.0f;
  }
  auto rec = std::make_unique<BodyRec>();
  rec->body = &pb;
  rec->ref = &pb;
  rec->objRec.kind = ObjKind::Body;
  rec->objRec.body = rec.get();
  // The body's own position in the store, which lets removeBody find it without a search. It has
  // to be updated whenever a record changes place.
  rec->index = bodyStore_.size();
  pb.rec_ = rec.get();
  queueBody(*rec);
  // Shapes below now belong to this body (or stay with a nearer one).
  for (Collider* c : pb.gameObject().getComponentsInChildren<Collider>(true))
    if (c->rec_) {
      c->rec_->needsHome = true;
      queueShape(*c->rec_);
    }
  bodyStore_.push_back(std::move(rec));
  jointsDirty_ = true;
}

void WorldImpl::removeBody(PhysicsBody& pb) {
  BodyRec* b = pb.rec_;
  if (!b) return;
  const bool alive = !pb.gameObject().isDestroyed();
  // The constraints refer to this body's btRigidBody, so they go before it is taken out and freed.
  // The joints stay registered and marked dirty.
  breakJointsOf(*b);
  // Lets go of a shape by hand and not through detachShape, which would rebuild this body for
  // every shape and erase from the list being walked. needsHome then sends the shape to a body
  // higher up, or makes it static, at the next flush.
  auto release = [&](ShapeRec* s) {
    dropPairsOf(s, alive && !s->collider->gameObject().isDestroyed());
    s->owner = nullptr;
    s->child = -1;
    s->needsHome = true;
    queueShape(*s);
  };
  for (ShapeRec* s : b->solids) release(s);
  for (ShapeRec* s : b->triggers) {
    // A trigger's own collision object still carries this body in its record, so it is removed
    // here and made anew by homeShape.
    if (s->object) removeOwn(*s);
    release(s);
  }
  b->solids.clear();
  b->triggers.clear();
  if (b->inWorld) removeFromWorld(*b);
  // A body switched back on (a pooled bullet) starts at rest, with nothing pending.
  pb.velocity_ = pb.angularVelocity_ = Vec3(0.0f);
  pb.pendingForce_ = pb.pendingTorque_ = pb.pendingAngularImpulse_ = Vec3(0.0f);
  pb.hasMoveTarget_ = false;
  if (b->queued) dirtyBodies_.erase(std::remove(dirtyBodies_.begin(), dirtyBodies_.end(), b), dirtyBodies_.end());
  pb.rec_ = nullptr;
  const size_t idx = b->index;
  assert(idx < bodyStore_.size() && bodyStore_[idx].get() == b);
  // Moves the last record into the gap and corrects its index: removing index 1 of 4 puts the
  // record from 3 at 1. The order of bodies is not kept.
  if (idx != bodyStore_.size() - 1) {
    std::swap(bodyStore_[idx], bodyStore_.back());
    bodyStore_[idx]->index = idx;
  }
  bodyStore_.pop_back();
}

void WorldImpl::bodyKindChanged(PhysicsBody& pb) {
  BodyRec* b = pb.rec_;
  // A body that has not been through its first flush has no rigid body yet; rebuildBody will read
  // the current kind when it makes one.
  if (!b || !b->rb) return;
  // Contact pairs and the solver's lists depend on the kind: take it out and put it back.
  const bool wasIn = b->inWorld;
  if (wasIn) removeFromWorld(*b);
  applyMassProps(*b);
  pb.applySettings();
  if (wasIn) addToWorld(*b);
}

void WorldImpl::addJoint(FixedJoint& j) {
  auto rec = std::make_unique<JointRec>();
  rec->joint = &j;
  rec->ref = &j;
  j.rec_ = rec.get();
  joints_.push_back(std::move(rec));
  // Asks the next flushDirty to look at the joints; forming waits until the bodies are in the
  // simulation.
  jointsDirty_ = true;
}

void WorldImpl::removeJoint(FixedJoint& j) {
  JointRec* r = j.rec_;
  if (!r) return;
  // Takes the constraint out of the Bullet world before erasing the record that owns it.
  breakJoint(*r);
  j.rec_ = nullptr;
  joints_.erase(std::remove_if(joints_.begin(), joints_.end(), [r](const auto& p) { return p.get() == r; }), joints_.end());
}

void WorldImpl::jointChanged(FixedJoint& j) {
  if (!j.rec_) return;
  // Breaking first means that formJoint measures the pose again, so the joint holds the bodies as
  // they stand at the next flush and not as they stood before.
  breakJoint(*j.rec_);
  j.rec_->dirty = true;
  jointsDirty_ = true;
}

// ---------------------------------------------------------------------------------------
// Shapes: building and homing

BodyRec* WorldImpl::ownerOf(const Collider& c) const {
  // Starts at the shape's own object and walks up, so the nearest body wins. A body without a
  // record is not registered and is passed over, which lets the shape belong to one farther up.
  for (const GameObject* o = &c.gameObject(); o; o = o->parent()) {
    for (const auto& comp : o->components()) {
      auto* pb = dynamic_cast<PhysicsBody*>(comp.get());
      if (pb && pb->rec_ && !pb->isDestroyed()) return pb->rec_;
    }
  }
  return nullptr;
}

bool WorldImpl::buildShape(ShapeRec& s, Vec3 scale, bool onBody) {
  Collider& c = *s.collider;
  // The triangle shape points into `mesh`, so the shape is freed first.
  s.shape.reset();
  s.mesh.reset();
  // Noted even if the build fails below. A mesh shape with no body and no usable mesh is then not
  // tried, and warned about, again at every flush.
  s.builtScale = scale;
  s.builtConvex = false;
  s.needsBuild = false;
  const float maxScale = std::max({scale.x, scale.y, scale.z});
  switch (c.kind()) {
    case ShapeKind::Box: {
      // Bullet takes half edges: size (2, 1, 4) at scale (1, 2, 0.5) gives (1, 1, 1).
      const Vec3 half = glm::abs(static_cast<BoxShape&>(c).size() * scale) * 0.5f;
      s.shape = std::make_unique<btBoxShape>(toBt(half));
      break;
    }
    case ShapeKind::Sphere:
      s.shape = std::make_unique<btSphereShape>(std::abs(static_cast<SphereShape&>(c).radius()) * maxScale);
      break;
    case ShapeKind::Capsule: {
      auto& cap = static_cast<CapsuleShape&>(c);
      const int axis = static_cast<int>(cap.direction());
      // Length follows the scale along the axis and radius the larger of the other two. Height 2,
      // radius 0.5 along Y at scale (2, 3, 1) gives r = 1, h = 6 and mid = 4. Bullet wants `mid`,
      // the length between the cap centres; a capsule shorter than its two caps gets 0, which is a
      // sphere.
      const float axisScale = scale[axis];
      const float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
      const float r = std::abs(cap.radius()) * across;
      const float h = std::abs(cap.height()) * axisScale;
      const float mid = std::max(h - 2.0f * r, 0.0f);
      if (axis == 0) s.shape = std::make_unique<btCapsuleShapeX>(r, mid);
      else if (axis == 2) s.shape = std::make_unique<btCapsuleShapeZ>(r, mid);
      else s.shape = std::make_unique<btCapsuleShape>(r, mid);
      break;
    }
    case ShapeKind::Mesh: {
      auto& ms = static_cast<MeshShape&>(c);
      const MeshData* data = nullptr;
      for (const auto& comp : c.gameObject().components())
        if (auto* src = dynamic_cast<const MeshSource*>(comp.get())) {
          data = src->meshData();
          // Stops at the first mesh source even when it gives no data; later ones are not tried.
          break;
        }
      if (!data || data->positions.empty()) {
        Log::warn("object \"", c.gameObject().path(), "\", component \"MeshShape\": the object has no mesh; the shape collides with nothing");
        return false;
      }
      bool convex = ms.convex();
      if (!convex && onBody) {
        Log::warn("object \"", c.gameObject().path(), "\", component \"MeshShape\", field \"convex\": a non-convex mesh cannot move with a body; made convex");
        convex = true;
      }
      if (convex) {
        auto hull = std::make_unique<btConvexHullShape>();
        // `false` puts off refreshing the hull's box for every point. recalcLocalAabb does it once
        // at the end, after setMargin because the box includes the margin.
        for (const Vec3& p : data->positions) hull->addPoint(toBt(p * scale), false);
        hull->setMargin(0.01f);
        hull->recalcLocalAabb();
        s.shape = std::move(hull);
        s.builtConvex = true;
      } else {
        if (data->indices.size() < 3) {
          Log::warn("object \"", c.gameObject().path(), "\", component \"MeshShape\": the mesh has no triangles; the shape collides with nothing");
          return false;
        }
        s.mesh = std::make_unique<btTriangleMesh>();
        const auto& pos = data->positions;
        // Leftover indices that do not make a full triangle are ignored: 7 indices give triangles
        // at 0 and 3. A triangle with an index past the positions is skipped. The scale is baked
        // into the points, so a new scale needs a new mesh.
        for (size_t i = 0; i + 2 < data->indices.size(); i += 3) {
          const uint32_t a = data->indices[i], b = data->indices[i + 1], d = data->indices[i + 2];
          if (a >= pos.size() || b >= pos.size() || d >= pos.size()) continue;
          s.mesh->addTriangle(toBt(pos[a] * scale), toBt(pos[b] * scale), toBt(pos[d] * scale), false);
        }
        if (s.mesh->getNumTriangles() == 0) {
          s.mesh.reset();
          return false;
        }
        // The shape does not copy the triangles; `s.mesh` has to live as long as it does. `true`
        // asks for the compact tree.
        s.shape = std::make_unique<btBvhTriangleMeshShape>(s.mesh.get(), true);
      }
      break;
    }
  }
  return s.shape != nullptr;
}

btTransform WorldImpl::shapeWorldTransform(const ShapeRec& s) const {
  const GameObject& o = s.collider->gameObject();
  const Quat r = o.rotation();
  // Uses the signed scale, unlike the shape's size, so on a mirrored object the offset moves to
  // the mirrored side.
  const Vec3 off = s.collider->center() * o.lossyScale();
  // A solid on a body takes its pose from the simulation, as its object may be showing an
  // interpolated pose. Static shapes and triggers have their own collision object and follow their
  // game object instead.
  if (s.owner && !s.object && s.owner->rb) {
    const btTransform& body = s.owner->rb->getWorldTransform();
    if (s.owner->compound && s.child >= 0 && s.child < s.owner->compound->getNumChildShapes())
      return body * s.owner->compound->getChildTransform(s.child);
    return body;
  }
  return toBt(o.position() + r * off, r);
}

// The shape's pose in the body's axes, for a compound child. Distances stay in world metres, since
// Bullet bodies carry no scale. With an unrotated body at (10, 0, 0) and a shape's object at (10,
// 2, 0), center (0, 0.5, 0) and scale 2, the child sits at (0, 3, 0).
static btTransform shapeInBody(const ShapeRec& s, const BodyRec& b) {
  const GameObject& so = s.collider->gameObject();
  const GameObject& bo = b.body->gameObject();
  const Vec3 off = s.collider->center() * so.lossyScale();
  if (&so == &bo) return toBt(off, identityQuat());
  const Quat inv = glm::inverse(bo.rotation());
  const Quat rel = glm::normalize(inv * so.rotation());
  const Vec3 relPos = inv * (so.position() - bo.position());
  return toBt(relPos + rel * off, rel);
}

void WorldImpl::removeOwn(ShapeRec& s) {
  if (!s.object) return;
  // Bullet holds a plain pointer to the object, so it leaves the world before it is freed. The
  // last entry of ownObjects_ then fills the gap and gets its new index.
  world->removeCollisionObject(s.object.get());
  s.object.reset();
  const size_t idx = s.ownIndex;
  if (idx < ownObjects_.size() && ownObjects_[idx] == &s) {
    if (idx != ownObjects_.size() - 1) {
      ownObjects_[idx] = ownObjects_.back();
      ownObjects_[idx]->ownIndex = idx;
    }
    ownObjects_.pop_back();
  }
  s.ownIndex = SIZE_MAX;
}

void WorldImpl::detachShape(ShapeRec& s) {
  removeOwn(s);
  BodyRec* b = s.owner;
  if (!b) return;
  s.owner = nullptr;
  auto drop = [&](std::vector<ShapeRec*>& l) { l.erase(std::remove(l.begin(), l.end(), &s), l.end()); };
  drop(b->triggers);
  const size_t before = b->solids.size();
  drop(b->solids);
  s.child = -1;
  // Losing a trigger leaves the body's Bullet shape as it was, so this is needed for solids alone.
  if (b->solids.size() != before) {
    // The body's Bullet shape still points at this one: rebuild it before anything else
    // reads it.
    b->shapesDirty = true;
    // An object being destroyed is not worth a new shape: its body leaves the world, so nothing
    // reads the old shape, and is queued.
    if (b->body->gameObject().isDestroyed()) {
      if (b->inWorld) removeFromWorld(*b);
      queueBody(*b);
    } else {
      rebuildBody(*b);
    }
  }
}

void WorldImpl::attachOwn(ShapeRec& s) {
  GameObject& o = s.collider->gameObject();
  // Created before shapeWorldTransform is called: that function tells by `s.object` that a trigger
  // under a body follows its own object and not the rigid body.
  s.object = std::make_unique<btCollisionObject>();
  s.object->setCollisionShape(s.shape.get());
  s.object->setFriction(kFriction);
  s.object->setWorldTransform(shapeWorldTransform(s));
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  // Overlaps are still found, but the solver does not push anything apart.
  if (s.collider->isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  s.object->setCollisionFlags(flags);
  s.objRec.kind = s.collider->isTrigger() ? ObjKind::Trigger : ObjKind::Static;
  s.objRec.shape = &s;
  s.objRec.body = s.owner;
  s.objRec.layer = o.layer();
  // Must be set before addCollisionObject, because the pair filter reads the record through this
  // pointer while the object is being added.
  s.object->setUserPointer(&s.objRec);
  s.lastMatrix = o.localToWorld();
  world->addCollisionObject(s.object.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
  // Things that never move wake nothing and are only looked at by awake bodies.
  const bool awake = s.owner && s.owner->rb && s.owner->rb->isActive();
  s.object->forceActivationState(awake ? ACTIVE_TAG : ISLAND_SLEEPING);
  s.ownIndex = ownObjects_.size();
  ownObjects_.push_back(&s);
}

void WorldImpl::homeShape(ShapeRec& s) {
  Collider& c = *s.collider;
  BodyRec* owner = ownerOf(c);
  // Triggers stay out of the body's shape: the no-response flag belongs to a whole collision
  // object, so they need one of their own.
  const bool onBody = owner && !c.isTrigger();
  const Vec3 scale = absScale(c.gameObject());
  // The last case is a static triangle mesh that has come under a body: it has to be built again
  // as a hull.
  const bool rebuild = s.needsBuild || scale != s.builtScale ||
                       (c.kind() == ShapeKind::Mesh && onBody && !s.builtConvex);
  if (!rebuild && !s.needsHome && owner == s.owner) return;
  // Building frees the old Bullet shape, so the body or collision object pointing at it must let
  // go first.
  detachShape(s);
  if (rebuild || !s.shape) buildShape(s, scale, onBody);
  s.needsHome = false;
  if (!s.shape) return;
  if (onBody) {
    s.owner = owner;
    // The body is not rebuilt here but queued, so several shapes arriving in one flush cost one
    // rebuild.
    owner->solids.push_back(&s);
    owner->shapesDirty = true;
    queueBody(*owner);
  } else {
    s.owner = owner;
    if (owner) owner->triggers.push_back(&s);
    attachOwn(s);
  }
}

// ---------------------------------------------------------------------------------------
// Bodies

void WorldImpl::addToWorld(BodyRec& b) {
  if (b.inWorld || !b.rb) return;
  // Copied before the body is added, since the pair filter reads the layer from the record.
  b.objRec.layer = b.body->gameObject().layer();
  world->addRigidBody(b.rb.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
  b.inWorld = true;
  b.kinematicInWorld = b.body->isKinematic_;
}

void WorldImpl::removeFromWorld(BodyRec& b) {
  if (!b.inWorld) return;
  world->removeRigidBody(b.rb.get());
  b.inWorld = false;
}

void WorldImpl::applyMassProps(BodyRec& b) {
  btRigidBody& rb = *b.rb;
  PhysicsBody& pb = *b.body;
  if (pb.isKinematic_) {
    // Mass 0 makes Bullet mark the body as static, which is why the next line clears that flag
    // after setting the kinematic one.
    rb.setMassProps(0, btVector3(0, 0, 0));
    rb.setCollisionFlags((rb.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) & ~btCollisionObject::CF_STATIC_OBJECT);
    rb.forceActivationState(DISABLE_DEACTIVATION);
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
  } else {
    btVector3 inertia(0, 0, 0);
    const btCollisionShape* shape = rb.getCollisionShape();
    if (b.solids.empty() || !shape) {
      // A body without solids has no shape to work its inertia out from. A cube of edge 1 has m /
      // 6 about each axis, so mass 3 gives 0.5.
      const float i = pb.mass_ / 6.0f;  // a unit cube
      inertia = btVector3(i, i, i);
    } else {
      shape->calculateLocalInertia(pb.mass_, inertia);
    }
    rb.setMassProps(pb.mass_, inertia);
    rb.setCollisionFlags(rb.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT));
    // Undoes the never-sleep state left over from a time as kinematic body; otherwise the body
    // could not fall asleep again.
    if (rb.getActivationState() == DISABLE_DEACTIVATION) rb.forceActivationState(ACTIVE_TAG);
    rb.activate(true);
  }
  rb.updateInertiaTensor();
  // Fast small bodies (bullets) would pass through thin walls in one step.
  btVector3 mn, mx;
  rb.getCollisionShape()->getAabb(btTransform::getIdentity(), mn, mx);
  const btVector3 ext = mx - mn;
  const float smallest = std::max(0.0f, float(std::min({ext.x(), ext.y(), ext.z()})));
  if (!b.solids.empty() && smallest > 0.0f) {
    // Bullet sweeps a sphere along the path once the body moves farther than the threshold in one
    // step. A box of 0.2 x 0.2 x 1 gets a threshold of 0.1 m and a sphere of radius 0.08 m; at a
    // step of 0.02 s that starts above 5 m/s. A threshold of 0 turns it off.
    rb.setCcdMotionThreshold(smallest * 0.5f);
    rb.setCcdSweptSphereRadius(smallest * 0.4f);
  } else {
    rb.setCcdMotionThreshold(0);
  }
}

void WorldImpl::rebuildBody(BodyRec& b) {
  PhysicsBody& pb = *b.body;
  GameObject& o = pb.gameObject();
  const bool wasIn = b.inWorld;
  // Bullet's pairs and box for the body belong to the old shape, so it goes out before the change
  // and comes back at the end.
  if (wasIn) removeFromWorld(b);
  // Pick the Bullet shape: one shape at the object's origin is used as it is, anything
  // else goes into a compound.
  std::unique_ptr<btCompoundShape> oldCompound = std::move(b.compound);
  btCollisionShape* shape = nullptr;
  // A single shape on a child object or with an offset still needs the compound, as a rigid body
  // has no offset for its shape.
  if (b.solids.size() == 1 && &b.solids[0]->collider->gameObject() == &o &&
      b.solids[0]->collider->center() == Vec3(0.0f)) {
    shape = b.solids[0]->shape.get();
    b.solids[0]->child = 0;
  } else if (!b.solids.empty()) {
    b.compound = std::make_unique<btCompoundShape>(true, int(b.solids.size()));
    for (size_t i = 0; i < b.solids.size(); ++i) {
      b.compound->addChildShape(shapeInBody(*b.solids[i], b), b.solids[i]->shape.get());
      b.solids[i]->child = int(i);
    }
    shape = b.compound.get();
  } else {
    // Bullet needs some shape even when the body has no solids; the empty one is made once and
    // kept.
    if (!b.empty) b.empty = std::make_unique<btEmptyShape>();
    shape = b.empty.get();
  }
  if (!b.rb) {
    // No motion state is given: poses are passed by hand in syncBodies and writeBack. The inertia
    // here is a stopgap that applyMassProps replaces.
    btRigidBody::btRigidBodyConstructionInfo info(pb.mass_, nullptr, shape, btVector3(1, 1, 1));
    info.m_linearSleepingThreshold = kSleepLinear;
    info.m_angularSleepingThreshold = kSleepAngular;
    info.m_friction = kFriction;
    b.rb = std::make_unique<btRigidBody>(info);
    b.rb->setUserPointer(&b.objRec);
    const btTransform t = toBt(o.position(), o.rotation());
    b.rb->setWorldTransform(t);
    b.rb->setInterpolationWorldTransform(t);
    b.lastLocalPos = o.localPosition();
    b.lastLocalRot = o.localRotation();
    b.lastLocalScale = o.localScale();
    b.prevPos = b.currPos = o.position();
    b.prevRot = b.currRot = o.rotation();
    applyMassProps(b);
    pb.applySettings();
    if (!pb.isKinematic_) {
      // Velocities set before the rigid body existed are handed over now, with locked axes zeroed
      // by the factors. The waiting angular impulse comes after applyMassProps because its effect
      // depends on the inertia.
      b.rb->setLinearVelocity(toBt(pb.velocity_) * b.rb->getLinearFactor());
      b.rb->setAngularVelocity(toBt(pb.angularVelocity_) * b.rb->getAngularFactor());
      if (pb.pendingAngularImpulse_ != Vec3(0.0f)) b.rb->applyTorqueImpulse(toBt(pb.pendingAngularImpulse_));
    }
    pb.pendingAngularImpulse_ = Vec3(0.0f);
  } else {
    b.rb->setCollisionShape(shape);
    applyMassProps(b);
  }
  b.shapesDirty = false;
  addToWorld(b);
  // A joint may have been waiting for this body to come into the simulation, so the joints are
  // looked at again.
  jointsDirty_ = true;
  (void)oldCompound;  // freed now that nothing points at it
}

// ---------------------------------------------------------------------------------------
// Joints

void WorldImpl::breakJoint(JointRec& j) {
  if (j.constraint) {
    world->removeConstraint(j.constraint.get());
    j.constraint.reset();
  }
  j.a = j.b = nullptr;
  // Lets formJoint try again, but flushDirty gets there only once jointsDirty_ is set as well;
  // that is left to the callers.
  j.dirty = true;
}

void WorldImpl::breakJointsOf(BodyRec& b) {
  for (auto& j : joints_)
    if (j->a == &b || j->b == &b) breakJoint(*j);
  jointsDirty_ = true;
}

void WorldImpl::formJoint(JointRec& j) {
  FixedJoint& fj = *j.joint;
  auto* pa = fj.gameObject().getComponent<PhysicsBody>();
  BodyRec* a = pa ? pa->rec_ : nullptr;
  // Returns with `dirty` still set. rebuildBody raises jointsDirty_ when a body comes in, and the
  // joint is tried again then.
  if (!a || !a->rb || !a->inWorld) return;
  BodyRec* b = nullptr;
  // An id with nothing behind it is a body that has gone; no id at all means the joint holds to
  // the world. The two must not be mixed up, or losing the other body would pin this one in place.
  if (fj.connectedBody_.id()) {
    PhysicsBody* pbB = fj.connectedBody_.get();
    if (!pbB) {
      j.dirty = false;  // the other body is gone: the joint holds nothing
      return;
    }
    b = pbB->rec_;
    if (!b || !b->rb || !b->inWorld) return;  // it comes into the simulation later
    if (b == a) {
      Log::warn("object \"", fj.gameObject().path(), "\", component \"FixedJoint\": connected to its own body; ignored");
      j.dirty = false;
      return;
    }
  }
  const btTransform ta = a->rb->getWorldTransform();
  btTransform frameA = btTransform::getIdentity();
  if (b) {
    // The joint sits at a's origin, so its frame in b is a's pose seen from b. Unrotated, with a
    // at (3, 0, 0) and b at (1, 0, 0), that is (2, 0, 0).
    const btTransform frameB = b->rb->getWorldTransform().inverse() * ta;
    j.constraint = std::make_unique<btFixedConstraint>(*a->rb, *b->rb, frameA, frameB);
  } else {
    j.constraint = std::make_unique<btFixedConstraint>(*a->rb, btTypedConstraint::getFixedBody(), frameA, ta);
  }
  // `true` turns off collisions between the two linked bodies.
  world->addConstraint(j.constraint.get(), true);
  a->rb->activate(true);
  if (b) b->rb->activate(true);
  j.a = a;
  j.b = b;
  j.dirty = false;
}

// ---------------------------------------------------------------------------------------
// The step

void WorldImpl::flushForQuery() const {
  // `flushing_` stops a query made during a flush from starting another one inside it. With
  // nothing queued a query costs just these tests.
  if (flushing_ || (dirtyShapes_.empty() && dirtyBodies_.empty() && !jointsDirty_)) return;
  const_cast<WorldImpl*>(this)->flushDirty();
}

void WorldImpl::setGravity(Vec3 g) {
  gravity = g;
  world->setGravity(toBt(g));
  for (auto& b : bodyStore_)
    if (b->rb) {
      b->body->applySettings();
      // A sleeping body would not notice the new gravity and would stay where it came to rest.
      if (!b->body->isKinematic_) b->rb->activate(true);
    }
}

void WorldImpl::flushDirty() {
  // A re-parented object may move shapes to another body (or off one): home them all again;
  // shapes whose owner did not change cost a walk up their parents and nothing more.
  if (engine.world().hierarchyVersion() != seenHierarchy_) {
    seenHierarchy_ = engine.world().hierarchyVersion();
    for (auto& s : shapeStore_) queueShape(*s);
  }
  flushing_ = true;
  // Shapes first find their body (new bodies were queued and are built below), then each
  // body whose set of shapes changed gets its Bullet shape and mass.
  for (size_t guard = 0; guard < 4 && (!dirtyShapes_.empty() || !dirtyBodies_.empty()); ++guard) {
    // The lists are taken out before they are walked, because homing a shape queues its body and
    // may change them. Flags are cleared first so that new requests land in the fresh lists for
    // the next round. After four rounds the rest waits for the next flush.
    auto shapes = std::move(dirtyShapes_);
    dirtyShapes_.clear();
    for (ShapeRec* s : shapes) s->queued = false;
    for (ShapeRec* s : shapes) homeShape(*s);
    auto bodies = std::move(dirtyBodies_);
    dirtyBodies_.clear();
    for (BodyRec* b : bodies) b->queued = false;
    for (BodyRec* b : bodies)
      if (!b->rb || b->shapesDirty || !b->inWorld) rebuildBody(*b);
  }
  if (jointsDirty_) {
    // Joints come last because forming needs both bodies built and in the world. The flag is
    // lowered first; a joint that cannot form yet keeps its own `dirty` mark.
    jointsDirty_ = false;
    for (auto& j : joints_)
      if (j->dirty) formJoint(*j);
  }
  flushing_ = false;
}

void WorldImpl::syncBodies(float dt) {
  for (auto& up : bodyStore_) {
    BodyRec& b = *up;
    if (!b.inWorld) continue;
    PhysicsBody& pb = *b.body;
    GameObject& o = pb.gameObject();
    btRigidBody& rb = *b.rb;
    if (o.layer() != b.objRec.layer) {
      removeFromWorld(b);
      addToWorld(b);
    }
    // Compared with the local pose that the physics itself last wrote or read, so its own writes
    // do not count as moves by game code. A parent moving alone does not count either.
    const bool moved = o.localPosition() != b.lastLocalPos || o.localRotation() != b.lastLocalRot;
    if (o.localScale() != b.lastLocalScale) {
      b.lastLocalScale = o.localScale();
      // Queued only: flushDirty has already run in this step, so the new size takes effect at the
      // next flush.
      for (ShapeRec* s : b.solids) queueShape(*s);
      for (ShapeRec* s : b.triggers) queueShape(*s);
    }
    if (pb.isKinematic_) {
      btTransform now = rb.getWorldTransform();
      if (pb.hasMoveTarget_) {
        const btTransform target = toBt(pb.movePos_, pb.moveRot_);
        // The velocity that covers the way to the target in one step: from x = 1 to 1.1 in 0.02 s
        // is 5 m/s.
        rb.setLinearVelocity((target.getOrigin() - now.getOrigin()) / dt);
        const btQuaternion dq = target.getRotation() * now.getRotation().inverse();
        const btScalar angle = dq.getAngle();
        btVector3 axis = dq.getAxis();
        // Takes the short way round: a turn of 350 degrees becomes -10. A tiny angle has no usable
        // axis and gives zero.
        rb.setAngularVelocity(angle > SIMD_EPSILON ? axis * (angle > SIMD_PI ? angle - SIMD_2_PI : angle) / dt : btVector3(0, 0, 0));
        rb.setWorldTransform(target);
        rb.setInterpolationWorldTransform(target);
      } else {
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
        // Kinematic bodies often sit on animated bones: follow the world pose, which also
        // changes when only a parent moved.
        const Mat4& m = o.localToWorld();
        if (m != b.lastMatrix) {
          b.lastMatrix = m;
          const btTransform t = toBt(o.position(), o.rotation());
          rb.setWorldTransform(t);
          rb.setInterpolationWorldTransform(t);
        }
      }
      b.preStepVelocity = toTs(rb.getLinearVelocity());
    } else {
      if (moved) {
        // Game code placed the object: the body jumps there, keeping its velocity.
        const btTransform t = toBt(o.position(), o.rotation());
        rb.setWorldTransform(t);
        rb.setInterpolationWorldTransform(t);
        rb.activate(true);
        b.lastLocalPos = o.localPosition();
        b.lastLocalRot = o.localRotation();
        // Both ends of the interpolation move to the new place, so the body is not shown sliding
        // there from the old one.
        b.prevPos = b.currPos = o.position();
        b.prevRot = b.currRot = o.rotation();
      }
      if (pb.pendingForce_ != Vec3(0.0f)) {
        rb.applyCentralForce(toBt(pb.pendingForce_));
        rb.activate(true);
      }
      if (pb.pendingTorque_ != Vec3(0.0f)) {
        rb.applyTorque(toBt(pb.pendingTorque_));
        rb.activate(true);
      }
      // Read after placement and before the simulation, so it is the speed from before the solver
      // changes it in a contact.
      b.preStepVelocity = toTs(rb.getLinearVelocity());
      if (pb.interpolation_ != Interpolation::None) {
        // The last result becomes the starting point; writeBack fills in the new end after the
        // step.
        b.prevPos = b.currPos;
        b.prevRot = b.currRot;
      }
    }
    // Cleared for kinematic bodies too, so that nothing has built up when one is switched to
    // dynamic.
    pb.pendingForce_ = Vec3(0.0f);
    pb.pendingTorque_ = Vec3(0.0f);
  }
}

void WorldImpl::syncOwnObjects() {
  for (size_t i = 0; i < ownObjects_.size(); ++i) {
    ShapeRec& s = *ownObjects_[i];
    GameObject& o = s.collider->gameObject();
    if (o.layer() != s.objRec.layer) {
      s.objRec.layer = o.layer();
      // Taken out and added back so that the pair filter sees the new layer.
      world->removeCollisionObject(s.object.get());
      world->addCollisionObject(s.object.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
    }
    const Mat4& m = o.localToWorld();
    if (m != s.lastMatrix) {
      s.lastMatrix = m;
      if (absScale(o) != s.builtScale) {
        // The shape is queued and not rebuilt on the spot, because homing it would change
        // ownObjects_ during this loop.
        queueShape(s);  // rebuilt at the next step at its new size
        s.needsBuild = true;
      }
      s.object->setWorldTransform(shapeWorldTransform(s));
      // The world does not refresh the boxes of resting objects by itself, so a moved one needs
      // this for pairs and queries to find it at its new place.
      world->updateSingleAabb(s.object.get());
      if (!s.owner && s.object->getActivationState() == ISLAND_SLEEPING) {
        // A static shape that moved is looked at against sleeping bodies for this step.
        s.object->forceActivationState(ACTIVE_TAG);
        wokenStatics_.push_back(&s);
      }
    }
    if (s.owner && s.owner->rb) {
      // A trigger on a body sleeps and wakes with it.
      const int want = s.owner->rb->isActive() ? ACTIVE_TAG : ISLAND_SLEEPING;
      if (s.object->getActivationState() != want) s.object->forceActivationState(want);
    }
  }
}

void WorldImpl::writeBack() {
  for (auto& up : bodyStore_) {
    BodyRec& b = *up;
    if (!b.inWorld) continue;
    PhysicsBody& pb = *b.body;
    GameObject& o = pb.gameObject();
    if (pb.isKinematic_) {
      // Without a move target a kinematic body follows its object, so there is nothing to write
      // back.
      if (!pb.hasMoveTarget_) continue;
      pb.hasMoveTarget_ = false;
      o.setPositionAndRotation(pb.movePos_, pb.moveRot_);
    } else {
      if (!b.rb->isActive()) {
        // A sleeping body has no new pose. Making both ends equal lets the interpolation settle on
        // the last one.
        b.prevPos = b.currPos;
        b.prevRot = b.currRot;
        continue;
      }
      const btTransform& t = b.rb->getWorldTransform();
      const Vec3 p = toTs(t.getOrigin());
      const Quat q = toTs(t.getRotation());
      o.setPositionAndRotation(p, q);
      b.currPos = p;
      b.currRot = q;
    }
    // Read back from the object after the write, so that the next syncBodies compares like with
    // like and does not take this for a move by game code.
    b.lastLocalPos = o.localPosition();
    b.lastLocalRot = o.localRotation();
  }
}

void WorldImpl::showInterpolated() {
  const Time& time = engine.time();
  const float dt = time.fixedDeltaTime();
  // Time passed since the last fixed step, held between nothing and one whole step.
  const float ahead = std::clamp(float(time.time() - time.fixedTime()), 0.0f, dt);
  for (auto& up : bodyStore_) {
    BodyRec& b = *up;
    PhysicsBody& pb = *b.body;
    if (!b.inWorld || pb.isKinematic_ || pb.interpolation_ == Interpolation::None) continue;
    GameObject& o = pb.gameObject();
    // Game code placed it since the step: that wins, and the next step teleports the body.
    if (o.localPosition() != b.lastLocalPos || o.localRotation() != b.lastLocalRot) continue;
    Vec3 p;
    Quat q;
    if (pb.interpolation_ == Interpolation::Interpolate) {
      // With a step of 0.02 s and 0.005 s passed, alpha is 0.25: a quarter of the way from the
      // previous pose to the current one. The shown pose therefore trails the simulation.
      const float alpha = dt > 0 ? ahead / dt : 1.0f;
      p = glm::mix(b.prevPos, b.currPos, alpha);
      q = glm::slerp(b.prevRot, b.currRot, alpha);
    } else {
      p = b.currPos + toTs(b.rb->getLinearVelocity()) * ahead;
      const Vec3 w = toTs(b.rb->getAngularVelocity());
      const float speed = glm::length(w);
      // Below this speed the axis w / speed would be useless or a division by zero, so the
      // rotation stays as it is.
      q = speed > 1e-6f ? glm::normalize(glm::angleAxis(speed * ahead, w / speed) * b.currRot) : b.currRot;
    }
    o.setPositionAndRotation(p, q);
    // The shown pose is noted as our own write; otherwise the next step would take it for a
    // teleport and put the body there.
    b.lastLocalPos = o.localPosition();
    b.lastLocalRot = o.localRotation();
  }
}

// The order matters: shapes, bodies and joints must exist before poses and forces are handed over,
// and contacts are read from the finished step before the woken static shapes go back to sleep.
// Reporting comes last, when the step's own lists are settled again.
void WorldImpl::step(float dt) {
  flushDirty();
  syncBodies(dt);
  syncOwnObjects();
  // With 0 substeps Bullet takes one step of exactly `dt` and keeps no time left over.
  world->stepSimulation(dt, 0);
  ++steps;
  writeBack();
  gatherContacts();
  for (ShapeRec* s : wokenStatics_)
    if (s->object) s->object->forceActivationState(ISLAND_SLEEPING);
  wokenStatics_.clear();
  reportContacts();
}

}  // namespace ts::physics_detail
