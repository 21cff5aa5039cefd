// The native bridge: outgoing method names and argument orders, and the dispatch of
// incoming callbacks by handler and ad-kind code.

#include <functional>
#include <random>

#include "tests/ads/ads_fixture.h"

namespace ts::test {
namespace {

// Drives the native bridge from both sides and checks what comes out of the other. Incoming
// messages go in through deliver(), which calls the bridge's object directly, or through native(),
// which goes by way of the interop queue and a frame step. What they cause is read from `raised`,
// a log of the bridge's events in the order they fired, or from the manager's per-unit callbacks.
// Outgoing calls are read back from the simulated SDK's call record. Each test must call start()
// first, since that sets `bridge` and `manager`, and listen() before it relies on `raised`.
class BridgeTest : public AdsTest {
 protected:
  // Subscribes to all eight events; each raise is written as "Event(text)".
  void listen() {
    // The stored callback outlives listen(), so it captures `this` and the name pointer by value;
    // the names are string literals and stay valid.
    auto add = [this](VornEvent& ev, const char* name) {
      ev.add([this, name](const std::string& s) { raised.push_back(std::string(name) + "(" + s + ")"); });
    };
    add(bridge->RewardCompleteCallBack, "RewardComplete");
    add(bridge->RewardFailCallBack, "RewardFail");
    add(bridge->IsRewardAdAvaliable, "Ready");
    add(bridge->NativeBannerCloseCallBack, "NativeBannerClose");
    add(bridge->NativeInterstitialCloseCallBack, "NativeInterstitialClose");
    add(bridge->NativePatchCloseCallBack, "NativePatchClose");
    add(bridge->InterstitialCloseCallBack, "InterstitialClose");
    add(bridge->ShowToast, "Toast");
  }
  // "show" and "showFalls" are not native handlers but stand for the game's own request, always
  // for unit 1, so a table can mix requests and callbacks in one list of steps. Other names are
  // sent straight to the bridge's object, and the tests read `raised` afterwards without stepping
  // a frame.
  void deliver(const std::string& handler, const std::string& payload) {
    if (handler == "show") bridge->ShowRewardVideo(1);
    else if (handler == "showFalls") bridge->ShowFallsRewardVideo(1);
    else bridge->gameObject().sendMessage(handler, Value(payload));
  }
  std::vector<std::string> raised;
};

// Both values are written as JSON strings, the form the bridge expects: msg("40", "8") gives
// {"type":"40","param":"8","msg":""}. Nothing is escaped, so a quote inside `param` breaks the
// JSON.
std::string msg(const std::string& code, const std::string& param = "1") {
  return "{\"type\":\"" + code + "\",\"param\":\"" + param + "\",\"msg\":\"\"}";
}

TEST_F(BridgeTest, DispatchTable) {
  start("OPPO", "none");
  listen();
  using Steps = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* name;
    Steps steps;
    std::vector<std::string> expected;
  };
  // Text for ChineseSimplified, the language start() uses by default. A reported reward failure
  // raises two events, this toast first and then RewardFail with the unit.
  const std::string fail = "Toast(广告加载失败)";
  // Codes 40 and 140 both count as reward ads for completion and failure, but only 40 reports
  // readiness. In the first case the completion raises RewardComplete(1), the first close of 60 is
  // swallowed and the second gets through, so three messages leave two events. An empty expected
  // list means that the steps must raise nothing at all.
  const Case cases[] = {
      {"completion swallows the next banner close only",
       {{"onAdComplete", msg("40")}, {"onAdClose", msg("60")}, {"onAdClose", msg("60")}},
       {"RewardComplete(1)", "NativeBannerClose(1)"}},
      {"a banner failure after a completion is reported",
       {{"onAdComplete", msg("40")}, {"onAdFailed", msg("60")}},
       {"RewardComplete(1)", "NativeBannerClose(1)"}},
      {"reward failure before any request is silent", {{"onAdFailed", msg("40")}}, {}},
      {"two failures after one request are both reported",
       {{"show", ""}, {"onAdFailed", msg("40")}, {"onAdFailed", msg("140")}},
       {fail, "RewardFail(1)", fail, "RewardFail(1)"}},
      {"a waterfall show does not arm the failure report", {{"showFalls", ""}, {"onAdFailed", msg("140")}}, {}},
      {"a completion disarms it", {{"show", ""}, {"onAdComplete", msg("140")}, {"onAdFailed", msg("40")}},
       {"RewardComplete(1)"}},
      {"readiness only for 40", {{"onAdReady", msg("140")}, {"onAdReady", msg("40", "8")}}, {"Ready(8)"}},
      {"close codes",
       {{"onAdClose", msg("80")}, {"onAdClose", msg("61")}, {"onAdClose", msg("30")}, {"onAdClose", msg("40")}},
       {"NativePatchClose(1)", "NativeInterstitialClose(1)", "InterstitialClose(1)"}},
      {"failure codes other than rewards",
       {{"onAdFailed", msg("80")}, {"onAdFailed", msg("61")}, {"onAdFailed", msg("30")}},
       {"NativePatchClose(1)", "NativeInterstitialClose(1)", "InterstitialClose(1)"}},
      {"codes outside the table",
       {{"onAdClose", msg("50")}, {"onAdFailed", msg("50")}, {"onAdComplete", msg("30")}, {"onAdReady", msg("60")}},
       {}},
      {"show and click are accepted", {{"onAdShow", msg("40")}, {"onAdClick", msg("30")}}, {}},
  };
  for (const Case& c : cases) {
    // One bridge serves the whole table and these flags outlast a message. Without the reset, a
    // request made in one case could arm the failure report in the next, such as the waterfall
    // case that expects silence.
    bridge->isComplete = false;
    bridge->isRequestReward = false;
    raised.clear();
    for (const auto& [h, p] : c.steps) deliver(h, p);
    // Compares the whole list, so an extra, missing or reordered event fails the case.
    EXPECT_EQ(raised, c.expected) << c.name;
  }
}

TEST_F(BridgeTest, FailureToastFollowsTheSystemLanguage) {
  // Only English has its own text here; Japanese gets the Chinese one, which shows the fallback.
  const std::pair<const char*, const char*> cases[] = {
      {"English", "Toast(Advertisement request failed)"},
      {"ChineseSimplified", "Toast(广告加载失败)"},
      {"Japanese", "Toast(广告加载失败)"},
  };
  for (const auto& [language, toast] : cases) {
    // Each round builds a new engine and fetches its bridge, so the listeners have to be added
    // again. `raised` belongs to the fixture and carries over, hence the clear at the end of the
    // round.
    start("OPPO", "none", language);
    listen();
    // Arms the failure report; a reward failure with no request before it stays silent.
    bridge->ShowRewardVideo(3);
    deliver("onAdFailed", msg("40", "3"));
    EXPECT_EQ(raised, (std::vector<std::string>{toast, "RewardFail(3)"})) << language;
    raised.clear();
  }
}

TEST_F(BridgeTest, MalformedPayloadsRaiseNothing) {
  start("OPPO", "none");
  listen();
  // Arms the failure report, so that a payload wrongly read as code 40 would show up in onAdFailed
  // too.
  bridge->isRequestReward = true;
  // Besides broken JSON, the list holds near misses: the code as a number, with a trailing space,
  // with a leading zero, or under an upper-case key. The type has to be a string that matches
  // exactly.
  const char* payloads[] = {
      "", "{", "null", "[]", "[\"40\"]", "40", "\"40\"", "{}", "{\"param\":\"1\"}", "{\"type\":40,\"param\":\"1\"}",
      "{\"type\":null}", "{\"type\":[\"40\"]}", "{\"type\":\"40 \"}", "{\"type\":\"040\"}", "{\"TYPE\":\"40\"}",
      "{\"type\":\"4\\u0000\"}", "{\"type\":\"40\"", "\xff\xfe{\"type\":\"40\"}", "{\"type\":\"\"}",
  };
  for (const char* h : {"onAdReady", "onAdClose", "onAdFailed", "onAdComplete", "onAdShow", "onAdClick"})
    for (const char* p : payloads) deliver(h, p);
  // The message is evaluated only when the check fails, so front() is never called on an empty
  // list.
  EXPECT_TRUE(raised.empty()) << raised.front();
}

// Odd unit numbers reach the manager as text; only decimal integers address a unit.
TEST_F(BridgeTest, OddUnitNumbersNeverRunACallback) {
  start("OPPO", "none");
  int ran = 0;
  // Callbacks are put under unit 5 by hand, so a param loosely parsed as 5 would run one of them.
  manager->rewardCompleteDict[5] = [&] { ++ran; };
  manager->interstitialCloseDict[5] = [&] { ++ran; };
  // Covers signs, spaces, fractions, hex, exponents and values too large for an int. The last
  // entry closes the JSON string early, so that whole message is malformed.
  const char* params[] = {"", "5.0", "0x5", " 5", "5 ", "+5", "5abc", "1e1", "99999999999999999999", "-99999999999",
                          "五", "\"5\""};
  for (const char* p : params) {
    native("onAdComplete", msg("40", p));
    native("onAdClose", msg("30", p));
  }
  // A param that is not a text at all reads as null.
  native("onAdComplete", "{\"type\":\"40\",\"param\":5}");
  EXPECT_EQ(ran, 0);
  // Shows that the callbacks were still registered and reachable, so the zero above was not an
  // empty result. One completion and one close make 2.
  native("onAdComplete", msg("40", "5"));
  native("onAdClose", msg("30", "5"));
  EXPECT_EQ(ran, 2);
}

// Garbage from the native side must never grant a reward nor leave the bridge deaf. The
// pieces hold no unit 5 text, so only the valid completion at the end may grant it.
TEST_F(BridgeTest, SeededRandomPayloadsGrantNothingAndLeaveTheBridgeWorking) {
  start("OPPO", "none");
  useEntries({entry("video", ShowAdType::showRewardVideo, 5)});
  int granted = 0;
  VornGlobal::StartAds().CallAds("video", [&] { ++granted; });
  step();
  // Without a callback waiting for unit 5, the later check for no grant would pass without testing
  // anything.
  ASSERT_TRUE(manager->rewardCompleteDict.count(5));
  int otherCompletions = 0;
  bridge->RewardCompleteCallBack.add([&](const std::string& unit) { otherCompletions += unit != "5"; });
  // The fixed seed repeats the same payloads on every run of a build, so a failure can be
  // reproduced.
  std::mt19937 rng(20261222);
  const std::vector<std::string> parts = {"{", "}", "\"type\"", "\"param\"", "\"msg\"", ":", ",", "\"40\"", "\"60\"",
                                          "\"140\"", "\"30\"", "\"7\"", "-1", "1e309", "null", "[", "]", "\\", "\"",
                                          "true", "\"\\ud800\"", "18446744073709551616"};
  const char* handlers[] = {"onAdReady", "onAdClose", "onAdFailed", "onAdComplete", "onAdShow", "onAdClick"};
  for (int i = 0; i < 3000; ++i) {
    std::string p;
    // Gives 0 to 11 pieces; 0 leaves an empty payload.
    const int n = static_cast<int>(rng() % 12);
    for (int k = 0; k < n; ++k) p += parts[rng() % parts.size()];
    // Loose pieces seldom form an object, so about a quarter of the payloads get a proper frame.
    // Of 3000 that is some 750, about 125 of them sent to onAdComplete, and 2 of the 22 pieces are
    // reward codes, leaving roughly 11 with a completion's type.
    if (rng() % 4 == 0) p = "{\"type\":" + parts[rng() % parts.size()] + ",\"param\":" + parts[rng() % parts.size()] + "}";
    bridge->gameObject().sendMessage(handlers[rng() % 6], Value(p));
  }
  step();
  EXPECT_GT(otherCompletions, 0) << "well-formed completions of other units are among them";
  EXPECT_EQ(granted, 0) << "no garbage message grants the reward";
  native("onAdComplete", msg("40", "5"));
  EXPECT_EQ(granted, 1) << "a valid completion afterwards still does";
}

// A message nested far deeper than any SDK writes is set aside whole, with a warning, even
// though its "type" and "param" would read as a completion.
TEST_F(BridgeTest, ADeeplyNestedMessageIsSetAsideWithAWarning) {
  start("OPPO", "none");
  useEntries({entry("video", ShowAdType::showRewardVideo, 5)});
  int granted = 0;
  VornGlobal::StartAds().CallAds("video", [&] { ++granted; });
  step();
  const int depth = 100000;
  // The nested part comes after "type" and "param", so a reader that acted on fields as it met
  // them would already have granted the reward.
  const std::string deep =
      "{\"type\":\"40\",\"param\":\"5\",\"msg\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
  native("onAdComplete", deep);
  EXPECT_EQ(granted, 0);
  // The expected text stops before the column number, so the test does not depend on where exactly
  // the parser gives up.
  EXPECT_TRUE(log->hasWarning("ad bridge: native message \"onAdComplete\" (" + std::to_string(deep.size()) +
                              " bytes) set aside: line 1, column "))
      << log->dump().substr(0, 2000);
  EXPECT_TRUE(log->hasWarning("nested deeper than 128 levels"));
  native("onAdComplete", msg("40", "5"));
  EXPECT_EQ(granted, 1);
}

TEST_F(BridgeTest, OutgoingCallsUseTheNativeNamesAndArgumentOrder) {
  start("OPPO", "sim");
  struct Case {
    std::function<void(VornBridge&)> call;
    const char* method;
    const char* args;
  };
  // `none` holds no value and must reach the native side as null, not as an empty string.
  const std::optional<std::string> id = std::string("id"), open = std::string("op"), none;
  // The waterfall inits take no ids from the caller; they fetch them from the SDK by kind, seen in
  // the suffixes 1 for banner, 2 for interstitial and 4 for reward.
  const Case cases[] = {
      {[&](VornBridge& b) { b.InitBanner(id, open, 3, -1); }, "initBanner", "\"id\" \"op\" 3 -1"},
      {[&](VornBridge& b) { b.InitInterstitialAd(id, none, 4, 2); }, "initInterstitialAd", "\"id\" null 4 2"},
      {[&](VornBridge& b) { b.InitRewardVideo(id, open, 5, -1); }, "initRewardVideo", "\"id\" \"op\" 5 -1"},
      {[&](VornBridge& b) { b.InitNativeBanner(id, open, 6, -1); }, "initNativeBanner", "\"id\" \"op\" 6 -1"},
      {[&](VornBridge& b) { b.InitNativeInterstitialAd(id, open, 7, -1); }, "initNativeInterstitialAd", "\"id\" \"op\" 7 -1"},
      {[&](VornBridge& b) { b.InitNativePatch(id, open, 8, -1); }, "initNativePatch", "\"id\" \"op\" 8 -1"},
      {[&](VornBridge& b) { b.InitSpecAd(id, open, 9, -1); }, "initSpecAd", "\"id\" \"op\" 9 -1"},
      {[&](VornBridge& b) { b.InitFullVideo(id, open, 10, -1); }, "initFullVideo", "\"id\" \"op\" 10 -1"},
      {[&](VornBridge& b) { b.InitFallsBanner(11, -1); }, "initWaterFallBannerAd", "\"sim_falls_adid_1\" \"sim_falls_openid_1\" 11 -1"},
      {[&](VornBridge& b) { b.InitFallsInterstitial(12, -1); }, "initWaterFallInterstitialAd", "\"sim_falls_adid_2\" \"sim_falls_openid_2\" 12 -1"},
      {[&](VornBridge& b) { b.InitFallsRewardVideo(13, -1); }, "initWaterFallRewardAd", "\"sim_falls_adid_4\" \"sim_falls_openid_4\" 13 -1"},
      {[&](VornBridge& b) { b.ShowBanner(1); }, "showBanner", "1"},
      {[&](VornBridge& b) { b.CloseBanner(1); }, "closeBanner", "1"},
      {[&](VornBridge& b) { b.ShowInterstitialAd(1); }, "showInterstitialAd", "1"},
      {[&](VornBridge& b) { b.ShowRewardVideo(1); }, "showRewardVideo", "1"},
      {[&](VornBridge& b) { b.ShowNativeBanner(1); }, "showNativeBanner", "1"},
      {[&](VornBridge& b) { b.CloseNativeBanner(1); }, "closeNativeBanner", "1"},
      {[&](VornBridge& b) { b.ShowNativeInterstitialAd(1); }, "showNativeInterstitialAd", "1"},
      {[&](VornBridge& b) { b.CloseNativeInterstitialAd(1); }, "closeNativeInterstitialAd", "1"},
      {[&](VornBridge& b) { b.ShowNativePatch(1); }, "showNativePatch", "1"},
      {[&](VornBridge& b) { b.CloseNativePatch(1); }, "closeNativePatch", "1"},
      {[&](VornBridge& b) { b.ShowSpecAd(1); }, "showSpecAd", "1"},
      {[&](VornBridge& b) { b.ShowFullVideo(1); }, "showFullVideo", "1"},
      {[&](VornBridge& b) { b.ShowFallsBanner(1); }, "showWaterFallBannerAd", "1"},
      {[&](VornBridge& b) { b.CloseFallsBanner(1); }, "closeWaterFallBannerAd", "1"},
      {[&](VornBridge& b) { b.ShowFallsInterstitial(1); }, "showWaterFallInterstitialAd", "1"},
      {[&](VornBridge& b) { b.ShowFallsRewardVideo(1); }, "showWaterFallRewardAd", "1"},
      {[&](VornBridge& b) { b.OnQuitGame(); }, "onQuitGame", ""},
      {[&](VornBridge& b) { b.MoreGame(); }, "jump", "3"},
  };
  for (const Case& c : cases) {
    sim->clearCalls();
    c.call(*bridge);
    ASSERT_FALSE(sim->calls().empty()) << c.method;
    // Looks at the last call because a waterfall init makes its settings calls before the init
    // itself.
    const SimAdSdk::Call& last = sim->calls().back();
    std::string args;
    // Joins the arguments with single spaces, so the second row reads "id" null 4 2; a call
    // without arguments gives an empty text.
    for (const NativeArg& a : last.args) args += (args.empty() ? "" : " ") + describeNativeArg(a);
    EXPECT_EQ(last.method, c.method);
    EXPECT_EQ(args, c.args) << c.method;
  }
  EXPECT_TRUE(log->hasInfo("关闭banner"));
  // The waterfall settings take two string calls first: (0, kind) then (1, kind).
  sim->clearCalls();
  bridge->InitFallsBanner(2, -1);
  // Two settings calls, then the init.
  ASSERT_EQ(sim->calls().size(), 3u);
  EXPECT_EQ(sim->calls()[0].method, "getWaterFallSetting");
  EXPECT_EQ(describeNativeArg(sim->calls()[1].args[0]), "1");
}

TEST_F(BridgeTest, OffADeviceNothingIsCalledAndSettingsAreNull) {
  start("OPPO", "none");
  EXPECT_EQ(bridge->activity(), nullptr);
  WaterFallParam p = bridge->getWaterFallSetting(1);
  EXPECT_FALSE(p.adid.has_value());
  EXPECT_FALSE(p.openid.has_value());
  bridge->ShowRewardVideo(2);
  // The request is remembered even though no native call went out.
  EXPECT_TRUE(bridge->isRequestReward);
  // Native messages are addressed to this object name, as native() does, so a rename would cut the
  // callbacks off. The object must also outlive scene changes to keep receiving them.
  EXPECT_EQ(bridge->gameObject().name(), "SDKManager");
  EXPECT_TRUE(world().survivesSceneChange(&bridge->gameObject()));
}

}  // namespace
}  // namespace ts::test
