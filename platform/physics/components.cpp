// The physics components' own operations, the world's public face and registration.

#include <cassert>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/physics/physics.h"
#include "platform/physics/world_impl.h"

namespace ts {

using physics_detail::implOf;
using physics_detail::toBt;
using physics_detail::toTs;

// ---------------------------------------------------------------------------------------
// Shapes

bool ShapeBounds::contains(Vec3 p) const {
  // Both ends of each axis count as inside, so a point lying exactly on a face is contained. With
  // a box from 0 to 2 on x, p.x = 2 passes and p.x = 2.001 does not.
  const Vec3 lo = min(), hi = max();
  return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
}

namespace {
// Counts up by one for each collider built and is never wound back, so a serial is not reused
// after its collider dies. The first one handed out is 1.
uint64_t g_nextShapeSerial = 1;
}

Collider::Collider() : serial_(g_nextShapeSerial++) {}

// Covers a collider destroyed while it is still registered. After onDisable world_ is null, so the
// shape is not removed a second time.
Collider::~Collider() {
  if (rec_ && world_) implOf(*world_).removeShape(*this);
}

// The world is looked up here and nowhere else, so a collider enabled while the engine has no
// PhysicsWorld stays outside the simulation until it is enabled again.
void Collider::onEnable() {
  world_ = engine().system<PhysicsWorld>();
  if (world_) implOf(*world_).addShape(*this);
}

void Collider::onDisable() {
  // Removal has to come before world_ is cleared, since the pointer is the only way from here to
  // the world.
  if (world_) implOf(*world_).removeShape(*this);
  world_ = nullptr;
}

// Common end of the shape setters. They store the new value first, because the world is handed the
// collider itself and not the value. Without a world the value just stays in the field, where
// addShape can find it at the next onEnable.
void Collider::shapeChanged() {
  if (world_) implOf(*world_).shapeChanged(*this);
}

void Collider::setTrigger(bool on) {
  // Setting the same value again returns early, which spares the world a needless shape update.
  // The other shape setters do the same.
  if (isTrigger_ == on) return;
  isTrigger_ = on;
  shapeChanged();
}

void Collider::setCenter(Vec3 c) {
  if (center_ == c) return;
  center_ = c;
  shapeChanged();
}

// Walks from the collider's own object up through its parents and returns the first body that is
// active and enabled. A disabled body is passed over, so the shape can belong to one further up.
// The answer is worked out on each call and follows reparenting; null means no such body exists on
// the way to the root.
PhysicsBody* Collider::attachedBody() const {
  for (const GameObject* o = &gameObject(); o; o = o->parent())
    for (PhysicsBody* b : o->getComponents<PhysicsBody>())
      if (b->isActiveAndEnabled()) return b;
  return nullptr;
}

ShapeBounds Collider::bounds() const {
  // Outside a world there is no simulated shape to measure, so only the centre is filled in, taken
  // from the object's current transform. The extent keeps its default.
  if (!world_) {
    ShapeBounds b;
    b.center = gameObject().transformPoint(center_);
    return b;
  }
  auto& impl = implOf(*world_);
  // Flushing first lets the bounds reflect changes made since the last step, as in the world
  // queries below.
  impl.flushForQuery();
  return impl.boundsOf(*this);
}

std::string Collider::describe() const { return gameObject().name() + " (" + typeName() + ")"; }

void BoxShape::setSize(Vec3 s) {
  if (size_ == s) return;
  size_ = s;
  shapeChanged();
}

void SphereShape::setRadius(float r) {
  if (radius_ == r) return;
  radius_ = r;
  shapeChanged();
}

void CapsuleShape::setHeight(float h) {
  if (height_ == h) return;
  height_ = h;
  shapeChanged();
}

void CapsuleShape::setRadius(float r) {
  if (radius_ == r) return;
  radius_ = r;
  shapeChanged();
}

void CapsuleShape::setDirection(CapsuleDirection d) {
  if (direction_ == d) return;
  direction_ = d;
  shapeChanged();
}

void MeshShape::setConvex(bool on) {
  if (convex_ == on) return;
  convex_ = on;
  shapeChanged();
}

// ---------------------------------------------------------------------------------------
// Bodies

PhysicsBody::PhysicsBody() = default;

// Works like the collider's destructor: it acts only when the body is destroyed without onDisable
// having cleared world_.
PhysicsBody::~PhysicsBody() {
  if (rec_ && world_) implOf(*world_).removeBody(*this);
}

void PhysicsBody::onEnable() {
  world_ = engine().system<PhysicsWorld>();
  if (world_) implOf(*world_).addBody(*this);
}

void PhysicsBody::onDisable() {
  if (world_) implOf(*world_).removeBody(*this);
  world_ = nullptr;
}

// Copies the stored settings into the Bullet body. It writes all of them each time, so any setter
// can call it without saying what changed. With no Bullet body it does nothing, and the fields
// keep the values. Mass is not among them: setMass and setKinematic go through bodyKindChanged
// instead.
void PhysicsBody::applySettings() {
  if (!rec_ || !rec_->rb || !world_) return;
  btRigidBody& rb = *rec_->rb;
  rb.setDamping(physics_detail::dampingFor(drag_), physics_detail::dampingFor(angularDrag_));
  // A factor of 0 cancels motion along that world axis and 1 leaves it alone. Freezing only y
  // gives (1, 0, 1).
  rb.setLinearFactor(btVector3(freezePosX_ ? 0 : 1, freezePosY_ ? 0 : 1, freezePosZ_ ? 0 : 1));
  rb.setAngularFactor(btVector3(freezeRotX_ ? 0 : 1, freezeRotY_ ? 0 : 1, freezeRotZ_ ? 0 : 1));
  if (useGravity_ && !isKinematic_) {
    // Bullet gives the world's gravity to bodies without this flag when they are added or when the
    // world's gravity changes. Flag and vector are therefore set together; with the vector alone
    // at zero, the next such change would bring gravity back.
    rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(toBt(implOf(*world_).gravity));
  } else {
    rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(btVector3(0, 0, 0));
  }
}

void PhysicsBody::setMass(float kg) {
  // Written as a negated comparison so that NaN is refused too; kg <= 0 would let it through. The
  // mass must stay above 0 because addForce divides by it.
  if (!(kg > 0.0f)) {
    Log::warn("object \"", gameObject().path(), "\", PhysicsBody: mass must be above 0, got ", kg, "; kept ", mass_);
    return;
  }
  mass_ = kg;
  if (rec_ && rec_->rb && world_) implOf(*world_).bodyKindChanged(*this);
}

void PhysicsBody::setDrag(float perSecond) {
  // Negative drag is raised to 0, since it would speed the body up instead of slowing it.
  drag_ = std::max(perSecond, 0.0f);
  applySettings();
}

void PhysicsBody::setAngularDrag(float perSecond) {
  angularDrag_ = std::max(perSecond, 0.0f);
  applySettings();
}

void PhysicsBody::setUseGravity(bool on) {
  useGravity_ = on;
  applySettings();
  // Bullet does not move a sleeping body, so one resting in mid-air would not start to fall when
  // gravity is switched on unless it is woken.
  if (rec_ && rec_->rb) rec_->rb->activate(true);
}

void PhysicsBody::setKinematic(bool on) {
  if (isKinematic_ == on) return;
  isKinematic_ = on;
  // A target set by movePosition or moveRotation only has meaning for the kind of body it was
  // given to, so it is dropped on the switch.
  hasMoveTarget_ = false;
  if (rec_ && rec_->rb && world_) implOf(*world_).bodyKindChanged(*this);
}

void PhysicsBody::setFreezePosition(bool x, bool y, bool z) {
  freezePosX_ = x;
  freezePosY_ = y;
  freezePosZ_ = z;
  applySettings();
}

void PhysicsBody::setFreezeRotation(bool x, bool y, bool z) {
  freezeRotX_ = x;
  freezeRotY_ = y;
  freezeRotZ_ = z;
  applySettings();
}

// A dynamic body in the simulation answers with Bullet's live value. Otherwise the stored
// velocity_ is returned, which is whatever was last set or gathered there.
Vec3 PhysicsBody::velocity() const {
  if (rec_ && rec_->rb && !isKinematic_) return toTs(rec_->rb->getLinearVelocity());
  return velocity_;
}

void PhysicsBody::setVelocity(Vec3 v) {
  // The field takes the value as given, while Bullet gets it with the frozen axes zeroed. With y
  // frozen, (1, 2, 3) is stored but (1, 0, 3) reaches the simulation.
  velocity_ = v;
  if (rec_ && rec_->rb && !isKinematic_) {
    rec_->rb->setLinearVelocity(toBt(v) * rec_->rb->getLinearFactor());
    rec_->rb->activate(true);
  }
}

Vec3 PhysicsBody::angularVelocity() const {
  if (rec_ && rec_->rb && !isKinematic_) return toTs(rec_->rb->getAngularVelocity());
  return angularVelocity_;
}

void PhysicsBody::setAngularVelocity(Vec3 w) {
  angularVelocity_ = w;
  if (rec_ && rec_->rb && !isKinematic_) {
    rec_->rb->setAngularVelocity(toBt(w) * rec_->rb->getAngularFactor());
    rec_->rb->activate(true);
  }
}

Vec3 PhysicsBody::position() const {
  if (rec_ && rec_->rb) return toTs(rec_->rb->getWorldTransform().getOrigin());
  return gameObject().position();
}

Quat PhysicsBody::rotation() const {
  if (rec_ && rec_->rb) return toTs(rec_->rb->getWorldTransform().getRotation());
  return gameObject().rotation();
}

void PhysicsBody::setPosition(Vec3 p) {
  // Moving the object is a teleport: the next step carries it over to the simulation.
  gameObject().setPosition(p);
  // Bullet's transform is written as well so that position() gives the new place at once, not only
  // after the next step. The interpolation transform is set to match, so Bullet does not blend
  // from the old place. Waking the body lets it react to its new surroundings.
  if (rec_ && rec_->rb) {
    btTransform t = rec_->rb->getWorldTransform();
    t.setOrigin(toBt(p));
    rec_->rb->setWorldTransform(t);
    rec_->rb->setInterpolationWorldTransform(t);
    rec_->rb->activate(true);
  }
}

void PhysicsBody::setRotation(Quat q) {
  gameObject().setRotation(q);
  if (rec_ && rec_->rb) {
    // Starts from the body's present transform so that only the rotation changes and the origin
    // stays.
    btTransform t = rec_->rb->getWorldTransform();
    t.setRotation(toBt(q));
    rec_->rb->setWorldTransform(t);
    rec_->rb->setInterpolationWorldTransform(t);
    rec_->rb->activate(true);
  }
}

void PhysicsBody::movePosition(Vec3 p) {
  if (!isKinematic_) {
    setPosition(p);
    return;
  }
  // The target is a whole pose. The first move call since the last target fills the other half
  // with the current rotation, and later calls leave it alone, so movePosition and moveRotation
  // can be combined in either order before a step.
  if (!hasMoveTarget_) moveRot_ = rotation();
  hasMoveTarget_ = true;
  movePos_ = p;
}

void PhysicsBody::moveRotation(Quat q) {
  if (!isKinematic_) {
    setRotation(q);
    return;
  }
  if (!hasMoveTarget_) movePos_ = position();
  hasMoveTarget_ = true;
  // Normalised because only a unit quaternion is a pure rotation, and callers may pass one that
  // has drifted through repeated multiplication.
  moveRot_ = glm::normalize(q);
}

// False for kinematic bodies and for a body that the simulation does not hold yet.
bool PhysicsBody::isSleeping() const { return rec_ && rec_->rb && !isKinematic_ && !rec_->rb->isActive(); }

void PhysicsBody::wakeUp() {
  if (rec_ && rec_->rb) rec_->rb->activate(true);
}

// Force and Acceleration add up in pendingForce_ and take effect in the next step, so several
// calls sum. Impulse and VelocityChange alter the velocity at once.
void PhysicsBody::addForce(Vec3 f, ForceMode mode) {
  if (isKinematic_) return;
  switch (mode) {
    case ForceMode::Force:
      pendingForce_ += f;
      break;
    case ForceMode::Acceleration:
      // Turned into newtons with the mass at the time of the call: 3 m/s² on 2 kg adds 6 N. A
      // later setMass does not rescale what is already gathered.
      pendingForce_ += f * mass_;
      break;
    case ForceMode::Impulse:
    case ForceMode::VelocityChange: {
      // An impulse of 10 N·s on 2 kg gives 5 m/s; a velocity change is used as it is.
      const Vec3 dv = mode == ForceMode::Impulse ? f / mass_ : f;
      if (rec_ && rec_->rb) {
        btRigidBody& rb = *rec_->rb;
        rb.setLinearVelocity(rb.getLinearVelocity() + toBt(dv) * rb.getLinearFactor());
        rb.activate(true);
      } else {
        // No Bullet body yet, so the change builds up in velocity_, which velocity() reports
        // meanwhile.
        velocity_ += dv;
      }
      break;
    }
  }
}

// Turns the vector from body axes to world axes with the pose of the last physics step, not the
// interpolated one on show. For a body turned 90° about y, (0, 0, 1) becomes (1, 0, 0).
void PhysicsBody::addRelativeForce(Vec3 f, ForceMode mode) { addForce(rotation() * f, mode); }

void PhysicsBody::addForceAtPosition(Vec3 f, Vec3 worldPoint, ForceMode mode) {
  if (isKinematic_) return;
  // The linear part is the same as for a push through the centre. A point exactly at the centre
  // gives r = 0 and so no torque.
  addForce(f, mode);
  // The same push off-centre also turns the body: torque r x F, in the matching mode.
  const Vec3 r = worldPoint - position();
  switch (mode) {
    case ForceMode::Force:
      addTorque(glm::cross(r, f), ForceMode::Force);
      break;
    case ForceMode::Acceleration:
      // addTorque's Acceleration mode expects rad/s², which r x a is not, so the push is first
      // made a force and passed on as plain torque. For 2 kg, a = (0, 0, 3) and r = (1, 0, 0) the
      // torque is (0, -6, 0) N·m. VelocityChange below becomes an angular impulse for the same
      // reason.
      addTorque(glm::cross(r, f * mass_), ForceMode::Force);
      break;
    case ForceMode::Impulse:
      addTorque(glm::cross(r, f), ForceMode::Impulse);
      break;
    case ForceMode::VelocityChange:
      addTorque(glm::cross(r, f * mass_), ForceMode::Impulse);
      break;
  }
}

void PhysicsBody::addTorque(Vec3 t, ForceMode mode) {
  if (isKinematic_) return;
  btRigidBody* rb = rec_ ? rec_->rb.get() : nullptr;
  switch (mode) {
    case ForceMode::Force:
      pendingTorque_ += t;
      break;
    case ForceMode::Impulse:
      if (rb) {
        // Bullet divides by the body's inertia here and respects the frozen rotation axes.
        rb->applyTorqueImpulse(toBt(t));
        rb->activate(true);
      } else {
        // Without a Bullet body there is no inertia to turn the impulse into a spin, so it is kept
        // as an impulse and not added to angularVelocity_.
        pendingAngularImpulse_ += t;
      }
      break;
    case ForceMode::Acceleration:
    case ForceMode::VelocityChange: {
      // An angular acceleration over one step, or a change of angular velocity now.
      const float k = mode == ForceMode::Acceleration ? engine().time().fixedDeltaTime() : 1.0f;
      // Both modes act at once, unlike Force, which waits for the step. With a fixed step of 0.02
      // s, 10 rad/s² adds 0.2 rad/s per call, so a lasting acceleration needs one call per step.
      // Going through setAngularVelocity also covers frozen axes, waking and the case without a
      // Bullet body.
      setAngularVelocity(angularVelocity() + t * k);
      break;
    }
  }
}

void PhysicsBody::addRelativeTorque(Vec3 t, ForceMode mode) { addTorque(rotation() * t, mode); }

PhysicsBody& bodyOrAdd(GameObject& object, float massKg, std::string_view requester) {
  if (PhysicsBody* b = object.getComponent<PhysicsBody>()) return *b;
  if (!requester.empty())
    Log::warn(requester, " on \"", object.path(), "\": no PhysicsBody on the object; adding one of ", massKg, " kg");
  PhysicsBody* b = object.addComponent<PhysicsBody>();
  // Only a newly added body gets massKg; one already present was returned above with its own mass.
  // A value setMass refuses leaves the default of 1 kg.
  if (massKg != b->mass()) b->setMass(massKg);
  return *b;
}

// ---------------------------------------------------------------------------------------
// Joints and constant forces

FixedJoint::~FixedJoint() {
  if (rec_ && world_) implOf(*world_).removeJoint(*this);
}

void FixedJoint::onEnable() {
  // A joint needs a body on its own object, so one is made sure of before the joint is registered.
  // No requester is given, so the addition logs no warning.
  bodyOrAdd(gameObject());
  world_ = engine().system<PhysicsWorld>();
  if (world_) implOf(*world_).addJoint(*this);
}

void FixedJoint::onDisable() {
  if (world_) implOf(*world_).removeJoint(*this);
  world_ = nullptr;
}

void FixedJoint::setConnectedBody(PhysicsBody* body) {
  connectedBody_ = body;
  // The field is set first because the world is passed the joint, not the body. While the joint is
  // disabled the choice simply waits in the field.
  if (world_) implOf(*world_).jointChanged(*this);
}

// A joint can be registered and still have no constraint, so being enabled is not enough to count
// as formed.
bool FixedJoint::isFormed() const { return rec_ && rec_->constraint; }

// Gathered forces last for one step, so they are added anew in each. The relative ones are turned
// by the body's rotation every time and so follow it as it spins.
void ConstantForce::onPhysicsStep() {
  auto* body = gameObject().getComponent<PhysicsBody>();
  if (!body) return;
  if (force != Vec3(0.0f)) body->addForce(force);
  if (relativeForce != Vec3(0.0f)) body->addRelativeForce(relativeForce);
  if (torque != Vec3(0.0f)) body->addTorque(torque);
  if (relativeTorque != Vec3(0.0f)) body->addRelativeTorque(relativeTorque);
}

// ---------------------------------------------------------------------------------------
// Layer masks in scene files

void Codec<LayerMask>::read(const Json& j, LayerMask& v, LoadContext& ctx) {
  if (j.is_number_integer()) {
    // A whole number is taken as the raw bits. Reading it as 64-bit first accepts both 4294967295
    // and -1, and each gives a mask with all 32 layers set.
    v.bits = static_cast<uint32_t>(j.get<int64_t>());
    return;
  }
  if (!j.is_array()) {
    ctx.error("expected a layer mask (a whole number or a list of layers), got " + detail::jsonTypeName(j));
    // After this error v keeps the value it had before.
    return;
  }
  // Bits are collected on the side and stored at the end. An entry that is not a layer is reported
  // and skipped while the rest still count; an empty list gives a mask of no layers.
  uint32_t bits = 0;
  // Layer names can only be resolved through a running engine's project. Without one, a name stays
  // at -1 and is reported as an error, while numbers still work.
  Engine* engine = Engine::currentOrNull();
  for (size_t i = 0; i < j.size(); ++i) {
    const Json& e = j[i];
    int layer = -1;
    if (e.is_number_integer()) layer = e.get<int>();
    else if (e.is_string() && engine) layer = engine->project().layerByName(e.get<std::string>());
    if (layer < 0 || layer > 31) {
      ctx.error("layer " + e.dump() + " at index " + std::to_string(i) + " is not a layer number 0..31 or a layer name");
      continue;
    }
    // The list [0, 3] gives 1 | 8 = 9. Repeated layers change nothing, and the unsigned 1u keeps
    // the shift to bit 31 well defined.
    bits |= 1u << layer;
  }
  v.bits = bits;
}

// ---------------------------------------------------------------------------------------
// The world's face

Collider* RayHit::shape() const { return collider.get(); }
GameObject* RayHit::object() const {
  // The hit holds a handle, not a plain pointer, so a result kept after its collider is destroyed
  // gives null here. Callers that store hits must check.
  Collider* c = collider.get();
  return c ? &c->gameObject() : nullptr;
}
PhysicsBody* RayHit::body() const {
  Collider* c = collider.get();
  // Looked up when asked, not when the ray hit, so reparenting or disabling a body in between
  // changes the answer.
  return c ? c->attachedBody() : nullptr;
}

PhysicsWorld::PhysicsWorld(Engine& engine)
    : impl_(std::make_unique<physics_detail::WorldImpl>(engine, *this)) {}

PhysicsWorld::~PhysicsWorld() = default;

Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }
void PhysicsWorld::setGravity(Vec3 g) { impl_->setGravity(g); }
bool PhysicsWorld::layersCollide(int a, int b) const {
  // Layer numbers outside 0..31 are answered with false before they reach the implementation.
  return a >= 0 && a < 32 && b >= 0 && b < 32 && impl_->layersCollide(a, b);
}
void PhysicsWorld::setLayersCollide(int a, int b, bool collide) { impl_->setLayersCollide(a, b, collide); }

std::optional<RayHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask,
                                            QueryTriggers triggers) const {
  // Each query flushes before it looks, so that it sees objects moved, added or changed since the
  // last step.
  impl_->flushForQuery();
  // The final false asks for one hit only; raycastAll passes true and returns the whole list.
  auto hits = impl_->ray(origin, direction, maxDistance, mask, triggers, false);
  if (hits.empty()) return std::nullopt;
  return hits.front();
}

std::optional<RayHit> PhysicsWorld::raycastIgnoring(const GameObject& ignore, Vec3 origin, Vec3 direction,
                                                    float maxDistance, LayerMask mask, QueryTriggers triggers) const {
  impl_->flushForQuery();
  auto hits = impl_->ray(origin, direction, maxDistance, mask, triggers, false, &ignore);
  if (hits.empty()) return std::nullopt;
  return hits.front();
}

std::vector<RayHit> PhysicsWorld::raycastAll(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask,
                                             QueryTriggers triggers) const {
  impl_->flushForQuery();
  return impl_->ray(origin, direction, maxDistance, mask, triggers, true);
}

std::vector<Collider*> PhysicsWorld::overlapSphere(Vec3 center, float radius, LayerMask mask,
                                                   QueryTriggers triggers) const {
  impl_->flushForQuery();
  return impl_->overlap(center, radius, mask, triggers);
}

std::optional<RayHit> PhysicsWorld::sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                               LayerMask mask, QueryTriggers triggers) const {
  impl_->flushForQuery();
  // Follows raycast's pattern, with the last argument choosing between a single hit and all of
  // them.
  auto hits = impl_->sweep(origin, radius, direction, maxDistance, mask, triggers, false);
  if (hits.empty()) return std::nullopt;
  return hits.front();
}

std::vector<RayHit> PhysicsWorld::sphereCastAll(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                                LayerMask mask, QueryTriggers triggers) const {
  impl_->flushForQuery();
  return impl_->sweep(origin, radius, direction, maxDistance, mask, triggers, true);
}

void PhysicsWorld::debugLines(std::vector<DebugLine>& out) const {
  impl_->flushForQuery();
  impl_->debugLines(out);
}

int PhysicsWorld::bodyCount() const { return impl_->bodyCount(); }
int PhysicsWorld::shapeCount() const { return impl_->shapeCount(); }
int64_t PhysicsWorld::stepCount() const { return impl_->steps; }
btCollisionWorld& PhysicsWorld::bulletWorld() {
  // Code using Bullet directly skips the query methods above, so the flush they would do happens
  // here. It covers changes up to this call, not those made later while the reference is held.
  impl_->flushForQuery();
  return *impl_->world;
}

void PhysicsWorld::onPhysicsStep(Engine&, float fixedDt) { impl_->step(fixedDt); }
// Steps run at the fixed rate, while this shows the poses in between according to each body's
// Interpolation mode.
void PhysicsWorld::onAnimate(Engine&, float) { impl_->showInterpolated(); }

// ---------------------------------------------------------------------------------------
// Registration and installation

void registerPhysicsComponents() {
  registerComponent<PhysicsBody>("PhysicsBody");
  registerComponent<BoxShape>("BoxShape");
  registerComponent<SphereShape>("SphereShape");
  registerComponent<CapsuleShape>("CapsuleShape");
  registerComponent<MeshShape>("MeshShape");
  registerComponent<FixedJoint>("FixedJoint");
  registerComponent<ConstantForce>("ConstantForce");
}

PhysicsWorld& installPhysics(Engine& engine) {
  // Calling it again returns the world already installed, so an engine has one at most through
  // this path. It should run before physics components are enabled, since they look the world up
  // only in onEnable.
  if (auto* w = engine.system<PhysicsWorld>()) return *w;
  return engine.addSystem(std::make_unique<PhysicsWorld>(engine));
}


}  // namespace ts
