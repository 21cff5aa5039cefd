#pragma once
// Collision shapes: the base Collider and the four kinds the game uses. A shape belongs to
// the nearest enabled PhysicsBody on its object or above it (several shapes under one body
// form a compound); a shape with no body above it is static. A trigger shape reports
// overlaps (onTriggerEnter/Stay/Exit) instead of colliding.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace ts {

class PhysicsBody;
class PhysicsWorld;
namespace physics_detail {
struct ShapeRec;
class WorldImpl;
}  // namespace physics_detail

// World-space axis-aligned box around a shape.
struct ShapeBounds {
  Vec3 center{0.0f};
  Vec3 size{0.0f};
  Vec3 extents() const { return size * 0.5f; }
  Vec3 min() const { return center - extents(); }
  Vec3 max() const { return center + extents(); }
  bool contains(Vec3 p) const;
};

enum class ShapeKind { Box, Sphere, Capsule, Mesh };

class Collider : public Component {
 public:
  ~Collider() override;

  virtual ShapeKind kind() const = 0;

  // Trigger shapes report overlaps and never push anything.
  bool isTrigger() const { return isTrigger_; }
  void setTrigger(bool on);
  // Offset of the shape in its object's local space, metres (scaled with the object).
  Vec3 center() const { return center_; }
  void setCenter(Vec3 c);

  // The body that moves this shape, or nullptr for a static shape.
  PhysicsBody* attachedBody() const;
  // World-space box around the shape as the physics sees it now (zero size while off).
  ShapeBounds bounds() const;
  // "ObjectName (TypeName)", for log lines.
  std::string describe() const;
  // Creation order of shapes, for stable query results (smaller is older).
  uint64_t serial() const { return serial_; }

  void onEnable() override;
  void onDisable() override;

  static void reflect(Reflect<Collider>& r) {
    r.field("isTrigger", &Collider::isTrigger_).field("center", &Collider::center_);
  }

 protected:
  Collider();
  // Subclasses call this when a size field changes so the shape is rebuilt before the
  // next physics step.
  void shapeChanged();

 private:
  friend class physics_detail::WorldImpl;
  bool isTrigger_ = false;
  Vec3 center_{0.0f};
  uint64_t serial_ = 0;
  PhysicsWorld* world_ = nullptr;            // set while registered
  physics_detail::ShapeRec* rec_ = nullptr;  // owned by the world
};

// Box of `size` metres (full edge lengths) around `center`.
class BoxShape : public Collider {
 public:
  ShapeKind kind() const override { return ShapeKind::Box; }
  Vec3 size() const { return size_; }
  void setSize(Vec3 s);

  static void reflect(Reflect<BoxShape>& r) {
    r.base<Collider>();
    r.field("size", &BoxShape::size_);
  }

 private:
  Vec3 size_{1.0f};
};

// Sphere of `radius` metres; the largest axis of the object's scale scales it.
class SphereShape : public Collider {
 public:
  ShapeKind kind() const override { return ShapeKind::Sphere; }
  float radius() const { return radius_; }
  void setRadius(float r);

  static void reflect(Reflect<SphereShape>& r) {
    r.base<Collider>();
    r.field("radius", &SphereShape::radius_);
  }

 private:
  float radius_ = 0.5f;
};

enum class CapsuleDirection { X, Y, Z };
template <>
struct EnumNames<CapsuleDirection> {
  static constexpr std::pair<const char*, CapsuleDirection> members[] = {
      {"X", CapsuleDirection::X}, {"Y", CapsuleDirection::Y}, {"Z", CapsuleDirection::Z}};
};

// Capsule along a local axis; `height` is the full length including both caps, metres.
// A height below twice the radius makes a sphere.
class CapsuleShape : public Collider {
 public:
  ShapeKind kind() const override { return ShapeKind::Capsule; }
  float height() const { return height_; }
  void setHeight(float h);
  float radius() const { return radius_; }
  void setRadius(float r);
  CapsuleDirection direction() const { return direction_; }
  void setDirection(CapsuleDirection d);

  static void reflect(Reflect<CapsuleShape>& r) {
    r.base<Collider>();
    r.field("height", &CapsuleShape::height_)
        .field("radius", &CapsuleShape::radius_)
        .field("direction", &CapsuleShape::direction_);
  }

 private:
  float height_ = 2.0f;
  float radius_ = 0.5f;
  CapsuleDirection direction_ = CapsuleDirection::Y;
};

// Triangle mesh from the object's MeshSource (the first component on the object that
// gives one). Convex shapes wrap the mesh in its hull; a non-convex mesh may only be
// static: on a body it is made convex with a warning.
class MeshShape : public Collider {
 public:
  ShapeKind kind() const override { return ShapeKind::Mesh; }
  bool convex() const { return convex_; }
  void setConvex(bool on);
  // Re-reads the mesh (after the mesh component changed its geometry).
  void refreshMesh() { shapeChanged(); }

  static void reflect(Reflect<MeshShape>& r) {
    r.base<Collider>();
    r.field("convex", &MeshShape::convex_);
  }

 private:
  bool convex_ = false;
};

// One point of a contact, seen from the shape that receives the call.
struct ContactPoint {
  Vec3 point{0.0f};        // world position, midway between the two surfaces
  Vec3 normal{0.0f};       // unit normal pointing from the other shape towards this one
  float separation = 0.0f; // metres; negative while the shapes overlap
};

// A collision, as handed to onCollisionEnter/Exit of the components of one side.
struct Collision {
  Ref<Collider> collider;      // the other shape
  Ref<GameObject> gameObject;  // its object
  Ref<PhysicsBody> body;       // its body (null for a static shape)
  Ref<Collider> thisCollider;  // the receiving side's own shape
  // Velocity of the other side relative to this one just before the impact, m/s.
  Vec3 relativeVelocity{0.0f};
  std::vector<ContactPoint> contacts;  // empty on exit
};

}  // namespace ts
