/*
 * Turns an ordered set of points into a way measured in metres, and keeps a target object running
 * ahead of a follower along it. The circuit's public queries call refresh() first, which gathers
 * the points and the running segment lengths at most once per frame; wrap() relies on that having
 * been done. A distance is looked up in the running lengths to find its segment, then the place on
 * it. updateTarget() projects the follower onto the way to get its progress, adds the look-ahead
 * and poses the target there.
 */
#include "platform/nav/waypoint_circuit.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace ts {

void WaypointCircuit::reflect(Reflect<WaypointCircuit>& r) {
  r.field("waypoints", &WaypointCircuit::waypoints).field("closed", &WaypointCircuit::closed);
}

void WaypointCircuit::refresh() const {
  // Points are read once per frame, so moving waypoints are followed.
  int64_t frame = engine().time().frameCount();
  // Points moved or added after the first query of a frame are picked up in the next frame.
  if (frame == frame_) return;
  frame_ = frame;
  points_.clear();
  if (!waypoints.empty()) {
    for (const auto& w : waypoints)
      if (const GameObject* o = w.get()) points_.push_back(o->position());
  } else {
    for (const GameObject* c : gameObject().children())
      if (!c->isDestroyed()) points_.push_back(c->position());
  }
  // The leading 0 keeps back() valid even without points. A closed square with 10 m sides gives 0,
  // 10, 20, 30, 40; left open it ends at 30.
  cumulative_.assign(1, 0.0f);
  size_t n = points_.size();
  size_t segs = n < 2 ? 0 : (closed ? n : n - 1);
  for (size_t i = 0; i < segs; ++i)
    cumulative_.push_back(cumulative_.back() + glm::length(points_[(i + 1) % n] - points_[i]));
}

int WaypointCircuit::pointCount() const {
  refresh();
  return static_cast<int>(points_.size());
}

Vec3 WaypointCircuit::point(int index) const {
  refresh();
  if (points_.empty()) return gameObject().position();
  int n = static_cast<int>(points_.size());
  // The second modulo brings negative indices into range: with 4 points, -1 gives 3 and 5 gives 1.
  return points_[static_cast<size_t>(((index % n) + n) % n)];
}

float WaypointCircuit::length() const {
  refresh();
  return cumulative_.back();
}

float WaypointCircuit::wrap(float d) const {
  float len = cumulative_.back();
  if (len <= 0.0f) return 0.0f;
  if (!closed) return std::clamp(d, 0.0f, len);
  // fmod keeps the sign of d, so -3 on a 40 m loop stays -3 and is lifted to 37.
  float r = std::fmod(d, len);
  return r < 0.0f ? r + len : r;
}

Vec3 WaypointCircuit::positionAt(float distance) const {
  refresh();
  if (points_.empty()) return gameObject().position();
  if (points_.size() == 1 || cumulative_.back() <= 0.0f) return points_.front();
  float d = wrap(distance);
  // Finds the first entry beyond d; the segment is the one before it. With 0, 10, 20, 30 and d =
  // 10 that is entry 2, so segment 1. At d = 30 nothing lies beyond, and the clamp falls back to
  // the last segment.
  size_t seg = static_cast<size_t>(std::upper_bound(cumulative_.begin(), cumulative_.end(), d) - cumulative_.begin());
  seg = std::clamp<size_t>(seg, 1, cumulative_.size() - 1) - 1;
  float segLen = cumulative_[seg + 1] - cumulative_[seg];
  float t = segLen > 0.0f ? (d - cumulative_[seg]) / segLen : 0.0f;
  size_t n = points_.size();
  return glm::mix(points_[seg], points_[(seg + 1) % n], t);
}

Vec3 WaypointCircuit::directionAt(float distance) const {
  refresh();
  if (points_.size() < 2 || cumulative_.back() <= 0.0f) return gameObject().forward();
  float d = wrap(distance);
  size_t seg = static_cast<size_t>(std::upper_bound(cumulative_.begin(), cumulative_.end(), d) - cumulative_.begin());
  seg = std::clamp<size_t>(seg, 1, cumulative_.size() - 1) - 1;
  size_t n = points_.size();
  // Skip zero-length segments (two waypoints on the same spot).
  for (size_t k = 0; k < n; ++k) {
    size_t s = (seg + k) % (cumulative_.size() - 1);
    Vec3 v = points_[(s + 1) % n] - points_[s];
    if (glm::length(v) > 1e-6f) return glm::normalize(v);
  }
  return gameObject().forward();
}

float WaypointCircuit::closestDistance(Vec3 position) const {
  refresh();
  size_t n = points_.size();
  if (n < 2) return 0.0f;
  float best = 1e30f, at = 0.0f;
  for (size_t s = 0; s + 1 < cumulative_.size(); ++s) {
    Vec3 a = points_[s], b = points_[(s + 1) % n];
    Vec3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    float t = len2 > 0.0f ? std::clamp(glm::dot(position - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    float d = glm::length(position - (a + ab * t));
    if (d < best) {
      best = d;
      at = cumulative_[s] + t * std::sqrt(len2);
    }
  }
  return at;
}

float WaypointCircuit::closestDistance(Vec3 position, float from, float range) const {
  refresh();
  size_t n = points_.size();
  float len = cumulative_.back();
  if (n < 2 || len <= 0.0f) return from;
  float lo = from, hi = from + std::max(0.0f, range);
  if (!closed) {
    lo = std::clamp(lo, 0.0f, len);
    hi = std::clamp(hi, 0.0f, len);
  }
  float best = 1e30f, at = lo;
  // The window may cross the start of a loop: on 40 m, from 38 with range 10 it covers laps 0 and
  // 1, and a hit 2 m into the loop is returned as 42.
  int lapFrom = closed ? static_cast<int>(std::floor(lo / len)) : 0;
  int lapTo = closed ? static_cast<int>(std::floor(hi / len)) : 0;
  for (int lap = lapFrom; lap <= lapTo; ++lap) {
    for (size_t s = 0; s + 1 < cumulative_.size(); ++s) {
      float a0 = cumulative_[s] + static_cast<float>(lap) * len, a1 = cumulative_[s + 1] + static_cast<float>(lap) * len;
      float wlo = std::max(a0, lo), whi = std::min(a1, hi);
      if (wlo > whi) continue;
      Vec3 a = points_[s], ab = points_[(s + 1) % n] - a;
      float segLen = a1 - a0;
      float t = segLen > 0.0f ? glm::dot(position - a, ab) / (segLen * segLen) : 0.0f;
      // The clamp to the window comes before the distance is measured, so a segment partly inside
      // competes only with its reachable part.
      float along = std::clamp(a0 + t * segLen, wlo, whi);
      float u = segLen > 0.0f ? (along - a0) / segLen : 0.0f;
      float d = glm::length(position - (a + ab * u));
      // The margin leaves near ties with the earlier stretch, so rounding does not push the result
      // forward.
      if (d < best - 1e-6f) {
        best = d;
        at = along;
      }
    }
  }
  return at;
}

void CircuitFollower::reflect(Reflect<CircuitFollower>& r) {
  r.field("circuit", &CircuitFollower::circuit)
      .field("target", &CircuitFollower::target)
      .field("lookAhead", &CircuitFollower::lookAhead);
}

void CircuitFollower::onStart() {
  if (!target) target = ObjectRef(engine().world().createObject(gameObject().name() + " Target"));
  updateTarget();
}

void CircuitFollower::onFrame() { updateTarget(); }

void CircuitFollower::updateTarget() {
  WaypointCircuit* c = circuit.get();
  GameObject* t = target.get();
  if (!c || !t || c->pointCount() == 0) return;
  Vec3 here = gameObject().position();
  // Progress from another circuit means nothing here, so the whole way is searched once.
  if (circuit.id() != followed_) {
    followed_ = circuit.id();
    progress_ = c->closestDistance(here);
  }
  // Progress moves on to the point of the way the object has come nearest to, searching
  // only forward so that a loop that passes near itself does not skip ahead.
  float len = c->length();
  // The window is at least 1 m, so progress can still advance with a look-ahead of 0.
  progress_ = c->closestDistance(here, progress_, std::max(1.0f, 2.0f * lookAhead));
  if (c->closed && len > 0.0f) progress_ = std::fmod(progress_, len);
  float ahead = progress_ + lookAhead;
  t->setPosition(c->positionAt(ahead));
  Vec3 d = c->directionAt(ahead);
  // A vertical heading has no usable yaw, so the target keeps its rotation.
  if (glm::length(Vec3(d.x, 0, d.z)) > 1e-4f) t->setRotation(lookRotation(d));
}

}  // namespace ts
