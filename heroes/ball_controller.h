#pragma once
// A rolling ball for keyboard play: the "Horizontal" and "Vertical" axes push it along
// the heading of its `parent` object, Space jumps when it stands on the ground, and Q and
// E turn the heading a quarter left and right.

#include "platform/core/component.h"
#include "platform/core/reflect.h"
#include "platform/physics/physics.h"

namespace ts {

class BallController : public Component {
 public:
  // Length of the ground probe below the ball's centre, metres.
  static constexpr float kGroundProbe = 0.6f;

  // ---- Designer fields ----
  float speed = 500.0f;            // push per unit of axis, newtons
  float jumpStrength = 1000.0f;    // upward push of a jump, newtons for one step
  ObjectRef parent;                // heading object; follows the ball and gives "forward"
  LayerMask layerMask = LayerMask::none();  // ground layers

  // ---- Run-time state ----
  Ref<PhysicsBody> rb;             // the ball's body, found at start
  Vec3 movement{0.0f};             // push direction of the last physics step
  bool inputJump = false;          // Space was released; spent at the next physics step
  Vec3 forwardVector{0.0f, 0.0f, 1.0f};  // the heading; the ball's forward at start
  bool grounded = false;           // the probe found ground in the last physics step

  void onStart() override;
  void onFrame() override;
  void onPhysicsStep() override;
  static void reflect(Reflect<BallController>& r);

 private:
  void faceHeading();
};

}  // namespace ts
