#include "platform/core/time.h"

#include <algorithm>

namespace ts {

void Time::setFixedDeltaTime(float seconds) { fixedDelta_ = std::max(seconds, 0.0005f); }
void Time::setTimeScale(float scale) { timeScale_ = std::max(scale, 0.0f); }

void Time::beginFrame(float unscaledDt) {
  unscaledDt = std::max(unscaledDt, 0.0f);
  ++frameCount_;
  unscaledDelta_ = unscaledDt;
  unscaledTime_ += unscaledDt;
  delta_ = unscaledDt * timeScale_;
  time_ += delta_;
  smoothDelta_ = frameCount_ == 1 ? delta_ : smoothDelta_ + (delta_ - smoothDelta_) * 0.125f;
  stepsThisFrame_ = 0;
}

bool Time::nextPhysicsStep() {
  // A small tolerance so that 0.02 s frames give exactly one step despite rounding.
  if (fixedTime_ + fixedDelta_ > time_ + 1e-7) return false;
  if (stepsThisFrame_ >= maxSteps_) {
    // Too far behind: drop the rest instead of spiralling.
    fixedTime_ = time_;
    return false;
  }
  ++stepsThisFrame_;
  fixedTime_ += fixedDelta_;
  return true;
}

}  // namespace ts
