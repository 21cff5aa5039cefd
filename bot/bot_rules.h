#pragma once
// The playing bot's rules of thumb, apart from the engine: following a path, the car's speed
// before a turn, noticing that it is stuck or being hurt, and choosing whom to fight. Plain
// functions and small records over what the bot sees (bot_view.h), so each can be checked
// on a handful of numbers.

#include <optional>
#include <string>
#include <vector>

#include "bot/bot_view.h"
#include "platform/core/math.h"

namespace ts {

// Distance over the ground (x and z), metres.
float flatDistance(Vec3 a, Vec3 b);

// The point `ahead` metres further along `path` than the point of it nearest to `from`,
// over the ground: the point to steer at. A path of corners from near the hero to the goal
// is left behind as the hero moves on, so its first corners may lie behind the hero by the
// time it is followed; this never sends the hero back to them. The last corner when the path
// ends sooner; `from` itself for an empty path.
Vec3 pointAlong(const std::vector<Vec3>& path, Vec3 from, float ahead);

// `path` with each turn's corner moved `margin` metres out of the turn (less for a slight
// bend): a walker's path hugs the corners of buildings, which a car, wider than a walker,
// would clip. The ends stay.
std::vector<Vec3> widenTurns(const std::vector<Vec3>& path, float margin);

// How fast the car may go now (m/s) so that it takes each turn of `path` still ahead of it
// (within `lookFurther` metres of way) at that turn's speed, and reaches the path's end at
// `endSpeed`, braking at `braking` m/s². Never above `top`.
struct CarSpeeds {
  float top = 12.0f;          // on a straight street
  float sharpTurn = 4.0f;     // through a turn of 90 degrees or more
  float endSpeed = 3.0f;      // onto the marker
  float braking = 3.0f;       // m/s², what the car can be counted on to shed
  float lookFurther = 40.0f;  // metres of way looked at
};
float carSpeedLimit(const std::vector<Vec3>& path, Vec3 from, const CarSpeeds& speeds = {});

// The stick for the car: `steer` (-1 left .. 1 right) and `throttle` (-1 brake or reverse .. 1)
// towards `toward`, holding `targetSpeed`; a point well behind a slow car is backed round
// onto (reverse, wheels turned away from it).
struct DriveStick {
  float steer = 0.0f;
  float throttle = 0.0f;
};
DriveStick driveStick(Vec3 position, Vec3 forward, float speed, Vec3 toward, float targetSpeed);

// Notices the hero going nowhere while the bot pushes it on: moved less than `minMove`
// metres over the ground in the last `window` seconds of pushing. Time without a push (a
// fight, a wait) does not count, and starts the watch over.
class ProgressWatch {
 public:
  ProgressWatch(double window, float minMove) : window_(window), minMove_(minMove) {}
  // Once a frame; true when stuck (the watch then starts over, so the next call is false).
  bool update(double now, Vec3 position, bool pushing);
  void reset() { since_ = -1.0; }

 private:
  double window_;
  float minMove_;
  double since_ = -1.0;
  Vec3 from_{0.0f};
};

// Notices the health bar falling: a drop within the last `memory` seconds. Fed the bar's
// health or its share of the bar.
class HurtWatch {
 public:
  explicit HurtWatch(double memory) : memory_(memory) {}
  // Once a frame with the health shown; a rise (a pack, a new body) is no hurt.
  void update(double now, float health);
  bool hurt(double now) const { return hurtAt_ >= 0.0 && now - hurtAt_ <= memory_; }

 private:
  double memory_;
  float last_ = -1.0f;
  double hurtAt_ = -1.0;
};

// Whom to fight of the enemies in sight (nearest first): the nearest shooter at any range
// it sees or brawler within `brawlerRange`. The one fought last (`current`, by name) keeps
// the bot's attention until another is `switchMargin` metres nearer; but while the hero is
// being hurt by no one at arm's length, a shooter in sight comes before a brawler still
// out of reach (the bullets are what hurt). nullptr when none is worth fighting.
struct TargetRules {
  float brawlerRange = 16.0f;  // metres
  float switchMargin = 2.0f;   // metres
  float armsLength = 2.5f;     // metres: a brawler this near is the one hurting
};
const BotEnemy* chooseTarget(const std::vector<BotEnemy>& enemies, const std::string& current, bool hurt,
                             const TargetRules& rules = {});

}  // namespace ts
