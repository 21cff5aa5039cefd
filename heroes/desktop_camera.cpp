/*
 * Runs a camera that follows or flies, a cursor lock and a pointer-driven shift by polling the
 * input system each frame. CameraControl chooses one of two paths per frame: follow eases the
 * camera towards a point relative to its target, while fly moves a separate object with the keys
 * and turns the camera itself with the mouse. Look angles add up in _mouseAbsolute and are applied
 * afresh to the orientation captured in onStart, so onStart has to run before the first fly.
 * Follow mode still works when there is no input system; the free mode then does nothing.
 */
#include "heroes/desktop_camera.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"

namespace ts {

void CameraControl::onStart() {
  // fly rewrites cameraSpeed every frame, so the normal step is saved here; a defaultSpeed loaded
  // from the scene is replaced.
  defaultSpeed = cameraSpeed;
  const Vec3 e = gameObject().localEulerAngles();
  targetDirection = Vec2(e.x, e.y);
}

void CameraControl::onFrame() {
  Input* in = engine().system<Input>();
  if (in && in->keyDown(Key::H)) cameraSwitch = !cameraSwitch;
  if (!cameraSwitch) follow(engine().time().deltaTime());
  else if (in) fly();
}

void CameraControl::follow(float dt) {
  GameObject* t = target.get();
  if (!t) return;
  GameObject& cam = gameObject();
  const Vec3 wanted = t->transformPoint(Vec3(distance, height, 0.0f));
  // With damping 5 and a frame of 0.02 s this closes 10% of the gap. The clamp makes frames longer
  // than 0.2 s land on the point instead of passing it.
  cam.setPosition(glm::mix(cam.position(), wanted, std::clamp(dt * damping, 0.0f, 1.0f)));
  if (smoothRotation) {
    // The direction starts from the position just set, and heightOffset is added along the world's
    // y axis, not along the target's up.
    const Quat wantedRotation = lookRotation(t->position() - cam.position() + Vec3(0.0f, heightOffset, 0.0f), t->up());
    cam.setRotation(glm::slerp(cam.rotation(), wantedRotation, std::clamp(dt * rotationDamping, 0.0f, 1.0f)));
  } else {
    cam.lookAt(t->position(), t->up());
  }
}

void CameraControl::fly() {
  Input& in = *engine().system<Input>();
  GameObject& cam = gameObject();
  if (GameObject* moved = defaultCam.get()) {
    const struct {
      Key key;
      Vec3 direction;
    } moves[] = {
        {Key::W, cam.forward()}, {Key::S, -cam.forward()}, {Key::A, -cam.right()},
        {Key::D, cam.right()},   {Key::Q, kUp},            {Key::E, -kUp},
    };
    // Held keys add up: W with D steps 0.08 along both axes, about 0.113 in all, and opposite keys
    // cancel out.
    for (const auto& m : moves)
      if (in.key(m.key)) moved->translate(m.direction * cameraSpeed, Space::World);
  }
  // Set after the moves, so a change of Shift takes effect in the next frame.
  cameraSpeed = in.key(Key::LeftShift) ? fastSpeed : defaultSpeed;

  if (!in.button("Fire2")) return;
  in.setCursorLocked(lockCursor);
  // Raw motion, scaled, then low-pass filtered over `smoothing` frames.
  const Vec2 motion = Vec2(in.axisRaw("Mouse X"), in.axisRaw("Mouse Y")) * sensitivity * smoothing;
  // smoothing is a divisor here and must not be zero. With smoothing 3 and sensitivity 2, a steady
  // axis value of 1 gives a motion of 6, and the smoothed value runs 2, 3.33 and so on towards 6.
  _smoothMouse.x = glm::mix(_smoothMouse.x, motion.x, 1.0f / smoothing.x);
  _smoothMouse.y = glm::mix(_smoothMouse.y, motion.y, 1.0f / smoothing.y);
  _mouseAbsolute += _smoothMouse;
  // The limit is the full width of the range: 180 allows -90 to 90. The total itself is clamped,
  // so turning back from the edge acts at once.
  if (clampInDegrees.x < 360.0f)
    _mouseAbsolute.x = std::clamp(_mouseAbsolute.x, -clampInDegrees.x * 0.5f, clampInDegrees.x * 0.5f);
  if (clampInDegrees.y < 360.0f)
    _mouseAbsolute.y = std::clamp(_mouseAbsolute.y, -clampInDegrees.y * 0.5f, clampInDegrees.y * 0.5f);

  const Quat start = eulerToQuat(Vec3(targetDirection, 0.0f));
  const Quat pitched = glm::angleAxis(glm::radians(-_mouseAbsolute.y), start * kRight) * start;
  // The pitched rotation must be in place before the next call, which reads it to express the
  // world's up in camera space.
  cam.setLocalRotation(pitched);
  // Yaw about the world's up as the pitched camera sees it.
  const Vec3 up = cam.inverseTransformDirection(kUp);
  cam.setLocalRotation(pitched * glm::angleAxis(glm::radians(_mouseAbsolute.x), up));
}

void CameraControl::reflect(Reflect<CameraControl>& r) {
  using C = CameraControl;
  // targetDirection and the two look accumulators are left out, as they are filled at run time.
  r.field("target", &C::target)
      .field("fastSpeed", &C::fastSpeed)
      .field("cameraSpeed", &C::cameraSpeed)
      .field("defaultCam", &C::defaultCam)
      .field("defaultSpeed", &C::defaultSpeed)
      .field("clampInDegrees", &C::clampInDegrees)
      .field("lockCursor", &C::lockCursor)
      .field("sensitivity", &C::sensitivity)
      .field("smoothing", &C::smoothing)
      .field("distance", &C::distance)
      .field("height", &C::height)
      .field("heightOffset", &C::heightOffset)
      .field("damping", &C::damping)
      .field("smoothRotation", &C::smoothRotation)
      .field("rotationDamping", &C::rotationDamping)
      .field("cameraSwitch", &C::cameraSwitch);
}

void CursorLockHide::onStart() {
  if (Input* in = engine().system<Input>()) in->setCursorVisible(false);
}

void CursorLockHide::onFrame() {
  if (Input* in = engine().system<Input>()) in->setCursorLocked(true);
}

void MouseMove::onStart() { _originalPos = gameObject().position(); }

void MouseMove::onFrame() {
  Input* in = engine().system<Input>();
  if (!in) return;
  const Vec2 screen = Screen::size(engine());
  // Both sizes are divisors below.
  if (screen.x <= 0.0f || screen.y <= 0.0f) return;
  // The pointer counts from the top; the shift goes up as the pointer does.
  const Vec2 p = in->pointerPosition();
  // On a 1920 by 1080 screen a pointer at (1440, 270) gives (0.25, 0.25), which the factor 2 and a
  // _sensitivity of 0.5 turn into a shift of 0.25 on both axes. The shift is added to the start
  // position, so it never accumulates.
  const Vec2 offset(p.x / screen.x - 0.5f, (screen.y - p.y) / screen.y - 0.5f);
  gameObject().setPosition(_originalPos + Vec3(offset, 0.0f) * 2.0f * _sensitivity);
}

void MouseMove::reflect(Reflect<MouseMove>& r) { r.field("_sensitivity", &MouseMove::_sensitivity); }

}  // namespace ts
