#pragma once
// Inside the physics module only: the records that tie components to Bullet objects and
// the world's working state. Game code never includes this header.

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/engine.h"
#include "platform/physics/body.h"
#include "platform/physics/joints.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/shapes.h"

namespace ts::physics_detail {

inline btVector3 toBt(Vec3 v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 toTs(const btVector3& v) { return Vec3(float(v.x()), float(v.y()), float(v.z())); }
inline btQuaternion toBt(Quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat toTs(const btQuaternion& q) { return Quat(float(q.w()), float(q.x()), float(q.y()), float(q.z())); }
inline btTransform toBt(Vec3 p, Quat q) { return btTransform(toBt(q), toBt(p)); }

// Bullet multiplies velocity by (1 - d)^dt each step: d = 1 - e^-rate gives e^(-rate t).
inline float dampingFor(float perSecond) {
  const float d = 1.0f - std::exp(-std::max(perSecond, 0.0f));
  return std::clamp(d, 0.0f, 1.0f);
}

struct BodyRec;
struct ShapeRec;

enum class ObjKind : uint8_t { Static, Trigger, Body };

// What a Bullet collision object stands for (its user pointer).
struct ObjRec {
  ObjKind kind = ObjKind::Static;
  ShapeRec* shape = nullptr;  // Static and Trigger objects, and bodies made of one shape
  BodyRec* body = nullptr;    // Body objects, and triggers that ride on a body
  int layer = 0;
  bool moving() const { return body != nullptr; }
  bool dynamic() const;
  bool trigger() const { return kind == ObjKind::Trigger; }
};

struct ShapeRec {
  Collider* collider = nullptr;
  Ref<Collider> ref;
  uint32_t id = 0;  // pair keys
  // The built shape, in metres, with the object's scale baked in. Null: nothing to
  // collide with (a mesh shape without a mesh).
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleMesh> mesh;   // triangle data of a non-convex mesh shape
  Vec3 builtScale{0.0f};
  bool builtConvex = false;
  bool needsBuild = true;   // size fields or scale changed
  bool needsHome = true;    // owner may have changed
  bool queued = false;      // in WorldImpl::dirtyShapes_
  BodyRec* owner = nullptr; // the body it rides on, if any
  int child = -1;           // index in the owner's compound (solid shapes)
  // Static and trigger shapes have a collision object of their own.
  std::unique_ptr<btCollisionObject> object;
  ObjRec objRec;
  Mat4 lastMatrix{0.0f};    // object's world matrix at the last sync
  bool activeForStep = false;  // a moved static shape woken for one step
  size_t ownIndex = SIZE_MAX;  // slot in WorldImpl::ownObjects_
};

struct BodyRec {
  PhysicsBody* body = nullptr;
  Ref<PhysicsBody> ref;
  std::unique_ptr<btRigidBody> rb;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btEmptyShape> empty;
  ObjRec objRec;
  std::vector<ShapeRec*> solids;    // compound child order
  std::vector<ShapeRec*> triggers;  // triggers riding on it
  bool shapesDirty = true;
  bool inWorld = false;
  bool kinematicInWorld = false;
  bool queued = false;
  // Object pose as this layer last left it (a difference means game code moved it).
  Vec3 lastLocalPos{0.0f};
  Quat lastLocalRot = identityQuat();
  Vec3 lastLocalScale{1.0f};
  Mat4 lastMatrix{0.0f};  // kinematic bodies follow their object's world pose
  // Poses of the last two steps, for interpolation.
  Vec3 prevPos{0.0f}, currPos{0.0f};
  Quat prevRot = identityQuat(), currRot = identityQuat();
  Vec3 preStepVelocity{0.0f};
  size_t index = SIZE_MAX;  // slot in WorldImpl::bodies_
};

struct JointRec {
  FixedJoint* joint = nullptr;
  Ref<FixedJoint> ref;
  std::unique_ptr<btFixedConstraint> constraint;
  BodyRec* a = nullptr;
  BodyRec* b = nullptr;
  bool dirty = true;
};

// A touching pair of shapes (a has the smaller id).
struct Pair {
  ShapeRec* a = nullptr;
  ShapeRec* b = nullptr;
  bool trigger = false;
  int64_t lastSeen = 0;
  int64_t since = 0;
};

enum class EventKind : uint8_t { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter, CollisionExit };

struct ContactEvent {
  EventKind kind;
  Ref<Collider> a, b;
  Collision forA, forB;  // collisions only
};

class WorldImpl {
 public:
  WorldImpl(Engine& engine, PhysicsWorld& face);
  ~WorldImpl();

  // ---- Registration (from the components' enable and disable steps) ----
  void addShape(Collider& c);
  void removeShape(Collider& c);
  void shapeChanged(Collider& c);
  void addBody(PhysicsBody& b);
  void removeBody(PhysicsBody& b);
  void bodyKindChanged(PhysicsBody& b);
  void addJoint(FixedJoint& j);
  void removeJoint(FixedJoint& j);
  void jointChanged(FixedJoint& j);

  // ---- Steps ----
  void step(float dt);
  void showInterpolated();
  // Brings in shapes and bodies added since the last step, so queries see them.
  void flushForQuery() const;
  void setGravity(Vec3 g);
  int bodyCount() const { return int(bodyStore_.size()); }
  int shapeCount() const { return int(shapeStore_.size()); }

  // ---- Reading state ----
  BodyRec* ownerOf(const Collider& c) const;
  ShapeBounds boundsOf(const Collider& c) const;
  btTransform shapeWorldTransform(const ShapeRec& s) const;
  ShapeRec* shapeOf(const btCollisionObject* co, int childIndex) const;
  const btCollisionObject* objectOf(const ShapeRec& s) const;

  // ---- Queries (queries.cpp) ----
  // `ignore`: shapes on that object or under it are not seen.
  std::vector<RayHit> ray(Vec3 origin, Vec3 dir, float maxDist, LayerMask mask, QueryTriggers trig,
                          bool all, const GameObject* ignore = nullptr) const;
  std::vector<Collider*> overlap(Vec3 c, float r, LayerMask mask, QueryTriggers trig) const;
  std::vector<RayHit> sweep(Vec3 origin, float r, Vec3 dir, float maxDist, LayerMask mask,
                            QueryTriggers trig, bool all) const;
  bool accepts(const ShapeRec* s, LayerMask mask, QueryTriggers trig) const;
  void debugLines(std::vector<DebugLine>& out) const;

  bool layersCollide(int a, int b) const { return (collide_[a & 31] >> (b & 31)) & 1u; }
  void setLayersCollide(int a, int b, bool on);
  void readProjectSettings();

  Engine& engine;
  PhysicsWorld& face;
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  std::unique_ptr<btOverlapFilterCallback> filter;
  Vec3 gravity{0.0f, -9.81f, 0.0f};
  int64_t steps = 0;

 private:
  void flushDirty();
  void homeShape(ShapeRec& s);
  bool buildShape(ShapeRec& s, Vec3 scale, bool onBody);
  void detachShape(ShapeRec& s);
  void attachOwn(ShapeRec& s);
  void rebuildBody(BodyRec& b);
  void addToWorld(BodyRec& b);
  void removeFromWorld(BodyRec& b);
  void applyMassProps(BodyRec& b);
  void formJoint(JointRec& j);
  void breakJoint(JointRec& j);
  void breakJointsOf(BodyRec& b);
  void syncBodies(float dt);
  void syncOwnObjects();
  void writeBack();
  // ---- Contacts (contacts.cpp) ----
  void gatherContacts();
  // Delivers the exits owed since the last step, then this step's events.
  void reportContacts();
  void touch(ShapeRec* s0, ShapeRec* s1, bool trigger, const btPersistentManifold* m);
  void dropPairsOf(ShapeRec* s, bool notify);
  void dispatch(std::vector<ContactEvent>& events);
  // The exit call owed for a pair that came apart (or lost a shape).
  ContactEvent exitEvent(const Pair& p) const;
  Collision makeCollision(ShapeRec* self, ShapeRec* other, const btPersistentManifold* m, bool selfIsBody0) const;
  Vec3 preStepVelocityOf(const ShapeRec* s) const;
  void queueShape(ShapeRec& s);
  void queueBody(BodyRec& b);
  void removeOwn(ShapeRec& s);

  std::vector<std::unique_ptr<ShapeRec>> shapeStore_;
  uint64_t seenHierarchy_ = 0;  // World::hierarchyVersion at the last homing of shapes
  std::vector<std::unique_ptr<BodyRec>> bodyStore_;
  std::vector<std::unique_ptr<JointRec>> joints_;
  std::vector<ShapeRec*> ownObjects_;    // shapes with a collision object of their own
  std::vector<ShapeRec*> dirtyShapes_;
  std::vector<BodyRec*> dirtyBodies_;
  std::vector<ShapeRec*> wokenStatics_;
  std::unordered_map<uint64_t, Pair> pairs_;
  std::vector<ContactEvent> pendingExits_;
  std::vector<ContactEvent> events_;
  uint32_t nextShapeId_ = 1;
  uint32_t collide_[32];
  bool jointsDirty_ = false;
  bool flushing_ = false;
};

// The impl behind a component's world pointer.
WorldImpl& implOf(PhysicsWorld& w);

}  // namespace ts::physics_detail
