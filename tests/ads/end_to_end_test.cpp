// The whole layer on channel OPPO with the simulated SDK, through the engine loop: init
// calls with the mapped ad IDs, a reward granted only on completion, the interstitial's
// first lock and interval, and the "vorn:::" log.

#include "tests/ads/ads_fixture.h"

namespace ts::test {
namespace {

class AdsEndToEnd : public AdsTest {
 protected:
  // Finds the first recorded call of a method whose first argument is the given ad ID, or nullptr
  // if there is none. describeNativeArg prints text arguments in quotes, so the ID is quoted
  // before comparing. The pointer leads into the simulator's call list; use it before more calls
  // are recorded or the list is cleared.
  const SimAdSdk::Call* initOf(const std::string& method, const std::string& adId) {
    for (const SimAdSdk::Call& c : sim->calls())
      if (c.method == method && describeNativeArg(c.args[0]) == "\"" + adId + "\"") return &c;
    return nullptr;
  }
};

TEST_F(AdsEndToEnd, InitReachesTheSdkWithMappedIds) {
  start("OPPO");
  ASSERT_EQ(manager->channel, Channel::OPPO);
  struct Case {
    const char* method;
    const char* adId;
  };
  const Case cases[] = {{"initNativeBanner", "NativeBanner2_2083617"},
                        {"initNativeInterstitialAd", "NativeStyle1_2083620"},
                        {"initRewardVideo", "2083625"},
                        {"initNativePatch", "NativePatch1_2083631"}};
  for (const Case& c : cases) {
    const SimAdSdk::Call* call = initOf(c.method, c.adId);
    ASSERT_NE(call, nullptr) << c.method << " " << c.adId;
    // The count is asserted first because the checks after it index arguments 1 to 3.
    ASSERT_EQ(call->args.size(), 4u);
    EXPECT_EQ(describeNativeArg(call->args[1]), "\"\"");
    EXPECT_EQ(describeNativeArg(call->args[3]), "-1");
  }
  // The interstitial's configured unit number stays; the others got unique positive ones.
  EXPECT_EQ(describeNativeArg(initOf("initNativeInterstitialAd", "NativeStyle1_2083620")->args[2]), "12");
  // Two records of one reward unit: initialised once, both with its number.
  EXPECT_EQ(sim->callsOf("initRewardVideo").size(), 1u);
  // Both keys share one number, so a report from the SDK about that unit fits whichever of the two
  // was requested.
  EXPECT_EQ(manager->SearchAdParam("video")->param, manager->SearchAdParam("unlockVideo")->param);
  EXPECT_TRUE(log->hasInfo("vorn:::current channel:OPPO")) << log->dump();
}

// The callback must not run inside CallAds, nor when the video opens. At 0.5 s the show call has
// gone out but the reward is still held back; by 1.5 s in total the simulator has reported
// completion.
TEST_F(AdsEndToEnd, RewardIsGrantedOnlyAfterTheSdkCompletes) {
  start("OPPO");
  bool granted = false;
  VornGlobal::StartAds().CallAds("video", [&] { granted = true; });
  EXPECT_FALSE(granted);
  seconds(0.5f);
  EXPECT_EQ(sim->callsOf("showRewardVideo").size(), 1u);
  EXPECT_FALSE(granted) << "the video is still playing";
  seconds(1.0f);
  EXPECT_TRUE(granted);
}

// The expected rounds follow from the first lock and an interval of one: request 1 is spent on the
// lock, 2 shows, 3 is skipped, 4 shows, 5 is skipped and 6 shows.
TEST_F(AdsEndToEnd, InterstitialHonoursFirstLockIntervalAndPause) {
  start("OPPO");
  std::vector<int> shown;
  for (int i = 1; i <= 6; ++i) {
    // The call count before and after the request tells whether this particular round showed an
    // ad.
    const size_t before = sim->callsOf("showNativeInterstitialAd").size();
    VornGlobal::StartAds().CallAds("ins");
    step();
    if (sim->callsOf("showNativeInterstitialAd").size() > before) {
      shown.push_back(i);
      EXPECT_EQ(engine().time().timeScale(), 0.0f) << "the interstitial pauses the game";
      seconds(1.5f);  // the simulated ad closes itself
      EXPECT_EQ(engine().time().timeScale(), 1.0f);
    }
  }
  EXPECT_EQ(shown, (std::vector<int>{2, 4, 6}));
  EXPECT_TRUE(log->hasInfo("vorn:::lock for first"));
  EXPECT_TRUE(log->hasInfo("vorn:::unlock!!! , show advertisement."));
  EXPECT_TRUE(log->hasInfo("vorn:::game pause"));
}

// The first "ins" request would log the first lock and "nokey" would log an error, so both kinds
// of line are covered. The log is cleared after start() because the startup lines were written
// with the switch still on.
TEST_F(AdsEndToEnd, LogLinesOnlyWithTheSwitch) {
  start("OPPO");
  manager->isLog = false;
  log->clear();
  VornGlobal::StartAds().CallAds("ins").CallAds("nokey");
  step();
  EXPECT_EQ(log->count(LogLevel::Info, "vorn:::"), 0);
}

// Here completion arrives as a scripted event, through the same object and handler names a device
// would use. The payload is JSON text inside the JSON event, and its param is a string.
TEST_F(AdsEndToEnd, NativeScriptEventsReachTheBridge) {
  start("OPPO", "none");
  bool granted = false;
  VornGlobal::StartAds().CallAds("video", [&] { granted = true; });
  step();
  // The number is looked up, not written down, because units without a configured number get a
  // generated one.
  const int p = manager->SearchAdParam("video")->param;
  Json e = {{"t", 1}, {"native", {{"object", "SDKManager"}, {"handler", "onAdComplete"},
                                  {"payload", "{\"type\":\"40\",\"param\":\"" + std::to_string(p) + "\"}"}}}};
  ASSERT_EQ((*ScriptEvents::handler("native"))(engine(), e), "");
  step();
  EXPECT_TRUE(granted);
}

// The manager and its helper objects must outlive two scene loads. The second VornInit call must
// leave the existing manager alone, since a second one would hold its own counters and timers.
TEST_F(AdsEndToEnd, TheLayerSurvivesSceneChanges) {
  start("OPPO");
  ASSERT_TRUE(loadSceneText(R"({"objects": [{"name": "Level"}]})"));
  ASSERT_TRUE(engine().scenes().loadNow("Menus"));
  step();
  EXPECT_EQ(VornAdManager::Instance(), manager);
  EXPECT_NE(world().find("SDKManager"), nullptr);
  EXPECT_NE(world().find("VornTools"), nullptr);
  EXPECT_NE(world().find("VornAdMananger"), nullptr);
  // VornInit runs once per run.
  VornInit(engine());
  EXPECT_EQ(world().findAll<VornAdManager>().size(), 1u);
}

}  // namespace
}  // namespace ts::test
