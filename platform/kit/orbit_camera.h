#pragma once
// Third-person orbit camera: its object (the camera) circles a pivot above the target
// with the look axes, keeps its distance, and pulls in when a wall stands between the
// pivot and the camera. It moves in the late frame step, after everything it watches.

#include <functional>
#include <string>

#include "platform/core/core.h"
#include "platform/physics/physics.h"

namespace ts {

class OrbitCamera : public Component {
 public:
  // ---- Designer fields ----
  ObjectRef target;                  // what the camera circles
  float distance = 5.0f;             // metres from the pivot
  float minDistance = 0.5f;          // closest a wall may pull it in, metres
  float pivotHeight = 1.5f;          // pivot above the target's origin, metres
  float yawSpeed = 120.0f;           // degrees per second at full look axis
  float pitchSpeed = 80.0f;          // degrees per second at full look axis
  float minPitch = -30.0f;           // degrees (negative looks up at the target)
  float maxPitch = 70.0f;            // degrees
  float followSharpness = 12.0f;     // how fast the pivot catches up, 1/s (0: at once)
  float wallMargin = 0.2f;           // distance kept from a wall, metres
  LayerMask wallMask;                // layers that block the view
  std::string yawAxis = "Mouse X";
  std::string pitchAxis = "Mouse Y";
  float yaw = 0.0f;                  // degrees; where the camera stands around the target
  float pitch = 15.0f;               // degrees
  // Tag of the object the camera turns to whenever it has no target or its target's object
  // is off ("": it keeps the target it has). Looked at the start of each step.
  std::string retargetTag;

  // Runs at the start of each of the camera's steps, before it reads its target, so that
  // game code may replace the target.
  std::function<void(OrbitCamera&)> beforeStep;
  // Asked before any camera retargets by its tag: while it says true, every orbit camera
  // keeps the target it has even when that is off (game code holds the view on a body that
  // is off for a moment). Empty: never held.
  static std::function<bool()> holdTarget;

  // Distance used in the last step after wall pull-in, metres.
  float currentDistance() const { return currentDistance_; }
  // Places the camera at once (no smoothing), e.g. after a cut.
  void snap();

  void onStart() override;
  void onLateFrame() override;
  static void reflect(Reflect<OrbitCamera>& r);

 private:
  void retarget();
  void place(float dt, bool instant);
  Vec3 pivot_{0.0f};
  bool hasPivot_ = false;
  float currentDistance_ = 0.0f;
};

void registerOrbitCameraComponents();

}  // namespace ts
