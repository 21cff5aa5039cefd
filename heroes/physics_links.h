#pragma once
// Small physics helpers that scene objects carry:
//   CollisionEnterAdd             hooks its body to the first "HookPoint" it hits, with a fixed joint
//   ChangeRigidBodyToInterpolate  sets the interpolation of every body under it at start
//   CollisionEvent                runs its event list when it collides with layer 12

#include <vector>

#include "platform/core/component.h"
#include "platform/core/event_list.h"
#include "platform/core/reflect.h"
#include "platform/physics/physics.h"

namespace ts {

class CollisionEnterAdd : public Component {
 public:
  bool tmp = false;            // set once the object hooked on; later collisions do nothing
  ObjectRef CollidedObject;    // kept for the scene; not read

  void onCollisionEnter(const Collision& collision) override;
  static void reflect(Reflect<CollisionEnterAdd>& r);
};

class ChangeRigidBodyToInterpolate : public Component {
 public:
  Interpolation Interpolate = Interpolation::None;  // mode given to every body
  std::vector<Ref<PhysicsBody>> body;                // the bodies changed at start

  void onStart() override;
  static void reflect(Reflect<ChangeRigidBodyToInterpolate>& r);
};

class CollisionEvent : public Component {
 public:
  // Layer whose objects raise OnCollided.
  static constexpr int kLayer = 12;

  EventList OnCollided;

  void onCollisionEnter(const Collision& collision) override;
  static void reflect(Reflect<CollisionEvent>& r);
};

}  // namespace ts
