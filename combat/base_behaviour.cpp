/*
 * Runs an enemy from a coroutine that executes one state per pass and then waits. The state
 * methods steer the animator, agent, circuit follower and view, and request the next state through
 * UpdateState, which writes AttackState for the following pass. A special attack ends the loop by
 * clearing isStarted, and StopFireThrow starts a new one. Hits lower Health until Dead stops the
 * routines, switches the parts off and starts the delayed removal. Sibling components are looked
 * up once and may be null, so their uses are guarded.
 */
#include "combat/base_behaviour.h"

#include <cmath>

#include "combat/ai_hit_box_damage.h"
#include "combat/field_of_view.h"
#include "combat/health_manager.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/nav/nav_components.h"
#include "platform/nav/waypoint_circuit.h"
#include "platform/physics/physics.h"
#include "platform/render/effects.h"
#include "platform/ui/graphic.h"

namespace ts {

void BaseBehaviour::AnimationOverrideBaseAttack::reflect(Reflect<AnimationOverrideBaseAttack>& r) {
  using A = AnimationOverrideBaseAttack;
  r.field("ClipName", &A::ClipName).field("Type", &A::Type).field("Clip", &A::Clip).field("Damage", &A::Damage);
}

void BaseBehaviour::UsingState::reflect(Reflect<UsingState>& r) {
  r.field("StateToWork", &UsingState::StateToWork).field("value", &UsingState::value);
}

// ---- Creation and enabling ----

void BaseBehaviour::onCreate() {
  GameObject& o = gameObject();
  // These four lookups replace whatever the reflected fields held, with null where the component
  // is absent.
  Anim = o.getComponent<Animator>();
  Agent = o.getComponent<NavAgent>();
  Tracker = o.getComponent<CircuitFollower>();
  View = o.getComponent<FieldOfView>();
  for (auto [missing, what] : {std::pair{!Anim, "Animator"}, std::pair{!Agent, "NavAgent"},
                               std::pair{!Tracker, "CircuitFollower"}, std::pair{!View, "FieldOfView"}})
    if (missing) Log::warn("BaseBehaviour on \"", o.path(), "\": no ", what, " on the object; its part of the behaviour is skipped");
  if (Anim) Anim->setPlaybackSpeed(AnimationSpeed);
  // The wait is built once, like the speeds and the view radius copied around it: changing
  // UpdateDelay after creation does not alter the tick.
  WaitDelay = WaitSeconds{UpdateDelay};
  if (Agent) Agent->speed = Speed;
  if (View) View->viewRadius = DetectionRange;

  // Without a Pelvis the set-up ends here, and RagdollActive then has only what body and Col
  // already held to work on.
  if (!Pelvis) {
    if (!useAnimation)
      Log::warn("BaseBehaviour on \"", o.path(), "\", field \"Pelvis\": not set while \"useAnimation\" is false; no ragdoll");
    return;
  }
  // The ragdoll stays inert: the animation drives the bones.
  body.clear();
  Col.clear();
  for (PhysicsBody* b : Pelvis->getComponentsInChildren<PhysicsBody>()) body.emplace_back(b);
  for (Collider* c : Pelvis->getComponentsInChildren<Collider>()) Col.emplace_back(c);
  // RagdollActive handles bodies and colliders only, so turning the ragdoll on later does not
  // bring this force back.
  if (auto* force = Pelvis->getComponent<ConstantForce>()) force->setEnabled(false);
  RagdollActive(false);
}

// The two flags run opposite ways: true makes the bodies non-kinematic, so physics moves them, and
// turns their shapes on. Empty references are passed over.
void BaseBehaviour::RagdollActive(bool value) {
  for (Ref<PhysicsBody>& b : body)
    if (b) b->setKinematic(!value);
  for (Ref<Collider>& c : Col)
    if (c) c->setEnabled(value);
}

void BaseBehaviour::onEnable() {
  isStarted = true;
  startRoutine(UpdateEnum());
  // The lists must be filled before DisableAllCollider walks them. Hit boxes thus start switched
  // off, whatever the scene had set.
  RetrieveAllCollider();
  DisableAllCollider();
  MaxHealth = Health;
  // The test avoids dividing by zero: a character enabled with no health shows an empty bar.
  if (FG) FG->fillAmount = MaxHealth > 0.0f ? Health / MaxHealth : 0.0f;
}

// Keeps the two lists parallel: entry i of HitBox is the shape of entry i of HitBoxDamageCache. A
// hit box without a collider still adds a null entry, so later indices stay in step.
void BaseBehaviour::RetrieveAllCollider() {
  HitBoxDamageCache.clear();
  HitBox.clear();
  for (AIHitBoxDamage* h : gameObject().getComponentsInChildren<AIHitBoxDamage>()) {
    HitBoxDamageCache.emplace_back(h);
    HitBox.emplace_back(h->gameObject().getComponent<Collider>());
  }
}

void BaseBehaviour::DisableAllCollider() {
  for (Ref<Collider>& c : HitBox)
    if (c) c->setEnabled(false);
}

// ---- The state routine and state requests ----

Routine BaseBehaviour::UpdateEnum() {
  // A state change made during a pass takes effect after the wait. isStarted is tested only here,
  // so clearing it lets the current wait run out before the routine returns.
  while (isStarted) {
    switch (AttackState) {
      case State::Idle: StopAttack(); Idle(); break;
      case State::Rampage: StopAttack(); Rampage(); break;
      case State::Patrol: StopAttack(); Patrol(); break;
      case State::Chase: StopAttack(); Chase(); break;
      case State::Attack:
        StartAttack();
        // Attack has its own pause, 1 to 3 seconds with the default AttackDelay, and continue
        // skips the common wait below.
        co_await WaitSeconds{engine().random().range(1.0f, AttackDelay)};
        continue;
      case State::Dead: StopAttack(); Dead(); break;
    }
    co_await WaitDelay;
  }
}

// ChangeState has already written AttackState when it returns true; only a request it did not
// redirect is stored here.
void BaseBehaviour::UpdateState(State NextState) {
  if (!ChangeState(NextState)) AttackState = NextState;
}

// Follows unused entries to the one after them. With Idle used, Rampage unused and Patrol used, a
// request for Rampage moves to Patrol, finds no unused entry for it, stores Patrol and returns
// true. A state that is not listed counts as used, so an empty list redirects nothing.
bool BaseBehaviour::ChangeState(State NextState) {
  // Each state is listed once, so every hand-on moves further down the list; the bound
  // only guards against a list that names a state twice.
  State target = NextState;
  bool handedOn = false;
  const size_t n = StateConditions.size();
  for (size_t hops = 0; hops <= n; ++hops) {
    size_t i = 0;
    while (i < n && !(StateConditions[i].StateToWork == target && !StateConditions[i].value)) ++i;
    if (i == n) break;
    // An unused last entry has no successor. If earlier entries led here it is stored below; if it
    // was requested directly the result is false and UpdateState stores it. The warning is given
    // once per component.
    if (i + 1 == n) {
      if (!warnedConditions_) {
        warnedConditions_ = true;
        Log::warn("BaseBehaviour on \"", gameObject().path(), "\", field \"StateConditions\": the unused state \"",
                  enumName(target), "\" is the last entry and has no state to hand on to; it is used");
      }
      break;
    }
    target = StateConditions[i + 1].StateToWork;
    handedOn = true;
  }
  if (handedOn) AttackState = target;
  return handedOn;
}

// A missing view and a view without a target both come out as null, so callers need one test.
GameObject* BaseBehaviour::targetObject() const {
  FieldOfView* v = View.get();
  return v ? v->Target.get() : nullptr;
}

// Lasts a single pass. With no substitutions and the default UpdateDelay of 0.5, Rampage follows
// after half a second and Patrol after one.
void BaseBehaviour::Idle() {
  if (Anim) Anim->play(IdleState);
  UpdateState(State::Rampage);
}

void BaseBehaviour::Rampage() {
  Log::info("Rampage");
  UpdateState(State::Patrol);
}

void BaseBehaviour::Patrol() {
  // Attack stops the agent, so it has to be resumed before it can walk again; Chase does the same.
  if (NavAgent* agent = Agent.get()) {
    if (agent->isStopped) agent->resume();
  }
  if (Anim) Anim->play(WalkState);
  if (CircuitFollower* tracker = Tracker.get()) {
    // The destination is set again on each pass because the follower's target can change between
    // passes.
    if (GameObject* point = tracker->target.get(); point && Agent) Agent->setDestination(point->position());
  }
  // The follower is switched off for the pursuit, and Chase switches it on again when the target
  // is lost.
  if (targetObject()) {
    UpdateState(State::Chase);
    if (Tracker) Tracker->setEnabled(false);
  }
}

void BaseBehaviour::Chase() {
  if (NavAgent* agent = Agent.get()) {
    if (agent->isStopped) agent->resume();
  }
  GameObject* target = targetObject();
  if (!target) {
    UpdateState(State::Patrol);
    if (View) View->setEnabled(true);
    if (Tracker) Tracker->setEnabled(true);
    return;
  }
  if (Anim) Anim->play(WalkState);
  if (Agent) Agent->setDestination(target->position());
  // Strictly below the range starts an attack, and Attack leaves only strictly above it. At
  // exactly 20 with the default range, either state carries on.
  if (glm::length(target->position() - gameObject().position()) < AttackRange) {
    UpdateState(State::Attack);
    if (View) View->setEnabled(false);  // Target keeps its last value while attacking
  } else {
    UpdateState(State::Chase);
  }
}

// The reset is scheduled on every attack pass, even when Attack has just gone back to Chase and
// reset the parameters itself.
void BaseBehaviour::StartAttack() {
  if (Anim && !Anim->getBool("AttackEnter")) {
    Anim->setBool("AttackEnter", true);
    Anim->setBool("AttackExit", false);
  }
  Attack();
  // One blow's worth of clip: a second with one clip playing.
  invoke("ResetAnimator", Anim ? static_cast<float>(Anim->playingClipCount(0)) : 0.0f);
}

void BaseBehaviour::Attack() {
  AttackNumber = engine().random().range(1, 3);
  if (Anim) Anim->setInteger("AttackNumber", AttackNumber);
  if (Agent) Agent->stop();
  // Only one special is pending at a time, so later attack passes do not postpone it. Going back
  // to Chase does not cancel it either.
  if (useSpecial && !isInvoking("SpecialAttack")) invoke("SpecialAttack", SpecialAttackDelay);
  GameObject* target = targetObject();
  if (!target) {
    UpdateState(State::Chase);
    // Chase switched the view off on entering the attack; it must be on again to find a target.
    if (View) View->setEnabled(true);
    return;
  }
  // Face the target, staying upright.
  GameObject& self = gameObject();
  Vec3 to = target->position() - self.position();
  to.y = 0.0f;
  // A target straight above or below leaves almost no horizontal direction to face, so the turn is
  // skipped.
  if (glm::length(to) > 1e-4f) self.lookAt(self.position() + to);
  // This distance includes height, unlike the facing: 12 across and 16 up make 20, which is still
  // in range by default.
  if (glm::length(target->position() - self.position()) > AttackRange) {
    UpdateState(State::Chase);
    if (View) View->setEnabled(true);
    ResetAnimator();
  }
}

void BaseBehaviour::StopAttack() {
  if (Anim && !Anim->getBool("AttackExit")) {
    Anim->setBool("AttackExit", true);
    Anim->setBool("AttackEnter", false);
  }
}

// Clearing AttackEnter lets the next StartAttack raise it again; AttackExit is left to StartAttack
// and StopAttack.
void BaseBehaviour::ResetAnimator() {
  AttackNumber = 0;
  if (!Anim) return;
  Anim->setInteger("AttackNumber", 0);
  Anim->setBool("AttackEnter", false);
}

void BaseBehaviour::SpecialAttack() {
  StopAttack();
  // Stops no routine directly: UpdateEnum sees the flag at its next test and returns.
  isStarted = false;
  if (Anim) Anim->play(SpecialState);
  GiveDamage(SpecialDamage);
}

void BaseBehaviour::StartFireThrow() {
  if (SpecialParticle) SpecialParticle->play();
}

void BaseBehaviour::StopFireThrow() {
  if (SpecialParticle) SpecialParticle->stop();
  // A special that came due after death ends without waking the state machine again.
  if (dead_) return;
  isStarted = true;
  // A finished routine cannot be continued, so a new one is started. SpecialAttack left
  // AttackState alone, and the loop picks up from there.
  startRoutine(UpdateEnum());
}

// ---- Damage ----

void BaseBehaviour::GiveDamage(float Damage) {
  Log::info("Damage", Damage);
  FieldOfView* v = View.get();
  // Either reference is enough for the hit to count. Without a view, or with both unset, the
  // damage is dropped.
  if (!v || (!v->Target && !v->LookAt)) return;
  if (HealthManager* h = HealthManager::instance()) h->ReducePlayerHealth(Damage);
}

void BaseBehaviour::RecieveDamage(float DamageAmount) {
  // A corpse takes no more hits: no hit animation over the death, no second death.
  if (dead_) return;
  // A hit landing during the hit state still costs health but does not restart the animation.
  if (Anim && !Anim->isCurrentState(HitState)) Anim->play(HitState);
  Health -= DamageAmount;
  if (FG) FG->fillAmount = MaxHealth > 0.0f ? Health / MaxHealth : 0.0f;
  if (Health <= 0.0f) Dead();
}

void BaseBehaviour::Dead() {
  if (dead_) return;
  // Set before the listeners run, so a listener that deals damage or calls Dead again returns at
  // once.
  dead_ = true;
  Log::info("Dead");
  // Calls scheduled by name (a special attack, the animator reset) still come.
  stopAllRoutines();
  EventDead.invoke();
  if (Anim) {
    Anim->play(DeadState);
    Anim->setTrigger("Dead");
  }
  if (NavAgent* agent = Agent.get()) {
    // Enabled first so that stop is given to a running agent, even if it had been switched off
    // before.
    agent->setEnabled(true);
    agent->stop();
    agent->setEnabled(false);
  }
  if (View) View->setEnabled(false);
  if (Tracker) Tracker->setEnabled(false);
  if (auto* capsule = gameObject().getComponent<CapsuleShape>()) capsule->setEnabled(false);
  setEnabled(false);
  if (Image* bar = FG.get()) {
    // Hides the object two levels above the fill image, and nothing if the hierarchy is shallower.
    GameObject* barRoot = bar->gameObject().parent() ? bar->gameObject().parent()->parent() : nullptr;
    if (barRoot) barRoot->setActive(false);
  }
  // Must come after stopAllRoutines, which would otherwise end the removal as well.
  startRoutine(DelayCall(DelayTime));
}

Routine BaseBehaviour::DelayCall(float delay) {
  co_await WaitSeconds{delay};
  // Listeners run while the object still exists.
  DelayedEventDead.invoke();
  engine().world().destroy(&gameObject());
}

// The first entry whose enum name equals the state's name wins. A result of 0 can also mean no
// match or an empty table, so check the size before indexing.
int BaseBehaviour::GiveIndex(const AnimStateInfo& Info) const {
  for (size_t i = 0; i < BaseAttackAnimationOverrideController.size(); ++i)
    if (Info.isName(enumName(BaseAttackAnimationOverrideController[i].ClipName))) return static_cast<int>(i);
  return 0;
}

// The index fits HitBox as well, since both lists are filled together; 0 is just as ambiguous
// here.
int BaseBehaviour::GiveIndex(ColliderType Type) const {
  for (size_t i = 0; i < HitBoxDamageCache.size(); ++i)
    if (const AIHitBoxDamage* h = HitBoxDamageCache[i].get(); h && h->Type == Type) return static_cast<int>(i);
  return 0;
}

void BaseBehaviour::reflect(Reflect<BaseBehaviour>& r) {
  using B = BaseBehaviour;
  r.field("AttackState", &B::AttackState)
      .field("UpdateDelay", &B::UpdateDelay)
      .field("AnimationSpeed", &B::AnimationSpeed)
      .field("Anim", &B::Anim)
      .field("EnemyLayer", &B::EnemyLayer)
      .field("Speed", &B::Speed)
      .field("Tracker", &B::Tracker)
      .field("Agent", &B::Agent)
      .field("DetectionRange", &B::DetectionRange)
      .field("AttackRange", &B::AttackRange)
      .field("AttackDelay", &B::AttackDelay)
      .field("View", &B::View)
      .field("BaseAttackAnimationOverrideController", &B::BaseAttackAnimationOverrideController)
      .field("IdleState", &B::IdleState)
      .field("WalkState", &B::WalkState)
      .field("DeadState", &B::DeadState)
      .field("SpecialState", &B::SpecialState)
      .field("HitState", &B::HitState)
      .field("AttackNumber", &B::AttackNumber)
      .field("useSpecial", &B::useSpecial)
      .field("SpecialDamage", &B::SpecialDamage)
      .field("SpecialParticle", &B::SpecialParticle)
      .field("SpecialAttackDelay", &B::SpecialAttackDelay)
      .field("StateConditions", &B::StateConditions)
      .field("HitBox", &B::HitBox)
      .field("HitBoxDamageCache", &B::HitBoxDamageCache)
      .field("FG", &B::FG)
      .field("Health", &B::Health)
      .field("MaxHealth", &B::MaxHealth)
      .field("Pelvis", &B::Pelvis)
      .field("body", &B::body)
      .field("Col", &B::Col)
      .field("useAnimation", &B::useAnimation)
      .field("EventDead", &B::EventDead)
      .field("DelayTime", &B::DelayTime)
      .field("DelayedEventDead", &B::DelayedEventDead)
      .field("isStarted", &B::isStarted);
  r.op("Idle", &B::Idle).op("Rampage", &B::Rampage).op("Patrol", &B::Patrol).op("Chase", &B::Chase);
  r.op("Attack", &B::Attack).op("Dead", &B::Dead).op("RecieveDamage", &B::RecieveDamage);
  // ResetAnimator, and SpecialAttack below, are also the names passed to invoke, so a rename has
  // to cover both places.
  r.op("StartAttack", &B::StartAttack).op("StopAttack", &B::StopAttack).op("ResetAnimator", &B::ResetAnimator);
  r.op("SpecialAttack", &B::SpecialAttack).op("StartFireThrow", &B::StartFireThrow).op("StopFireThrow", &B::StopFireThrow);
  r.op("GiveDamage", &B::GiveDamage);
  r.op("RetrieveAllCollider", &B::RetrieveAllCollider).op("DisableAllCollider", &B::DisableAllCollider);
  r.op("RagdollActive", &B::RagdollActive);
}

}  // namespace ts
