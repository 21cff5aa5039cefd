#pragma once
// The look camera of aiming mode, on the main camera's object beside FollowCamera: drags
// on the touch pad ("Mouse X", "Mouse Y") turn the view about the hero's heading, the
// pitch held within limits, easing a fixed fraction of the way every frame. The player
// combat controller calls ResetCam and then enables it; for the first second of aiming
// the look ignores drags.

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace ts {

class SmoothMouseLook : public Component {
 public:
  // Seconds after ResetCam before drags turn the view.
  static constexpr float kSettleTime = 1.0f;

  // ---- Designer fields ----
  ObjectRef playerObj;            // the hero; its pitch and heading give the base rotation
  float sensitivity = 3.5f;       // degrees per unit of axis
  float sensitivityAmt = 3.5f;    // working sensitivity, copied from sensitivity when enabled
  float minimumY = -85.0f;        // pitch limits, degrees
  float maximumY = 85.0f;
  float smoothSpeed = 0.35f;      // fraction of the remaining turn done per frame
  bool invertVerticalLook = false;
  bool thirdPerson = false;       // computes the angles but leaves the camera alone

  // ---- Run-time state ----
  float rotationX = 0.0f;         // accumulated yaw, degrees
  float rotationY = 0.0f;         // accumulated pitch, degrees
  Quat originalRotation = identityQuat();  // base rotation the angles turn from
  bool dzAiming = false;          // drags are ignored while true

  // The base rotation becomes the camera's present one and the look is frozen for
  // kSettleTime seconds (aiming mode begins).
  void ResetCam();
  // Lets drags turn the view again.
  void Smooth();
  // `angle` (degrees) reduced by whole turns, keeping its sign, then held within [min, max].
  static float ClampAngle(float angle, float min, float max);

  void onEnable() override;
  void onLateFrame() override;
  static void reflect(Reflect<SmoothMouseLook>& r);
};

}  // namespace ts
