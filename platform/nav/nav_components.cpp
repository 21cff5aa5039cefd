/*
 * Links surfaces and agents to the engine's NavSystem: enabling a component adds it, disabling it
 * removes it. An agent's calls change only its own state or its object's position; the system
 * reads these at its next update and tells the crowd. setDestination and warp first bring the mesh
 * up to date, and fail when no system is installed.
 */
#include "platform/nav/nav_components.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/nav/nav_system.h"

namespace ts {

namespace {
// One static flag serves surfaces and agents alike, so a missing system is reported once per run,
// not once per component.
NavSystem* navOf(const Component& c, const char* what) {
  NavSystem* s = c.engine().system<NavSystem>();
  if (!s) {
    static bool warned = false;
    if (!warned) Log::warn(what, " on \"", c.gameObject().path(), "\": the navigation system is not installed (installNav)");
    warned = true;
  }
  return s;
}
}  // namespace

void NavSurface::reflect(Reflect<NavSurface>& r) {
  r.field("size", &NavSurface::size).field("center", &NavSurface::center).field("walkable", &NavSurface::walkable);
}

void NavSurface::onEnable() {
  if (NavSystem* s = navOf(*this, "NavSurface")) s->addSurface(this);
}

void NavSurface::onDisable() {
  // Asks for the system directly: leaving without one is no cause for a warning.
  if (NavSystem* s = engine().system<NavSystem>()) s->removeSurface(this);
}

void NavAgent::reflect(Reflect<NavAgent>& r) {
  r.field("speed", &NavAgent::speed)
      .field("acceleration", &NavAgent::acceleration)
      .field("angularSpeed", &NavAgent::angularSpeed)
      .field("radius", &NavAgent::radius)
      .field("height", &NavAgent::height)
      .field("stoppingDistance", &NavAgent::stoppingDistance)
      .field("baseOffset", &NavAgent::baseOffset)
      .field("updateRotation", &NavAgent::updateRotation)
      .field("isStopped", &NavAgent::isStopped)
      .field("avoidanceQuality", &NavAgent::avoidanceQuality);
}

NavSystem* NavAgent::system() const { return engine().system<NavSystem>(); }

void NavAgent::onEnable() {
  if (NavSystem* s = navOf(*this, "NavAgent")) s->addAgent(this);
}

void NavAgent::onDisable() {
  if (NavSystem* s = system()) s->removeAgent(this);
}

bool NavAgent::setDestination(Vec3 target) {
  NavSystem* s = system();
  if (!s) return false;
  // A goal may be set before the first update, when no mesh has been built yet.
  s->ensureBuilt(engine());
  Vec3 on;
  if (!s->samplePosition(target, 10.0f, on)) {
    if (!warnedDest_)
      Log::warn("NavAgent on \"", gameObject().path(), "\": destination (", target.x, ", ", target.y, ", ", target.z,
                ") is not near the navigation mesh");
    warnedDest_ = true;
    return false;
  }
  destination_ = on;
  hasDestination_ = true;
  targetRequested_ = false;  // handed to the crowd at the next update
  arrived_ = false;
  remainingFrame_ = -1;
  return true;
}

void NavAgent::resetPath() {
  // The crowd lets go of the old goal at the next update.
  hasDestination_ = false;
  arrived_ = false;
  remainingFrame_ = -1;
}

float NavAgent::remainingDistance() const {
  if (!hasDestination_) return 0.0f;
  // At most one path search per frame; setDestination puts remainingFrame_ back to -1 so that a
  // new goal is measured at once.
  int64_t frame = engine().time().frameCount();
  if (frame == remainingFrame_) return remaining_;
  remainingFrame_ = frame;
  NavSystem* s = system();
  Vec3 feet = gameObject().position() - Vec3(0, baseOffset, 0);
  float len = s ? s->pathLength(feet, destination_) : -1.0f;
  // pathLength gives -1 when the goal cannot be reached in full; the straight line stands in for
  // it then.
  remaining_ = len >= 0.0f ? len : glm::length(destination_ - feet);
  return remaining_;
}

bool NavAgent::warp(Vec3 position) {
  NavSystem* s = system();
  if (!s) return false;
  s->ensureBuilt(engine());
  Vec3 on;
  if (!s->samplePosition(position, 4.0f, on)) return false;
  gameObject().setPosition(on + Vec3(0, baseOffset, 0));
  // The next update sees the move and rejoins the crowd there.
  return true;
}

}  // namespace ts
