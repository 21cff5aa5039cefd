/*
 * Re-sends a moving circuit target to the navigation agent on a countdown, and each frame reports
 * the agent's ground speed to an animator as a fraction of fullSpeed.
 */
#include "platform/kit/patrol.h"

#include "platform/anim/anim.h"
#include "platform/nav/nav.h"

namespace ts {

void AgentPatrol::onFrame() {
  GameObject& self = gameObject();
  auto* agent = self.getComponent<NavAgent>();
  auto* follower = self.getComponent<CircuitFollower>();
  const float dt = engine().time().deltaTime();
  untilRepath_ -= dt;
  // The countdown runs even while a component or target is missing, so a destination goes out as
  // soon as all are present.
  if (agent && follower && follower->target && untilRepath_ <= 0.0f) {
    untilRepath_ = repathInterval;
    agent->setDestination(follower->target->position());
  }
  if (speedParam.empty() || !agent || fullSpeed <= 0.0f) return;
  if (auto* a = self.getComponentInChildren<Animator>()) {
    // Vertical speed is left out: with fullSpeed 3, a velocity of (1.5, 2, 0) feeds 0.5.
    const Vec3 v = agent->velocity();
    if (a->hasParameter(speedParam))
      a->setFloat(speedParam, glm::length(Vec2(v.x, v.z)) / fullSpeed, speedDamping, dt);
  }
}

void AgentPatrol::reflect(Reflect<AgentPatrol>& r) {
  r.field("repathInterval", &AgentPatrol::repathInterval)
      .field("speedParam", &AgentPatrol::speedParam)
      .field("fullSpeed", &AgentPatrol::fullSpeed)
      .field("speedDamping", &AgentPatrol::speedDamping);
}

void registerPatrolComponents() { registerComponent<AgentPatrol>("AgentPatrol"); }

}  // namespace ts
