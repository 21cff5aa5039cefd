// The state hash: the same world hashes alike however it was allocated; any real change to
// a pose, a field, a switch or the state outside the world shows; -0 and 0 do not.

#include <gtest/gtest.h>

#include <functional>

#include "tests/support/test_engine.h"

namespace ts {
namespace {

class HashProbe : public Component {
 public:
  float speed = 2.5f;
  int count = 3;
  ObjectRef goal;
  static void reflect(Reflect<HashProbe>& r) {
    r.field("speed", &HashProbe::speed).field("count", &HashProbe::count).field("goal", &HashProbe::goal);
  }
};

const char* kScene = R"({"objects": [
  {"name": "Level", "children": [
    {"name": "Hero", "position": [1.5, 0, -4], "rotation": [0, 30, 0],
     "components": [{"type": "HashProbe", "fields": {"goal": "Level/Goal"}}]},
    {"name": "Goal", "position": [10, 0, 10], "scale": [2, 2, 2]},
    {"name": "Spare", "position": [-3, 0, 0]}
  ]}
]})";

class StateHashTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    registerComponent<HashProbe>("HashProbe");
  }
  void TearDown() override {
    StateHash::removeSource("TestScore");
    EngineTest::TearDown();
  }
  // A fresh engine with the scene loaded; `before` runs first (to allocate other objects).
  uint64_t build(const std::function<void()>& before = {}) {
    makeEngine();
    if (before) before();
    loadSceneText(kScene);
    return stateHash(world());
  }
  GameObject* obj(const char* path) { return world().find(path); }
  HashProbe* probe() { return obj("Level/Hero")->getComponent<HashProbe>(); }
};

TEST_F(StateHashTest, TheSameWorldBuiltTwiceHashesAlike) {
  const uint64_t first = build();
  const uint64_t firstEngine = stateHash(engine());
  // Other objects made and destroyed first give every object of the scene other handles;
  // the reference from Hero to Goal counts by its path, so the hash stays.
  const uint64_t second = build([this] {
    for (int i = 0; i < 50; ++i) world().destroy(world().createObject("Scratch" + std::to_string(i)));
    engine().world().flushDestroyed();
  });
  EXPECT_NE(probe()->goal.get(), nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(firstEngine, stateHash(engine()));
  EXPECT_EQ(hashHex(first).size(), 16u);
}

TEST_F(StateHashTest, AnyRealChangeShows) {
  const uint64_t base = build();
  const struct {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"moved by 1 mm", [this] { obj("Level/Hero")->setLocalPosition({1.501f, 0, -4}); }},
      {"turned by a tenth of a degree", [this] { obj("Level/Hero")->setLocalEulerAngles({0, 30.1f, 0}); }},
      {"scaled", [this] { obj("Level/Goal")->setLocalScale({2, 2.001f, 2}); }},
      {"a float field", [this] { probe()->speed = 2.5001f; }},
      {"an int field", [this] { probe()->count = 4; }},
      {"a reference retargeted", [this] { probe()->goal = ObjectRef(obj("Level/Spare")); }},
      {"an object switched off", [this] { obj("Level/Spare")->setActive(false); }},
      {"a component switched off", [this] { probe()->setEnabled(false); }},
      {"an object renamed", [this] { obj("Level/Spare")->setName("Spare2"); }},
      {"an object re-parented", [this] { obj("Level/Spare")->setParent(obj("Level/Goal"), false); }},
      {"an object added", [this] { world().createObject("Extra"); }},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(build(), base);
    c.change();
    EXPECT_NE(stateHash(world()), base) << c.what;
  }
}

TEST_F(StateHashTest, SignsThatAreNoChangeDoNotShow) {
  const uint64_t base = build();
  // -0 in a pose and in a field, and the same rotation written as -q.
  obj("Level/Hero")->setLocalPosition({1.5f, -0.0f, -4});
  obj("Level/Goal")->setLocalPosition({10, -0.0f, 10});
  obj("Level/Hero")->setLocalRotation(-obj("Level/Hero")->localRotation());
  EXPECT_EQ(stateHash(world()), base);
  probe()->speed = 0.0f;
  const uint64_t zero = stateHash(world());
  probe()->speed = -0.0f;
  EXPECT_EQ(stateHash(world()), zero);
}

TEST_F(StateHashTest, ObjectsDestroyedThisFrameNoLongerCount) {
  build();
  world().destroy(obj("Level/Spare"));
  const uint64_t pending = stateHash(world());
  step();
  EXPECT_EQ(world().find("Level/Spare"), nullptr);
  EXPECT_EQ(stateHash(world()), pending);
}

TEST_F(StateHashTest, TheEngineHashCoversTimeRandomnessAndSources) {
  build();
  const uint64_t base = stateHash(engine());
  // The world's own hash leaves the clocks, the generator and the sources out.
  const uint64_t worldOnly = stateHash(world());
  engine().random().value();
  const uint64_t drawn = stateHash(engine());
  EXPECT_NE(drawn, base) << "a random draw";

  int score = 10;
  StateHash::addSource("TestScore", [&score] { return Json{{"score", score}}; });
  const uint64_t withSource = stateHash(engine());
  EXPECT_NE(withSource, drawn) << "a source added";
  score = 11;
  EXPECT_NE(stateHash(engine()), withSource) << "a source's value";
  score = 10;
  EXPECT_EQ(stateHash(engine()), withSource);
  // The same name replaces the source rather than adding a second one.
  StateHash::addSource("TestScore", [] { return Json{{"score", 10}}; });
  EXPECT_EQ(stateHash(engine()), withSource);

  step();
  EXPECT_NE(stateHash(engine()), withSource) << "a frame of time";
  EXPECT_EQ(stateHash(world()), worldOnly);
}

}  // namespace
}  // namespace ts
