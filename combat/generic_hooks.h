#pragma once
// Animation-state hooks any body's graph may use:
//   NoCollidersBehavior  switches the animated body's shapes off while the state plays
//                        (`enter`) and back on when it ends (`exit`)
//   RootMotionBehaviour  sets the Animator's root motion when the state starts and ends

#include <vector>

#include "platform/anim/state_hook.h"
#include "platform/core/handle.h"

namespace ts {

class Collider;

class NoCollidersBehavior : public StateHook {
 public:
  bool enter = false;  // switch every shape off when the state starts
  bool exit = false;   // switch them on again when it ends
  std::vector<Ref<Collider>> cap;  // the shapes found at the last entry

  void onStateEnter(Animator& animator, const AnimStateInfo& state, int layer) override;
  void onStateExit(Animator& animator, const AnimStateInfo& state, int layer) override;
  static void reflect(Reflect<NoCollidersBehavior>& r);
};

class RootMotionBehaviour : public StateHook {
 public:
  bool OnEnter = false;            // set root motion when the state starts...
  bool RootMotionOnEnter = false;  // ...to this
  bool OnExit = false;             // set root motion when the state ends...
  bool RootMotionOnExit = false;   // ...to this

  void onStateEnter(Animator& animator, const AnimStateInfo& state, int layer) override;
  void onStateExit(Animator& animator, const AnimStateInfo& state, int layer) override;
  static void reflect(Reflect<RootMotionBehaviour>& r);
};

}  // namespace ts
