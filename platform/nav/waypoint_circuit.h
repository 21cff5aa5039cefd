#pragma once
// Waypoint circuits (ordered points, usually a closed patrol loop) and followers whose
// target node runs ahead of their object along a circuit.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace ts {

class WaypointCircuit : public Component {
 public:
  std::vector<ObjectRef> waypoints;  // in order; empty: the object's children in order
  bool closed = true;                // the last point leads back to the first

  static void reflect(Reflect<WaypointCircuit>& r);

  int pointCount() const;
  // World position of a waypoint.
  Vec3 point(int index) const;
  // Length of the whole way, metres (closing segment included when closed).
  float length() const;
  // World position `distance` metres along the way (wrapped when closed, clamped when open).
  Vec3 positionAt(float distance) const;
  // Unit direction of travel at `distance` metres along the way.
  Vec3 directionAt(float distance) const;
  // Distance along the way of the point of the circuit nearest to `position`.
  float closestDistance(Vec3 position) const;
  // The same, searching only from `from` to `from + range` metres along the way; the
  // result may exceed the length on a closed circuit (it is not wrapped).
  float closestDistance(Vec3 position, float from, float range) const;

 private:
  void refresh() const;
  float wrap(float d) const;
  mutable std::vector<Vec3> points_;
  mutable std::vector<float> cumulative_;  // distance at the start of each segment, then the total
  mutable int64_t frame_ = -1;
};

// Moves its `target` node along a circuit, `lookAhead` metres ahead of the point of the
// circuit its own object has reached. Set `circuit` at run time to switch circuits; the
// follower then starts from the point nearest to its object.
class CircuitFollower : public Component {
 public:
  Ref<WaypointCircuit> circuit;
  ObjectRef target;        // made at start ("<name> Target") when not set
  float lookAhead = 5.0f;  // metres

  static void reflect(Reflect<CircuitFollower>& r);

  // Distance along the circuit the object has reached, metres.
  float progress() const { return progress_; }
  // Moves the target now (the frame step does this each frame).
  void updateTarget();

  void onStart() override;
  void onFrame() override;

 private:
  float progress_ = 0.0f;
  HandleId followed_{};
};

}  // namespace ts
