// Navigation tests: a headless engine stepped frame by frame over a real Recast/Detour
// mesh built from the scene's NavSurface boxes (tests/data/nav_obstacle_scene.json).

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/nav/nav.h"
#include "tests/support/test_engine.h"

namespace ts {
namespace {

std::string readTestFile(const std::string& name) {
  std::ifstream in(test::testDataDir() / name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

float flatDistance(Vec3 a, Vec3 b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

// A mesh component as the renderer provides one: a flat quad of the given half size.
struct QuadMesh : Component, MeshSource {
  float half = 5.0f;
  MeshData data;
  const MeshData* meshData() const override {
    auto& d = const_cast<MeshData&>(data);
    d.positions = {{-half, 0, -half}, {half, 0, -half}, {half, 0, half}, {-half, 0, half}};
    d.indices = {0, 2, 1, 0, 3, 2};  // faces up either way round
    return &data;
  }
};

class NavTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    registerNavComponents();
    registerComponent<QuadMesh>("QuadMesh");
    nav = &installNav(engine());
  }
  void loadObstacleScene() {
    ASSERT_TRUE(loadSceneText(readTestFile("nav_obstacle_scene.json"), "nav_obstacle_scene.json"));
    walker = world().find("Walker")->getComponent<NavAgent>();
    ASSERT_TRUE(walker);
  }
  // Inside the wall's footprint, widened by nothing: an agent there walked through it.
  static bool inWall(Vec3 p) { return std::abs(p.x) < 0.5f && std::abs(p.z) < 6.0f; }

  NavSystem* nav = nullptr;
  NavAgent* walker = nullptr;
};

TEST_F(NavTest, AgentReachesADestinationAroundAnObstacle) {
  loadObstacleScene();
  const Vec3 goal(5, 0, 0);
  ASSERT_TRUE(walker->setDestination(goal));
  ASSERT_TRUE(nav->hasMesh());
  EXPECT_GT(nav->polygonCount(), 0);

  // The way bends round an end of the wall: much longer than the straight 10 m.
  std::vector<Vec3> corners;
  ASSERT_TRUE(nav->findPath({-5, 0, 0}, goal, corners));
  bool passesEnd = false;
  for (Vec3 c : corners) passesEnd = passesEnd || std::abs(c.z) >= 6.0f;
  EXPECT_TRUE(passesEnd);
  EXPECT_GT(nav->pathLength({-5, 0, 0}, goal), 14.0f);
  EXPECT_NEAR(walker->remainingDistance(), nav->pathLength({-5, 0, 0}, goal), 0.5f);

  GameObject& o = walker->gameObject();
  float lastRemaining = walker->remainingDistance();
  int frames = 0;
  for (; frames < 600 && flatDistance(o.position(), goal) > 0.3f; ++frames) {
    step();
    ASSERT_FALSE(inWall(o.position())) << "frame " << frames << " at " << o.position().x << ", " << o.position().z;
    EXPECT_LE(glm::length(walker->velocity()), walker->speed + 1e-3f);
    EXPECT_NEAR(o.position().y, 0.0f, 0.2f);  // kept on the floor
    if (frames % 30 == 29) {
      float r = walker->remainingDistance();
      EXPECT_LT(r, lastRemaining);
      lastRemaining = r;
    }
  }
  EXPECT_LE(flatDistance(o.position(), goal), 0.3f) << "still " << flatDistance(o.position(), goal) << " m away";
  // At 3.5 m/s the ~15.6 m way takes about 4.5 s; a straight walk would need under 3 s.
  EXPECT_GT(frames, 220);
  EXPECT_LT(frames, 420);
  step(30);
  EXPECT_LT(glm::length(walker->velocity()), 0.05f);
  EXPECT_LT(walker->remainingDistance(), 0.3f);
}

TEST_F(NavTest, StoppedAgentHoldsItsPlaceAndResumes) {
  loadObstacleScene();
  const Vec3 goal(5, 0, 0);
  walker->setDestination(goal);
  step(60);
  GameObject& o = walker->gameObject();
  Vec3 moved = o.position();
  EXPECT_GT(flatDistance(moved, {-5, 0, 0}), 2.0f);

  walker->isStopped = true;
  step();
  Vec3 held = o.position();
  step(60);
  EXPECT_LT(flatDistance(o.position(), held), 1e-3f);
  EXPECT_LT(glm::length(walker->velocity()), 1e-4f);
  EXPECT_TRUE(walker->hasDestination());

  walker->resume();
  step(600);
  EXPECT_LE(flatDistance(o.position(), goal), 0.3f);
}

TEST_F(NavTest, DisabledAgentStandsAndMovedAgentRejoinsWhereItIs) {
  loadObstacleScene();
  walker->setDestination({5, 0, 0});
  step(30);
  walker->setEnabled(false);
  GameObject& o = walker->gameObject();
  Vec3 at = o.position();
  step(60);
  EXPECT_LT(flatDistance(o.position(), at), 1e-4f);
  EXPECT_EQ(nav->activeAgentCount(), 1);  // the patroller only

  // Carried elsewhere while off (as the tornado does), it walks on from there.
  o.setPosition({-5, 0, 9});
  walker->setEnabled(true);
  step();
  EXPECT_LT(flatDistance(o.position(), {-5, 0, 9}), 0.5f);
  step(600);
  EXPECT_LE(flatDistance(o.position(), {5, 0, 0}), 0.3f);
}

TEST_F(NavTest, MeshFollowsItsSurfaces) {
  loadObstacleScene();
  step();
  EXPECT_GT(nav->pathLength({-5, 0, 0}, {5, 0, 0}), 14.0f);
  // Taking the wall away rebuilds the mesh: the way is straight now.
  GameObject* wall = world().find("Wall");
  wall->setActive(false);
  nav->ensureBuilt(engine());
  EXPECT_NEAR(nav->pathLength({-5, 0, 0}, {5, 0, 0}), 10.0f, 0.1f);
  // Back in, turned to lie along the x axis: that way is open, the other one blocked.
  wall->setActive(true);
  wall->setEulerAngles({0, 90, 0});
  nav->ensureBuilt(engine());
  EXPECT_NEAR(nav->pathLength({-5, 0, 2}, {5, 0, 2}), 10.0f, 0.1f);
  EXPECT_GT(nav->pathLength({2, 0, -5}, {2, 0, 5}), 12.0f);
  // Moving a surface is noticed within a second of game time, not every frame.
  wall->setPosition({0, 1, 40});
  step(30);
  EXPECT_GT(nav->pathLength({2, 0, -5}, {2, 0, 5}), 12.0f);
  step(40);
  EXPECT_NEAR(nav->pathLength({2, 0, -5}, {2, 0, 5}), 10.0f, 0.1f);
}

TEST_F(NavTest, MeshFromAMeshSourceAndOffMeshWarnings) {
  GameObject* ground = world().createObject("Ground");
  ground->setPosition({100, 2, 0});
  ground->addComponent<QuadMesh>();
  ground->addComponent<NavSurface>();
  GameObject* bad = world().createObject("Nothing");
  bad->addComponent<NavSurface>();  // no size, no mesh
  GameObject* lost = world().createObject("Lost");
  lost->setPosition({0, 0, 50});
  lost->addComponent<NavAgent>();
  step();
  ASSERT_TRUE(nav->hasMesh());
  Vec3 on;
  EXPECT_TRUE(nav->samplePosition({101, 3, 1}, 2.0f, on));
  EXPECT_NEAR(on.y, 2.0f, 0.15f);
  EXPECT_FALSE(nav->samplePosition({0, 0, 0}, 2.0f, on));
  EXPECT_TRUE(log->hasWarning("NavSurface on \"Nothing\", field \"size\"")) << log->dump();
  EXPECT_TRUE(log->hasWarning("NavAgent on \"Lost\": no navigation mesh near")) << log->dump();
  EXPECT_FALSE(lost->getComponent<NavAgent>()->setDestination({0, 0, 40}));
  EXPECT_TRUE(log->hasWarning("NavAgent on \"Lost\": destination")) << log->dump();
  step(10);
  EXPECT_EQ(log->count(LogLevel::Warning, "no navigation mesh near"), 1);
}

TEST_F(NavTest, CircuitMeasuresPositionsAndDirections) {
  loadObstacleScene();
  auto* c = world().find("Circuit")->getComponent<WaypointCircuit>();
  ASSERT_TRUE(c);
  ASSERT_EQ(c->pointCount(), 4);
  struct Row {
    bool closed;
    float distance;
    Vec3 position;
    Vec3 direction;
  };
  const Row rows[] = {
      {true, 0, {-9, 0, -9}, {1, 0, 0}},   {true, 4.5f, {-4.5f, 0, -9}, {1, 0, 0}},
      {true, 27, {9, 0, 0}, {0, 0, 1}},   {true, 63, {-9, 0, -0}, {0, 0, -1}},
      {true, 72 + 9, {0, 0, -9}, {1, 0, 0}}, {true, -9, {-9, 0, 0}, {0, 0, -1}},
      {false, 60, {-9, 0, 9}, {-1, 0, 0}}, {false, -3, {-9, 0, -9}, {1, 0, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << (r.closed ? "closed " : "open ") << r.distance);
    c->closed = r.closed;
    step();  // points and lengths are taken once per frame
    EXPECT_FLOAT_EQ(c->length(), r.closed ? 72.0f : 54.0f);
    EXPECT_LT(glm::length(c->positionAt(r.distance) - r.position), 1e-3f);
    EXPECT_LT(glm::length(c->directionAt(r.distance) - r.direction), 1e-3f);
  }
  c->closed = true;
  step();
  EXPECT_NEAR(c->closestDistance({9.5f, 0, 0}), 27.0f, 1e-3f);
  EXPECT_NEAR(c->closestDistance({-20, 0, -20}), 0.0f, 1e-3f);
}

TEST_F(NavTest, FollowerTargetRunsAheadAndAnAgentPatrolsTheCircuit) {
  loadObstacleScene();
  GameObject* patroller = world().find("Patroller");
  auto* follower = patroller->getComponent<CircuitFollower>();
  auto* agent = patroller->getComponent<NavAgent>();
  auto* circuit = world().find("Circuit")->getComponent<WaypointCircuit>();
  GameObject* point = world().find("PatrolPoint");
  step();
  EXPECT_LT(glm::length(point->position() - Vec3(-6, 0, -9)), 1e-3f);  // 3 m ahead of the start

  // The enemies' patrol: every half second, walk to the follower's target.
  float lastProgress = follower->progress();
  float travelled = 0.0f;
  for (int i = 0; i < 40; ++i) {
    agent->setDestination(point->position());
    step(30);
    float p = follower->progress();
    float d = p - lastProgress;
    if (d < -circuit->length() / 2) d += circuit->length();  // wrapped past the start
    EXPECT_GE(d, -1e-3f);
    travelled += d;
    lastProgress = p;
    // The target stays ahead of the walker, about lookAhead along the way.
    float ahead = circuit->closestDistance(point->position()) - p;
    if (ahead < 0) ahead += circuit->length();
    EXPECT_NEAR(ahead, 3.0f, 0.5f) << "at step " << i;
  }
  // 20 s at up to 4 m/s along a 72 m loop: well past one lap.
  EXPECT_GT(travelled, 72.0f);

  // Switched off, the target stays put.
  follower->setEnabled(false);
  Vec3 held = point->position();
  agent->setDestination(held);
  step(60);
  EXPECT_LT(glm::length(point->position() - held), 1e-5f);
}

TEST_F(NavTest, FollowerCircuitSetAtRunTime) {
  loadObstacleScene();
  GameObject* o = world().createObject("Spawned");
  o->setPosition({9, 0, 2});
  auto* f = o->addComponent<CircuitFollower>();
  f->lookAhead = 4.0f;
  step();
  // Without a circuit it made its own target and leaves it where it is.
  ASSERT_TRUE(f->target);
  EXPECT_EQ(f->target->name(), "Spawned Target");
  Vec3 idle = f->target->position();
  step(5);
  EXPECT_EQ(f->target->position(), idle);
  // Given a circuit, it starts from the nearest point of it (the east side, 20 m in).
  f->circuit = world().find("Circuit")->getComponent<WaypointCircuit>();
  step();
  EXPECT_NEAR(f->progress(), 29.0f, 1e-3f);
  EXPECT_LT(glm::length(f->target->position() - Vec3(9, 0, 6)), 1e-3f);
}

}  // namespace
}  // namespace ts

namespace ts {
namespace {

// A scene of one square ground of `side` metres and an enemy that is not switched on
// yet: the mesh must be there by the end of the first frame, without a setDestination, at
// a cell size fitted to the ground.
class NavLoadTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    registerNavComponents();
    nav = &installNav(engine());
  }
  bool loadGround(float side, bool withAgent = true) {
    const std::string s = std::to_string(side);
    const std::string agent = R"(, {"name": "Later", "active": false, "components": [{"type": "NavAgent"}]})";
    return loadSceneText(R"({"objects": [{"name": "Ground", "position": [0, -0.1, 0],
      "components": [{"type": "NavSurface", "fields": {"size": [)" + s + ", 0.2, " + s + R"(]}}]})" +
                         (withAgent ? agent : "") + "]}");
  }
  NavSystem* nav = nullptr;
};

TEST_F(NavLoadTest, MeshIsBuiltInTheLoadFrameWithCellsFittedToTheGround) {
  struct Case {
    float side;      // metres
    float cellSize;  // metres
  } cases[] = {
      {24, 0.2f},          // small grounds keep the finest cells
      {80, 80.0f / 256},   // 256 cells across
      {120, 0.4f},         // never coarser than the clearance kept from walls
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    makeEngine();
    registerNavComponents();
    nav = &installNav(engine());
    ASSERT_TRUE(loadGround(c.side));
    EXPECT_FALSE(nav->hasMesh());
    step();
    ASSERT_TRUE(nav->hasMesh());
    EXPECT_NEAR(nav->builtCellSize(), c.cellSize, 1e-4f);
    const int builds = nav->buildCount();
    Vec3 at;
    EXPECT_TRUE(nav->samplePosition({c.side * 0.4f, 0, -c.side * 0.4f}, 1.0f, at));
    step(30);
    EXPECT_EQ(nav->buildCount(), builds) << "built again with nothing changed";
  }
}

TEST_F(NavLoadTest, ASceneWithNoAgentBuildsNoMeshUntilOneComes) {
  ASSERT_TRUE(loadGround(24, false));
  step(10);
  EXPECT_FALSE(nav->hasMesh());
  EXPECT_EQ(nav->buildCount(), 0);
  GameObject* walker = world().createObject("Walker");
  walker->addComponent<NavAgent>();
  step();
  EXPECT_TRUE(nav->hasMesh());
  EXPECT_EQ(nav->buildCount(), 1);
}

TEST_F(NavLoadTest, SurfacesThatComeLaterAreBuiltInTheirFrame) {
  ASSERT_TRUE(loadGround(24));
  step();
  const int builds = nav->buildCount();
  GameObject* deck = world().createObject("Deck");
  deck->setPosition({30, -0.1f, 0});
  deck->addComponent<NavSurface>()->size = {10, 0.2f, 10};
  step();
  EXPECT_EQ(nav->buildCount(), builds + 1);
  Vec3 at;
  EXPECT_TRUE(nav->samplePosition({30, 0, 0}, 0.5f, at));
}

}  // namespace
}  // namespace ts
