/*
 * Walks the world in a fixed order and feeds each value into a running byte hash. Hasher reduces
 * numbers, text and JSON to bytes; hashObject recurses down from the live roots and has each
 * reflected field written as JSON through HashSaveContext. The engine overload then adds clocks,
 * generator state and registered sources, while the per-type variant spreads the same field data
 * over one Hasher per component type. The result depends on the order of the calls, so adding or
 * moving a value changes the hashes, and only hashes made by the same code compare.
 */
#include "platform/core/state_hash.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/core/resources.h"
#include "platform/core/world.h"

namespace ts {

// ---- Hasher ----

void Hasher::bytes(const void* data, size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    h_ ^= p[i];
    h_ *= 0x100000001b3ull;
  }
}

// Splits the number by shifts, lowest byte first, so that the machine's byte order has no say:
// 0x0102 goes in as 02 01 and six zero bytes.
void Hasher::u64(uint64_t v) {
  unsigned char b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
  bytes(b, sizeof b);
}

void Hasher::text(std::string_view s) {
  u64(s.size());
  bytes(s.data(), s.size());
}

namespace {
// Markers for values that have no number to hash.
constexpr uint64_t kNaN = 0x7ff8000000000001ull;
// All exponent bits are set in these markers, as in no finite double, so real() cannot give a
// finite value the same bits.
constexpr uint64_t kPlusInf = 0x7ff0000000000001ull;
constexpr uint64_t kMinusInf = 0xfff0000000000001ull;

// Sets the marker and returns true for NaN and the infinities; leaves it untouched for finite
// values.
bool nonFinite(double v, uint64_t& marker) {
  if (std::isnan(v)) marker = kNaN;
  else if (std::isinf(v)) marker = v > 0 ? kPlusInf : kMinusInf;
  else return false;
  return true;
}
}  // namespace

void Hasher::real(double v) {
  uint64_t bits = 0;
  if (!nonFinite(v, bits)) {
    v += 0.0;  // -0 + 0 is +0
    std::memcpy(&bits, &v, sizeof bits);
  }
  u64(bits);
}

void Hasher::quantised(double v, double step) {
  uint64_t marker = 0;
  if (nonFinite(v, marker)) {
    u64(marker);
    return;
  }
  // Beyond the range of a 64-bit count of steps only the exact value is left to hash.
  const double steps = std::round(v / step);
  // The bound keeps the cast defined, since int64_t ends near 9.22e18. The cast also turns -0 into
  // 0.
  if (std::abs(steps) < 9.0e18) i64(static_cast<int64_t>(steps));
  else real(v);
}

void Hasher::json(const Json& j) {
  // The kind goes first, so that null, false, 0 and "" all differ.
  u64(static_cast<uint64_t>(j.type()));
  switch (j.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded: break;
    case Json::value_t::boolean: u64(j.get<bool>() ? 1 : 0); break;
    case Json::value_t::number_integer: i64(j.get<int64_t>()); break;
    case Json::value_t::number_unsigned: u64(j.get<uint64_t>()); break;
    case Json::value_t::number_float: real(j.get<double>()); break;
    case Json::value_t::string: text(j.get_ref<const std::string&>()); break;
    case Json::value_t::binary: {
      const auto& b = j.get_binary();
      u64(b.size());
      bytes(b.data(), b.size());
      break;
    }
    case Json::value_t::array:
      // The count keeps nesting apart: without it and the one inside, [[1],2] and [[1,2]] would
      // feed the same sequence.
      u64(j.size());
      for (const Json& e : j) json(e);
      break;
    case Json::value_t::object:
      u64(j.size());
      for (const auto& [key, value] : j.items()) {
        text(key);
        json(value);
      }
      break;
  }
}

// ---- Sources ----

namespace {
// One registry for the whole process, shared by all engines. Being a local static, it is built on
// first use, so sources can be added even during static initialisation.
std::map<std::string, StateHash::Source>& sources() {
  static std::map<std::string, StateHash::Source> s;
  return s;
}
}  // namespace

void StateHash::addSource(const std::string& name, Source source) { sources()[name] = std::move(source); }
void StateHash::removeSource(const std::string& name) { sources().erase(name); }
std::vector<std::string> StateHash::sourceNames() {
  std::vector<std::string> names;
  // Map order, so the names come out sorted.
  for (const auto& [n, s] : sources()) names.push_back(n);
  return names;
}

// ---- The world ----

namespace {

// Field values as the scene writer would write them, but references by the target's path
// (a handle's index depends on what was allocated before).
class HashSaveContext final : public SaveContext {
 public:
  explicit HashSaveContext(Resources& resources) : resources_(resources) {}
  Json objectRef(const GameObject* target) override {
    // A destroyed target counts as null even before it is freed, so the hash does not depend on
    // whether the flush has run yet.
    if (!target || target->isDestroyed()) return nullptr;
    return target->path();
  }
  Resources& resources() override { return resources_; }

 private:
  Resources& resources_;
};

constexpr double kPositionStep = 1e-5;  // 0.01 mm
constexpr double kUnitStep = 1e-6;      // rotation components, scale factors

// Hashes the local pose only; a moved parent shows in its own entry, not in its children's. With
// the position step, 1.000004 is 100000.4 steps and hashes like 1.0.
void hashPose(Hasher& h, const GameObject& o) {
  const Vec3 p = o.localPosition();
  Quat q = o.localRotation();
  // q and -q are one rotation: hash the one with w >= 0 (and, at w = 0, the first
  // non-zero component positive).
  const float lead[4] = {q.w, q.x, q.y, q.z};
  for (float c : lead)
    if (c != 0.0f) {
      // Negates all four components, so (-0.5, 0.5, 0.5, 0.5) hashes as (0.5, -0.5, -0.5, -0.5).
      // The loop stops at the first non-zero component, whatever its sign.
      if (c < 0.0f) q = -q;
      break;
    }
  const Vec3 s = o.localScale();
  for (float c : {p.x, p.y, p.z}) h.quantised(c, kPositionStep);
  for (float c : {q.w, q.x, q.y, q.z}) h.quantised(c, kUnitStep);
  for (float c : {s.x, s.y, s.z}) h.quantised(c, kUnitStep);
}

void hashFields(Hasher& h, const Component& c, HashSaveContext& ctx) {
  const TypeInfo& type = c.typeInfo();
  h.u64(type.fields.size());
  for (const FieldInfo& f : type.fields) {
    h.text(f.name);
    h.json(f.write(static_cast<const void*>(&c), ctx));
  }
}

void hashObject(Hasher& h, const GameObject& o) {
  h.text(o.name());
  h.text(o.tag());
  h.i64(o.layer());
  h.u64(o.activeSelf() ? 1 : 0);
  hashPose(h, o);
  HashSaveContext ctx(o.engine().resources());
  // Filtered into a list first because the count goes in ahead of the components and must leave
  // out those awaiting their flush.
  std::vector<const Component*> live;
  for (const auto& c : o.components())
    if (!c->isDestroyed()) live.push_back(c.get());
  h.u64(live.size());
  for (const Component* c : live) {
    h.text(c->typeName());
    h.u64(c->enabled() ? 1 : 0);
    hashFields(h, *c, ctx);
  }
  std::vector<const GameObject*> kids;
  for (const GameObject* k : o.children())
    if (!k->isDestroyed()) kids.push_back(k);
  h.u64(kids.size());
  for (const GameObject* k : kids) hashObject(h, *k);
}

std::vector<const GameObject*> liveRoots(const World& world) {
  std::vector<const GameObject*> roots;
  for (const GameObject* r : world.roots())
    if (!r->isDestroyed()) roots.push_back(r);
  return roots;
}

void hashWorld(Hasher& h, const World& world) {
  const auto roots = liveRoots(world);
  h.u64(roots.size());
  for (const GameObject* r : roots) hashObject(h, *r);
}

// Adds the subtree's components to the hasher of their type, which the map creates on first use.
// The path goes in too, so equal fields on different objects still tell apart.
void hashTypes(const GameObject& o, std::map<std::string, Hasher>& byType) {
  if (o.isDestroyed()) return;
  HashSaveContext ctx(o.engine().resources());
  for (const auto& c : o.components()) {
    if (c->isDestroyed()) continue;
    Hasher& h = byType[c->typeName()];
    h.text(o.path());
    h.u64(c->enabled() ? 1 : 0);
    hashFields(h, *c, ctx);
  }
  for (const GameObject* k : o.children()) hashTypes(*k, byType);
}

}  // namespace

uint64_t stateHash(const World& world) {
  Hasher h;
  hashWorld(h, world);
  return h.value();
}

uint64_t stateHash(Engine& engine) {
  Hasher h;
  hashWorld(h, engine.world());
  const Time& t = engine.time();
  h.text("time");
  // Clock values go in exactly, not quantised, so the smallest drift in time shows.
  h.real(t.time());
  h.real(t.unscaledTime());
  h.real(t.fixedTime());
  h.real(t.timeScale());
  h.i64(t.frameCount());
  h.text("random");
  for (uint64_t s : engine.random().state()) h.u64(s);
  for (const auto& [name, source] : sources()) {
    h.text(name);
    // Runs while the map is being iterated, so a source must not remove itself from here.
    h.json(source());
  }
  return h.value();
}

std::vector<std::pair<std::string, uint64_t>> stateHashByComponentType(const World& world) {
  std::map<std::string, Hasher> byType;
  for (const GameObject* r : liveRoots(world)) hashTypes(*r, byType);
  std::vector<std::pair<std::string, uint64_t>> out;
  for (const auto& [name, h] : byType) out.emplace_back(name, h.value());
  return out;
}

std::string hashHex(uint64_t hash) {
  // Sixteen digits and the terminating zero; 255 prints as 00000000000000ff.
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(hash));
  return buf;
}

}  // namespace ts
