#pragma once
// Arcade car on the physics layer, and the chase camera that follows it.
//
// The car is one dynamic PhysicsBody (mass, drag and the body's box live on the body
// components); its wheels are rays cast down from the body. Each grounded wheel pushes
// the body up with a spring and damper, holds it sideways with grip, and drives or
// brakes it along the wheel's heading. The body's origin is its centre of mass: keep it
// low (shape centres above it) so the car stays on its wheels.
//
// Driven by the virtual axes "Vertical" (throttle, negative brakes then reverses) and
// "Horizontal" (steering), and the button "Jump" (handbrake on the rear wheels).

#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/physics/physics.h"

namespace ts {

// One wheel: where it hangs on the body and what it does.
struct VehicleWheel {
  Vec3 position{0.0f};   // attach point in the body's local axes, metres (top of the spring)
  bool steer = false;    // turns with the steering
  bool drive = false;    // the engine pushes through it
  bool handbrake = false;  // the handbrake locks it
  ObjectRef visual;      // optional wheel model, placed and spun by the controller

  static void reflect(Reflect<VehicleWheel>& r);
};

class VehicleController : public Component {
 public:
  // ---- Designer fields ----
  std::vector<VehicleWheel> wheels;  // empty: four wheels from wheelBase and trackWidth
  float wheelBase = 2.6f;            // metres between front and rear axles (default wheels)
  float trackWidth = 1.6f;           // metres between left and right wheels (default wheels)
  float wheelRadius = 0.35f;         // metres
  float suspensionLength = 0.4f;     // spring travel at rest plus droop, metres
  float springStiffness = 0.0f;      // N/m per wheel; 0: enough to carry the car at half travel
  float damperRatio = 0.35f;         // fraction of critical damping of each spring
  float engineForce = 9000.0f;       // N at full throttle, shared by the driven wheels
  float reverseForce = 4500.0f;      // N at full reverse
  float brakeForce = 14000.0f;       // N at full brake, shared by every wheel
  float handbrakeForce = 9000.0f;    // N, shared by the handbrake wheels
  float maxSpeed = 30.0f;            // m/s forward; the engine stops pushing beyond it
  float maxReverseSpeed = 8.0f;      // m/s backwards
  float maxSteerAngle = 32.0f;       // degrees at full lock
  float steerSpeed = 4.0f;           // steering travel per second, in full locks
  float grip = 1.0f;                 // 0..1: share of sideways slip removed per physics step
  float friction = 1.2f;             // tyre force limit as a multiple of the wheel's load
  float handbrakeGrip = 0.25f;       // grip of the handbrake wheels while it is held
  float rollingResistance = 0.02f;   // share of the wheel's load that slows it
  LayerMask groundMask;              // what the wheels stand on
  bool inputEnabled = true;          // read the virtual input (off: the driving state stays as code sets it)
  std::string throttleAxis = "Vertical";
  std::string steerAxis = "Horizontal";
  std::string handbrakeButton = "Jump";

  // ---- Driving state (input writes these; code may set them while input is off) ----
  float throttle = 0.0f;   // -1..1
  float steer = 0.0f;      // -1..1 (target; the wheels follow at steerSpeed)
  bool handbrakeHeld = false;

  // Speed along the car's heading, m/s (negative backwards).
  float forwardSpeed() const;
  // Wheels that touched the ground in the last physics step.
  int groundedWheels() const { return grounded_; }
  // Steering angle of the steered wheels now, degrees.
  float steerAngle() const { return steerNow_ * maxSteerAngle; }
  PhysicsBody* body() const { return body_.get(); }
  // Turns reading the virtual input on or off (event lists, the game's death sequence).
  void SetInputEnabled(bool on);

  void onCreate() override;
  void onPhysicsStep() override;
  void onFrame() override;
  void onDisable() override;
  static void reflect(Reflect<VehicleController>& r);

 private:
  struct WheelState {
    float compression = 0.0f;  // metres of spring travel used
    bool grounded = false;
    float spin = 0.0f;         // degrees, for the visual
    float hitDistance = 0.0f;  // metres from the attach point to the ground
  };
  void readInput();
  void placeVisuals();

  Ref<PhysicsBody> body_;
  std::vector<WheelState> state_;
  float steerNow_ = 0.0f;
  int grounded_ = 0;
};

// Chase camera: its object stays behind and above the player's vehicle, turning with the
// vehicle's heading, and looks at it; position and heading are smoothed.
class VehicleCamera : public Component {
 public:
  ObjectRef playerVehicle;        // what it follows
  float distance = 7.0f;          // metres behind
  float height = 2.6f;            // metres above
  float lookHeight = 1.0f;        // metres above the vehicle's origin it looks at
  float followSharpness = 6.0f;   // how fast the position catches up, 1/s (0: at once)
  float turnSharpness = 3.5f;     // how fast the heading catches up, 1/s (0: at once)

  // Points the camera at another vehicle (any object) and cuts to it at the next step.
  void SetPlayerVehicle(ObjectRef vehicle);
  // Places the camera at once (no smoothing).
  void snap();

  void onStart() override;
  void onLateFrame() override;
  static void reflect(Reflect<VehicleCamera>& r);

 private:
  void place(float dt, bool instant);
  float yaw_ = 0.0f;  // degrees, the heading it stands behind
  Vec3 pos_{0.0f};
  bool placed_ = false;
  bool cut_ = true;
};

void registerVehicleComponents();

}  // namespace ts
