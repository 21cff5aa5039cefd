/*
 * Expands one 64-bit seed into four state words and derives every number and point from next(), so
 * results depend on the seed and on how many draws came before.
 */
#include "platform/core/random.h"

#include <cmath>

namespace ts {

namespace {
uint64_t splitmix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::setSeed(uint64_t seed) {
  uint64_t x = seed;
  // Successive splitmix outputs differ, so the state cannot be all zero, from which next() would
  // return zero forever.
  for (auto& s : s_) s = splitmix(x);
}

// xoshiro256**: fast, well distributed, and the same on every platform.
uint64_t Random::next() {
  const uint64_t result = rotl(s_[1] * 5, 7) * 9;
  const uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 45);
  return result;
}

int Random::range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // Widened first because the span may not fit an int: -2147483648 to 2147483647 spans 4294967295.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  return static_cast<int>(minInclusive + static_cast<int64_t>(next() % span));
}

float Random::value() {
  // 24 random bits over [0, 2^24] so that both ends can come up.
  return static_cast<float>(next() >> 40) / static_cast<float>((1u << 24) - 1);
}

float Random::range(float min, float max) { return min + (max - min) * value(); }

Vec2 Random::insideUnitCircle() {
  const float a = range(0.0f, 6.28318530718f);
  // Area grows with the square of the radius, so the root keeps points from crowding at the
  // centre: 0.25 gives radius 0.5, which encloses a quarter of the disc.
  const float r = std::sqrt(value());
  return Vec2(std::cos(a) * r, std::sin(a) * r);
}

Vec3 Random::onUnitSphere() {
  const float z = range(-1.0f, 1.0f);
  const float a = range(0.0f, 6.28318530718f);
  const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
  return Vec3(std::cos(a) * r, std::sin(a) * r, z);
}

Vec3 Random::insideUnitSphere() { return onUnitSphere() * std::cbrt(value()); }

}  // namespace ts
