// The overlay: the timed-event pool, toasts and the canvas scaler blend.

#include "tests/ads/ads_fixture.h"

namespace ts::test {
namespace {

// Exercises the overlay through VornGlobal's static calls, then advances the engine by frames or
// seconds and looks at counters, the VornTools object and its children. Schedules and toasts both
// live on that one object, so tests that need it call start first, and destroying it turns
// scheduling off. Schedule takes the interval before the delay. Timing checks leave some slack,
// since actions run on whole frames.
class ToolsTest : public AdsTest {};

TEST_F(ToolsTest, ZeroIntervalRunsEveryFrame) {
  start("OPPO", "none");
  int runs = 0;
  VornGlobal::Schedule("tick", [&] { ++runs; }, 0.0f, 0.0f);
  step(11);
  // Eleven frames but only ten runs asked for, which leaves one frame for the schedule to get
  // going.
  EXPECT_GE(runs, 10);
  const int before = runs;
  VornGlobal::CancelSchedule("tick");
  step(5);
  EXPECT_EQ(runs, before);
  // Cancelling an unknown name has to be harmless; reaching the end of the test is the check.
  VornGlobal::CancelSchedule("never scheduled");
}

TEST_F(ToolsTest, OnceRunsAfterDelayPlusIntervalThenFreesTheName) {
  start("OPPO", "none");
  double ranAt = -1;
  int runs = 0;
  VornGlobal::ScheduleOnce("once", [&] { ++runs; ranAt = engine().time().unscaledTime(); }, 3.0f, 1.0f);
  // Due at 3 + 1 = 4 s; the two seconds after that would expose a second run.
  seconds(6);
  EXPECT_EQ(runs, 1);
  EXPECT_NEAR(ranAt, 4.0, 0.05);
  GameObject* tools = world().find("VornTools");
  ASSERT_NE(tools, nullptr);
  EXPECT_TRUE(tools->getComponent<VornTools>()->eventPool.empty());
}

TEST_F(ToolsTest, IntervalCountsWhileFrozenButTheDelayDoesNot) {
  start("OPPO", "none");
  int runs = 0;
  engine().time().setTimeScale(0.0f);
  VornGlobal::Schedule("frozenDelay", [&] { ++runs; }, 0.5f, 1.0f);
  seconds(3);
  EXPECT_EQ(runs, 0) << "the delay is game time";
  engine().time().setTimeScale(1.0f);
  seconds(1.05f);
  engine().time().setTimeScale(0.0f);
  seconds(2.0f);
  // The 1 s delay ends within the 1.05 s of running time. The 2 s frozen afterwards hold about
  // four intervals of 0.5 s, and three are enough.
  EXPECT_GE(runs, 3) << "the interval is real time";
}

TEST_F(ToolsTest, SameNameTwiceKeepsTheScheduleWhoseDelayEndsFirst) {
  start("OPPO", "none");
  std::vector<char> order;
  VornGlobal::Schedule("dup", [&] { order.push_back('a'); }, 0.25f, 2.0f);
  VornGlobal::Schedule("dup", [&] { order.push_back('b'); }, 0.25f, 0.5f);
  seconds(3);
  // A name is claimed when a delay ends, not when Schedule is called. b's delay ends at 0.5 s and
  // a's at 2 s, so b holds the name by then. From 0.5 s to 3 s b has room for about ten runs at
  // 0.25 s.
  EXPECT_GE(order.size(), 8u);
  EXPECT_EQ(std::count(order.begin(), order.end(), 'a'), 0) << "the later one found the name taken";
}

TEST_F(ToolsTest, ActionsMayCancelOthersDuringTheStep) {
  start("OPPO", "none");
  int b = 0;
  // The cancel comes from inside a running action, and b is due just as early, so it must take
  // effect before b's turn in the same pass.
  VornGlobal::Schedule("a", [&] { VornGlobal::CancelSchedule("b"); }, 0.0f, 0.0f);
  VornGlobal::Schedule("b", [&] { ++b; }, 0.0f, 0.0f);
  step(3);
  EXPECT_EQ(b, 0);
}

TEST_F(ToolsTest, WithoutTheOverlaySchedulingDoesNothing) {
  start("OPPO", "none");
  world().destroy(world().find("VornTools"));
  // Lets the destruction go through before anything is scheduled.
  step();
  int runs = 0;
  VornGlobal::Schedule("x", [&] { ++runs; }, 0.0f, 0.0f);
  step(3);
  EXPECT_EQ(runs, 0);
}

TEST_F(ToolsTest, ToastShowsFadesAndRemovesItself) {
  start("OPPO", "none");
  VornGlobal::ShowToast("金币不足");
  VornGlobal::ShowToast("second");
  GameObject* tools = world().find("VornTools");
  ASSERT_NE(tools, nullptr);
  // Read without a step in between: ShowToast creates its toast at once, and the older one comes
  // first in the list.
  std::vector<VornToast*> toasts = tools->getComponentsInChildren<VornToast>();
  ASSERT_EQ(toasts.size(), 2u) << "several toasts at once";
  Text* text = toasts[0]->gameObject().getComponentInChildren<Text>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, "金币不足");
  EXPECT_EQ(text->fontSize, 70);
  RectTransform* first = toasts[0]->gameObject().getComponent<RectTransform>();
  RectTransform* second = toasts[1]->gameObject().getComponent<RectTransform>();
  EXPECT_GT(first->anchoredPosition.y, second->anchoredPosition.y) << "the older toast moved up";
  engine().time().setTimeScale(0.0f);  // toasts show on the frozen end screen as well
  seconds(1.0f);
  EXPECT_FLOAT_EQ(toasts[0]->gameObject().getComponent<ControlGroup>()->alpha, 1.0f);
  // 2.7 s in total by now, all with game time frozen. At 1 s the toast was still opaque, so fade
  // and removal fall in between; the toast pointers above must not be used after this.
  seconds(1.7f);
  EXPECT_TRUE(tools->getComponentsInChildren<VornToast>().empty());
}

TEST_F(ToolsTest, ScalerBlendFollowsTheLargerScreenSide) {
  // The expected values fit 1 - 1920 / larger side: 2560 gives 1 - 0.75 = 0.25 and 1280 gives 1 -
  // 1.5 = -0.5. The 2400 x 1080 case shows that width counts when it is the larger.
  const std::pair<Vec2, float> cases[] = {
      {{1080, 1920}, 0.0f}, {{1440, 2560}, 0.25f}, {{720, 1280}, -0.5f}, {{2400, 1080}, 0.2f}};
  for (const auto& [screen, blend] : cases)
    EXPECT_NEAR(VornTools::scalerBlend(std::max(screen.x, screen.y)), blend, 1e-6) << screen.x << "x" << screen.y;
  // Headless the toolkit lays out for 1280 x 720.
  start("OPPO", "none");
  GameObject* tools = world().find("VornTools");
  ASSERT_NE(tools, nullptr);
  EXPECT_NEAR(tools->getComponent<CanvasScaler>()->matchWidthOrHeight, -0.5f, 1e-6);
  EXPECT_TRUE(world().survivesSceneChange(tools));
}

TEST_F(ToolsTest, ASecondOverlayRemovesItself) {
  start("OPPO", "none");
  auto tpl = engine().resources().loadTemplate("VornTools");
  ASSERT_NE(tpl, nullptr);
  GameObject* again = world().instantiate(*tpl);
  ASSERT_NE(again, nullptr);
  step();
  int overlays = 0;
  // A destroyed object may still be listed among the roots, so those are left out of the count.
  for (GameObject* r : world().roots())
    if (!r->isDestroyed() && r->name() == "VornTools") ++overlays;
  EXPECT_EQ(overlays, 1);
  EXPECT_EQ(VornTools::Instance(), world().find("VornTools")->getComponent<VornTools>());
}

}  // namespace
}  // namespace ts::test
