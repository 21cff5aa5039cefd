// Object pools: reuse after give-back, delayed give-back on game time, notifications.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/kit/pool.h"
#include "tests/support/test_engine.h"

namespace ts {
namespace {

// Counts the pool's notifications. The counts live on the component, so they carry over when the
// same object is handed out again, which is how the tests tell reuse from a new copy.
class BulletProbe : public Component {
 public:
  int spawned = 0;
  int despawned = 0;
  void OnSpawned() { ++spawned; }
  void OnDespawned() { ++despawned; }
  static void reflect(Reflect<BulletProbe>& r) {
    r.op("OnSpawned", &BulletProbe::OnSpawned).op("OnDespawned", &BulletProbe::OnDespawned);
  }
};

class PoolTest : public test::EngineTest {
 protected:
  // The data folder and its Bullet template must be written before the engine that reads them is
  // made, and the pool scene, which preloads Bullet by name, is loaded last.
  void SetUp() override {
    EngineTest::SetUp();
    registerPoolComponents();
    registerComponent<BulletProbe>("BulletProbe");
    auto root = tmp / "data";
    std::filesystem::create_directories(root / "templates");
    std::filesystem::copy_file(defaultDataRoot() / "project.json", root / "project.json");
    std::ofstream(root / "templates" / "Bullet.json")
        << R"({"objects": [{"name": "Bullet", "components": [{"type": "BulletProbe"}]}]})";
    EngineConfig c;
    c.dataRoot = root;
    makeEngine(c);
    ASSERT_TRUE(loadSceneText(R"({"objects": [{"name": "Pools", "components": [
      {"type": "SpawnPool", "fields": {"poolName": "VBullet", "preloadTemplates": ["Bullet"], "preload": 2}}]}]})"));
    step();
    // The pool is looked up by its poolName field, not by the name of the object that carries it.
    pool = SpawnPool::find(engine(), "VBullet");
    ASSERT_NE(pool, nullptr);
    bullet.tpl = engine().resources().templateByName("Bullet");
  }
  SpawnPool* pool = nullptr;
  TemplateRef bullet;
};

TEST_F(PoolTest, SpawnedObjectsAreReusedAfterGiveBack) {
  EXPECT_EQ(pool->freeCount(), 2) << "preloaded copies wait switched off";
  GameObject* a = pool->spawn(bullet, {1, 2, 3}, identityQuat());
  GameObject* b = pool->spawn(bullet, {0, 0, 0}, identityQuat());
  // Only two copies were preloaded, so the third spawn makes the pool create one.
  GameObject* c = pool->spawn(bullet, {0, 0, 0}, identityQuat());
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(pool->spawnedCount(), 3);
  EXPECT_EQ(a->position(), Vec3(1, 2, 3));
  EXPECT_TRUE(a->activeInHierarchy());
  EXPECT_EQ(a->getComponent<BulletProbe>()->spawned, 1);
  pool->despawn(a);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_EQ(a->getComponent<BulletProbe>()->despawned, 1);
  // All three copies were out and only one came back, so it is the only free one and the pool has
  // to return that same object.
  GameObject* again = pool->spawn(bullet, {5, 0, 0}, identityQuat());
  EXPECT_EQ(again, a) << "a given-back object is handed out again";
  EXPECT_EQ(again->position(), Vec3(5, 0, 0));
  EXPECT_EQ(again->getComponent<BulletProbe>()->spawned, 2);
  EXPECT_EQ(engine().world().objectCount(), 4u) << "the pool object and three bullets, no more";
}

TEST_F(PoolTest, DelayedGiveBackCountsGameTime) {
  GameObject* a = pool->spawn(bullet, {0, 0, 0}, identityQuat());
  pool->despawn(a, 1.0f);
  // Half of the 60 frames that make up the 1 s delay. The 120 frames at time scale 0 must add
  // nothing to it.
  step(30);
  EXPECT_TRUE(pool->isSpawned(a));
  engine().time().setTimeScale(0.0f);
  step(120);
  EXPECT_TRUE(pool->isSpawned(a));
  engine().time().setTimeScale(1.0f);
  // 30 + 31 frames is one more than the delay needs, which leaves room for rounding in the summed
  // frame times.
  step(31);
  EXPECT_FALSE(pool->isSpawned(a));
  EXPECT_FALSE(a->activeSelf());
}

TEST_F(PoolTest, StrangersAndMissingPoolsAreReported) {
  GameObject* stranger = world().createObject("Stranger");
  pool->despawn(stranger);
  EXPECT_TRUE(log->hasWarning("was not spawned by this pool"));
  EXPECT_EQ(SpawnPool::find(engine(), "Nope"), nullptr);
  EXPECT_TRUE(log->hasError("object pool \"Nope\" does not exist"));
  // A spawned object destroyed from outside simply leaves the pool.
  GameObject* a = pool->spawn(bullet, {0, 0, 0}, identityQuat());
  world().destroy(a);
  // The destroyed object is counted out after a step, and the next spawn must still give a usable
  // object.
  step();
  EXPECT_EQ(pool->spawnedCount(), 0);
  EXPECT_NE(pool->spawn(bullet, {0, 0, 0}, identityQuat()), nullptr);
}

}  // namespace
}  // namespace ts
