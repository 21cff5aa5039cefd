#pragma once
// Patrol: walks a NavAgent round a waypoint circuit by sending it, every few tenths of a
// second, to the target of the CircuitFollower on the same object, and feeds the agent's
// speed to a float parameter of the object's Animator so the walk cycle plays in step.

#include <string>

#include "platform/core/core.h"

namespace ts {

class AgentPatrol : public Component {
 public:
  float repathInterval = 0.25f;         // seconds between new destinations
  std::string speedParam = "Forward";   // Animator float fed with speed / fullSpeed; empty: none
  float fullSpeed = 3.0f;               // m/s that reads 1 in speedParam
  float speedDamping = 0.15f;           // seconds the parameter takes to follow (about 63%)

  void onFrame() override;
  static void reflect(Reflect<AgentPatrol>& r);

 private:
  float untilRepath_ = 0.0f;
};

void registerPatrolComponents();

}  // namespace ts
