#pragma once
// The animation phase of the frame: advances every enabled Animator once per frame.

#include <vector>

#include "platform/core/engine.h"
#include "platform/core/handle.h"

namespace ts {

class Animator;

class AnimSystem : public EngineSystem {
 public:
  // Runs in the engine's animation phase with the frame's game time (seconds).
  void onAnimate(Engine& engine, float dt) override;
  // Animators join while enabled (Animator::onEnable / onDisable do this).
  void add(Animator* animator);
  void remove(Animator* animator);
  // Animators that ran in the last animation phase.
  int lastCount() const { return lastCount_; }

 private:
  std::vector<Ref<Animator>> animators_;
  std::vector<Ref<Animator>> walk_;
  int lastCount_ = 0;
};

}  // namespace ts
