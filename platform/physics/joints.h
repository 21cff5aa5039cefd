#pragma once
// Joints and steady forces between bodies.

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace ts {

class PhysicsBody;
class PhysicsWorld;
namespace physics_detail {
struct JointRec;
class WorldImpl;
}  // namespace physics_detail

// Holds its object's body at its present pose relative to `connectedBody` (or to the world
// when none). The pose is taken when the joint forms: at the first physics step after it
// is enabled or reconnected. Needs a body on its object; one is added when missing. The
// two bodies no longer collide with each other.
class FixedJoint : public Component {
 public:
  ~FixedJoint() override;

  PhysicsBody* connectedBody() const { return connectedBody_.get(); }
  // nullptr: hold the body in place in the world.
  void setConnectedBody(PhysicsBody* body);
  // The joint is in the simulation (both bodies exist and it formed).
  bool isFormed() const;

  void onEnable() override;
  void onDisable() override;

  static void reflect(Reflect<FixedJoint>& r) { r.field("connectedBody", &FixedJoint::connectedBody_); }

 private:
  friend class physics_detail::WorldImpl;
  Ref<PhysicsBody> connectedBody_;
  PhysicsWorld* world_ = nullptr;
  physics_detail::JointRec* rec_ = nullptr;
};

// Pushes its object's body every physics step while enabled: `force` and `torque` in world
// space, `relativeForce` and `relativeTorque` in the body's own axes (N and N·m).
class ConstantForce : public Component {
 public:
  Vec3 force{0.0f};
  Vec3 relativeForce{0.0f};
  Vec3 torque{0.0f};
  Vec3 relativeTorque{0.0f};

  void onPhysicsStep() override;

  static void reflect(Reflect<ConstantForce>& r) {
    r.field("force", &ConstantForce::force)
        .field("relativeForce", &ConstantForce::relativeForce)
        .field("torque", &ConstantForce::torque)
        .field("relativeTorque", &ConstantForce::relativeTorque);
  }
};

}  // namespace ts
