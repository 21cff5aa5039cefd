/*
 * Turns look input into yaw and pitch and stands the camera behind a smoothed pivot above its
 * target. The order in a late frame matters: the beforeStep hook, retargeting by tag, input, then
 * place(), so a target replaced by the first two is used in the same frame. snap() goes straight
 * to place() without smoothing, and without a target the camera keeps its pose.
 */
#include "platform/kit/orbit_camera.h"

#include <algorithm>
#include <cmath>

#include "platform/input/input.h"

namespace ts {

std::function<bool()> OrbitCamera::holdTarget;

void OrbitCamera::onStart() { snap(); }

void OrbitCamera::snap() { place(0.0f, true); }

void OrbitCamera::onLateFrame() {
  if (beforeStep) beforeStep(*this);
  retarget();
  const float dt = engine().time().deltaTime();
  if (Input* in = engine().system<Input>()) {
    if (in->hasAxis(yawAxis)) yaw += in->axis(yawAxis) * yawSpeed * dt;
    if (in->hasAxis(pitchAxis)) pitch -= in->axis(pitchAxis) * pitchSpeed * dt;
  }
  place(dt, false);
}

void OrbitCamera::retarget() {
  if (retargetTag.empty()) return;
  // A target that is switched off counts as missing here, but it is replaced only if holdTarget
  // allows it and a tagged object is found.
  if (GameObject* t = target.get(); t && t->activeInHierarchy()) return;
  if (holdTarget && holdTarget()) return;
  // Nothing tagged: the camera keeps what it had and stays where it is.
  if (GameObject* tagged = engine().world().findWithTag(retargetTag)) target = tagged;
}

void OrbitCamera::place(float dt, bool instant) {
  GameObject* t = target.get();
  if (!t) return;
  pitch = std::clamp(pitch, minPitch, maxPitch);
  // fmod keeps the sign, so -370 becomes -10: the same direction, with the number kept small.
  yaw = std::fmod(yaw, 360.0f);
  const Vec3 wanted = t->position() + Vec3(0.0f, pivotHeight, 0.0f);
  if (instant || !hasPivot_ || followSharpness <= 0.0f) {
    pivot_ = wanted;
  } else {
    // Frame-rate independent catch-up.
    const float k = 1.0f - std::exp(-followSharpness * dt);
    // At sharpness 12 and dt 1/60, k is 1 - exp(-0.2), about 0.18 of the gap.
    pivot_ += (wanted - pivot_) * k;
  }
  hasPivot_ = true;
  const Quat look = eulerToQuat(Vec3(pitch, yaw, 0.0f));
  const Vec3 back = -(look * kForward);
  float d = distance;
  // The ray reaches wallMargin past the camera: with distance 5 and margin 0.2, a hit at 5.1 gives
  // 4.9, one at 3 gives 2.8, and one at 0.4 stops at minDistance 0.5.
  if (PhysicsWorld* pw = engine().system<PhysicsWorld>()) {
    // The target's own shapes never block its camera.
    if (auto hit = pw->raycastIgnoring(*t, pivot_, back, distance + wallMargin, wallMask, QueryTriggers::Ignore))
      d = std::max(minDistance, hit->distance - wallMargin);
  }
  currentDistance_ = d;
  gameObject().setPositionAndRotation(pivot_ + back * d, look);
}

void OrbitCamera::reflect(Reflect<OrbitCamera>& r) {
  r.field("target", &OrbitCamera::target)
      .field("distance", &OrbitCamera::distance)
      .field("minDistance", &OrbitCamera::minDistance)
      .field("pivotHeight", &OrbitCamera::pivotHeight)
      .field("yawSpeed", &OrbitCamera::yawSpeed)
      .field("pitchSpeed", &OrbitCamera::pitchSpeed)
      .field("minPitch", &OrbitCamera::minPitch)
      .field("maxPitch", &OrbitCamera::maxPitch)
      .field("followSharpness", &OrbitCamera::followSharpness)
      .field("wallMargin", &OrbitCamera::wallMargin)
      .field("wallMask", &OrbitCamera::wallMask)
      .field("yawAxis", &OrbitCamera::yawAxis)
      .field("pitchAxis", &OrbitCamera::pitchAxis)
      .field("yaw", &OrbitCamera::yaw)
      .field("pitch", &OrbitCamera::pitch)
      .field("retargetTag", &OrbitCamera::retargetTag);
}

void registerOrbitCameraComponents() { registerComponent<OrbitCamera>("OrbitCamera"); }

}  // namespace ts
