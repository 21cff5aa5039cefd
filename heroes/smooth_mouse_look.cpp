/*
 * Accumulates axis movement into yaw and pitch angles and eases the object's rotation towards a
 * base rotation turned by them. onEnable and ResetCam both zero the angles and set dzAiming, but
 * one takes the base from the hero and the other from the camera, so the later call decides it.
 * ResetCam alone schedules Smooth, which clears dzAiming and lets onLateFrame read the axes.
 */
#include "heroes/smooth_mouse_look.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"

namespace ts {

// fmod keeps the sign and does not pick the nearest equivalent angle: with limits -85 and 85, -370
// becomes -10, but 350 stays 350 and is held at 85.
float SmoothMouseLook::ClampAngle(float angle, float min, float max) {
  return std::clamp(std::fmod(angle, 360.0f), min, max);
}

void SmoothMouseLook::onEnable() {
  if (PhysicsBody* body = gameObject().getComponent<PhysicsBody>()) body->setFreezeRotation(true);
  if (GameObject* player = playerObj.get()) {
    const Vec3 e = player->eulerAngles();
    originalRotation = eulerToQuat(Vec3(e.x, e.y, 0.0f));
  }
  sensitivityAmt = sensitivity;
  rotationX = 0.0f;
  rotationY = 0.0f;
  dzAiming = true;
}

void SmoothMouseLook::ResetCam() {
  originalRotation = gameObject().rotation();
  rotationX = 0.0f;
  rotationY = 0.0f;
  dzAiming = true;
  invoke("Smooth", kSettleTime);
}

void SmoothMouseLook::Smooth() { dzAiming = false; }

void SmoothMouseLook::onLateFrame() {
  const Time& time = engine().time();
  const float scale = time.timeScale();
  if (scale <= 0.0f || time.smoothDeltaTime() <= 0.0f) return;
  if (!dzAiming) {
    if (Input* in = engine().system<Input>()) {
      rotationX += in->axis("Mouse X") * sensitivityAmt * scale;
      const float dy = in->axis("Mouse Y") * sensitivityAmt * scale;
      rotationY += invertVerticalLook ? -dy : dy;
    }
  }
  rotationY = ClampAngle(rotationY, minimumY, maximumY);
  if (thirdPerson) return;
  const Quat yaw = glm::angleAxis(glm::radians(rotationX), kUp);
  const Quat pitch = glm::angleAxis(glm::radians(rotationY), -kRight);
  GameObject& cam = gameObject();
  // The easing is per frame, not per second: at 0.35, a remaining 10 degrees becomes 6.5, then
  // about 4.2.
  cam.setRotation(glm::slerp(cam.rotation(), originalRotation * yaw * pitch, smoothSpeed));
}

void SmoothMouseLook::reflect(Reflect<SmoothMouseLook>& r) {
  using C = SmoothMouseLook;
  r.field("playerObj", &C::playerObj)
      .field("sensitivity", &C::sensitivity)
      .field("sensitivityAmt", &C::sensitivityAmt)
      .field("minimumY", &C::minimumY)
      .field("maximumY", &C::maximumY)
      .field("smoothSpeed", &C::smoothSpeed)
      .field("invertVerticalLook", &C::invertVerticalLook)
      .field("thirdPerson", &C::thirdPerson);
  r.op("ResetCam", &C::ResetCam);
  r.op("Smooth", &C::Smooth);
}

}  // namespace ts
