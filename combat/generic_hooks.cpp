/*
 * Changes an animated body's shapes or root motion at the start and end of a state, each change
 * behind its own switch. The shape hook remembers on entry which shapes it found, and its exit
 * works from that list.
 */
#include "combat/generic_hooks.h"

#include "platform/anim/animator.h"
#include "platform/core/object.h"
#include "platform/physics/physics.h"

namespace ts {

void NoCollidersBehavior::onStateEnter(Animator& animator, const AnimStateInfo& /*state*/, int /*layer*/) {
  // Rebuilt even when enter is off, because the exit may still need the list.
  cap.clear();
  for (Collider* c : animator.gameObject().getComponentsInChildren<Collider>()) cap.emplace_back(c);
  if (!enter) return;
  for (Ref<Collider>& c : cap)
    if (c) c->setEnabled(false);
}

void NoCollidersBehavior::onStateExit(Animator& /*animator*/, const AnimStateInfo& /*state*/, int /*layer*/) {
  if (!exit) return;
  // Shapes destroyed during the state are skipped; the rest go on, whatever they were before the
  // entry.
  for (Ref<Collider>& c : cap)
    if (c) c->setEnabled(true);
}

void NoCollidersBehavior::reflect(Reflect<NoCollidersBehavior>& r) {
  r.field("enter", &NoCollidersBehavior::enter).field("exit", &NoCollidersBehavior::exit);
}

void RootMotionBehaviour::onStateEnter(Animator& animator, const AnimStateInfo& /*state*/, int /*layer*/) {
  if (OnEnter) animator.setRootMotion(RootMotionOnEnter);
}

void RootMotionBehaviour::onStateExit(Animator& animator, const AnimStateInfo& /*state*/, int /*layer*/) {
  if (OnExit) animator.setRootMotion(RootMotionOnExit);
}

void RootMotionBehaviour::reflect(Reflect<RootMotionBehaviour>& r) {
  r.field("OnEnter", &RootMotionBehaviour::OnEnter)
      .field("RootMotionOnEnter", &RootMotionBehaviour::RootMotionOnEnter)
      .field("OnExit", &RootMotionBehaviour::OnExit)
      .field("RootMotionOnExit", &RootMotionBehaviour::RootMotionOnExit);
}

}  // namespace ts
