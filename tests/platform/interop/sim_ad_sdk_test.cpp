// The simulated native ad SDK answers like a channel SDK, in real time.

#include <gtest/gtest.h>

#include "platform/core/core.h"
#include "platform/interop/interop.h"
#include "tests/support/test_engine.h"

namespace ts {
namespace {

struct Recorder : Component {
  std::vector<std::pair<std::string, std::string>> got;  // handler, payload
  void rec(const char* h, const std::string& t) { got.emplace_back(h, t); }
  void onAdReady(std::string t) { rec("onAdReady", t); }
  void onAdShow(std::string t) { rec("onAdShow", t); }
  void onAdClose(std::string t) { rec("onAdClose", t); }
  void onAdComplete(std::string t) { rec("onAdComplete", t); }
  void onAdFailed(std::string t) { rec("onAdFailed", t); }
  // Flattens each message to "handler:type:param", so a whole exchange compares as a list of
  // texts. A payload with type "40" and param "7" under onAdReady becomes "onAdReady:40:7". Both
  // fields must be JSON texts, since a number would make get<std::string> throw.
  std::vector<std::string> handlers() const {
    std::vector<std::string> out;
    for (const auto& g : got) out.push_back(g.first + ":" + Json::parse(g.second)["type"].get<std::string>() + ":" +
                                            Json::parse(g.second)["param"].get<std::string>());
    return out;
  }
  static void reflect(Reflect<Recorder>& r) {
    r.op("onAdReady", &Recorder::onAdReady)
        .op("onAdShow", &Recorder::onAdShow)
        .op("onAdClose", &Recorder::onAdClose)
        .op("onAdComplete", &Recorder::onAdComplete)
        .op("onAdFailed", &Recorder::onAdFailed);
  }
};

class SimAdSdkTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    registerComponent<Recorder>("SimRecorder");
    installInterop(engine(), "sim").acceptNative(
        "SDKManager", {"onAdReady", "onAdShow", "onAdClose", "onAdComplete", "onAdFailed"});
    sim = findSimAdSdk(engine());
    ASSERT_NE(sim, nullptr);
    sim->showFrames = false;
    // Seconds between the simulated answers. The waits in the tests are sized to them, such as 0.6
    // s to outlast the 0.5 and 0.3 s to outlast the 0.2, so a change here means going through
    // those waits too.
    sim->delays = {0.5f, 0.2f, 1.0f, 1.0f};
    rec = world().createObject("SDKManager")->addComponent<Recorder>();
    step();
  }
  // Runs whole frames of 1/60 s, so 0.3 s is about 18 frames, and messages queued on the way are
  // delivered at the frames that follow.
  void seconds(float s) { engine().runSeconds(s, 1.0f / 60.0f); }
  SimAdSdk* sim = nullptr;
  Recorder* rec = nullptr;
};

TEST_F(SimAdSdkTest, RecordsCallsAndUnits) {
  auto* interop = findInterop(engine());
  interop->call("initNativeBanner", {std::string("NativeBanner2_1"), std::nullopt, int32_t(5), int32_t(-1)});
  interop->call("jump", {int32_t(3)});
  ASSERT_EQ(sim->calls().size(), 2u);
  EXPECT_EQ(sim->calls()[0].method, "initNativeBanner");
  EXPECT_EQ(describeNativeArg(sim->calls()[0].args[1]), "null");
  // The third argument, 5, is the unit number. The simulator files the init method under it, and
  // later show and close calls name the unit by the same number.
  EXPECT_EQ(sim->units().at(5), "initNativeBanner");
  EXPECT_EQ(interop->callString("getWaterFallSetting", {int32_t(0), int32_t(4)}), "sim_falls_adid_4");
}

TEST_F(SimAdSdkTest, RewardVideoAnswersInOrderWhileGameTimeIsFrozen) {
  auto* interop = findInterop(engine());
  interop->call("initRewardVideo", {std::string("v"), std::string(""), int32_t(7), int32_t(-1)});
  seconds(0.6f);
  ASSERT_EQ(rec->handlers(), std::vector<std::string>{"onAdReady:40:7"});
  // From here game time stands still. The remaining answers come only if the simulator counts real
  // seconds; on scaled time the show would never be reported.
  engine().time().setTimeScale(0.0f);
  interop->call("showRewardVideo", {int32_t(7)});
  // The unit counts as showing as soon as the call returns, before onAdShow has been delivered.
  EXPECT_TRUE(sim->isShowing(7));
  seconds(0.3f);
  EXPECT_EQ(rec->handlers().back(), "onAdShow:40:7");
  seconds(1.0f);
  EXPECT_EQ(rec->handlers().back(), "onAdComplete:40:7");
  seconds(1.1f);
  auto h = rec->handlers();
  // Looks through the whole list instead of at its last entry, so a message that follows the close
  // does not matter.
  EXPECT_NE(std::find(h.begin(), h.end(), "onAdClose:40:7"), h.end());
  EXPECT_FALSE(sim->isShowing(7));
}

TEST_F(SimAdSdkTest, AnswersByKind) {
  struct Case {
    const char* show;
    // The complete list in order, so an extra answer fails the case as much as a missing one.
    std::vector<std::string> expected;  // after 3 s
  };
  const Case cases[] = {
      {"showInterstitialAd", {"onAdShow:30:4", "onAdClose:30:4"}},
      {"showNativeInterstitialAd", {"onAdShow:61:4", "onAdClose:61:4"}},
      {"showNativeBanner", {"onAdShow:60:4"}},  // a banner stays
      {"showNativePatch", {"onAdShow:80:4"}},
      {"showWaterFallRewardAd", {"onAdShow:140:4", "onAdComplete:140:4", "onAdClose:140:4"}},
  };
  for (const Case& c : cases) {
    // Drops the close report that ending the previous case's ad may have left behind.
    rec->got.clear();
    findInterop(engine())->call(c.show, {int32_t(4)});
    seconds(3.0f);
    EXPECT_EQ(rec->handlers(), c.expected) << c.show;
    // Every case uses unit 4, and banners and patches do not close by themselves. Closing here
    // frees the unit for the next case, and the step delivers the report before the list is
    // cleared.
    sim->closeByPlayer(4);
    step();
  }
}

TEST_F(SimAdSdkTest, ChosenUnitsAndKindsFail) {
  // Failure is chosen by unit number or by the type text of a kind. Unit 9 fails as a reward
  // video, unit 2 fails because interstitials are type "30", and unit 3 matches neither and is
  // shown.
  sim->failUnit(9);
  sim->failKind("30");
  findInterop(engine())->call("showRewardVideo", {int32_t(9)});
  findInterop(engine())->call("showInterstitialAd", {int32_t(2)});
  findInterop(engine())->call("showRewardVideo", {int32_t(3)});
  seconds(0.3f);
  auto h = rec->handlers();
  EXPECT_EQ(std::count(h.begin(), h.end(), "onAdFailed:40:9"), 1);
  EXPECT_EQ(std::count(h.begin(), h.end(), "onAdFailed:30:2"), 1);
  EXPECT_EQ(std::count(h.begin(), h.end(), "onAdShow:40:3"), 1);
}

TEST_F(SimAdSdkTest, GameCloseEndsABannerSilentlyAndPlayerCloseReportsIt) {
  auto* interop = findInterop(engine());
  interop->call("showNativeBanner", {int32_t(1)});
  seconds(0.3f);
  interop->call("closeNativeBanner", {int32_t(1)});
  EXPECT_FALSE(sim->isShowing(1));
  interop->call("showNativeBanner", {int32_t(1)});
  seconds(0.3f);
  // Forgets the onAdShow of both showings, so the exact comparison below sees only what the
  // player's close sends.
  rec->got.clear();
  sim->closeByPlayer(1);
  step();
  EXPECT_EQ(rec->handlers(), std::vector<std::string>{"onAdClose:60:1"});
}

}  // namespace
}  // namespace ts
