#pragma once
// platform/physics: bodies, shapes, triggers, contacts, queries and joints on Bullet.
// Game code includes this header only.
//
//   registerPhysicsComponents();        // once, before scenes load
//   installPhysics(engine);             // adds the PhysicsWorld system
//   auto hit = engine.system<PhysicsWorld>()->raycast(origin, dir, 10, LayerMask::of(9));
//
// Components (registered names): PhysicsBody, BoxShape, SphereShape, CapsuleShape,
// MeshShape, FixedJoint, ConstantForce. docs/PHYSICS.md describes fields and rules.

#include "platform/physics/body.h"
#include "platform/physics/joints.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/shapes.h"

namespace ts {

// Registers every component type of the physics module under its scene-file name.
void registerPhysicsComponents();
// Adds the PhysicsWorld system to the engine (once; later calls return the same world).
// Afterwards it is reached as every system is: engine.system<PhysicsWorld>().
PhysicsWorld& installPhysics(Engine& engine);

}  // namespace ts
