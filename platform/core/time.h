#pragma once
// Game time. One instance per engine, advanced once per frame by the loop.

#include <cstdint>

namespace ts {

class Time {
 public:
  // Frame time in game seconds: the unscaled frame time times the time scale.
  // Inside a physics step it is the fixed step, as physics code expects.
  float deltaTime() const { return inPhysics_ ? fixedDelta_ : delta_; }
  // Frame time in real seconds, ignoring the time scale.
  float unscaledDeltaTime() const { return unscaledDelta_; }
  // Game frame time smoothed over recent frames (exponential, about 8 frames).
  float smoothDeltaTime() const { return smoothDelta_; }
  // Length of one physics step in game seconds (0.02 unless the project says otherwise).
  float fixedDeltaTime() const { return fixedDelta_; }
  void setFixedDeltaTime(float seconds);
  // 1 is normal speed, 0 freezes game time (no physics steps, no game-time waits).
  float timeScale() const { return timeScale_; }
  void setTimeScale(float scale);
  // Game seconds since the engine started.
  double time() const { return time_; }
  // Real seconds since the engine started.
  double unscaledTime() const { return unscaledTime_; }
  // Game time reached by the physics steps so far.
  double fixedTime() const { return fixedTime_; }
  // Frames begun since the engine started (the first frame is 1).
  int64_t frameCount() const { return frameCount_; }
  bool inPhysicsStep() const { return inPhysics_; }
  // At most this many physics steps per frame; a slower frame drops the rest of its time.
  int maxStepsPerFrame() const { return maxSteps_; }
  void setMaxStepsPerFrame(int n) { maxSteps_ = n > 0 ? n : 1; }

  // ---- Driven by the engine. ----
  void beginFrame(float unscaledDt);
  // True while another physics step is due this frame; advances fixedTime when it is.
  bool nextPhysicsStep();
  void setInPhysics(bool on) { inPhysics_ = on; }

 private:
  float delta_ = 0.0f;
  float unscaledDelta_ = 0.0f;
  float smoothDelta_ = 0.0f;
  float fixedDelta_ = 0.02f;
  float timeScale_ = 1.0f;
  double time_ = 0.0;
  double unscaledTime_ = 0.0;
  double fixedTime_ = 0.0;
  int64_t frameCount_ = 0;
  int stepsThisFrame_ = 0;
  int maxSteps_ = 8;
  bool inPhysics_ = false;
};

}  // namespace ts
