// Tweens on game time, stepped frame by frame through a headless engine.

#include <gtest/gtest.h>

#include "platform/kit/kit.h"
#include "platform/ui/ui.h"
#include "tests/support/test_engine.h"

namespace ts::test {
namespace {

// Exercises tweens that hang on a host object or on one of its components. A test starts a tween,
// advances whole frames with step(), and reads what the setter and completion callbacks wrote into
// its locals. Those lambdas capture by reference, so frames may only be stepped while the locals
// are alive. Frame counts are chosen just beyond a duration, because summed frame times may land
// slightly short of it.
constexpr float kDt = 1.0f / 60.0f;

class Tweens : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    registerUiComponents();
    registerKitComponents();
    host = world().createObject("Host");
  }
  GameObject* host = nullptr;
};

TEST_F(Tweens, ReachTheEndValueAndCallBackOnce) {
  float value = -1.0f;
  int done = 0;
  Tween t = tweenFloat(*host, 2.0f, 4.0f, 0.5f, [&](float v) { value = v; }, [&] { ++done; });
  EXPECT_FLOAT_EQ(value, 2.0f);  // the start value shows at once
  EXPECT_TRUE(t.active());
  step(15);  // a quarter second
  // Halfway through, the default easing gives 2 + (4 - 2) * 0.5 = 3.
  EXPECT_NEAR(value, 3.0f, 0.01f);
  EXPECT_EQ(done, 0);
  // 15 + 16 = 31 frames, one more than the 30 that make up half a second.
  step(16);
  EXPECT_FLOAT_EQ(value, 4.0f);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(t.active());
  // Running on shows that a finished tween neither calls back again nor moves its value.
  step(30);
  EXPECT_EQ(done, 1);
  EXPECT_FLOAT_EQ(value, 4.0f);
}

TEST_F(Tweens, OpacityAndScaleTweensDriveTheirTargets) {
  auto* image = host->addComponent<Image>();
  image->color = Color{0.2f, 0.4f, 0.6f, 0.0f};
  int faded = 0, grown = 0;
  tweenOpacity(*image, 1.0f, 1.0f, [&] { ++faded; });
  GameObject* tornado = world().createObject("Tornado");
  tornado->setLocalScale(Vec3(0.2f));
  tweenScale(*tornado, Vec3(1.0f), 1.0f, [&] { ++grown; }, Ease::OutQuad);
  step(30);
  EXPECT_NEAR(image->color.a, 0.5f, 0.02f);
  EXPECT_EQ(image->color.r, 0.2f);  // colour untouched
  // OutQuad at half time is 1 - 0.5 * 0.5 = 0.75, so the scale is near 0.8 where a linear tween
  // would show 0.6.
  EXPECT_GT(tornado->localScale().x, 0.2f + 0.8f * 0.5f);  // eased out: ahead of linear
  step(31);
  EXPECT_FLOAT_EQ(image->color.a, 1.0f);
  EXPECT_EQ(tornado->localScale(), Vec3(1.0f));
  EXPECT_EQ(faded, 1);
  EXPECT_EQ(grown, 1);
}

TEST_F(Tweens, HaltWhileTheTimeScaleIsZero) {
  float value = 0.0f;
  int done = 0;
  tweenFloat(*host, 0.0f, 1.0f, 1.0f, [&](float v) { value = v; }, [&] { ++done; });
  step(30);
  float mid = value;
  engine().time().setTimeScale(0.0f);
  // Twice the tween's duration in frames, yet no game time passes.
  step(120);
  EXPECT_FLOAT_EQ(value, mid);
  EXPECT_EQ(done, 0);
  engine().time().setTimeScale(1.0f);
  // A host that is off holds its tweens too.
  host->setActive(false);
  step(60);
  EXPECT_FLOAT_EQ(value, mid);
  host->setActive(true);
  step(32);
  EXPECT_EQ(done, 1);
  EXPECT_FLOAT_EQ(value, 1.0f);
}

TEST_F(Tweens, StopSilentlyWhenTheTargetGoesAndOnCancel) {
  auto* image = host->addComponent<Image>();
  image->color.a = 0.0f;
  int calls = 0;
  tweenOpacity(*image, 1.0f, 0.5f, [&] { ++calls; });
  GameObject* other = world().createObject("Other");
  tweenScale(*other, Vec3(3.0f), 0.5f, [&] { ++calls; });
  float value = 0.0f;
  Tween c = tweenFloat(*host, 0.0f, 1.0f, 0.5f, [&](float v) { value = v; }, [&] { ++calls; });
  // Only 10 of the 30 frames needed, so the three tweens are still running when they are cut off.
  step(10);
  world().destroy(image);
  world().destroy(other);
  c.cancel();
  float frozen = value;
  EXPECT_FALSE(c.active());
  step(60);
  EXPECT_EQ(calls, 0);
  EXPECT_FLOAT_EQ(value, frozen);

  // A completion callback may start the next tween on the same host.
  int chained = 0;
  tweenFloat(*host, 0.0f, 1.0f, 0.1f, nullptr, [&] {
    tweenFloat(*host, 0.0f, 1.0f, 0.1f, nullptr, [&] { ++chained; });
  });
  // Six frames for the outer tween and six for the inner one, with room to spare.
  step(20);
  EXPECT_EQ(chained, 1);
  // cancelTweens stops everything on a host.
  tweenFloat(*host, 0.0f, 1.0f, 0.2f, nullptr, [&] { ++calls; });
  cancelTweens(*host);
  step(30);
  EXPECT_EQ(calls, 0);
}

TEST_F(Tweens, ZeroDurationEndsAtTheNextFrame) {
  float value = 0.0f;
  int done = 0;
  tweenFloat(*host, 1.0f, 5.0f, 0.0f, [&](float v) { value = v; }, [&] { ++done; });
  EXPECT_FLOAT_EQ(value, 1.0f);
  // Even with no duration the end value waits for a frame; the call itself only applies the start
  // value.
  step();
  EXPECT_FLOAT_EQ(value, 5.0f);
  EXPECT_EQ(done, 1);
  EXPECT_FLOAT_EQ(easeValue(Ease::InOutQuad, 0.5f), 0.5f);
  EXPECT_FLOAT_EQ(easeValue(Ease::InQuad, 0.5f), 0.25f);
  (void)kDt;
}

}  // namespace
}  // namespace ts::test
