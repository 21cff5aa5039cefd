/*
 * Places a chase camera late in each frame, or parks it at a fixed viewpoint. Both paths first get
 * the field of view from Speed; a non-zero Switch then returns before any chasing is done. The
 * chase damps the heading from the camera's own current angle, with yVelocity carrying the motion
 * between frames, and derives the position from the new rotation, so rotation has to be set before
 * position.
 */
#include "heroes/follow_camera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/components.h"

namespace ts {

namespace {
// Shortest signed turn from `a` to `b`, degrees in (-180, 180].
float deltaAngle(float a, float b) {
  // fmod keeps the sign of its first argument: 350 to 10 gives -340, then 20; 10 to 350 gives 340,
  // then -20.
  float d = std::fmod(b - a, 360.0f);
  if (d < 0.0f) d += 360.0f;
  if (d > 180.0f) d -= 360.0f;
  return d;
}

// Normalised linear interpolation of rotations, the shorter way round.
Quat nlerp(Quat from, Quat to, float t) {
  // A quaternion and its negative are the same rotation; flipping the sign keeps the blend off the
  // longer arc.
  if (glm::dot(from, to) < 0.0f) to = -to;
  return glm::normalize(from * (1.0f - t) + to * t);
}
}  // namespace

float smoothDampAngle(float current, float target, float& velocity, float smoothTime, float dt) {
  if (dt <= 0.0f) return current;
  // Unwraps the target next to current: from 350 towards 10 it becomes 370. The result can
  // therefore lie outside 0 to 360.
  target = current + deltaAngle(current, target);
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * dt;
  // Approximates exp(-x) and stays between 0 and 1 for positive x, so long frames do not make the
  // spring blow up. A smoothTime of 0.3 and a dt of 0.02 give x = 0.133 and a decay of about
  // 0.875.
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  float out = target + (change + temp) * decay;
  // Never overshoot the target.
  if ((target - current > 0.0f) == (out > target)) {
    out = target;
    // Velocity left over from the snap would push the next call past the target.
    velocity = 0.0f;
  }
  return out;
}

float FollowCamera::fieldOfViewFor(float speed) { return std::clamp(speed / 10.0f + 60.0f, 60.0f, 90.0f); }

void FollowCamera::onStart() {
  // An unset Target leaves the value that target got from the scene.
  if (Target) target = Target;
}

void FollowCamera::onLateFrame() {
  GameObject& cam = gameObject();
  if (Camera* lens = cam.getComponentInChildren<Camera>()) lens->fieldOfView = fieldOfViewFor(Speed);
  const float dt = engine().time().deltaTime();

  if (Switch != 0) {
    const bool known = Switch >= 1 && Switch <= static_cast<int>(cameraSwitchView.size());
    GameObject* view = known ? cameraSwitchView[static_cast<size_t>(Switch - 1)].get() : nullptr;
    if (!view) {
      // This path runs every frame, so a bad value is logged once and again only after a different
      // bad value has been reported.
      if (reportedSwitch_ != Switch) {
        Log::error("FollowCamera on \"", cam.path(), "\": Switch ", Switch, " names no viewpoint (cameraSwitchView has ",
                   cameraSwitchView.size(), " entries); the camera stays where it is");
        reportedSwitch_ = Switch;
      }
      return;
    }
    cam.setPosition(view->position());
    // The position jumps at once while the rotation eases in, by 10% of the way in a frame of 0.02
    // s.
    cam.setRotation(nlerp(cam.rotation(), view->rotation(), std::clamp(5.0f * dt, 0.0f, 1.0f)));
    return;
  }

  GameObject* followed = target.get();
  if (!followed) return;
  const float heading = smoothDampAngle(cam.eulerAngles().y, followed->eulerAngles().y, yVelocity, smooth, dt);
  cam.setEulerAngles(Vec3(Angle, heading, 0.0f));

  const Vec3 back = cam.rotation() * Vec3(0.0f, 0.0f, -1.0f);
  const Vec3 aim = followed->position() + Vec3(0.0f, height, 0.0f);
  // The full distance holds when there is no physics world or the ray hits nothing. With Angle 20
  // and distance 5 the camera then sits about 4.7 behind the aim point and 1.7 above it.
  float d = distance;
  if (PhysicsWorld* pw = engine().system<PhysicsWorld>())
    if (auto hit = pw->raycast(aim, back, distance, lineOfSightMask)) d = hit->distance;
  cam.setPosition(aim + back * d);
}

void FollowCamera::reflect(Reflect<FollowCamera>& r) {
  using C = FollowCamera;
  r.field("Target", &C::Target)
      .field("target", &C::target)
      .field("smooth", &C::smooth)
      .field("distance", &C::distance)
      .field("height", &C::height)
      .field("Angle", &C::Angle)
      .field("cameraSwitchView", &C::cameraSwitchView)
      .field("Views", &C::Views)
      .field("lineOfSightMask", &C::lineOfSightMask)
      .field("Switch", &C::Switch)
      .field("Speed", &C::Speed);
}

}  // namespace ts
