#pragma once
// The state hash: one 64-bit number over everything a run's outcome is made of, so that two
// runs with the same seed and input script can be compared by one line ("HASH 0123...").
//
// It covers every object of the world in hierarchy order (name, tag, layer, active flag,
// local position, rotation and scale), every reflected field of every component (the text
// its field codec writes; references to other objects count by the target's path, never by
// its handle, so the hash does not depend on how objects were allocated), the clocks, the
// random generator's state, and the values that the game keeps outside the world, which
// its subsystems hand in through StateHash::addSource.
//
// Poses are quantised (positions to 0.01 mm, rotations and scales to a millionth) so that
// -0 and 0, or q and -q for a rotation, hash alike, while any real movement shows.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/json.h"

namespace ts {

class Engine;
class World;

// FNV-1a over 64 bits: fast, dependency-free and the same on every platform.
class Hasher {
 public:
  void bytes(const void* data, size_t size);
  void u64(uint64_t v);
  void i64(int64_t v) { u64(static_cast<uint64_t>(v)); }
  // The length goes in first, so that "ab","c" and "a","bc" differ.
  void text(std::string_view s);
  // Exact value; -0 counts as 0 and every NaN as one NaN.
  void real(double v);
  // Rounded to multiples of `step`; -0 counts as 0, non-finite values by kind.
  void quantised(double v, double step);
  // The JSON text, with -0 written as 0.
  void json(const Json& j);
  uint64_t value() const { return h_; }

 private:
  uint64_t h_ = 0xcbf29ce484222325ull;
};

class StateHash {
 public:
  // A value the game keeps outside the world, as JSON.
  using Source = std::function<Json()>;
  // Adds a named source to every state hash from now on; a second source of the same name
  // replaces the first. Sources are hashed in name order, so registration order does not
  // matter.
  static void addSource(const std::string& name, Source source);
  static void removeSource(const std::string& name);
  static std::vector<std::string> sourceNames();
};

// The objects of the world and their components' fields.
uint64_t stateHash(const World& world);
// The world, the clocks, the random generator and every added source.
uint64_t stateHash(Engine& engine);
// Per component type: the fields of that type's components alone, by type name (to find
// which kind of component two diverging runs first differ in).
std::vector<std::pair<std::string, uint64_t>> stateHashByComponentType(const World& world);
// 16 lowercase hexadecimal digits.
std::string hashHex(uint64_t hash);

}  // namespace ts
