/*
 * Converts between Euler angles and quaternions, and holds small direction and stepping helpers.
 * Degrees are turned into radians on entry and back on return. Zero-length directions give a fixed
 * result instead of a division by zero.
 */
#include "platform/core/math.h"

#include <algorithm>
#include <cmath>

namespace ts {

Quat eulerToQuat(Vec3 d) {
  const Vec3 r = glm::radians(d);
  const Quat qx = glm::angleAxis(r.x, kRight);
  const Quat qy = glm::angleAxis(r.y, kUp);
  const Quat qz = glm::angleAxis(r.z, kForward);
  // Roll first, then pitch, then yaw.
  return glm::normalize(qy * qx * qz);
}

static float wrap360(float deg) {
  float w = std::fmod(deg, 360.0f);
  // fmod keeps the sign, so -90 becomes 270. Adding 360 to a tiny negative can round to 360
  // itself, which the next line folds to 0 to keep the range half open.
  if (w < 0.0f) w += 360.0f;
  if (w >= 360.0f - 1e-4f) w = 0.0f;
  return w;
}

Vec3 quatToEuler(Quat q) {
  // R = Ry * Rx * Rz; glm matrices are column-major: m[col][row].
  const Mat3 m = glm::mat3_cast(glm::normalize(q));
  const float r12 = m[2][1];  // -sin(pitch)
  float pitch, yaw, roll;
  // Near 90 degrees of pitch the terms for yaw and roll shrink towards zero, and atan2 would
  // return noise.
  if (std::abs(r12) < 0.99999f) {
    pitch = std::asin(std::clamp(-r12, -1.0f, 1.0f));
    yaw = std::atan2(m[2][0], m[2][2]);
    roll = std::atan2(m[0][1], m[1][1]);
  } else {
    // Looking straight up or down: fold roll into yaw.
    pitch = r12 < 0.0f ? glm::half_pi<float>() : -glm::half_pi<float>();
    yaw = std::atan2(-m[0][2], m[0][0]);
    roll = 0.0f;
  }
  return Vec3(wrap360(glm::degrees(pitch)), wrap360(glm::degrees(yaw)), wrap360(glm::degrees(roll)));
}

Quat lookRotation(Vec3 forward, Vec3 up) {
  if (glm::length(forward) < 1e-6f) return identityQuat();
  Vec3 f = glm::normalize(forward);
  Vec3 r = glm::cross(up, f);
  // With up parallel to forward the cross product vanishes, so another axis steps in: looking
  // along +Y with up +Y uses kRight.
  if (glm::length(r) < 1e-6f) r = glm::cross(std::abs(f.y) < 0.9f ? kUp : kRight, f);
  r = glm::normalize(r);
  const Vec3 u = glm::cross(f, r);
  Mat3 m;
  m[0] = r;
  m[1] = u;
  m[2] = f;
  return glm::normalize(glm::quat_cast(m));
}

float angleBetween(Vec3 a, Vec3 b) {
  const float la = glm::length(a), lb = glm::length(b);
  if (la < 1e-9f || lb < 1e-9f) return 0.0f;
  // Rounding can push the cosine just past 1, where acos gives NaN.
  return glm::degrees(std::acos(std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f)));
}

float moveTowards(float current, float target, float maxDelta) {
  // Landing exactly on the target prevents overshoot: with a step of 3, 0 goes to 3 on the way to
  // 10, but 9 goes to 10.
  if (std::abs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

}  // namespace ts
