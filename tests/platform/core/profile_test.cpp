// The --bench frame profile through real frames: the first frame apart, the worst frame
// after load (frames that load a scene left out), and the detail frames' costs by
// component type and by system.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "tests/support/test_engine.h"

namespace ts {
namespace {

void spin(double ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(ms);
  while (std::chrono::steady_clock::now() < end) {
  }
}

// Busy for `ms` in the frame step of engine frame `slowFrame` (1: the first), and for
// `startMs` in its start step.
class Busy : public Component {
 public:
  int slowFrame = -1;
  float ms = 0, startMs = 0;
  void onStart() override { spin(startMs); }
  void onFrame() override {
    if (engine().time().frameCount() == slowFrame) spin(ms);
  }
  static void reflect(Reflect<Busy>& r) {
    r.field("slowFrame", &Busy::slowFrame).field("ms", &Busy::ms).field("startMs", &Busy::startMs);
  }
};

class Counted : public Component {
 public:
  void onFrame() override {}
  void onLateFrame() override {}
};

class Quiet : public EngineSystem {};

class ProfileTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    registerComponent<Busy>("ProfileBusy");
    registerComponent<Counted>("ProfileCounted");
    engine().profile().enabled = true;
  }
};

TEST_F(ProfileTest, WorstFrameIsAfterTheLoadAndSceneLoadsAreLeftOut) {
  // The first scene's starts and a later load's starts are slow; so is the frame step of
  // engine frame 20, which is the one the profile must name.
  ASSERT_TRUE(loadSceneText(R"({"objects": [{"name": "A", "components": [
    {"type": "ProfileBusy", "fields": {"startMs": 80, "slowFrame": 20, "ms": 40}}]}]})"));
  const auto next = tmp / "next_scene.json";
  std::ofstream(next) << R"({"objects": [{"name": "B", "components": [{"type": "ProfileBusy", "fields": {"startMs": 80}}]}]})";
  ASSERT_EQ(engine().time().frameCount(), 0);
  step(30);
  engine().scenes().loadScene(next.string());
  step(10);
  const FrameProfile& p = engine().profile();
  EXPECT_EQ(p.frames, 40);
  EXPECT_EQ(p.loadFrames, 2);  // the first frame and the one that loaded the next scene
  EXPECT_EQ(p.worstFrame, 20);
  EXPECT_GE(p.worstAfterLoad, 0.040);
  EXPECT_LT(p.worstAfterLoad, 0.080);  // the loading frame's 80 ms start is not it
  EXPECT_GE(p.firstFrame[FrameProfile::Starts], 0.080);
  // The later load's start shows in the frames after the first, where it happened.
  EXPECT_GE(p.afterFirst[FrameProfile::Starts], 0.080);
  EXPECT_GE(p.afterFirst[FrameProfile::Frame], 0.040);
  for (int i = 0; i < FrameProfile::kCount; ++i)
    EXPECT_NEAR(p.seconds[i], p.firstFrame[i] + p.afterFirst[i], 1e-9 + 1e-9 * p.seconds[i]);  // summed in another order
}

TEST_F(ProfileTest, DetailFramesCountEveryStepByTypeAndEverySystem) {
  engine().addSystem(std::make_unique<Quiet>());
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"name": "A", "components": [{"type": "ProfileCounted"}]},
    {"name": "B", "components": [{"type": "ProfileCounted"}, {"type": "ProfileBusy"}]}]})"));
  step(33);
  const FrameProfile& p = engine().profile();
  // Frames 9, 17 and 25 and 33 (every eighth after the first) are timed in detail.
  EXPECT_EQ(p.detailFrames, 4);
  const TypeInfo* counted = TypeRegistry::get().find("ProfileCounted");
  const TypeInfo* busy = TypeRegistry::get().find("ProfileBusy");
  ASSERT_TRUE(counted && busy);
  ASSERT_TRUE(p.byType.count(counted));
  const auto& c = p.byType.at(counted);
  EXPECT_EQ(c.calls[FrameProfile::FrameStep], 2 * 4);
  EXPECT_EQ(c.calls[FrameProfile::LateStep], 2 * 4);
  EXPECT_EQ(c.calls[FrameProfile::StartStep], 0);  // the starts were in the first frame
  EXPECT_EQ(p.byType.at(busy).calls[FrameProfile::FrameStep], 4);
  EXPECT_EQ(p.byType.at(busy).calls[FrameProfile::LateStep], 0);
  EXPECT_EQ(p.bySystem.size(), engine().systems().size());

  engine().profile().reset();
  EXPECT_TRUE(p.enabled);
  EXPECT_EQ(p.frames, 0);
  EXPECT_TRUE(p.byType.empty());
}

}  // namespace
}  // namespace ts
