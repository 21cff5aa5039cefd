#pragma once
// The engine's one seeded source of randomness. Same seed, same sequence, on every run.

#include <array>
#include <cstdint>

#include "platform/core/math.h"

namespace ts {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { setSeed(seed); }
  void setSeed(uint64_t seed);
  // Integer in [minInclusive, maxExclusive); returns min when the range is empty.
  int range(int minInclusive, int maxExclusive);
  // Float in [min, max], both ends included.
  float range(float min, float max);
  // Float in [0, 1].
  float value();
  // Point inside the unit circle (uniform over its area).
  Vec2 insideUnitCircle();
  Vec3 insideUnitSphere();
  Vec3 onUnitSphere();
  // The generator's whole state (what the next numbers depend on).
  std::array<uint64_t, 4> state() const { return {s_[0], s_[1], s_[2], s_[3]}; }

 private:
  uint64_t next();
  uint64_t s_[4] = {};
};

}  // namespace ts
