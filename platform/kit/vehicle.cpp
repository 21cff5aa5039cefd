/*
 * Simulates a car as one rigid body held up and pushed by a ray per wheel, and moves a smoothed
 * chase camera behind it. The physics step turns the driving state into suspension and tyre forces
 * and records each wheel's contact, travel and spin; the frame step only reads that record to pose
 * the wheel models. The per-wheel state is matched to the wheel list by index, so both must have
 * the same length before forces are worked out. The camera works in the late frame from the
 * vehicle's pose alone and cuts instead of gliding after a change of vehicle.
 */
#include "platform/kit/vehicle.h"

#include <algorithm>
#include <cmath>

#include "platform/input/input.h"

namespace ts {

namespace {

// Zero counts as positive, which is harmless in against(): a wheel at rest also has a stop force
// of 0.
float sign(float v) { return v < 0.0f ? -1.0f : 1.0f; }

// A force against the wheel's rolling speed `lon` of at most `amount` newtons, and never
// more than `stop`, the force that halts the wheel in one step (so it never pulls back).
float against(float lon, float amount, float stop) { return -sign(lon) * std::min(amount, stop); }

// Frame-rate independent share of the way to cover in `dt` at `sharpness` per second.
float catchUp(float sharpness, float dt) {
  // At sharpness 6 and dt 0.02 this is 1 - exp(-0.12), about 0.11 of the gap.
  return sharpness <= 0.0f ? 1.0f : 1.0f - std::exp(-sharpness * dt);
}

// Signed shortest turn from `from` to `to`, degrees in (-180, 180].
float deltaAngle(float from, float to) {
  // fmod keeps the sign of the difference, so both corrections are needed: 350 to 10 gives -340
  // and then 20, while 10 to 350 gives 340 and then -20.
  float d = std::fmod(to - from, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return d;
}

}  // namespace

void VehicleWheel::reflect(Reflect<VehicleWheel>& r) {
  r.field("position", &VehicleWheel::position)
      .field("steer", &VehicleWheel::steer)
      .field("drive", &VehicleWheel::drive)
      .field("handbrake", &VehicleWheel::handbrake)
      .field("visual", &VehicleWheel::visual);
}

// ---- VehicleController ----

void VehicleController::onCreate() {
  PhysicsBody* b = &bodyOrAdd(gameObject(), 1200.0f, "VehicleController");
  body_ = b;
  // With the default sizes the wheels land at x = -0.8 and 0.8, first at z = 1.3 and then at z =
  // -1.3. The front pair steers; the rear pair drives and takes the handbrake.
  if (wheels.empty()) {
    const float x = trackWidth * 0.5f, z = wheelBase * 0.5f;
    for (float sz : {1.0f, -1.0f})
      for (float sx : {-1.0f, 1.0f}) {
        VehicleWheel w;
        w.position = Vec3(sx * x, 0.0f, sz * z);
        w.steer = sz > 0.0f;
        w.drive = w.handbrake = sz < 0.0f;
        wheels.push_back(w);
      }
  }
  // Both values are divisors later, the radius for wheel spin and the length for the automatic
  // spring stiffness. One bad value resets the two together.
  if (wheelRadius <= 0.0f || suspensionLength <= 0.0f) {
    Log::warn("VehicleController on \"", gameObject().path(),
              "\": wheelRadius and suspensionLength must be above 0; using 0.35 and 0.4");
    wheelRadius = 0.35f;
    suspensionLength = 0.4f;
  }
  state_.assign(wheels.size(), WheelState{});
}

void VehicleController::SetInputEnabled(bool on) {
  inputEnabled = on;
  // Clearing the state keeps the car from driving on with the last input read. Writing the
  // inputEnabled field directly does not do this.
  if (!on) {
    throttle = steer = 0.0f;
    handbrakeHeld = false;
  }
}

float VehicleController::forwardSpeed() const {
  PhysicsBody* b = body_.get();
  return b ? glm::dot(b->velocity(), gameObject().forward()) : 0.0f;
}

// With input off or no Input system the driving state is left untouched, so values set by code
// carry through to the step.
void VehicleController::readInput() {
  if (!inputEnabled) return;
  Input* in = engine().system<Input>();
  if (!in) return;
  throttle = std::clamp(in->axis(throttleAxis), -1.0f, 1.0f);
  steer = std::clamp(in->axis(steerAxis), -1.0f, 1.0f);
  handbrakeHeld = in->button(handbrakeButton);
}

void VehicleController::onPhysicsStep() {
  PhysicsBody* b = body_.get();
  if (!b || b->isKinematic() || wheels.empty()) return;
  readInput();
  const float dt = engine().time().fixedDeltaTime();
  // At steerSpeed 4 and dt 0.02 the steering moves 0.08 of full lock per step, so centre to full
  // lock takes 13 steps.
  steerNow_ = moveTowards(steerNow_, std::clamp(steer, -1.0f, 1.0f), steerSpeed * dt);
  // A body at rest may have been put to sleep, so any driver input wakes it before forces are
  // applied.
  if (throttle != 0.0f || steer != 0.0f || handbrakeHeld) b->wakeUp();

  PhysicsWorld* pw = engine().system<PhysicsWorld>();
  if (!pw) return;
  GameObject& self = gameObject();
  const Quat rot = self.rotation();
  const Vec3 up = rot * kUp;
  const Vec3 com = self.position();
  const Vec3 v = b->velocity();
  const Vec3 w = b->angularVelocity();
  const float n = static_cast<float>(wheels.size());
  const float share = b->mass() / n;  // kg each wheel carries
  const float g = glm::length(pw->gravity());
  // The automatic stiffness balances the wheel's share of the weight at half travel. For 1200 kg
  // on four wheels, gravity 9.81 and length 0.4, that is 300 * 9.81 / 0.2 = 14715 N/m.
  const float k = springStiffness > 0.0f ? springStiffness : share * g / (0.5f * suspensionLength);
  // Critical damping of a spring is 2 * sqrt(k * m); with the numbers above and ratio 0.35, c is
  // about 1471 N per m/s.
  const float c = 2.0f * std::sqrt(k * share) * damperRatio;
  const float rayLength = suspensionLength + wheelRadius;
  int driven = 0, braked = 0;
  for (const VehicleWheel& wh : wheels) {
    // Wheels in the air are counted too, so a driven wheel that leaves the ground loses its part
    // of the engine force instead of handing it to the others.
    driven += wh.drive ? 1 : 0;
    braked += wh.handbrake ? 1 : 0;
  }
  const float forward = glm::dot(v, self.forward());

  grounded_ = 0;
  // The wheel list can change at run time; a new length resets the state of all wheels, spin
  // included.
  if (state_.size() != wheels.size()) state_.assign(wheels.size(), WheelState{});
  for (size_t i = 0; i < wheels.size(); ++i) {
    const VehicleWheel& wh = wheels[i];
    WheelState& st = state_[i];
    const Vec3 attach = self.transformPoint(wh.position);
    st.grounded = false;
    // Without a hit the full ray length stays, which makes placeVisuals() hang the wheel at full
    // droop.
    st.hitDistance = rayLength;
    Vec3 normal = up;
    // The car's own shapes never hold up its wheels.
    if (auto hit = pw->raycastIgnoring(self, attach, -up, rayLength, groundMask, QueryTriggers::Ignore)) {
      st.grounded = true;
      st.hitDistance = hit->distance;
      normal = hit->normal;
    }
    // The speed of the attach point includes the body's rotation, so roll, pitch and yaw all reach
    // the damper and the tyre.
    const Vec3 pointVel = v + glm::cross(w, attach - com);
    if (!st.grounded) {
      st.compression = 0.0f;
      continue;
    }
    ++grounded_;

    // Suspension: spring on the travel used, damper on how fast it closes.
    st.compression = std::clamp(rayLength - st.hitDistance, 0.0f, suspensionLength);
    const float closing = -glm::dot(pointVel, up);
    // The clamp at 0 stops a fast-extending damper from pulling the car down to the ground.
    const float load = std::max(0.0f, k * st.compression + c * closing);
    b->addForceAtPosition(up * load, attach);

    // Tyre: heading of the wheel on the ground plane.
    const float angle = wh.steer ? steerNow_ * maxSteerAngle : 0.0f;
    Vec3 fwd = rot * (glm::angleAxis(glm::radians(angle), kUp) * kForward);
    // Removing the part along the normal lays the heading on the slope. If almost nothing is left
    // it cannot be normalized, and the wheel keeps only its suspension force.
    fwd -= normal * glm::dot(fwd, normal);
    if (glm::length(fwd) < 1e-4f) continue;
    fwd = glm::normalize(fwd);
    const Vec3 right = glm::normalize(glm::cross(normal, fwd));
    const float lat = glm::dot(pointVel, right);
    const float lon = glm::dot(pointVel, fwd);
    // At 2 m/s with a 300 kg share and dt 0.02 this is 30000 N.
    const float stopForce = std::abs(lon) * share / dt;  // what halts this wheel in one step
    const bool locked = wh.handbrake && handbrakeHeld;

    float fLon = 0.0f;
    // The order of the cases sets priority: the handbrake beats the throttle, and throttle against
    // the rolling direction brakes. The 0.5 m/s band lets the engine take over near standstill
    // instead of braking there.
    if (locked) {
      fLon = against(lon, handbrakeForce / static_cast<float>(std::max(1, braked)), stopForce);
    } else if (throttle > 0.0f && forward < -0.5f) {
      fLon = against(lon, throttle * brakeForce / n, stopForce);  // forward throttle while rolling back brakes
    } else if (throttle < 0.0f && forward > 0.5f) {
      fLon = against(lon, -throttle * brakeForce / n, stopForce);
    } else if (wh.drive && throttle > 0.0f && forward < maxSpeed) {
      fLon = throttle * engineForce / static_cast<float>(driven);
    } else if (wh.drive && throttle < 0.0f && forward > -maxReverseSpeed) {
      fLon = throttle * reverseForce / static_cast<float>(driven);
    }
    if (throttle == 0.0f || locked) fLon += against(lon, rollingResistance * load, stopForce);

    const float gripNow = locked ? handbrakeGrip : grip;
    // At grip 1 this cancels the wheel's sideways speed in one step: 0.1 m/s with a 300 kg share
    // and dt 0.02 needs 1500 N.
    float fLat = -lat * share / dt * std::clamp(gripNow, 0.0f, 1.0f);
    // Friction circle: the tyre passes at most friction x load.
    const float limit = friction * load;
    const float total = std::sqrt(fLat * fLat + fLon * fLon);
    // Scaling both parts alike keeps the direction of the force, so hard driving costs side grip.
    // With a limit of 3532 N, 3000 sideways and 4500 along become about 1959 and 2939.
    if (total > limit && total > 0.0f) {
      fLat *= limit / total;
      fLon *= limit / total;
    }
    b->addForceAtPosition(right * fLat + fwd * fLon, attach);
    // Rolling speed over radius is in radians per second: 7 m/s on 0.35 m gives 20, about 23
    // degrees in a 0.02 s step.
    st.spin = std::fmod(st.spin + glm::degrees(lon / wheelRadius) * dt, 360.0f);
  }
}

void VehicleController::onFrame() { placeVisuals(); }

void VehicleController::placeVisuals() {
  GameObject& self = gameObject();
  const Quat rot = self.rotation();
  const Vec3 up = rot * kUp;
  // Both lengths are checked because wheels may have been added since the last physics step sized
  // the state.
  for (size_t i = 0; i < wheels.size() && i < state_.size(); ++i) {
    GameObject* vis = wheels[i].visual.get();
    if (!vis) continue;
    const WheelState& st = state_[i];
    // The hit distance reaches the ground, so the wheel centre sits one radius higher: 0.55 - 0.35
    // leaves a drop of 0.2.
    const float drop = std::max(0.0f, st.hitDistance - wheelRadius);
    const float angle = wheels[i].steer ? steerNow_ * maxSteerAngle : 0.0f;
    // Read from right to left: spin about the axle, then steer, then follow the body. Another
    // order would tilt the axle as the wheel spins.
    const Quat wheelRot = rot * glm::angleAxis(glm::radians(angle), kUp) *
                          glm::angleAxis(glm::radians(st.spin), kRight);
    vis->setPositionAndRotation(self.transformPoint(wheels[i].position) - up * drop, wheelRot);
  }
}

// Keeps groundedWheels() from reporting the last step's contacts while the controller is off.
void VehicleController::onDisable() { grounded_ = 0; }

void VehicleController::reflect(Reflect<VehicleController>& r) {
  r.field("wheels", &VehicleController::wheels)
      .field("wheelBase", &VehicleController::wheelBase)
      .field("trackWidth", &VehicleController::trackWidth)
      .field("wheelRadius", &VehicleController::wheelRadius)
      .field("suspensionLength", &VehicleController::suspensionLength)
      .field("springStiffness", &VehicleController::springStiffness)
      .field("damperRatio", &VehicleController::damperRatio)
      .field("engineForce", &VehicleController::engineForce)
      .field("reverseForce", &VehicleController::reverseForce)
      .field("brakeForce", &VehicleController::brakeForce)
      .field("handbrakeForce", &VehicleController::handbrakeForce)
      .field("maxSpeed", &VehicleController::maxSpeed)
      .field("maxReverseSpeed", &VehicleController::maxReverseSpeed)
      .field("maxSteerAngle", &VehicleController::maxSteerAngle)
      .field("steerSpeed", &VehicleController::steerSpeed)
      .field("grip", &VehicleController::grip)
      .field("friction", &VehicleController::friction)
      .field("handbrakeGrip", &VehicleController::handbrakeGrip)
      .field("rollingResistance", &VehicleController::rollingResistance)
      .field("groundMask", &VehicleController::groundMask)
      .field("inputEnabled", &VehicleController::inputEnabled)
      .field("throttleAxis", &VehicleController::throttleAxis)
      .field("steerAxis", &VehicleController::steerAxis)
      .field("handbrakeButton", &VehicleController::handbrakeButton);
  r.op("SetInputEnabled", &VehicleController::SetInputEnabled);
}

// ---- VehicleCamera ----

void VehicleCamera::SetPlayerVehicle(ObjectRef vehicle) {
  playerVehicle = vehicle;
  // The request stays pending until place() finds a target, since it is cleared only after the
  // null check.
  cut_ = true;
}

void VehicleCamera::onStart() { snap(); }

void VehicleCamera::snap() { place(0.0f, true); }

void VehicleCamera::onLateFrame() {
  const bool instant = cut_;
  place(engine().time().deltaTime(), instant);
}

void VehicleCamera::place(float dt, bool instant) {
  GameObject* t = playerVehicle.get();
  if (!t) return;
  cut_ = false;
  const Vec3 f = t->forward();
  // A vehicle pointing straight up or down has no heading on the ground, so the last yaw is kept.
  if (Vec2(f.x, f.z) != Vec2(0.0f)) {
    const float heading = glm::degrees(std::atan2(f.x, f.z));
    // Adding the shortest turn lets the camera go from 170 to -170 through 20 degrees rather than
    // back through 340.
    yaw_ = instant || !placed_ ? heading : yaw_ + deltaAngle(yaw_, heading) * catchUp(turnSharpness, dt);
  }
  const Vec3 back = -(glm::angleAxis(glm::radians(yaw_), kUp) * kForward);
  const Vec3 wanted = t->position() + back * distance + kUp * height;
  pos_ = instant || !placed_ ? wanted : pos_ + (wanted - pos_) * catchUp(followSharpness, dt);
  placed_ = true;
  // The view direction starts from the smoothed position, so the camera aims at the vehicle even
  // while it lags behind. A near-zero direction keeps the old rotation.
  const Vec3 look = t->position() + kUp * lookHeight - pos_;
  gameObject().setPositionAndRotation(pos_, glm::length(look) > 1e-4f ? lookRotation(look) : gameObject().rotation());
}

void VehicleCamera::reflect(Reflect<VehicleCamera>& r) {
  r.field("playerVehicle", &VehicleCamera::playerVehicle)
      .field("distance", &VehicleCamera::distance)
      .field("height", &VehicleCamera::height)
      .field("lookHeight", &VehicleCamera::lookHeight)
      .field("followSharpness", &VehicleCamera::followSharpness)
      .field("turnSharpness", &VehicleCamera::turnSharpness);
  r.op("SetPlayerVehicle", &VehicleCamera::SetPlayerVehicle);
}

void registerVehicleComponents() {
  registerComponent<VehicleController>("VehicleController");
  registerComponent<VehicleCamera>("VehicleCamera");
}

}  // namespace ts
