/*
 * Turns shot calls from attack animations into pooled bullets, and carries each bullet from the
 * muzzle to its strike and back to the pool. A shot turns the muzzle to the aim point, spawns a
 * bullet there, pushes it and writes the shooter's layer and damage into it; the bullet reads both
 * when a contact arrives. Bullets are reused, so the reset at spawn has to undo what a strike
 * leaves behind. For clips without events, a state hook calls the same shot operations by name at
 * set times. Particle streams take a separate path that only moves and plays a hit effect.
 */
#include "combat/shooting_behaviour.h"

#include "combat/field_of_view.h"
#include "combat/health_manager.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/kit/minimap.h"
#include "platform/kit/pool.h"
#include "platform/nav/waypoint_circuit.h"
#include "platform/physics/physics.h"

namespace ts {

// ---- ShootingBehaviour ----

Vec3 ShootingBehaviour::FindTargetPositionUsingAccuracy(Vec3 targetPos) {
  // An accuracy above 1 would turn the error round; it means exact aim.
  const float spread = std::max(0.0f, (1.0f - accuracy) * AccuracyRange);
  // With accuracy 0.5 and AccuracyRange 10 the spread is 5: a target at (2, 1, 30) gives x in
  // 2..7, y in 1..6 and z 30. At accuracy 1 both ranges shrink to the target itself.
  Random& random = engine().random();
  const float x = random.range(targetPos.x, targetPos.x + spread);
  const float y = random.range(targetPos.y, targetPos.y + spread);
  return {x, y, targetPos.z};
}

void ShootingBehaviour::InstantiateBullet() { fire(LookObject.get(), "LookObject", true); }

void ShootingBehaviour::InstantiateBullet1() { fire(LookObject1.get(), "LookObject1", false); }

void ShootingBehaviour::fire(GameObject* muzzle, const char* muzzleField, bool withSound) {
  // A clip's shot event can still come while the death cross-fades in.
  if (isDead()) return;
  FieldOfView* view = View.get();
  if (!view) return;
  // LookAt wins as the aim point and Target stands in when it is unset; the give-up test at the
  // end looks at Target alone.
  GameObject* aim = view->LookAt ? view->LookAt.get() : view->Target.get();
  if (!aim) return;  // nothing seen, nothing to shoot at: no shot, no sound

  // A missing muzzle, pool or bullet template costs only the bullet: the sound and the give-up
  // test below still run.
  if (!muzzle) {
    if (!warnedMuzzle_) {
      warnedMuzzle_ = true;
      Log::warn("ShootingBehaviour on \"", gameObject().path(), "\": field \"", muzzleField,
                "\" is not set; that muzzle fires nothing");
    }
  } else {
    // The muzzle must turn before the spawn, because the bullet's rotation and the direction of
    // its push are both read from it.
    muzzle->lookAt(FindTargetPositionUsingAccuracy(aim->position()));
    SpawnPool* pool = SpawnPool::find(engine(), kBulletPool, false);
    if (!pool || !Bullet) {
      if (!warnedBullet_) {
        warnedBullet_ = true;
        if (!Bullet)
          Log::warn("ShootingBehaviour on \"", gameObject().path(), "\": field \"Bullet\" is not set; no bullets");
        else
          Log::error("ShootingBehaviour on \"", gameObject().path(), "\": object pool \"", kBulletPool,
                     "\" does not exist; the scene needs the BulletPool template; no bullets");
      }
    } else if (GameObject* bullet = pool->spawn(Bullet, muzzle->position(), muzzle->rotation())) {
      // An impulse changes velocity by impulse / mass, so 1000 on a 2 kg body adds 500 m/s. It has
      // to follow the spawn reset, which zeroes the velocity.
      if (auto* body = bullet->getComponent<PhysicsBody>())
        body->addForce(muzzle->forward() * BulletForce, ForceMode::Impulse);
      if (auto* attribute = bullet->getComponentInChildren<BulletAttribute>(true)) {
        // Written on every shot, since shooters share the pool and a reused bullet may still hold
        // another shooter's values.
        attribute->EnemyLayer = EnemyLayer;
        attribute->DamageAmount = ShootDamage;
      }
    }
  }
  if (withSound && Source && Clip) Source->playOneShot(Clip);

  // The body aimed at was switched off (the hero changed form or was swapped): give up.
  // Switched off anywhere up its parents counts, so a body that has no parent is let go too.
  if (GameObject* target = view->Target.get(); target && !target->activeInHierarchy()) {
    UpdateState(State::Patrol);
    view->setEnabled(true);
    if (Tracker) Tracker->setEnabled(true);
    // With both references cleared, later shot calls return at the aim check until the view has
    // something to aim at again.
    view->Target = nullptr;
    view->LookAt = nullptr;
  }
}

void ShootingBehaviour::onDestroy() {
  if (auto* marker = gameObject().getComponent<MinimapMarker>()) marker->Remove();
}

void ShootingBehaviour::reflect(Reflect<ShootingBehaviour>& r) {
  using S = ShootingBehaviour;
  r.base<BaseBehaviour>();
  r.field("LookObject", &S::LookObject)
      .field("LookObject1", &S::LookObject1)
      .field("Bullet", &S::Bullet)
      .field("BulletForce", &S::BulletForce)
      .field("ShootDamage", &S::ShootDamage)
      .field("accuracy", &S::accuracy)
      .field("AccuracyRange", &S::AccuracyRange)
      .field("Source", &S::Source)
      .field("Clip", &S::Clip);
  // Clip events and FallbackShots reach the shots through these strings, so renaming one means
  // changing the clips and each Shot::op that uses it.
  r.op("InstantiateBullet", &S::InstantiateBullet).op("InstantiateBullet1", &S::InstantiateBullet1);
}

// ---- BulletAttribute ----

namespace {
void setShapes(GameObject& o, bool on) {
  for (Collider* c : o.getComponentsInChildren<Collider>(true)) c->setEnabled(on);
}
}  // namespace

// Reverses the end state of a strike: component off, effect showing, colliders off. Without this a
// reused bullet would ignore its contacts.
void BulletAttribute::OnSpawned() {
  setEnabled(true);
  if (GameObject* effect = HitEffect.get()) effect->setActive(false);
  // A reused bullet starts still and solid; the shooter pushes it.
  setShapes(gameObject(), true);
  if (auto* body = gameObject().getComponent<PhysicsBody>()) {
    body->setVelocity(Vec3(0.0f));
    body->setAngularVelocity(Vec3(0.0f));
  }
  if (SpawnPool* pool = SpawnPool::find(engine(), ShootingBehaviour::kBulletPool, false))
    pool->despawn(&gameObject(), kLifetime);
}

void BulletAttribute::onCollisionEnter(const Collision& collision) {
  // Contacts reach switched-off components too: a bullet that struck the player and hangs
  // there showing its effect strikes nothing more until it is spawned again.
  if (!enabled()) return;
  SpawnPool* pool = SpawnPool::find(engine(), ShootingBehaviour::kBulletPool, false);
  GameObject* other = collision.gameObject.get();
  // A contact without an object counts as a miss and takes the path at the bottom.
  if (other && other->layer() == EnemyLayer) {
    if (HealthManager* health = HealthManager::instance()) health->ReducePlayerHealth(DamageAmount, collision);
    if (GameObject* effect = HitEffect.get()) {
      effect->setActive(true);
      if (auto* particles = effect->getComponent<ParticleEffect>()) particles->play();
    }
    // The bullet stops where it struck, so that the effect shows there.
    if (auto* body = gameObject().getComponent<PhysicsBody>()) {
      body->setVelocity(Vec3(0.0f));
      body->setAngularVelocity(Vec3(0.0f));
    }
    setShapes(gameObject(), false);
    // This is the flag the check at the top reads, so it is what limits a bullet to one strike per
    // spawn.
    setEnabled(false);
    if (pool) pool->despawn(&gameObject(), DestroyTime);
    return;
  }
  if (pool) pool->despawn(&gameObject());
  else engine().world().destroy(&gameObject());
}

void BulletAttribute::reflect(Reflect<BulletAttribute>& r) {
  using B = BulletAttribute;
  r.field("EnemyLayer", &B::EnemyLayer)
      .field("DamageAmount", &B::DamageAmount)
      .field("DestroyTime", &B::DestroyTime)
      .field("HitEffect", &B::HitEffect);
  r.op("OnSpawned", &B::OnSpawned);
}

// ---- BulletScript ----

void BulletScript::onStart() {
  part = gameObject().getComponent<ParticleEffect>();
  collisionEvents.clear();
}

void BulletScript::onParticleCollision(ObjectRef other) {
  if (!part) part = gameObject().getComponent<ParticleEffect>();
  ParticleEffect* stream = part.get();
  if (!stream) return;
  // The list is reused, so it is emptied first to keep the last strike's contacts from passing for
  // this one's.
  collisionEvents.clear();
  stream->collisionEvents(other.get(), collisionEvents);
  GameObject* effect = hitEffect.get();
  if (!effect || collisionEvents.empty()) return;
  // Only the first contact places the effect, however many this call reports.
  effect->setPosition(collisionEvents.front().intersection);
  if (auto* particles = effect->getComponent<ParticleEffect>()) particles->play();
}

void BulletScript::reflect(Reflect<BulletScript>& r) {
  r.field("hitEffect", &BulletScript::hitEffect).field("part", &BulletScript::part);
  r.op("onParticleCollision", &BulletScript::onParticleCollision);
}

// ---- FallbackShots ----

void FallbackShots::Shot::reflect(Reflect<Shot>& r) { r.field("time", &Shot::time).field("op", &Shot::op); }

// An empty slot counts as having no events, so the shots still fire.
bool FallbackShots::clipHasEvents(Animator& animator) const {
  std::shared_ptr<AnimClip> clip = animator.clipForSlot(slot);
  return clip && !clip->events.empty();
}

void FallbackShots::onStateEnter(Animator& /*animator*/, const AnimStateInfo& /*state*/, int /*layer*/) {
  next_ = 0;
  cycle_ = 0;
}

void FallbackShots::onStateUpdate(Animator& animator, const AnimStateInfo& state, int /*layer*/) {
  if (shots.empty() || clipHasEvents(animator)) return;
  GameObject& o = animator.gameObject();
  // Fires every shot now due, so a long frame skips none within its cycle. The loop stops at the
  // first shot still ahead, which is why the list must be in time order.
  auto fireUpTo = [&](float seconds) {
    while (next_ < shots.size() && shots[next_].time <= seconds) o.sendMessage(shots[next_++].op);
  };
  const float cycles = std::max(0.0f, state.normalizedTime);
  // A one-shot state holds at its end.
  if (!state.loop) return fireUpTo(std::min(cycles, 1.0f) * state.length);
  const int cycle = static_cast<int>(cycles);
  // Example: a 2 s loop with shots at 0.5 s and 1.5 s. At normalizedTime 0.7 (1.4 s) the first has
  // fired; if the next frame reads 1.1, the second fires here, then the new cycle starts at 0.2 s
  // with nothing due.
  if (cycle != cycle_) {
    fireUpTo(state.length);  // what the last frame of the cycle before did not reach
    cycle_ = cycle;
    next_ = 0;
  }
  fireUpTo((cycles - static_cast<float>(cycle)) * state.length);
}

void FallbackShots::reflect(Reflect<FallbackShots>& r) {
  r.field("slot", &FallbackShots::slot).field("shots", &FallbackShots::shots);
}

}  // namespace ts
