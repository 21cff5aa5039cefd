#pragma once
// Vectors, rotations and colours of the engine. Y is up, +Z forward, +X right.
// Angles are degrees wherever the engine takes or returns Euler angles.

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>

namespace ts {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat3 = glm::mat3;
using Mat4 = glm::mat4;

inline constexpr Vec3 kForward{0.0f, 0.0f, 1.0f};
inline constexpr Vec3 kUp{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 kRight{1.0f, 0.0f, 0.0f};

// Linear RGBA colour, components 0..1.
struct Color {
  float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
  bool operator==(const Color&) const = default;
};

// Rotation from Euler angles in degrees (x pitch, y yaw, z roll): roll is applied first,
// then pitch, then yaw.
Quat eulerToQuat(Vec3 degrees);
// The inverse of eulerToQuat; each angle in [0, 360).
Vec3 quatToEuler(Quat q);

// Identity rotation.
inline Quat identityQuat() { return Quat(1.0f, 0.0f, 0.0f, 0.0f); }

// Rotation that looks along `forward` with `up` as the upward hint.
Quat lookRotation(Vec3 forward, Vec3 up = kUp);

// Unsigned angle between two directions, degrees.
float angleBetween(Vec3 a, Vec3 b);

// Moves `current` towards `target` by at most `maxDelta`.
float moveTowards(float current, float target, float maxDelta);

}  // namespace ts
