#pragma once
// The physics world: the engine system that steps the simulation at the fixed physics
// step, keeps bodies and shapes in step with their objects, reports contacts and answers
// queries.
//
// One physics step (PhysicsWorld::onPhysicsStep, after the components' onPhysicsStep):
//   1. bring in what changed: new or switched bodies, shapes and joints; objects that
//      game code moved (teleports for dynamic bodies, new poses for the rest); layers
//   2. hand the gathered forces to the simulation and save the poses for interpolation
//   3. simulate one fixed step
//   4. write the poses of the moved dynamic and kinematic bodies back to their objects
//   5. contacts: exits left over from shapes switched off since the last step, then
//      trigger enter/stay, collision enter, and exits of the pairs that came apart
// Interpolated bodies get their shown pose in onAnimate, before the late frame steps.

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"

class btCollisionWorld;

namespace ts {

class Collider;
class PhysicsBody;
namespace physics_detail {
class WorldImpl;
}

// A set of layers (bit n: layer n). In scene files: a whole number (the bits) or a list
// of layer numbers and layer names, e.g. ["Default", 9].
struct LayerMask {
  uint32_t bits = 0xFFFFFFFFu;
  constexpr LayerMask() = default;
  constexpr explicit LayerMask(uint32_t b) : bits(b) {}
  static constexpr LayerMask all() { return LayerMask(0xFFFFFFFFu); }
  static constexpr LayerMask none() { return LayerMask(0u); }
  static constexpr LayerMask of(int layer) { return LayerMask(1u << layer); }
  constexpr bool contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
  constexpr LayerMask operator|(LayerMask o) const { return LayerMask(bits | o.bits); }
  bool operator==(const LayerMask&) const = default;
};

template <>
struct Codec<LayerMask> {
  static void read(const Json& j, LayerMask& v, LoadContext& ctx);
  static Json write(const LayerMask& v, SaveContext&) { return Json(v.bits); }
};

// Whether queries see trigger shapes.
enum class QueryTriggers { Collide, Ignore };

inline constexpr float kInfiniteDistance = std::numeric_limits<float>::infinity();

// One hit of a ray or a sphere sweep.
struct RayHit {
  Vec3 point{0.0f};   // world point of the hit (zero for a sweep that starts inside)
  Vec3 normal{0.0f};  // surface normal at the hit (against the sweep when it starts inside)
  float distance = 0; // metres along the ray or sweep from its origin
  Ref<Collider> collider;
  Collider* shape() const;           // the shape hit (nullptr once it is gone)
  GameObject* object() const;        // its object
  PhysicsBody* body() const;         // the body it belongs to, if any
};

// A wire-outline segment for debug drawing.
struct DebugLine {
  Vec3 from{0.0f};
  Vec3 to{0.0f};
  Color color;
};

class PhysicsWorld : public EngineSystem {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;

  // ---- Settings ----
  // m/s², world space; from the project's "physics"."gravity", (0, -9.81, 0) by default.
  Vec3 gravity() const;
  void setGravity(Vec3 g);
  // Whether shapes on layers a and b touch at all (contacts and trigger calls). Queries
  // use their own masks and ignore this table.
  bool layersCollide(int a, int b) const;
  void setLayersCollide(int a, int b, bool collide);

  // ---- Queries. Shapes that are off or on layers outside `mask` are not seen. ----
  // First shape along a ray from `origin` in `direction` (need not be unit), at most
  // `maxDistance` metres. Shapes that contain the origin are not hit.
  std::optional<RayHit> raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfiniteDistance,
                                LayerMask mask = LayerMask::all(),
                                QueryTriggers triggers = QueryTriggers::Collide) const;
  // The first shape along the ray that is not on `ignore` or one of its children: a body
  // looking past its own shapes (wheels, feet, a camera behind its target) in one query.
  std::optional<RayHit> raycastIgnoring(const GameObject& ignore, Vec3 origin, Vec3 direction,
                                        float maxDistance = kInfiniteDistance, LayerMask mask = LayerMask::all(),
                                        QueryTriggers triggers = QueryTriggers::Collide) const;
  // Every shape along the ray, one hit each, nearest first (ties: older shape first).
  std::vector<RayHit> raycastAll(Vec3 origin, Vec3 direction, float maxDistance = kInfiniteDistance,
                                 LayerMask mask = LayerMask::all(),
                                 QueryTriggers triggers = QueryTriggers::Collide) const;
  // Every shape that overlaps the sphere, oldest shape first.
  std::vector<Collider*> overlapSphere(Vec3 center, float radius, LayerMask mask = LayerMask::all(),
                                       QueryTriggers triggers = QueryTriggers::Collide) const;
  // First shape that a sphere of `radius` touches when swept from `origin` along
  // `direction` over `maxDistance` metres; shapes it overlaps at the start are not hit.
  std::optional<RayHit> sphereCast(Vec3 origin, float radius, Vec3 direction,
                                   float maxDistance = kInfiniteDistance,
                                   LayerMask mask = LayerMask::all(),
                                   QueryTriggers triggers = QueryTriggers::Collide) const;
  // Every shape the sweep touches, nearest first. Shapes overlapping the sphere at the
  // start come first with distance 0, point zero and the normal against the sweep.
  std::vector<RayHit> sphereCastAll(Vec3 origin, float radius, Vec3 direction,
                                    float maxDistance = kInfiniteDistance,
                                    LayerMask mask = LayerMask::all(),
                                    QueryTriggers triggers = QueryTriggers::Collide) const;

  // ---- Debug drawing ----
  // Appends the wire outline of every shape that is on (static grey, dynamic green,
  // kinematic blue, sleeping dark green, triggers yellow) and of joints.
  void debugLines(std::vector<DebugLine>& out) const;

  // ---- Counters (tests, --bench) ----
  int bodyCount() const;
  int shapeCount() const;
  int64_t stepCount() const;
  // Bullet's own world under this one, with every pose of the last query or step (for
  // benchmarks that set Bullet's own queries beside ours).
  btCollisionWorld& bulletWorld();

  // ---- Engine steps ----
  void onPhysicsStep(Engine& engine, float fixedDt) override;
  void onAnimate(Engine& engine, float dt) override;

  physics_detail::WorldImpl& impl() { return *impl_; }

 private:
  std::unique_ptr<physics_detail::WorldImpl> impl_;
};

}  // namespace ts
