#pragma once
// The chase camera of normal play, on the main camera's object: it keeps a fixed
// downward pitch, turns smoothly after the hero's heading, stays `distance` behind a
// point `height` above the hero (closer when something on `lineOfSightMask` blocks the
// view), widens its field of view with `Speed`, and can be parked at fixed viewpoints.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflect.h"
#include "platform/physics/physics.h"

namespace ts {

class FollowCamera : public Component {
 public:
  // ---- Designer fields ----
  ObjectRef Target;                 // the hero body that is followed
  ObjectRef target;                 // followed object; Target's, taken at start
  float smooth = 0.3f;              // smoothing time of the heading, seconds
  float distance = 5.0f;            // behind the aim point, metres
  float height = 1.0f;              // aim point above the target, metres
  float Angle = 20.0f;              // fixed downward pitch, degrees
  std::vector<ObjectRef> cameraSwitchView;  // fixed viewpoints; Switch n parks at entry n - 1
  std::vector<ObjectRef> Views;     // kept for the scene; not read
  LayerMask lineOfSightMask = LayerMask::none();  // layers that pull the camera closer
  int Switch = 0;                   // 0: chase the target; n >= 1: fixed viewpoint n
  float Speed = 0.0f;               // widens the field of view (set by the scene)

  // ---- Run-time state of the heading's smoothing ----
  float yVelocity = 0.0f;           // degrees per second
  float xVelocity = 0.0f;

  // Field of view for a given Speed: Speed / 10 + 60 degrees, held within 60..90.
  static float fieldOfViewFor(float speed);

  void onStart() override;
  void onLateFrame() override;
  static void reflect(Reflect<FollowCamera>& r);

 private:
  int reportedSwitch_ = 0;  // last Switch value reported as having no viewpoint
};

// Moves `current` towards `target` (degrees, by the shorter way round) like a critically
// damped spring that takes about `smoothTime` seconds; `velocity` (degrees per second)
// carries the motion from call to call. `dt` is the frame time in seconds.
float smoothDampAngle(float current, float target, float& velocity, float smoothTime, float dt);

}  // namespace ts
