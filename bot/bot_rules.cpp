#include "bot/bot_rules.h"

#include <algorithm>
#include <cmath>

namespace ts {

namespace {

Vec3 flatOf(Vec3 v) { return Vec3(v.x, 0.0f, v.z); }

// Signed angle in degrees from `from` to `to` about the up axis; positive: `to` is to the right.
float yawFromTo(Vec3 from, Vec3 to) {
  const float cross = from.z * to.x - from.x * to.z;
  return glm::degrees(std::atan2(cross, from.x * to.x + from.z * to.z));
}

// Where along `path` the hero stands: the segment and the point on it nearest to `from`.
// Of segments about as near (a path that turns back on itself passes the hero twice), the
// earliest: the way is walked in order, not cut across.
struct OnPath {
  size_t segment = 0;
  Vec3 point{0.0f};
};

OnPath nearestOnPath(const std::vector<Vec3>& path, Vec3 from) {
  constexpr float kSameDistance = 0.5f;  // metres
  std::vector<std::pair<float, Vec3>> nearest;
  float best = 1e30f;
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    const Vec3 a = path[i], ab = path[i + 1] - path[i];
    const float len2 = glm::dot(flatOf(ab), flatOf(ab));
    const float t = len2 > 1e-8f ? std::clamp(glm::dot(flatOf(from - a), flatOf(ab)) / len2, 0.0f, 1.0f) : 0.0f;
    const Vec3 p = a + ab * t;
    const float d = flatDistance(p, from);
    nearest.push_back({d, p});
    best = std::min(best, d);
  }
  for (size_t i = 0; i < nearest.size(); ++i)
    if (nearest[i].first <= best + kSameDistance) return {i, nearest[i].second};
  return {0, path.front()};
}

}  // namespace

float flatDistance(Vec3 a, Vec3 b) { return glm::length(flatOf(a - b)); }

Vec3 pointAlong(const std::vector<Vec3>& path, Vec3 from, float ahead) {
  if (path.empty()) return from;
  if (path.size() == 1) return path.front();
  const OnPath on = nearestOnPath(path, from);
  Vec3 at = on.point;
  float left = std::max(0.0f, ahead);
  for (size_t i = on.segment + 1; i < path.size(); ++i) {
    const float len = flatDistance(path[i], at);
    if (len >= left && len > 1e-6f) return at + (path[i] - at) * (left / len);
    left -= len;
    at = path[i];
  }
  return path.back();
}

std::vector<Vec3> widenTurns(const std::vector<Vec3>& path, float margin) {
  std::vector<Vec3> out = path;
  constexpr float kFullTurn = 45.0f;  // degrees: from this turn on, the whole margin
  for (size_t i = 1; i + 1 < path.size(); ++i) {
    const Vec3 in = flatOf(path[i] - path[i - 1]), on = flatOf(path[i + 1] - path[i]);
    if (glm::length(in) < 1e-4f || glm::length(on) < 1e-4f) continue;
    const Vec3 a = glm::normalize(in), b = glm::normalize(on);
    const Vec3 outward = a - b;  // away from the inside of the turn
    if (glm::length(outward) < 1e-4f) continue;
    const float turn = std::abs(yawFromTo(a, b));
    out[i] += glm::normalize(outward) * margin * std::min(1.0f, turn / kFullTurn);
  }
  return out;
}

float carSpeedLimit(const std::vector<Vec3>& path, Vec3 from, const CarSpeeds& s) {
  if (path.size() < 2) return s.top;
  const OnPath on = nearestOnPath(path, from);
  float limit = s.top;
  float way = 0.0f;  // metres along the path to the corner looked at
  Vec3 at = on.point;
  for (size_t i = on.segment + 1; i < path.size() && way <= s.lookFurther; ++i) {
    way += flatDistance(path[i], at);
    at = path[i];
    float cornerSpeed = s.endSpeed;
    if (i + 1 < path.size()) {
      const Vec3 in = flatOf(path[i] - path[i - 1]), out = flatOf(path[i + 1] - path[i]);
      if (glm::length(in) < 1e-4f || glm::length(out) < 1e-4f) continue;
      const float turn = std::abs(yawFromTo(in, out));
      // A slight bend is taken at full speed, a right angle at the sharp turn's.
      constexpr float kSlightBend = 10.0f, kRightAngle = 90.0f;
      const float share = std::clamp((turn - kSlightBend) / (kRightAngle - kSlightBend), 0.0f, 1.0f);
      cornerSpeed = s.top + (s.sharpTurn - s.top) * share;
    }
    limit = std::min(limit, std::sqrt(cornerSpeed * cornerSpeed + 2.0f * s.braking * way));
  }
  return std::max(0.0f, limit);
}

DriveStick driveStick(Vec3 position, Vec3 forward, float speed, Vec3 toward, float targetSpeed) {
  DriveStick out;
  const Vec3 to = flatOf(toward - position);
  if (glm::length(to) < 1e-3f) return out;
  const float angle = yawFromTo(flatOf(forward), to);
  // The point behind and the car slow: back round onto it with the wheels the other way
  // (the nose swings to the point), the first leg of a turn in the road.
  constexpr float kBehind = 80.0f, kBackingSpeed = 3.0f;
  if (std::abs(angle) > kBehind && speed < kBackingSpeed) {
    out.steer = angle > 0.0f ? -1.0f : 1.0f;
    out.throttle = -0.7f;
    return out;
  }
  // Gentler wheels at speed.
  out.steer = std::clamp(angle / (20.0f + 2.0f * speed), -1.0f, 1.0f);
  // Way off the heading: slow, to turn on the spot rather than sweep wide.
  constexpr float kWideAngle = 60.0f, kTurningSpeed = 4.0f;
  if (std::abs(angle) > kWideAngle) targetSpeed = std::min(targetSpeed, kTurningSpeed);
  const float err = targetSpeed - speed;
  if (err > 0.0f) out.throttle = std::clamp(0.3f + err / 3.0f, 0.0f, 1.0f);
  else if (err < -1.0f && speed > 1.0f) out.throttle = std::clamp(err / 4.0f, -1.0f, -0.2f);  // brake
  return out;
}

bool ProgressWatch::update(double now, Vec3 position, bool pushing) {
  if (!pushing) {
    since_ = -1.0;
    return false;
  }
  if (since_ < 0.0 || flatDistance(position, from_) >= minMove_) {
    since_ = now;
    from_ = position;
    return false;
  }
  if (now - since_ < window_) return false;
  since_ = -1.0;
  return true;
}

void HurtWatch::update(double now, float health) {
  constexpr float kNoise = 1e-4f;  // of the health read, not a drop
  if (last_ >= 0.0f && health < last_ - kNoise) hurtAt_ = now;
  last_ = health;
}

const BotEnemy* chooseTarget(const std::vector<BotEnemy>& enemies, const std::string& current, bool hurt,
                             const TargetRules& rules) {
  const BotEnemy* nearest = nullptr;
  const BotEnemy* nearestShooter = nullptr;
  const BotEnemy* kept = nullptr;
  bool brawlerAtHand = false;
  for (const BotEnemy& e : enemies) {
    if (!e.shooter && e.distance < rules.armsLength) brawlerAtHand = true;
    if (!e.shooter && e.distance >= rules.brawlerRange) continue;
    if (!nearest || e.distance < nearest->distance) nearest = &e;
    if (e.shooter && (!nearestShooter || e.distance < nearestShooter->distance)) nearestShooter = &e;
    if (!current.empty() && e.name == current) kept = &e;
  }
  if (!nearest) return nullptr;
  const BotEnemy* pick = kept && kept->distance < nearest->distance + rules.switchMargin ? kept : nearest;
  if (hurt && !brawlerAtHand && !pick->shooter && nearestShooter) pick = nearestShooter;
  return pick;
}

}  // namespace ts
