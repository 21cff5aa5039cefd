#include "combat/player_hooks.h"

#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"

namespace ts {

namespace {
// An index outside the list or an empty entry is ignored, so a state whose HitBoxNumber fits no
// collider simply arms nothing.
void setShape(PlayerController& c, int index, bool on) {
  if (index < 0 || index >= static_cast<int>(c.HitBox.size())) return;
  if (Collider* shape = c.HitBox[static_cast<size_t>(index)].get()) shape->setEnabled(on);
}

HitBoxDamage* hitBoxAt(PlayerController& c, int index) {
  if (index < 0 || index >= static_cast<int>(c.HitBoxDamageCache.size())) return nullptr;
  return c.HitBoxDamageCache[static_cast<size_t>(index)].get();
}

void warnNoController(Animator& animator, const char* hook) {
  Log::warn(hook, " on a state of \"", animator.gameObject().path(),
            "\": no PlayerController on the body or in the scene; the state arms no hit box");
}
}  // namespace

PlayerController* playerControllerFor(Animator& animator) {
  // Every hero has its own animator: a hook must arm its own body's hit boxes, whichever
  // other hero's controller the scene lists first.
  if (PlayerController* own = animator.gameObject().getComponentInParent<PlayerController>(true)) return own;
  return animator.engine().world().findFirst<PlayerController>();
}

// ---- AttackBehaviour ----

void AttackBehaviour::onCreate(Animator& animator) {
  Controller = playerControllerFor(animator);
  if (PlayerController* c = Controller.get()) EnemyLayer = c->EnemyLayer;
  World& world = animator.engine().world();
  // The first hook created makes the "Audio" object and later ones find it, so the swing sounds
  // share one parent.
  GameObject* parent = world.find("Audio");
  if (!parent) parent = world.createObject("Audio");
  Parent = ObjectRef(parent);
  if (Audio)
    if (GameObject* copy = world.instantiate(*Audio, parent)) Source = copy->getComponentInChildren<AudioSource>(true);
}

void AttackBehaviour::onStateEnter(Animator& animator, const AnimStateInfo& state, int) {
  PlayerController* c = Controller.get();
  if (!c) {
    // bound_ doubles as the "already warned" flag here: a state entered many times logs the
    // missing controller once.
    if (!bound_) warnNoController(animator, "AttackBehaviour");
    bound_ = true;
    return;
  }
  if (!bound_) {
    bound_ = true;
    // The controller's entry overrides the reflected values. An index past the end, such as 4 in a
    // list of 4, leaves HitBoxNumber and DamageAmount as they were.
    animationIndex = c->GiveIndex(state);
    const auto& blows = c->BaseAttackAnimationOverrideController;
    if (animationIndex < static_cast<int>(blows.size())) {
      const auto& blow = blows[static_cast<size_t>(animationIndex)];
      HitBoxNumber = c->GiveIndex(blow.Type);
      DamageAmount = blow.Damage;
    }
    // Must follow the lookup above, which may change HitBoxNumber.
    Damage = hitBoxAt(*c, HitBoxNumber);
  }
  setShape(*c, HitBoxNumber, true);
  if (AudioSource* s = Source.get(); s && c->Clip) s->playOneShot(c->Clip);
  if (HitBoxDamage* box = Damage.get()) {
    // Written on every entry because states with the same hit box number share this component, and
    // another state may have left its own damage in it.
    box->DamageAmount = DamageAmount;
    box->LayerNumber = EnemyLayer;
  }
}

void AttackBehaviour::onStateExit(Animator& animator, const AnimStateInfo&, int) {
  animator.engine().time().setTimeScale(1.0f);
  if (PlayerController* c = Controller.get()) setShape(*c, HitBoxNumber, false);
  if (AudioSource* s = Source.get()) s->stop();
}

void AttackBehaviour::reflect(Reflect<AttackBehaviour>& r) {
  using A = AttackBehaviour;
  r.field("EnemyLayer", &A::EnemyLayer)
      .field("DamageAmount", &A::DamageAmount)
      .field("Audio", &A::Audio)
      .field("HitBoxNumber", &A::HitBoxNumber)
      .field("animationIndex", &A::animationIndex);
}

// ---- AnimatorBehaviourSpecial ----

void AnimatorBehaviourSpecial::onCreate(Animator& animator) {
  Controller = playerControllerFor(animator);
  if (PlayerController* c = Controller.get()) EnemyLayer = c->EnemyLayer;
}

void AnimatorBehaviourSpecial::onStateEnter(Animator& animator, const AnimStateInfo&, int) {
  PlayerController* c = Controller.get();
  if (!c) {
    if (!bound_) warnNoController(animator, "AnimatorBehaviourSpecial");
    bound_ = true;
    return;
  }
  if (!bound_) {
    bound_ = true;
    const int special = c->chacheIndexforSpecial - 1;
    const auto& specials = c->SpecialAnimationOverrideController;
    if (special >= 0 && special < static_cast<int>(specials.size()))
      HitBoxNumber = c->GiveIndex(specials[static_cast<size_t>(special)].Type);
    Damage = hitBoxAt(*c, HitBoxNumber);
  }
  setShape(*c, HitBoxNumber, true);
  if (HitBoxDamage* box = Damage.get()) {
    box->LayerNumber = EnemyLayer;
    // The heroes' fists and feet deal both the blows and the specials: while a special
    // plays, its box runs the special's listener (the special damage) instead of the
    // last blow's damage, which it would deal otherwise.
    if (!madeSpecial_) wasSpecial_ = box->IsSpecial;
    madeSpecial_ = true;
    box->IsSpecial = true;
  }
  animator.setInteger("SpecialBase", 0);
}

// The special hit box stays on: it deals damage only while the attack flag is set and a
// special listener is on it; as a blow's box again, it deals the blows' damage.
void AnimatorBehaviourSpecial::onStateExit(Animator&, const AnimStateInfo&, int) {
  if (PlayerController* c = Controller.get()) c->RemoveAllListenerForSpecial();
  if (HitBoxDamage* box = Damage.get(); box && madeSpecial_) box->IsSpecial = wasSpecial_;
  madeSpecial_ = false;
}

void AnimatorBehaviourSpecial::reflect(Reflect<AnimatorBehaviourSpecial>& r) {
  r.field("EnemyLayer", &AnimatorBehaviourSpecial::EnemyLayer)
      .field("HitBoxNumber", &AnimatorBehaviourSpecial::HitBoxNumber);
}

}  // namespace ts
