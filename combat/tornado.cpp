#include "combat/tornado.h"

#include <algorithm>

#include "combat/base_behaviour.h"
#include "combat/field_of_view.h"
#include "heroes/roster.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/kit/messages.h"
#include "platform/kit/tween.h"
#include "platform/nav/nav_components.h"
#include "platform/nav/waypoint_circuit.h"
#include "platform/physics/physics.h"
#include "platform/render/components.h"

namespace ts {

namespace {

// `current` moved toward `target` by at most `maxDelta` metres, never past it.
Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta) {
  const Vec3 d = target - current;
  const float dist = glm::length(d);
  if (dist <= maxDelta || dist < 1e-9f) return target;
  return current + d / dist * maxDelta;
}

void switchOff(Component* c) {
  if (c) c->setEnabled(false);
}

}  // namespace

// ---- Tornado ----

bool* Tornado::pulledEntry(const GameObject* obj) {
  if (!obj) return nullptr;
  for (auto& [o, pulled] : objectsPulled)
    if (o.id() == obj->handleId()) return &pulled;
  return nullptr;
}

bool Tornado::isHeld(const GameObject* obj) const {
  if (!obj) return false;
  return std::any_of(objectsToPullIn.begin(), objectsToPullIn.end(),
                     [&](const ObjectRef& o) { return o.id() == obj->handleId(); });
}

void Tornado::onStart() {
  objectsToPullIn.clear();
  objectsPulled.clear();
  thisCollider = gameObject().getComponent<Collider>();
  if (!thisCollider)
    Log::warn("Tornado on \"", gameObject().path(),
              "\": the object has no collider; its reach is measured from the object itself and nothing "
              "touches it, so nothing it catches starts to spin");
  if (LayersToPull == LayerMask::none())
    Log::warn("Tornado on \"", gameObject().path(), "\": field \"LayersToPull\" names no layer; it pulls nothing");
}

void Tornado::onFrame() {
  RemoveObjectsFarAway();
  GetObjectsToPullIn();
  PullObjectsIn();
  RotateObjects();
  setRosterPulling(!objectsToPullIn.empty());
}

void Tornado::onDisable() {
  // A tornado switched off or removed while it holds something must not leave the transform
  // button dead for the rest of the level.
  setRosterPulling(false);
}

void Tornado::setRosterPulling(bool pulling) {
  Manager* roster = Manager::Instance();
  if (!roster) return;
  if (pulling) {
    roster->pullingObjects = true;
    toldRoster_ = true;
  } else if (toldRoster_) {
    // Only the tornado that raised the flag lowers it: an empty second whirlwind in the
    // level does not free the button while the first still holds a car.
    roster->pullingObjects = false;
    toldRoster_ = false;
  }
}

void Tornado::RemoveObjectsFarAway() {
  const Collider* col = thisCollider.get();
  const Vec3 centre = col && col->isActiveAndEnabled() ? col->bounds().center : gameObject().position();
  std::erase_if(objectsToPullIn, [&](const ObjectRef& o) {
    const GameObject* obj = o.get();
    return !obj || glm::length(obj->position() - centre) > radius;
  });
}

void Tornado::GetObjectsToPullIn() {
  PhysicsWorld* physics = engine().system<PhysicsWorld>();
  if (!physics) return;
  for (Collider* c : physics->overlapSphere(gameObject().position(), radius, LayersToPull)) {
    if (c->isDestroyed()) continue;
    GameObject& obj = c->gameObject();
    if (!obj.getComponent<PhysicsBody>()) obj.addComponent<PhysicsBody>()->setUseGravity(false);
    if (isHeld(&obj) || &obj == &gameObject()) continue;
    Log::info(c->describe(), " is Added");
    catchObject(obj);
  }
}

void Tornado::catchObject(GameObject& obj) {
  objectsToPullIn.emplace_back(&obj);
  if (!pulledEntry(&obj)) objectsPulled.emplace_back(&obj, false);
  // A carried character neither walks, looks nor thinks.
  switchOff(obj.getComponent<Animator>());
  switchOff(obj.getComponent<CircuitFollower>());
  switchOff(obj.getComponent<NavAgent>());
  switchOff(obj.getComponent<FieldOfView>());
  // Every combat character (the brawler and the shooters derive from BaseBehaviour): its
  // state routine stops, and so do the attacks it had scheduled by name, so that a character
  // spinning in the air does not land a special on the hero two seconds later.
  if (BaseBehaviour* ai = obj.getComponent<BaseBehaviour>()) {
    ai->stopAllRoutines();
    ai->cancelInvoke();
    ai->setEnabled(false);
  }
}

void Tornado::PullObjectsIn() {
  const Vec3 target = gameObject().position();
  const float dt = engine().time().deltaTime();
  for (const ObjectRef& o : objectsToPullIn) {
    GameObject* obj = o.get();
    const bool* pulled = pulledEntry(obj);
    if (!obj || !pulled || *pulled) continue;
    const PhysicsBody* body = obj->getComponent<PhysicsBody>();
    const float mass = body ? body->mass() : 1.0f;
    obj->setPosition(moveTowards(obj->position(), target, mass * dt * pullInSpeed));
  }
}

void Tornado::RotateObjects() {
  const Vec3 centre = gameObject().position();
  for (const auto& [o, pulled] : objectsPulled) {
    GameObject* obj = o.get();
    if (!obj) {
      const auto gone = o.id();
      std::erase_if(objectsToPullIn, [gone](const ObjectRef& h) { return h.id() == gone; });
      continue;
    }
    if (!pulled) continue;
    if (TornadoFlyActivator* fly = obj->getComponent<TornadoFlyActivator>()) fly->RotateObject(centre);
  }
}

void Tornado::onTriggerEnter(Collider& other, Collider& /*self*/) {
  GameObject& obj = other.gameObject();
  if (!isHeld(&obj)) return;
  bool* pulled = pulledEntry(&obj);
  if (!pulled) return;
  if (!*pulled) startRoutine(DestroyObj(ObjectRef(&obj), 6.0f));
  // The routine may have run to a wait only; the entry is still where it was.
  if ((pulled = pulledEntry(&obj))) *pulled = true;
  RotateObjects();
}

void Tornado::onTriggerStay(Collider& other, Collider& /*self*/) {
  GameObject& obj = other.gameObject();
  if (!isHeld(&obj)) return;
  if (bool* pulled = pulledEntry(&obj)) *pulled = true;
  RotateObjects();
}

Routine Tornado::DestroyObj(ObjectRef obj, float after) {
  co_await WaitSeconds{after};
  std::erase_if(objectsPulled, [&](const auto& e) { return e.first.id() == obj.id(); });
  std::erase_if(objectsToPullIn, [&](const ObjectRef& h) { return h.id() == obj.id(); });
  if (GameObject* o = obj.get()) engine().world().destroy(o);
}

void Tornado::reflect(Reflect<Tornado>& r) {
  r.field("pullInSpeed", &Tornado::pullInSpeed)
      .field("radius", &Tornado::radius)
      .field("LayersToPull", &Tornado::LayersToPull);
}

// ---- TornadoFlyActivator ----

void TornadoFlyActivator::RotateObject(Vec3 rotateAroundPoint) {
  roteteAroundPoint = rotateAroundPoint;
  Activate();
  rotating = true;
}

void TornadoFlyActivator::Activate() {
  if (activated) return;
  std::vector<SkinnedMeshRenderer*> animated;
  for (SkinnedMeshRenderer* r : gameObject().getComponentsInChildren<SkinnedMeshRenderer>())
    if (r->enabled()) animated.push_back(r);
  // The flying model wears the animated body's paint; a copy, so that the other characters
  // sharing the material are left alone.
  std::shared_ptr<Material> paint;
  if (!animated.empty() && animated.front()->sharedMaterial()) {
    animated.front()->material();
    paint = animated.front()->sharedMaterial();
  }
  for (SkinnedMeshRenderer* r : animated) r->setEnabled(false);
  if (GameObject* flying = flyingObj.get()) flying->setActive(true);
  if (paint)
    for (MeshRenderer* r : gameObject().getComponentsInChildren<MeshRenderer>())
      if (r->enabled()) r->setSharedMaterial(paint);
  activated = true;
}

void TornadoFlyActivator::onFrame() {
  GameObject& self = gameObject();
  if (self.position().y >= 50.0f) engine().world().destroy(&self);
  if (!rotating) return;
  const PhysicsBody* body = self.getComponent<PhysicsBody>();
  const float k = (body ? body->mass() : 1.0f) * engine().time().deltaTime();
  self.rotateAround(roteteAroundPoint, self.up(), k * rotateSpeed);
  const Vec3 p = self.position();
  self.setPosition(moveTowards(p, p + kUp, k * movingUpSpeed));
}

void TornadoFlyActivator::reflect(Reflect<TornadoFlyActivator>& r) {
  using F = TornadoFlyActivator;
  r.field("flyingObj", &F::flyingObj)
      .field("activated", &F::activated)
      .field("rotating", &F::rotating)
      .field("rotateSpeed", &F::rotateSpeed)
      .field("movingUpSpeed", &F::movingUpSpeed)
      .field("roteteAroundPoint", &F::roteteAroundPoint);
  r.op("Activate", &F::Activate);
}

// ---- TornadoControl ----

void TornadoControl::onFrame() {
  Input* in = engine().system<Input>();
  if (!in) return;
  GameObject& self = gameObject();
  const Vec3 move = self.forward() * in->axis("Vertical") + self.right() * in->axis("Horizontal");
  self.setPosition(self.position() + move * movementSpeed * engine().time().deltaTime());
}

void TornadoControl::reflect(Reflect<TornadoControl>& r) { r.field("movementSpeed", &TornadoControl::movementSpeed); }

// ---- ThrowableTornado ----

void ThrowableTornado::onStart() {
  gameObject().setLocalScale(Vec3(0.2f));
  tweenScale(gameObject(), Vec3(1.0f), 1.0f);
  audio = gameObject().getComponent<AudioSource>();
}

void ThrowableTornado::playAudio() {
  // Starting it again restarts it: an enemy and a prop in one touch give one whoosh.
  if (AudioSource* a = audio.get(); a && a->isActiveAndEnabled()) a->play();
}

void ThrowableTornado::onTriggerEnter(Collider& other, Collider& /*self*/) {
  GameObject& obj = other.gameObject();
  if (obj.layer() == kEnemyLayer) {
    playAudio();
    obj.sendMessage(kRecieveDamage, Value(damageAmt));
  }
  if (!obj.isDestroyed() && obj.compareTag("Props")) {
    playAudio();
    MeshShape* mesh = dynamic_cast<MeshShape*>(&other);
    if (!mesh) mesh = obj.getComponent<MeshShape>();
    // Only a prop with a mesh collider flies off; the others just hear the whoosh.
    if (!mesh) return;
    mesh->setConvex(true);
    PhysicsBody& body = bodyOrAdd(obj);
    body.addForceAtPosition(gameObject().forward() * force, mesh->bounds().center, ForceMode::Impulse);
    engine().world().destroy(&obj, kPropLifetime);
  }
}

void ThrowableTornado::reflect(Reflect<ThrowableTornado>& r) {
  r.field("force", &ThrowableTornado::force).field("damageAmt", &ThrowableTornado::damageAmt);
}

}  // namespace ts
