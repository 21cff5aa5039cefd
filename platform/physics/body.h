#pragma once
// Physics bodies: an object that the simulation moves (or, when kinematic, that game code
// moves and that pushes others). The body's pose is its object's world pose; the centre of
// mass is the object's origin. Shapes on the object and below it (down to the next body)
// make up its collision volume.

#include <string_view>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace ts {

class PhysicsWorld;
namespace physics_detail {
struct BodyRec;
class WorldImpl;
}  // namespace physics_detail

// How a force is applied.
enum class ForceMode {
  Force,           // newtons, over the next physics step (mass matters)
  Acceleration,    // m/s², over the next physics step (mass ignored)
  Impulse,         // newton-seconds, at once: v += J / m
  VelocityChange,  // m/s, at once: v += dv
};

// How the object's pose is shown between physics steps.
enum class Interpolation {
  None,         // the pose of the last physics step
  Interpolate,  // between the last two steps (smooth, one step behind)
  Extrapolate,  // the last step moved on by the velocity
};
template <>
struct EnumNames<Interpolation> {
  static constexpr std::pair<const char*, Interpolation> members[] = {
      {"None", Interpolation::None}, {"Interpolate", Interpolation::Interpolate},
      {"Extrapolate", Interpolation::Extrapolate}};
};

class PhysicsBody : public Component {
 public:
  PhysicsBody();
  ~PhysicsBody() override;

  // ---- Settings ----
  // Kilograms; values at or below 0 are refused with a warning.
  float mass() const { return mass_; }
  void setMass(float kg);
  // Linear drag per second: velocity decays as exp(-drag * t).
  float drag() const { return drag_; }
  void setDrag(float perSecond);
  // Angular drag per second, the same way.
  float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float perSecond);
  bool useGravity() const { return useGravity_; }
  void setUseGravity(bool on);
  // Kinematic bodies ignore forces and gravity; game code moves them (movePosition,
  // moveRotation or the object's pose) and they push dynamic bodies.
  bool isKinematic() const { return isKinematic_; }
  void setKinematic(bool on);
  Interpolation interpolation() const { return interpolation_; }
  void setInterpolation(Interpolation mode) { interpolation_ = mode; }
  // Freezing stops motion along / about world axes (x, y, z).
  void setFreezePosition(bool x, bool y, bool z);
  void setFreezeRotation(bool x, bool y, bool z);
  void setFreezeRotation(bool all) { setFreezeRotation(all, all, all); }
  bool freezeRotationX() const { return freezeRotX_; }
  bool freezeRotationY() const { return freezeRotY_; }
  bool freezeRotationZ() const { return freezeRotZ_; }
  bool freezePositionX() const { return freezePosX_; }
  bool freezePositionY() const { return freezePosY_; }
  bool freezePositionZ() const { return freezePosZ_; }

  // ---- State ----
  // m/s, world space.
  Vec3 velocity() const;
  void setVelocity(Vec3 v);
  // rad/s, world space.
  Vec3 angularVelocity() const;
  void setAngularVelocity(Vec3 w);
  // The body's pose as of the last physics step (the object may show an interpolated one).
  Vec3 position() const;
  Quat rotation() const;
  // Teleports the body and its object (no sweep; velocity kept).
  void setPosition(Vec3 p);
  void setRotation(Quat q);
  // Kinematic bodies: reach this pose by the end of the next physics step, pushing
  // dynamic bodies on the way. Dynamic bodies: the same as a teleport.
  void movePosition(Vec3 p);
  void moveRotation(Quat q);
  // A dynamic body at rest that the simulation no longer moves until something wakes it.
  bool isSleeping() const;
  void wakeUp();

  // ---- Forces (ignored by kinematic bodies) ----
  // World-space force; see ForceMode for units.
  void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
  // Force in the body's own axes.
  void addRelativeForce(Vec3 force, ForceMode mode = ForceMode::Force);
  // Force applied at a world point: it also turns the body about its centre.
  void addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
  // World-space torque, N·m (Impulse: N·m·s; Acceleration/VelocityChange: rad/s² / rad/s).
  void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  void addRelativeTorque(Vec3 torque, ForceMode mode = ForceMode::Force);

  void onEnable() override;
  void onDisable() override;

  static void reflect(Reflect<PhysicsBody>& r) {
    r.field("mass", &PhysicsBody::mass_)
        .field("drag", &PhysicsBody::drag_)
        .field("angularDrag", &PhysicsBody::angularDrag_)
        .field("useGravity", &PhysicsBody::useGravity_)
        .field("isKinematic", &PhysicsBody::isKinematic_)
        .field("interpolation", &PhysicsBody::interpolation_)
        .field("freezePositionX", &PhysicsBody::freezePosX_)
        .field("freezePositionY", &PhysicsBody::freezePosY_)
        .field("freezePositionZ", &PhysicsBody::freezePosZ_)
        .field("freezeRotationX", &PhysicsBody::freezeRotX_)
        .field("freezeRotationY", &PhysicsBody::freezeRotY_)
        .field("freezeRotationZ", &PhysicsBody::freezeRotZ_);
  }

 private:
  friend class physics_detail::WorldImpl;
  void applySettings();

  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  Interpolation interpolation_ = Interpolation::None;
  bool freezePosX_ = false, freezePosY_ = false, freezePosZ_ = false;
  bool freezeRotX_ = false, freezeRotY_ = false, freezeRotZ_ = false;

  // State kept while the simulation has no body for it yet (added this frame).
  Vec3 velocity_{0.0f};
  Vec3 angularVelocity_{0.0f};
  // Forces gathered until the next physics step.
  Vec3 pendingForce_{0.0f};
  Vec3 pendingTorque_{0.0f};
  Vec3 pendingAngularImpulse_{0.0f};
  bool hasMoveTarget_ = false;
  Vec3 movePos_{0.0f};
  Quat moveRot_ = identityQuat();

  PhysicsWorld* world_ = nullptr;
  physics_detail::BodyRec* rec_ = nullptr;
};

// The PhysicsBody on `object`; when it has none, a new one of `massKg` kilograms is added.
// A non-empty `requester` (the component type that needs the body) makes the addition a
// warning line: a body the designer forgot, filled in with a default.
PhysicsBody& bodyOrAdd(GameObject& object, float massKg = 1.0f, std::string_view requester = {});

}  // namespace ts
