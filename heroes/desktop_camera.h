#pragma once
// Desktop helpers for trying scenes with a keyboard and mouse:
//   CameraControl   a camera that follows a target, or (H toggles) flies free with W, A, S,
//                   D, Q, E and looks around while "Fire2" is held
//   CursorLockHide  hides the cursor at start and keeps it locked
//   MouseMove       shifts its object with the pointer, for a parallax effect

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace ts {

class CameraControl : public Component {
 public:
  // ---- Designer fields ----
  ObjectRef target;                 // followed in follow mode
  float fastSpeed = 0.3f;           // free-mode step while Left Shift is held, metres per frame
  float cameraSpeed = 0.08f;        // free-mode step, metres per frame
  ObjectRef defaultCam;             // the object free mode moves
  float defaultSpeed = 0.08f;       // free-mode step without Shift; cameraSpeed's value at start
  Vec2 clampInDegrees{360.0f, 180.0f};  // look range (x yaw, y pitch), degrees; 360: unlimited
  bool lockCursor = false;          // lock the cursor while looking around
  Vec2 sensitivity{2.0f, 2.0f};
  Vec2 smoothing{3.0f, 3.0f};       // frames of low-pass smoothing of the look
  Vec2 targetDirection{0.0f};       // start orientation (Euler x, y, degrees), taken at start
  float distance = 3.0f;            // follow point, along the target's right, metres
  float height = 3.0f;              // follow point, along the target's up, metres
  float heightOffset = 1.0f;        // look point above the target, metres
  float damping = 5.0f;             // position catch-up, 1/s
  bool smoothRotation = true;
  float rotationDamping = 10.0f;    // rotation catch-up, 1/s
  bool cameraSwitch = false;        // false: follow mode; true: free mode

  // ---- Run-time state of the free look ----
  Vec2 _mouseAbsolute{0.0f};        // accumulated look, degrees
  Vec2 _smoothMouse{0.0f};          // smoothed look motion of the last frame

  void onStart() override;
  void onFrame() override;
  static void reflect(Reflect<CameraControl>& r);

 private:
  void follow(float dt);
  void fly();
};

class CursorLockHide : public Component {
 public:
  void onStart() override;
  void onFrame() override;
};

class MouseMove : public Component {
 public:
  float _sensitivity = 0.5f;        // metres of shift from the screen's centre to its edge
  Vec3 _originalPos{0.0f};          // the object's position at start

  void onStart() override;
  void onFrame() override;
  static void reflect(Reflect<MouseMove>& r);
};

}  // namespace ts
