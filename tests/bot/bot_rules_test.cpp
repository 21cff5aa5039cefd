// The playing bot's rules of thumb on small hand-made cases: the point it steers at along a
// path it has partly left behind, the car's speed before a turn, noticing that it is stuck or
// hurt, and whom it fights.

#include <gtest/gtest.h>

#include "bot/bot_rules.h"

namespace ts::test {
namespace {

// A street up +z that turns right (+x) at z = 20.
const std::vector<Vec3> kRightTurn = {{0, 0, 0}, {0, 0, 20}, {20, 0, 20}};

TEST(BotRulesTest, ThePointAheadFollowsThePathFromWhereTheHeroIsNow) {
  struct Case {
    const char* what;
    Vec3 from;
    float ahead;
    Vec3 expected;
  };
  const Case cases[] = {
      {"on the path at its start", {0, 0, 0}, 5, {0, 0, 5}},
      // The path was planned from where the hero stood; it moved on since, past the first
      // corner: the point is ahead of it, not back at the start.
      {"moved on past the start", {0, 0, 8}, 3, {0, 0, 11}},
      {"off to the side of the path", {2, 0, 8}, 3, {0, 0, 11}},
      {"round the corner", {0, 0, 18}, 5, {3, 0, 20}},
      {"past the end", {20, 0, 20}, 5, {20, 0, 20}},
      {"beyond the end", {25, 0, 21}, 5, {20, 0, 20}},
  };
  for (const Case& c : cases) {
    const Vec3 p = pointAlong(kRightTurn, c.from, c.ahead);
    EXPECT_NEAR(glm::length(p - c.expected), 0.0f, 1e-3f) << c.what << ": got " << p.x << "," << p.z;
  }
  EXPECT_EQ(pointAlong({}, {1, 0, 2}, 3), Vec3(1, 0, 2)) << "no path: where it stands";
  EXPECT_EQ(pointAlong({{4, 0, 4}}, {0, 0, 0}, 3), Vec3(4, 0, 4)) << "a path of one corner";
}

TEST(BotRulesTest, APathThatTurnsBackIsFollowedInOrderNotCutAcross) {
  // Up the street, round a block and back down the next one, passing close to the start.
  const std::vector<Vec3> hairpin = {{0, 0, 0}, {0, 0, 20}, {3, 0, 20}, {3, 0, 0}};
  const Vec3 p = pointAlong(hairpin, {1.4f, 0, 2}, 2);
  EXPECT_NEAR(p.x, 0.0f, 1e-3f) << "on the way up, not onto the way down beside it";
  EXPECT_NEAR(p.z, 4.0f, 1e-3f);
}

TEST(BotRulesTest, TheCarTakesItsTurnsWideOfTheCornersAWalkerHugs) {
  // The right turn at (0, 20): its inside is the block's corner to the south-east of it; the
  // car's corner moves out of the turn, north-west, by the whole margin.
  const std::vector<Vec3> wide = widenTurns(kRightTurn, 2.0f);
  ASSERT_EQ(wide.size(), kRightTurn.size());
  EXPECT_EQ(wide.front(), kRightTurn.front()) << "where the hero is stays";
  EXPECT_EQ(wide.back(), kRightTurn.back()) << "the marker stays";
  EXPECT_NEAR(glm::length(wide[1] - kRightTurn[1]), 2.0f, 1e-4f);
  EXPECT_LT(wide[1].x, 0.0f);
  EXPECT_GT(wide[1].z, 20.0f);
  // A slight bend moves a little, a straight line not at all.
  const std::vector<Vec3> bend = widenTurns({{0, 0, 0}, {0, 0, 20}, {2, 0, 40}}, 2.0f);
  EXPECT_GT(glm::length(bend[1] - Vec3(0, 0, 20)), 0.0f);
  EXPECT_LT(glm::length(bend[1] - Vec3(0, 0, 20)), 0.5f);
  EXPECT_EQ(widenTurns({{0, 0, 0}, {0, 0, 10}, {0, 0, 20}}, 2.0f)[1], Vec3(0, 0, 10));
}

TEST(BotRulesTest, TheCarSlowsBeforeATurnAndTheMarkerNotOnTheStraight) {
  CarSpeeds s;
  const std::vector<Vec3> straight = {{0, 0, 0}, {0, 0, 200}};
  EXPECT_FLOAT_EQ(carSpeedLimit(straight, {0, 0, 10}, s), s.top) << "a long straight";
  // Far from the turn: full speed; near it: the turn's speed; the limit only falls on the way in.
  const std::vector<Vec3> longRightTurn = {{0, 0, -100}, {0, 0, 20}, {20, 0, 20}};
  EXPECT_FLOAT_EQ(carSpeedLimit(longRightTurn, {0, 0, -60}, s), s.top);
  float last = s.top;
  for (float z = -10; z <= 20; z += 2) {
    const float v = carSpeedLimit(kRightTurn, {0, 0, z}, s);
    EXPECT_LE(v, last + 1e-4f) << "at z " << z;
    last = v;
  }
  EXPECT_NEAR(carSpeedLimit(kRightTurn, {0, 0, 19.99f}, s), s.sharpTurn, 0.1f) << "at a right angle";
  // A gentle bend costs nothing; onto the end of the way, the marker's speed.
  const std::vector<Vec3> bend = {{0, 0, 0}, {0, 0, 20}, {1, 0, 40}, {1, 0, 200}};
  EXPECT_FLOAT_EQ(carSpeedLimit(bend, {0, 0, 18}, s), s.top);
  EXPECT_NEAR(carSpeedLimit(straight, {0, 0, 199.9f}, s), s.endSpeed, 0.1f);
}

TEST(BotRulesTest, TheCarSteersTowardsThePointAndHoldsItsSpeed) {
  const Vec3 at{0, 0, 0}, north{0, 0, 1};
  const DriveStick right = driveStick(at, north, 5, {5, 0, 5}, 10);
  EXPECT_GT(right.steer, 0.0f) << "a point to the right";
  EXPECT_GT(right.throttle, 0.0f) << "below the speed wanted";
  EXPECT_LT(driveStick(at, north, 5, {-5, 0, 5}, 10).steer, 0.0f);
  EXPECT_LT(driveStick(at, north, 12, {0, 0, 10}, 4).throttle, 0.0f) << "too fast: brake";
  EXPECT_FLOAT_EQ(driveStick(at, north, 0.5f, {0, 0, 10}, 0).throttle, 0.0f) << "at a stop, never reverse";
  // A point behind: at speed, slow down to turn rather than sweep wide; slow, back round
  // onto it, the wheels turned away from it.
  EXPECT_LT(driveStick(at, north, 10, {0, 0, -10}, 12).throttle, 0.0f);
  const DriveStick back = driveStick(at, north, 0, {3, 0, -10}, 12);
  EXPECT_LT(back.throttle, 0.0f);
  EXPECT_LT(back.steer, 0.0f) << "a point behind to the right: back with the wheels to the left";
}

TEST(BotRulesTest, StuckMeansNoGroundGainedWhilePushedOn) {
  ProgressWatch w(2.0, 0.5f);
  // Pushed against a wall: stuck once the window has passed, then the watch starts over.
  double t = 0.0;
  bool stuck = false;
  for (; t < 1.9; t += 0.1) stuck |= w.update(t, {0, 0, 0.01f * static_cast<float>(t)}, true);
  EXPECT_FALSE(stuck) << "not before the window";
  for (; t < 2.2; t += 0.1) stuck |= w.update(t, {0, 0, 0}, true);
  EXPECT_TRUE(stuck);
  EXPECT_FALSE(w.update(t, {0, 0, 0}, true)) << "started over";

  // Walking on at a slow pace is progress; standing still without a push (a fight, a wait)
  // is not being stuck.
  ProgressWatch walk(2.0, 0.5f), wait(2.0, 0.5f);
  bool walkStuck = false, waitStuck = false;
  for (double u = 0.0; u < 10.0; u += 0.1) {
    walkStuck |= walk.update(u, {0, 0, 0.5f * static_cast<float>(u)}, true);
    waitStuck |= wait.update(u, {0, 0, 0}, false);
  }
  EXPECT_FALSE(walkStuck);
  EXPECT_FALSE(waitStuck);
  // A pause in pushing starts the window over.
  ProgressWatch paused(2.0, 0.5f);
  EXPECT_FALSE(paused.update(0.0, {0, 0, 0}, true));
  EXPECT_FALSE(paused.update(1.5, {0, 0, 0}, false));
  EXPECT_FALSE(paused.update(1.6, {0, 0, 0}, true));
  EXPECT_FALSE(paused.update(3.0, {0, 0, 0}, true));
  EXPECT_TRUE(paused.update(3.7, {0, 0, 0}, true));
}

TEST(BotRulesTest, HurtIsAFallingHealthBarForAWhile) {
  HurtWatch h(2.0);
  h.update(0.0, 100);
  h.update(0.5, 100);
  EXPECT_FALSE(h.hurt(0.5)) << "full and steady";
  h.update(1.0, 92);
  EXPECT_TRUE(h.hurt(1.0));
  EXPECT_TRUE(h.hurt(2.9));
  EXPECT_FALSE(h.hurt(3.1)) << "the memory fades";
  HurtWatch healed(2.0);
  healed.update(0.0, 40);
  EXPECT_FALSE(healed.hurt(0.0)) << "the first reading is no drop";
  healed.update(0.1, 90);
  EXPECT_FALSE(healed.hurt(0.1)) << "a health pack is no hurt";
}

TEST(BotRulesTest, TheTargetIsTheNearestThreatKeptUntilAnotherIsClearlyNearer) {
  auto brawler = [](const char* n, float d) { return BotEnemy{n, {0, 0, d}, d, false}; };
  auto shooter = [](const char* n, float d) { return BotEnemy{n, {0, 0, d}, d, true}; };
  struct Case {
    const char* what;
    std::vector<BotEnemy> seen;
    std::string current;
    bool hurt;
    const char* expected;  // nullptr: none
  };
  const Case cases[] = {
      {"nothing in sight", {}, "", false, nullptr},
      {"a brawler far off is left alone", {brawler("B", 20)}, "", false, nullptr},
      {"a shooter is fought at any range it is seen", {brawler("B", 20), shooter("S", 25)}, "", false, "S"},
      {"the nearest", {brawler("B1", 5), brawler("B2", 8)}, "", false, "B1"},
      {"the one fought stays while about as near", {brawler("B1", 5), brawler("B2", 6.5f)}, "B2", false, "B2"},
      {"another clearly nearer takes over", {brawler("B1", 3), brawler("B2", 6)}, "B2", false, "B1"},
      {"the one fought gone out of sight", {brawler("B1", 5)}, "B9", false, "B1"},
      // Hurt with no brawler at hand: the bullets are what hurt, the shooter comes first.
      {"hurt: the shooter before a brawler on its way", {brawler("B", 6), shooter("S", 18)}, "B", true, "S"},
      {"hurt by a brawler at hand: that one", {brawler("B", 1.5f), shooter("S", 18)}, "", true, "B"},
      {"not hurt: the nearer brawler", {brawler("B", 6), shooter("S", 18)}, "", false, "B"},
  };
  for (const Case& c : cases) {
    const BotEnemy* t = chooseTarget(c.seen, c.current, c.hurt);
    if (!c.expected) {
      EXPECT_EQ(t, nullptr) << c.what;
      continue;
    }
    ASSERT_NE(t, nullptr) << c.what;
    EXPECT_EQ(t->name, c.expected) << c.what;
  }
}

}  // namespace
}  // namespace ts::test
