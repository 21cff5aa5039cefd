#pragma once
// A vortex: draws the physics bodies within its reach towards a point 8 metres above
// itself, harder the closer they are, and swings the last body it pulled around itself.

#include "platform/core/component.h"
#include "platform/core/reflect.h"
#include "platform/physics/physics.h"

namespace ts {

class CircularGravity : public Component {
 public:
  // Height of the point the bodies are drawn to, above the vortex's object, metres.
  static constexpr float kPullHeight = 8.0f;

  // ---- Designer fields ----
  float PullRadius = 0.0f;          // reach around the object, metres
  float GravitationalPull = 0.0f;   // pull strength (scaled by the body's mass and the step)
  float MinRadius = 0.0f;           // bodies closer than this to the pull point are left alone, metres
  float DistanceMultiplier = 0.0f;  // how fast the pull falls off with the squared distance, 1/m²
  LayerMask LayersToPull = LayerMask::none();

  // ---- Run-time state ----
  ObjectRef t;              // the last body pulled
  Vec3 direction{0.0f};     // from the last body towards the pull point, metres

  void onPhysicsStep() override;
  void onFrame() override;
  static void reflect(Reflect<CircularGravity>& r);
};

}  // namespace ts
