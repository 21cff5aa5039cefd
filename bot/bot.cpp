#include "bot/bot.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "platform/core/log.h"

namespace ts {

namespace {

// How the bot plays.
constexpr float kMeleeReach = 1.9f;       // metres: close enough to land a blow
constexpr float kGiantReach = 5.5f;       // the same for the giant, three times a hero
constexpr float kMeleeEngage = 16.0f;     // brawlers nearer than this are fought
constexpr float kGunDrawn = 5.0f;         // metres: a brawler farther off gets the gun
constexpr float kGunKept = 2.0f;          // metres: the gun drawn, it is kept till the brawler is this near
constexpr float kLowHealth = 0.4f;        // share of the bar that sends it to a pack
constexpr float kWalkLookahead = 1.0f;    // metres along the path the walk steers at
constexpr float kMarkerReached = 1.2f;    // metres
constexpr float kDriveDistance = 35.0f;   // metres of way that are worth the car
constexpr double kPathRefresh = 0.5;      // seconds
constexpr float kAimTolerance = 5.0f;     // degrees off the enemy the gun still fires
constexpr float kLookGain = 0.2f;         // look axis per degree of aim error, /3.5 deg a unit
constexpr float kLookDegreesPerUnit = 3.5f;
constexpr float kCarStop = 2.5f;          // metres from the marker the car stops
constexpr float kDriveTopSpeed = 12.0f;   // m/s
constexpr float kCarMargin = 2.0f;        // metres the car's turns keep wide of the walker's
constexpr double kSwapPause = 2.0;        // seconds between two swaps on a marker
constexpr double kTargetMemory = 0.6;     // seconds an enemy that slipped out of sight is still fought
constexpr double kBackOff = 0.5;          // seconds of backing away when stuck on foot, then
constexpr double kSideStep = 0.8;         // seconds of stepping aside (more on each try), then
constexpr double kPassBy = 1.0;           // seconds of walking on the way it was going
constexpr float kSamePlace = 4.0f;        // metres: stuck this near the last place is stuck again
constexpr double kStuckAgain = 12.0;      // seconds within which it counts as again
constexpr int kTriesASide = 3;            // tries round one side before the other
constexpr float kPushing = 0.5;           // stick share that means "walk on"
constexpr int kCarStucks = 3;             // this many stops in the car within
constexpr double kCarStuckSpan = 30.0;    // seconds, and the bot goes on foot for
constexpr double kOnFoot = 20.0;          // seconds
constexpr float kExploreReach = 15.0f;    // metres to each place looked round at, changed after
constexpr double kExploreLeg = 8.0;       // seconds
constexpr double kCarWait = 3.0;          // seconds the car waits on a marker before stepping out

Vec3 flat(Vec3 v) {
  v.y = 0.0f;
  const float l = glm::length(v);
  return l > 1e-5f ? v / l : Vec3(0.0f);
}

// Signed angle in degrees from `from` to `to` about the up axis; positive: `to` is to the right.
float yawBetween(Vec3 from, Vec3 to) {
  from = flat(from);
  to = flat(to);
  const float cross = from.z * to.x - from.x * to.z;
  return glm::degrees(std::atan2(cross, glm::dot(from, to)));
}

float pitchOf(Vec3 d) {
  const float h = std::sqrt(d.x * d.x + d.z * d.z);
  return glm::degrees(std::atan2(d.y, h));
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool has(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

float distance2d(Vec3 a, Vec3 b) { return flatDistance(a, b); }

}  // namespace

Bot::Bot(Engine& engine, std::unique_ptr<BotView> view)
    : engine_(engine), view_(view ? std::move(view) : makeSceneBotView(engine)), hands_(engine) {}

double Bot::now() const { return engine_.time().unscaledTime(); }

bool Bot::ready(double& last, double cooldown) {
  if (now() - last < cooldown) return false;
  last = now();
  return true;
}

const BotButton* Bot::button(const std::string& name) const {
  for (const BotButton& b : buttons_)
    if (b.name == name) return &b;
  return nullptr;
}

bool Bot::hasButton(const std::string& name) const { return button(name) != nullptr; }

void Bot::decide(const std::string& what) {
  if (what == decision_) return;
  decision_ = what;
  Log::info("BOT: ", what);
}

void Bot::onFrameEnd(Engine&) {
  hands_.beginFrame();
  if (!report_.empty()) {
    // The end panel has its moment, then the run is over.
    if (endedAt_ >= 0.0 && now() - endedAt_ >= kEndLinger && !engine_.application().quitRequested())
      engine_.application().quit(result_);
    return;
  }
  pushing_ = false;
  think();
  watchProgress();
}

void Bot::watchProgress() {
  if (!report_.empty() || !hero_.present) return;
  // On foot and going nowhere while pushed on: back away, step aside, find the way anew.
  // Stuck again at the same place: step further aside each time, and after a few tries
  // round the other side.
  if (walkWatch_.update(now(), hero_.position, pushing_ && hero_.form != BotForm::Car)) {
    const bool again = distance2d(hero_.position, unstickAt_) < kSamePlace && now() - unstickFrom_ < kStuckAgain;
    unstickTries_ = again ? unstickTries_ + 1 : 0;
    if (unstickTries_ >= kTriesASide) {
      unstickTries_ = 0;
      unstickSide_ = -unstickSide_;
    }
    unstickFrom_ = now();
    unstickAt_ = hero_.position;
    unstickWay_ = walkWay_;
    pathAt_ = -1e9;
    Log::info("BOT: stuck on foot: back off and step aside");
  }
}

void Bot::think() {
  if (!view_->inLevel()) {
    hands_.releaseAll();
    decide("wait for a level");
    return;
  }
  if (levelSeen_ == 0) {
    levelSeen_ = view_->level();
    Log::info("BOT: playing level ", levelSeen_);
  }
  const BotEnd end = view_->end();
  if (end.outcome != BotOutcome::Playing) {
    onEnded(end);
    return;
  }
  hero_ = view_->hero();
  // The bar's share, as a player reads it: a change of body with a bar of its own (the
  // giant's) is no hurt.
  if (hero_.maxHealth > 0.0f) hurtWatch_.update(now(), hero_.health / hero_.maxHealth);
  objective_ = view_->objective();
  lastObjective_ = objective_;
  if (!hero_.present) {
    // Between two bodies: nothing answers the stick.
    hands_.move(0.0f, 0.0f);
    hands_.look(0.0f, 0.0f);
    hands_.hold("FireBullets", false);
    decide("wait while the form changes");
    return;
  }
  camera_ = view_->camera();
  buttons_ = view_->buttons();
  hands_.look(0.0f, 0.0f);

  const std::string message = view_->tutorialMessage();
  if (!message.empty()) tutorialSeen_ = now();
  if (!message.empty() && followTutorial(lower(message))) return;
  if (message.empty() && now() - tutorialSeen_ < 0.5) {
    // Between two of the tutorial's messages: wait for the next one.
    hands_.move(0.0f, 0.0f);
    return;
  }

  const std::vector<BotEnemy> enemies = view_->visibleEnemies();
  if (!enemies.empty()) {
    lastEnemyAt_ = enemies.front().position;
    lastEnemySeen_ = now();
    for (const BotEnemy& e : enemies)
      if (e.shooter) shootersSeen_ = now();
  }

  // Hurt, with a pack in sight and nothing at arm's length: heal first.
  if (hero_.maxHealth > 0.0f && hero_.health < kLowHealth * hero_.maxHealth) {
    const std::vector<Vec3> packs = view_->visibleHealthPacks();
    const bool pressed = !enemies.empty() && enemies.front().distance < kMeleeReach;
    if (!packs.empty() && !pressed) {
      stopFighting();
      decide("heal at a health pack");
      goTo(packs.front(), 1.0f, false);
      return;
    }
  }

  // The nearest enemy worth fighting; the one fought last keeps the bot's attention until
  // another is clearly nearer, and one that slipped out of sight a moment ago (behind a
  // lamp post, a passing car) is still fought where it was.
  const bool hurt = hurtWatch_.hurt(now());
  TargetRules rules;
  rules.brawlerRange = kMeleeEngage;
  if (const BotEnemy* target = chooseTarget(enemies, targetName_, hurt, rules)) {
    targetName_ = target->name;
    lastTarget_ = *target;
    lastTargetSeen_ = now();
    fight(*target);
    return;
  }
  if (!targetName_.empty() && now() - lastTargetSeen_ < kTargetMemory) {
    lastTarget_.distance = glm::length(lastTarget_.position - hero_.position);
    fight(lastTarget_);
    return;
  }
  targetName_.clear();
  // Hurt with no one in sight: the shot comes from out of sight. Look round while going on,
  // and do not stand still for it.
  underFire_ = hurt;
  if (underFire_) hands_.look(0.6f, 0.0f);

  stopFighting();
  if (objective_.marker) {
    lastMarker_ = objective_.marker;
    const float reach = hero_.form == BotForm::Car ? kCarStop + 1.0f : kMarkerReached;
    if (distance2d(*objective_.marker, hero_.position) < reach) {
      // On the marker and the objective stays. One that asks for a swap wants another hero
      // on it: the next one, until it takes; else nothing more to do here but wait.
      if (has(lower(objective_.instruction), "swap") && hasButton("SwapBtn") && ready(lastSwap_, kSwapPause)) {
        hands_.tap("Swap");
        decide("swap hero on marker " + objective_.markerName);
        return;
      }
      if (waitSince_ < 0.0) waitSince_ = now();
      // The car stopped short of a marker that did not take it: on foot onto the marker.
      if (hero_.form == BotForm::Car && now() - waitSince_ > kCarWait) {
        noDriveUntil_ = now() + kOnFoot;
        standUp("step out onto marker " + objective_.markerName);
        return;
      }
      decide("wait on marker " + objective_.markerName);
      if (underFire_ && hero_.form != BotForm::Car) {
        // Shot at while waiting: keep moving round the marker.
        const Vec3 around = *objective_.marker + Vec3(std::sin(now()), 0.0f, std::cos(now())) * kMarkerReached * 0.6f;
        steerWalk(around, 0.8f);
        return;
      }
    } else {
      waitSince_ = -1.0;
      decide("goto marker " + objective_.markerName);
    }
    goTo(*objective_.marker, 1.0f, true);
    return;
  }
  // No marker on screen: back to where the fight was, else on to the last marker.
  // Each place is searched once: reached, it is forgotten.
  if (lastEnemyAt_ && (now() - lastEnemySeen_ > 15.0 || distance2d(*lastEnemyAt_, hero_.position) < 2.0f))
    lastEnemyAt_.reset();
  if (lastEnemyAt_) {
    decide("search where enemies were");
    goTo(*lastEnemyAt_, 0.8f, false);
    return;
  }
  if (lastMarker_ && distance2d(*lastMarker_, hero_.position) < kMarkerReached) lastMarker_.reset();
  if (lastMarker_) {
    decide("search at the last marker");
    goTo(*lastMarker_, 0.8f, false);
    return;
  }
  // Nothing to go by: look round the streets, going from place to place over the navigation
  // mesh (never off it, out of the playable area), a new way every few seconds or once there.
  decide("explore");
  hands_.look(0.4f, 0.0f);
  if (!exploreGoal_ || distance2d(*exploreGoal_, hero_.position) < kMarkerReached || now() - exploreSince_ > kExploreLeg) {
    exploreGoal_.reset();
    exploreSince_ = now();
    for (int i = 0; i < 6 && !exploreGoal_; ++i) {
      exploreTurn_ += 1;
      const float a = glm::radians(hero_.heading + 60.0f * static_cast<float>(exploreTurn_));
      const Vec3 goal = hero_.position + Vec3(std::sin(a), 0.0f, std::cos(a)) * kExploreReach;
      const std::vector<Vec3> way = view_->path(hero_.position, goal);
      if (!way.empty() && distance2d(way.back(), hero_.position) > kMarkerReached * 2.0f) exploreGoal_ = way.back();
    }
  }
  if (exploreGoal_) goTo(*exploreGoal_, 0.8f, false);
  else hands_.move(0.0f, 0.0f);
}

bool Bot::followTutorial(const std::string& m) {
  // The step that wants a place: the marker logic walks there.
  if (has(m, "reach") || has(m, "ring")) return false;
  decide("tutorial: " + m.substr(0, m.find(" | ", m.find(" | ") + 3)));
  hands_.move(0.0f, 0.0f);
  if (has(m, "look") || has(m, "mouse")) {
    if (ready(lastTutorialAct_, 1.0)) lookUntil_ = now() + 0.3;
    hands_.look(now() < lookUntil_ ? 1.0f : 0.0f, 0.0f);
    return true;
  }
  if (has(m, "jump")) {
    if (ready(lastTutorialAct_, 1.0)) hands_.tap("Jump");
    return true;
  }
  if (has(m, "punch") || has(m, "attack")) {
    if (ready(lastTutorialAct_, 1.0)) hands_.tap("FireBullets");
    return true;
  }
  const bool toRobot = has(m, "robot") || has(m, "back");
  if (toRobot || has(m, "transform") || has(m, "car")) {
    const bool wanted = toRobot ? hero_.form != BotForm::Robot : hero_.form == BotForm::Robot;
    if (wanted && hasButton("TransformBtn") && ready(lastTransform_, 3.0)) hands_.tap("Transform");
    return true;
  }
  if (has(m, "walk") || has(m, "move")) {
    hands_.move(0.0f, 1.0f);
    return true;
  }
  return false;
}

void Bot::stopFighting() {
  hands_.hold("FireBullets", false);
  // Out of the aim a while after the last shooter went out of sight, to walk freely.
  if (hero_.aiming && now() - shootersSeen_ > 2.0 && hasButton("AimBtn") && ready(lastAim_, 1.5)) hands_.tap("Aim");
}

void Bot::standUp(const std::string& why) {
  hands_.move(0.0f, 0.0f);
  if (hasButton("TransformBtn") && ready(lastTransform_, 3.0)) hands_.tap("Transform");
  decide(why);
}

void Bot::fight(const BotEnemy& target) {
  // Forms that cannot fight go back to the robot first.
  if (hero_.form == BotForm::Car) {
    standUp("stand up to fight " + target.name);
    return;
  }
  // The gun, where the hero has one, for a shooter at any range (fists land poorly on one
  // that keeps its distance and sidesteps, and it shoots all the while) and for a brawler
  // still on its way; the fists for a brawler at hand. Drawn and put away at two distances,
  // not to swap weapons back and forth.
  const bool gunReady = hero_.weapon == BotWeapon::Gun || hasButton("GunBtn");
  const bool gunWanted = target.shooter || target.distance > (hero_.weapon == BotWeapon::Gun ? kGunKept : kGunDrawn);
  if (hero_.form == BotForm::Robot && gunWanted && gunReady) gunFight(target);
  else meleeFight(target);
}

void Bot::gunFight(const BotEnemy& target) {
  decide("shoot " + target.name);
  if (hero_.weapon != BotWeapon::Gun) {
    hands_.move(0.0f, 0.0f);
    if (const BotButton* gun = button("GunBtn"); gun && ready(lastWeapon_, 1.0)) hands_.click(gun->path);
    return;
  }
  if (!hero_.aiming) {
    hands_.move(0.0f, 0.0f);
    if (hasButton("AimBtn") && ready(lastAim_, 1.5)) hands_.tap("Aim");
    return;
  }
  // Turn the aim onto the enemy's chest, fire once it is on.
  const Vec3 chest = target.position + Vec3(0.0f, 1.1f, 0.0f);
  const Vec3 to = chest - camera_.position;
  const float yawErr = yawBetween(camera_.forward, to);
  const float pitchErr = pitchOf(to) - pitchOf(camera_.forward);
  const float k = kLookGain / kLookDegreesPerUnit;
  hands_.look(std::clamp(yawErr * k, -1.0f, 1.0f), std::clamp(pitchErr * k, -1.0f, 1.0f));
  const bool onTarget = std::abs(yawErr) < kAimTolerance && std::abs(pitchErr) < kAimTolerance;
  hands_.hold("FireBullets", onTarget);
  // Walk in (the aim walks along the view) while far, to call out the area's wave.
  hands_.move(0.0f, target.distance > 10.0f && std::abs(yawErr) < 30.0f ? 0.5f : 0.0f);
}

void Bot::meleeFight(const BotEnemy& target) {
  decide("fight " + target.name);
  if (hero_.form == BotForm::Robot && hero_.weapon == BotWeapon::Gun) {
    hands_.hold("FireBullets", false);
    hands_.move(0.0f, 0.0f);
    if (const BotButton* fists = button("FistsBtn"); fists && ready(lastWeapon_, 1.0)) hands_.click(fists->path);
    return;
  }
  const float d = distance2d(target.position, hero_.position);
  const float reach = hero_.form == BotForm::Giant ? kGiantReach : kMeleeReach;
  if (d > reach) {
    hands_.hold("FireBullets", d < reach + 0.8f);
    if (d > 6.0f) goTo(target.position, 1.0f, false);
    else steerWalk(target.position, 1.0f);
    return;
  }
  // In reach: face it with a touch of the stick and strike; the special when it is charged.
  const float off = std::abs(yawBetween(hero_.forward, target.position - hero_.position));
  steerWalk(target.position, off > 25.0f ? 0.35f : 0.05f);
  hands_.hold("FireBullets", true);
  if (hasButton("SpecialBtn") && ready(lastSpecial_, 4.0)) hands_.tap("Special");
}

const std::vector<Vec3>& Bot::wayTo(Vec3 goal) {
  if (glm::length(goal - pathGoal_) > 1.0f || now() - pathAt_ > kPathRefresh) {
    path_ = view_->path(hero_.position, goal);
    // No way over the mesh (none built, or the goal off it): straight at it.
    if (path_.empty()) path_ = {hero_.position, goal};
    pathGoal_ = goal;
    pathAt_ = now();
  }
  return path_;
}

void Bot::goTo(Vec3 goal, float speed, bool mayDrive) {
  const float dist = distance2d(goal, hero_.position);
  const std::string ins = lower(objective_.instruction);
  // The giant where the objective asks to stomp; the car where it asks to drive or the way is long.
  const bool wantGiant = has(ins, "giant") || has(ins, "stomp");
  if (mayDrive && wantGiant && hero_.form == BotForm::Car && hasButton("TransformBtn") && ready(lastTransform_, 4.0)) {
    // The giant is called from the robot.
    hands_.move(0.0f, 0.0f);
    hands_.tap("Transform");
    decide("stand up to become the giant");
    return;
  }
  if (mayDrive && hero_.form == BotForm::Robot) {
    if (wantGiant && hasButton("GiantBtn") && ready(lastGiant_, 6.0)) {
      hands_.move(0.0f, 0.0f);
      hands_.tap("Giant");
      decide("become the giant");
      return;
    }
    if (wantGiant && !hasButton("GiantBtn") && !giantSought_ && hasButton("TransformBtn") && ready(lastTransform_, 4.0)) {
      // The giant's button shows once the hero has stood up from its car: change and back.
      giantSought_ = true;
      hands_.move(0.0f, 0.0f);
      hands_.tap("Transform");
      decide("transform to find the giant");
      return;
    }
    const bool drive = !wantGiant && now() >= noDriveUntil_ && (has(ins, "drive") || has(ins, "race") || dist > kDriveDistance);
    if (drive && !hero_.aiming && hasButton("TransformBtn") && ready(lastTransform_, 4.0)) {
      hands_.move(0.0f, 0.0f);
      hands_.tap("Transform");
      decide("transform to drive");
      return;
    }
  }
  if (hero_.form == BotForm::Car && now() < noDriveUntil_) {
    standUp("stand up: the car keeps getting stuck");
    return;
  }
  if (dist < kMarkerReached * 0.5f && hero_.form != BotForm::Car) {
    hands_.move(0.0f, 0.0f);
    return;
  }
  wayTo(goal);
  if (hero_.form == BotForm::Car) steerDrive(dist);
  else steerWalk(pointAlong(path_, hero_.position, kWalkLookahead), speed);
}

void Bot::steerWalk(Vec3 toward, float speed) {
  Vec3 dir = flat(toward - hero_.position);
  if (glm::length(dir) < 0.5f) {
    hands_.move(0.0f, 0.0f);
    return;
  }
  if (speed >= kPushing) pushing_ = true;
  // Stuck: back away from what holds it, step aside (hopping, in case it is low), then walk
  // on the way it was going, past it, before the path takes over again.
  const double unstick = now() - unstickFrom_;
  const double side = kSideStep * (1 + unstickTries_);
  if (unstick < kBackOff) {
    dir = -unstickWay_;
  } else if (unstick < kBackOff + side) {
    dir = Vec3(unstickWay_.z, 0.0f, -unstickWay_.x) * unstickSide_;
    if (!hero_.aiming && hasButton("JumpBtn")) hands_.tap("Jump");
  } else if (unstick < kBackOff + side + kPassBy) {
    dir = unstickWay_;
  } else {
    walkWay_ = dir;
  }
  if (hero_.aiming) {
    // The aim walks along the view only: turn the view onto the way, then walk.
    const float yawErr = yawBetween(camera_.forward, dir);
    hands_.look(std::clamp(yawErr * kLookGain / kLookDegreesPerUnit, -1.0f, 1.0f), 0.0f);
    hands_.move(0.0f, std::abs(yawErr) < 30.0f ? speed * 0.6f : 0.0f);
    return;
  }
  // The stick is relative to the camera's heading.
  Vec3 f = flat(camera_.forward);
  if (glm::length(f) < 0.5f) f = hero_.forward;
  const Vec3 r(f.z, 0.0f, -f.x);
  hands_.move(glm::dot(dir, r) * speed, glm::dot(dir, f) * speed);
}

void Bot::steerDrive(float goalDistance) {
  if (goalDistance < kCarStop) {
    hands_.move(0.0f, hero_.speed > 1.0f ? -1.0f : 0.0f);
    carWatch_.reset();
    return;
  }
  // Steer at a point ahead along the way (further at speed), no faster than the turns ahead
  // and the marker allow.
  // The way is a walker's: its turns are taken wide, clear of the corners a car would clip.
  const std::vector<Vec3> way = widenTurns(path_, kCarMargin);
  const float ahead = std::clamp(3.0f + 0.4f * hero_.speed, 3.0f, 9.0f);
  CarSpeeds speeds;
  speeds.top = kDriveTopSpeed;
  const float limit = carSpeedLimit(way, hero_.position, speeds);
  const DriveStick stick = driveStick(hero_.position, hero_.forward, hero_.speed, pointAlong(way, hero_.position, ahead), limit);
  // Stuck against something: the other way (back off, or on when it was backing) with the
  // wheels turned the other way, then find the way anew; stuck again and again, go on foot
  // a while.
  if (now() < reverseUntil_) {
    hands_.move(-recoverySteer_, recoveryThrottle_);
    return;
  }
  if (carWatch_.update(now(), hero_.position, std::abs(stick.throttle) > 0.2f)) {
    reverseUntil_ = now() + 1.5;
    recoverySteer_ = stick.steer;
    recoveryThrottle_ = stick.throttle < 0.0f ? 1.0f : -1.0f;
    pathAt_ = -1e9;
    carStuckAt_.push_back(now());
    std::erase_if(carStuckAt_, [&](double t) { return now() - t > kCarStuckSpan; });
    Log::info("BOT: the car is stuck: back off");
    if (static_cast<int>(carStuckAt_.size()) >= kCarStucks) {
      carStuckAt_.clear();
      noDriveUntil_ = now() + kOnFoot;
    }
    return;
  }
  hands_.move(stick.steer, stick.throttle);
}

std::string Bot::reportLine(const std::string& result, const std::string& reason) const {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f", now());
  const BotHero h = view_->hero();
  const BotObjective o = view_->inLevel() ? view_->objective() : lastObjective_;
  return "BOT level=" + std::to_string(view_->inLevel() ? view_->level() : levelSeen_) + " result=" + result +
         " reason=" + reason + " seconds=" + seconds +
         " health=" + std::to_string(static_cast<int>(std::lround(std::max(0.0f, h.health)))) +
         " objectives=" + std::to_string(o.done) + "/" + std::to_string(o.count);
}

void Bot::onEnded(const BotEnd& end) {
  hands_.releaseAll();
  const bool won = end.outcome == BotOutcome::Won;
  result_ = won ? 0 : kLostExitCode;
  endedAt_ = now();
  decide(won ? "level won" : "level lost");
  report_ = reportLine(won ? "won" : "lost", end.reason.empty() ? "unknown" : end.reason);
  Log::info(report_);
}

int Bot::finish(int loopCode) {
  if (report_.empty()) {
    hands_.releaseAll();
    result_ = kLostExitCode;
    report_ = reportLine("lost", "timeout");
    Log::info(report_);
  }
  if (loopCode != 0 && loopCode != kLostExitCode) return loopCode;
  return result_;
}

}  // namespace ts
