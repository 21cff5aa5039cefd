// The scheduling manager's rules, driven through the facade in a headless engine with the
// simulated SDK: first lock, intervals, cooldowns, pauses, close entries, banners, rewards.

#include <cstdlib>
#include <limits>

#include "tests/ads/ads_fixture.h"

namespace ts::test {
namespace {

class ManagerTest : public AdsTest {
 protected:
  // Requests `key` once per round and returns the rounds (1-based) in which it showed.
  std::vector<int> showsOver(int rounds, const std::string& key, const std::string& method) {
    std::vector<int> shown;
    for (int i = 1; i <= rounds; ++i) {
      // A round counts as shown only if the SDK call appears within the one frame stepped after
      // the request. An entry with a start delay would show later and not be counted for its
      // round.
      const int before = calls(method);
      VornGlobal::StartAds().CallAds(key);
      step();
      if (calls(method) > before) shown.push_back(i);
    }
    return shown;
  }
  // Seconds left in the last cooldown refusal line.
  float refusedSecondsLeft() const {
    // The lines are searched from newest to oldest, so the latest refusal wins. The number follows
    // directly after this text, and strtof stops at the first character that is not part of it.
    // The result is -1 when no refusal was logged.
    const std::string prefix = "存在间隔剩余间隔";
    for (auto it = log->lines().rbegin(); it != log->lines().rend(); ++it) {
      auto at = it->text.find(prefix);
      if (at != std::string::npos) return std::strtof(it->text.c_str() + at + prefix.size(), nullptr);
    }
    return -1;
  }
};

// Nine requests per row show how the lock and the counter combine. Without a lock, interval 2
// shows at once and then skips two requests: 1, 4, 7. With a lock, request 1 is refused but
// already counts towards the interval, so request 2 is the last one skipped and the shows fall on
// 3, 6 and 9.
TEST_F(ManagerTest, IntervalAndFirstLockCounts) {
  struct Case {
    const char* name;
    // True means the first lock is already open; false means the first request is refused and
    // opens it.
    bool isFirst;
    int interval;
    bool stopInterval;
    std::vector<int> shown;
  };
  // With stopInterval the first show ends the counting, so requests 3 to 9 each show. Interval 0
  // behind a lock starts below zero after the first request and moves further away with each one,
  // so it never reaches the point where it would show. The 32-bit minimum shows once and then
  // stays refused.
  const Case cases[] = {
      {"interval 2 behind a first lock", false, 2, false, {3, 6, 9}},
      {"interval 2 without a first lock", true, 2, false, {1, 4, 7}},
      {"interval 2 that stops at its first unlock", false, 2, true, {3, 4, 5, 6, 7, 8, 9}},
      // Entries made in code skip the records' range check; the counter must not wrap.
      {"interval at the 32-bit minimum", true, std::numeric_limits<int32_t>::min(), false, {1}},
      {"interval 0 behind a first lock never shows", false, 0, false, {}},
  };
  for (const Case& c : cases) {
    // Each row starts afresh, since a counter, an opened lock or a "lock for first" line from the
    // row before would spoil the checks.
    start("OPPO");
    VornShowAD e = entry("ins", ShowAdType::showInterstitialAd, 50);
    e.isFirst = c.isFirst;
    e.isInterval = true;
    e.interval = c.interval;
    e.stopInterval = c.stopInterval;
    useEntries({e});
    EXPECT_EQ(showsOver(9, "ins", "showInterstitialAd"), c.shown) << c.name;
    EXPECT_EQ(log->hasInfo("vorn:::lock for first"), !c.isFirst) << c.name;
  }
  // The template entry never changes; the runtime copy does.
  EXPECT_FALSE(manager->showAdList[0].isFirst);
  // The last row began with isFirst false, so true here means the request opened the lock in the
  // pool's copy only. Restarting from the template list would bring the lock back.
  EXPECT_TRUE(manager->adParamPool["ins"]->isFirst);
}

// The first show starts 30 s of cooldown. After 10 s a request is refused with about 20 s left,
// and another 20.1 s carries it past the end. Both settings behave alike up to that show; only the
// request straight after it tells them apart.
TEST_F(ManagerTest, CooldownRefusesWithTheSecondsLeft) {
  for (bool stop : {false, true}) {
    start("OPPO");
    VornShowAD e = entry("ins", ShowAdType::showInterstitialAd, 51);
    e.isCD = true;
    e.CDTime = 30;
    e.stopCDTime = stop;
    useEntries({e});
    EXPECT_EQ(showsOver(1, "ins", "showInterstitialAd"), std::vector<int>{1});
    seconds(10);
    EXPECT_TRUE(showsOver(1, "ins", "showInterstitialAd").empty());
    // The tolerance covers the single frames stepped by the requests themselves.
    EXPECT_NEAR(refusedSecondsLeft(), 20.0f, 0.1f);
    seconds(20.1f);
    EXPECT_EQ(showsOver(1, "ins", "showInterstitialAd"), std::vector<int>{1}) << "after 30 s it shows again";
    // With stopCDTime that restart switched the cooldown off for good.
    EXPECT_EQ(showsOver(1, "ins", "showInterstitialAd").size(), stop ? 1u : 0u);
  }
}

// The first request opens the lock and starts the 30 s timer without showing anything; the second
// one, a frame later, then runs into that timer. isPause is set to check that a refused request
// does not freeze the game, which no closing ad would ever release.
TEST_F(ManagerTest, CooldownBehindAFirstLockOnlyStartsTheTimer) {
  start("OPPO");
  VornShowAD e = entry("ins", ShowAdType::showInterstitialAd, 52);
  e.isFirst = false;
  e.isCD = true;
  e.CDTime = 30;
  e.isPause = true;
  useEntries({e});
  EXPECT_TRUE(showsOver(2, "ins", "showInterstitialAd").empty());
  // Each request steps one frame of 1/60 s, so two frames have been taken off the 30 s.
  EXPECT_NEAR(manager->CDTimePool["ins"], 30.0f - 2.0f / 60.0f, 0.01f);
  EXPECT_TRUE(log->hasInfo("vorn:::lock!!!，open timekeeper"));
  // The refusal froze nothing.
  EXPECT_FALSE(manager->isPause);
  EXPECT_EQ(engine().time().timeScale(), 1.0f);
}

// Cooldown and refresh timers count real time, while a start delay counts game time. At time scale
// 0, five seconds bring the timers from 30 to 25 and from 100 to 95, yet the 2 s delay does not
// move on. It runs out only after the scale is back at 1.
TEST_F(ManagerTest, TimersRunWhileGameTimeIsFrozenButStartDelaysDoNot) {
  start("OPPO");
  VornShowAD cd = entry("cd", ShowAdType::showIcon, 53);
  cd.isCD = true;
  cd.CDTime = 30;
  cd.isRefresh = true;
  cd.refreshTime = 100;
  VornShowAD late = entry("late", ShowAdType::showInterstitialAd, 54);
  late.isDealyTime = true;
  late.delayTime = 2;
  useEntries({cd, late});
  VornGlobal::StartAds().CallAds("cd").CallAds("late");
  step();
  engine().time().setTimeScale(0.0f);
  seconds(5);
  EXPECT_NEAR(manager->CDTimePool["cd"], 25.0f, 0.1f);
  EXPECT_NEAR(manager->adRefreshPool["cd"], 95.0f, 0.1f);
  EXPECT_EQ(calls("showInterstitialAd"), 0) << "the start delay waits for game time";
  engine().time().setTimeScale(1.0f);
  seconds(2.1f);
  EXPECT_EQ(calls("showInterstitialAd"), 1);
}

TEST_F(ManagerTest, PausedInterstitialHoldsTimeUntilItsCloseThenRestores) {
  start("OPPO");
  VornShowAD e = entry("ins", ShowAdType::showInterstitialAd, 60);
  e.isPause = true;
  useEntries({e});
  // A scale other than 1 shows that the saved value is restored and not simply a normal speed of
  // 1.
  engine().time().setTimeScale(0.8f);
  // -1 stands for "callback not run yet", as a time scale read in the callback is not negative.
  float scaleAtCallback = -1;
  VornGlobal::StartAds().CallAds("ins", [&] { scaleAtCallback = engine().time().timeScale(); });
  int frozenFrames = 0;
  // The limit of 150 frames, 2.5 s, makes a lost close report fail the checks below instead of
  // looping forever.
  for (int f = 0; f < 150 && scaleAtCallback < 0; ++f) {
    step();
    // In the frame where the callback runs the scale is restored as well, so the check for 0 must
    // not be applied to it.
    if (scaleAtCallback >= 0) break;
    EXPECT_EQ(engine().time().timeScale(), 0.0f) << "frame " << f;
    ++frozenFrames;
    // The manager has to set the scale back to 0 by the next frame, and this 1.0 must not replace
    // the saved 0.8 either.
    if (f == 20) engine().time().setTimeScale(1.0f);  // the game tries to resume
  }
  EXPECT_GT(frozenFrames, 60) << "the simulated interstitial stays up about a second";
  EXPECT_EQ(scaleAtCallback, 0.0f) << "the game's callback runs before the time scale returns";
  EXPECT_FLOAT_EQ(engine().time().timeScale(), 0.8f);
  EXPECT_FALSE(manager->isPause);
  EXPECT_TRUE(log->hasInfo("vorn:::game resum : timeScale = 0.8"));
  // A few more frames make sure the restored scale holds and nothing freezes the game again.
  step(5);
  EXPECT_FLOAT_EQ(engine().time().timeScale(), 0.8f);
}

// A pause ends only when the ad reports its close. A kind that sends no such report would leave
// the game frozen, so the request still shows the video but leaves the time scale alone and logs a
// warning.
TEST_F(ManagerTest, PauseOnAKindWithoutACloseReportIsRefused) {
  start("OPPO");
  VornShowAD e = entry("video", ShowAdType::showRewardVideo, 62);
  e.isPause = true;
  useEntries({e});
  VornGlobal::StartAds().CallAds("video");
  step();
  EXPECT_EQ(calls("showRewardVideo"), 1);
  EXPECT_FALSE(manager->isPause);
  EXPECT_EQ(engine().time().timeScale(), 1.0f);
  EXPECT_TRUE(log->hasWarning("isPause works only on interstitials"));
}

// A second paused ad requested while the first is up reads the 0 the first one set; the
// game must still come back to the scale it had before the first, once both have closed.
TEST_F(ManagerTest, TwoPausedAdsGiveBackTheScaleFromBeforeTheFirst) {
  // Both closing orders are run, because the scale must not depend on whether the ad that read 0.8
  // or the one that read 0 closes last.
  const std::pair<const char*, std::vector<int>> orders[] = {{"first closes first", {60, 61}},
                                                             {"second closes first", {61, 60}}};
  for (const auto& [what, closes] : orders) {
    SCOPED_TRACE(what);
    start("OPPO");
    sim->delays.close = -1;  // the player closes them
    VornShowAD a = entry("ins", ShowAdType::showInterstitialAd, 60);
    a.isPause = true;
    VornShowAD b = entry("ins2", ShowAdType::showNativeInterstitialAd, 61);
    b.isPause = true;
    useEntries({a, b});
    engine().time().setTimeScale(0.8f);
    VornGlobal::StartAds().CallAds("ins");
    seconds(0.5f);
    VornGlobal::StartAds().CallAds("ins2");
    seconds(0.5f);
    // Both ads must really be up together, or the rest would test two separate pauses.
    ASSERT_TRUE(sim->isShowing(60) && sim->isShowing(61));
    sim->closeByPlayer(closes[0]);
    // With one ad closed and one still up, the pause must hold; only the second close may release
    // it.
    step(2);
    EXPECT_TRUE(manager->isPause) << "the other ad is still up";
    EXPECT_EQ(engine().time().timeScale(), 0.0f);
    sim->closeByPlayer(closes[1]);
    step(2);
    EXPECT_FALSE(manager->isPause);
    EXPECT_FLOAT_EQ(engine().time().timeScale(), 0.8f);
    step(5);
    EXPECT_FLOAT_EQ(engine().time().timeScale(), 0.8f);
  }
}

// The close entry carries each rule that would refuse, delay or pause a show entry: a first lock,
// an interval, a cooldown, a pause and a 5 s start delay. Its close call must still go out within
// one frame, since a banner that cannot be closed would stay on the screen.
TEST_F(ManagerTest, CloseEntryIgnoresTheRulesButStopsItsRefreshTimer) {
  start("OPPO");
  VornShowAD c = entry("closeBanner", ShowAdType::closeNativeBanner, 70);
  c.isClose = true;
  c.isFirst = false;
  c.isInterval = true;
  c.interval = 3;
  c.isCD = true;
  c.CDTime = 100;
  c.isPause = true;
  c.isDealyTime = true;
  c.delayTime = 5;
  c.isRemoveKey = true;
  c.removeKey = "banner";
  // Interstitials have no close kind, so a close entry made for one carries the show kind. If it
  // were carried out like a banner's close, it would open an ad instead of closing one.
  VornShowAD closeIns = entry("closeIns", ShowAdType::showInterstitialAd, 71);
  closeIns.isClose = true;
  useEntries({c, closeIns});
  // The refresh timer is planted by hand, as if "banner" had been shown earlier. The close entry's
  // removeKey has to delete it, or the banner would come back after 10 s.
  manager->adRefreshPool["banner"] = 10;
  VornGlobal::StartAds().CallAds("closeBanner").CallAds("closeIns");
  step();
  EXPECT_EQ(calls("closeNativeBanner"), 1);
  EXPECT_EQ(calls("showInterstitialAd"), 0) << "an interstitial close entry does nothing";
  EXPECT_FALSE(manager->adRefreshPool.count("banner"));
  EXPECT_FALSE(manager->isPause);
  EXPECT_FALSE(manager->CDTimePool.count("closeBanner"));
}

TEST_F(ManagerTest, RefreshingEntryRequestsItselfAgain) {
  start("OPPO");
  VornShowAD e = entry("patch", ShowAdType::showNativePatch, 72);
  e.isRefresh = true;
  e.refreshTime = 5;
  useEntries({e});
  VornGlobal::StartAds().CallAds("patch");
  step();
  EXPECT_EQ(calls("showNativePatch"), 1);
  // The extra 0.05 s is three frames of margin, so that the timer has run out and the renewed
  // request has reached the SDK.
  seconds(5.05f);
  EXPECT_EQ(calls("showNativePatch"), 2);
  seconds(5.05f);
  EXPECT_EQ(calls("showNativePatch"), 3);
}

// Without a channel there is no SDK to wait for, so the reward callback runs inside CallAds,
// before any frame is stepped. Later requests and banner calls must not reach the simulator
// either.
TEST_F(ManagerTest, ChannelNoneGrantsAtOnceAndCallsNothing) {
  start("NONE");
  bool granted = false;
  VornGlobal::StartAds().CallAds("video", [&] { granted = true; });
  EXPECT_TRUE(granted) << "granted inside the call";
  VornGlobal::StartAds().CallAds("ins").CallRefreshBanner("banner", true);
  step(3);
  EXPECT_TRUE(sim->calls().empty());
  EXPECT_EQ(VornGlobal::GetChannel(), Channel::NONE);
}

// The calls can be followed on a 30 s period. The banner shows at 0 s; the request at 10 s closes
// it and shows it again, which restarts the timer. Nothing new appears by 39.5 s, although the
// first timer would have fired at 30 s, and the re-show comes before 40.5 s.
TEST_F(ManagerTest, BannerVisibilityRequests) {
  start("OPPO");
  sim->clearCalls();
  VornGlobal::StartAds().CallRefreshBanner("banner", true);
  EXPECT_EQ(calls("showNativeBanner"), 1) << "shown directly, not deferred";
  seconds(10);
  VornGlobal::StartAds().CallRefreshBanner("banner", true);
  ASSERT_EQ(sim->calls().size(), 3u);
  EXPECT_EQ(sim->calls()[1].method, "closeNativeBanner") << "the old banner closes first";
  EXPECT_EQ(sim->calls()[2].method, "showNativeBanner");
  seconds(29.5f);
  EXPECT_EQ(calls("showNativeBanner"), 2) << "the re-show timer restarted at the second request";
  seconds(1);
  EXPECT_EQ(calls("showNativeBanner"), 3);
  VornGlobal::StartAds().CallRefreshBanner("banner", false);
  // One close came from the second request and one from hiding the banner now, so the timed
  // re-show in between made no close call of its own.
  EXPECT_EQ(calls("closeNativeBanner"), 2);
  seconds(31);
  EXPECT_EQ(calls("showNativeBanner"), 3) << "a hidden banner is not re-shown";

  // With the manager's isRefresh off, a visibility request is dropped before any SDK call, closing
  // calls included.
  manager->isRefresh = false;
  sim->clearCalls();
  VornGlobal::StartAds().CallRefreshBanner("banner", true);
  EXPECT_TRUE(sim->calls().empty());
}

// No request is made here: loading the scene is enough to show the banner. The key is kept in
// showBannerAble, so the manager knows which banner it has up.
TEST_F(ManagerTest, SceneBannersShowWhenTheirSceneLoads) {
  start("VIVO");
  sim->clearCalls();
  ASSERT_TRUE(engine().scenes().loadNow("Menus")) << log->dump();
  EXPECT_EQ(calls("showNativeBanner"), 1);
  EXPECT_EQ(manager->showBannerAble.first, std::optional<std::string>("banner"));
}

TEST_F(ManagerTest, RewardCallbacksRunOnceAndFailuresReachTheGame) {
  start("OPPO", "none");
  const int p = manager->SearchAdParam("video")->param;
  int granted = 0, failed = 0;
  VornGlobal::StartAds().CallAds("video", [&] { ++granted; }, [&] { ++failed; });
  step();
  EXPECT_TRUE(bridge->isRequestReward);
  // The same payload serves completion and failure, since it only names the unit; the handler it
  // is sent to decides what happened.
  const std::string done = "{\"type\":\"40\",\"param\":\"" + std::to_string(p) + "\"}";
  native("onAdComplete", done);
  // A repeated completion finds no callback left, so the player is not rewarded twice.
  native("onAdComplete", done);
  EXPECT_EQ(granted, 1);

  // The unit is marked ready again by hand before the second request; after the failure it must
  // read as not available.
  manager->rewardReadyDict[p] = true;
  VornGlobal::StartAds().CallAds("video", [&] { ++granted; }, [&] { ++failed; });
  step();
  native("onAdFailed", done);
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(granted, 1);
  EXPECT_FALSE(VornGlobal::IsRewardAdAvaliable("video"));
  GameObject* tools = manager->vornToolsObj.get();
  ASSERT_NE(tools, nullptr);
  ASSERT_NE(tools->getComponentInChildren<VornToast>(), nullptr) << "the failure toast is on screen";
}

// A reward unit becomes available only after the simulator has loaded it, within 0.6 s here. An
// unknown key answers false, so a game can use the answer to enable its button without checking
// the key first.
TEST_F(ManagerTest, ReadinessAndErrors) {
  start("OPPO");
  EXPECT_FALSE(VornGlobal::IsRewardAdAvaliable("video"));
  seconds(0.6f);
  EXPECT_TRUE(VornGlobal::IsRewardAdAvaliable("video"));
  EXPECT_FALSE(VornGlobal::IsRewardAdAvaliable("nokey"));
  // An empty entry and an unknown key are two ways for a request to lead nowhere; both error lines
  // checked below must appear, and neither request may stop the layer.
  manager->ShowAD(std::nullopt);
  VornGlobal::StartAds().CallAds("nokey", [] { FAIL() << "no entry, no callback"; });
  step();
  EXPECT_TRUE(log->hasInfo("vorn:::error!!!!! the key is null"));
  EXPECT_TRUE(log->hasInfo("vorn:::error!!!!! advertisement request fail"));
  manager->isLog = false;
  log->clear();
  VornGlobal::StartAds().CallAds("nokey");
  EXPECT_FALSE(log->hasInfo("vorn:::"));
}

TEST_F(ManagerTest, BackKeyAsksTheSdkToQuit) {
  start("OPPO");
  engine().system<Input>()->setKey(Key::Escape, true);
  // The key stays down for two frames, so a check on the held state instead of the press would ask
  // to quit twice.
  step(2);
  engine().system<Input>()->setKey(Key::Escape, false);
  step();
  EXPECT_EQ(calls("onQuitGame"), 1);
}

TEST_F(ManagerTest, ToastsWaitForTheOverlay) {
  start("OPPO");
  world().destroy(manager->vornToolsObj.get());
  // The frame lets the destruction take effect before the toast is requested. The message then
  // waits in msgArr instead of being dropped.
  step();
  VornGlobal::ShowToast("早");
  EXPECT_EQ(manager->msgArr, std::vector<std::string>{"早"});
}

}  // namespace
}  // namespace ts::test
