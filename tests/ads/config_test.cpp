// Ad records: the kind mapping, building entries, and the channel records as shipped.

#include <fstream>
#include <set>

#include "tests/ads/ads_fixture.h"

namespace ts::test {
namespace {

// The second argument of GetTyep picks which of the two kinds comes back: 1 gives the show kind,
// while 0 and 2 both give the close kind. Each row therefore runs three lookups against two
// expected values.
TEST(VornConfigTest, KindMappingTable) {
  using I = InitAdType;
  using S = ShowAdType;
  struct Case {
    I init;
    S show;
    S close;
  };
  // Only the banner-like kinds (banner, native banner, native patch, native banner template, falls
  // banner) have a close kind of their own. In the other named rows the show kind is repeated in
  // the close column, so initInterstitialAd answers showInterstitialAd even when asked for the
  // close kind. The last row casts 99, which is no listed kind: it falls back to showBanner for
  // both questions, not to closeBanner.
  const Case cases[] = {
      {I::initBanner, S::showBanner, S::closeBanner},
      {I::initInterstitialAd, S::showInterstitialAd, S::showInterstitialAd},
      {I::initNativeBanner, S::showNativeBanner, S::closeNativeBanner},
      {I::initNativeInterstitialAd, S::showNativeInterstitialAd, S::showNativeInterstitialAd},
      {I::initRewardVideo, S::showRewardVideo, S::showRewardVideo},
      {I::initNativePatch, S::showNativePatch, S::closeNativePatch},
      {I::initNativeInterstitialTemplate, S::showNativeInterstitialTemplate, S::showNativeInterstitialTemplate},
      {I::initNativeBannerTemplate, S::showNativeBannerTemplate, S::closeNativeBannerTemplate},
      {I::initIcon, S::showIcon, S::showIcon},
      {I::initFullVideo, S::showFullVideo, S::showFullVideo},
      {I::initInterstitialVideoAd, S::showInterstitialVideoAd, S::showInterstitialVideoAd},
      {I::initFallsBanner, S::showFallsBanner, S::closeFallsBanner},
      {I::initFallsInterstitial, S::showFallsInterstitial, S::showFallsInterstitial},
      {I::initFallsRewardVideo, S::showFallsRewardVideo, S::showFallsRewardVideo},
      {static_cast<I>(99), S::showBanner, S::showBanner},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VornEditorTools::GetTyep(c.init, 1), c.show) << int(c.init);
    EXPECT_EQ(VornEditorTools::GetTyep(c.init, 0), c.close) << int(c.init);
    EXPECT_EQ(VornEditorTools::GetTyep(c.init, 2), c.close) << "type 2 asks for the close kind, as 0 does";
  }
}

// One record yields two entries, and the bool argument decides which: false takes showKey and the
// show kind, true takes closeKey and the close kind and sets isClose. The unit number is the same
// in both, so the close request addresses the ad that the show request opened.
TEST(VornConfigTest, EntriesFromARecord) {
  AdData banner;
  banner.adType = InitAdType::initBanner;
  banner.showKey = "banner";
  banner.closeKey = "closeBanner";
  banner.param = 33;
  banner.isCD = true;
  banner.CDTime = 12;
  banner.isBannerRefreshForScene = true;
  banner.sceneName = "Menus";
  VornShowAD show = createVornShowAD(banner, false);
  VornShowAD close = createVornShowAD(banner, true);
  EXPECT_EQ(show.showAdType, ShowAdType::showBanner);
  EXPECT_EQ(close.showAdType, ShowAdType::closeBanner);
  EXPECT_EQ(show.key, "banner");
  EXPECT_EQ(close.key, "closeBanner");
  EXPECT_FALSE(show.isClose);
  EXPECT_TRUE(close.isClose);
  EXPECT_EQ(show.param, 33);
  EXPECT_EQ(close.param, 33);
  EXPECT_TRUE(show.isCD);
  EXPECT_EQ(show.CDTime, 12);
  EXPECT_EQ(show.sceneName, "Menus");

  // A refreshing record's close entry stops the show key's timer, whatever it says itself.
  AdData refreshing = banner;
  refreshing.isRefresh = true;
  refreshing.refreshTime = 40;
  // The record itself says not to remove a key and names "other". The close entry overrides both
  // values with true and the record's showKey, "banner", whereas the show entry passes them
  // through untouched.
  refreshing.isRemoveKey = false;
  refreshing.removeKey = "other";
  VornShowAD rclose = createVornShowAD(refreshing, true);
  EXPECT_TRUE(rclose.isRemoveKey);
  EXPECT_EQ(rclose.removeKey, "banner");
  VornShowAD rshow = createVornShowAD(refreshing, false);
  EXPECT_FALSE(rshow.isRemoveKey);
  EXPECT_EQ(rshow.removeKey, "other");

  // Copies are independent.
  VornShowAD copy = copyVornShowAD(show);
  // The record never set isFirst, so show holds the default of true. Had the copy shared state
  // with its source, this write would turn that to false as well.
  copy.isFirst = false;
  EXPECT_TRUE(show.isFirst);
}

class VornRecordsTest : public AdsTest {};

// A record without a param and one with param 0 are treated alike: both get a generated positive
// number, and the two numbers differ even though the adId is the same. A configured 7 is kept. The
// channel comes from the argument, since none of these records names one.
TEST_F(VornRecordsTest, UnitNumbersAreUniqueUnlessConfigured) {
  Resources& res = engine().resources();
  AdData a = readAdData(Json{{"adId", "x"}}, Channel::VIVO, "a", res);
  AdData b = readAdData(Json{{"adId", "x"}, {"param", 0}}, Channel::VIVO, "b", res);
  AdData c = readAdData(Json{{"param", 7}}, Channel::OPPO, "c", res);
  EXPECT_GT(a.param, 0);
  EXPECT_GT(b.param, 0);
  EXPECT_NE(a.param, b.param);
  EXPECT_EQ(c.param, 7);
  EXPECT_EQ(a.channel, Channel::VIVO);
  EXPECT_EQ(c.channel, Channel::OPPO);
}

// One record mixes an unknown kind name, text where a number belongs, an unknown field and one
// good field. Each bad field costs only itself: adType stays at initNativeBanner, interval at 0,
// and showKey still loads as "ins".
TEST_F(VornRecordsTest, BadFieldsAreWarningsNamingFileAndField) {
  AdData d = readAdData(Json{{"adType", "initRocket"}, {"interval", "two"}, {"showKey", "ins"}, {"colour", 1}},
                        Channel::OPPO, "Ad/Init/OPPO/broken", engine().resources());
  EXPECT_TRUE(log->hasWarning("Ad/Init/OPPO/broken: field \"adType\"")) << log->dump();
  EXPECT_TRUE(log->hasWarning("field \"interval\""));
  EXPECT_TRUE(log->hasWarning("field \"colour\": unknown field"));
  EXPECT_EQ(d.adType, InitAdType::initNativeBanner);
  EXPECT_EQ(d.interval, 0);
  EXPECT_EQ(d.showKey, "ins");
  // A JSON null leaves the optional adId empty, so code that reads it has to check for a value
  // first.
  AdData n = readAdData(Json{{"adId", nullptr}}, Channel::OPPO, "n", engine().resources());
  EXPECT_FALSE(n.adId.has_value());
}

// Whole-number fields the manager counts with are refused outside their range, with the
// file and the field named; the default stays and the rest of the record loads.
TEST_F(VornRecordsTest, OutOfRangeValuesAreRefusedAndTheDefaultKept) {
  struct Case {
    const char* field;
    // A pointer to member lets one loop read whichever field the row names, without a branch for
    // each field.
    int32_t AdData::*member;
    Json value;
    const char* range;
  };
  const char* requests = "0 to 100000 requests";
  // The rows sit just outside the limits (-1, 100001, 3601) or far outside them. 1e12 does not fit
  // in 32 bits at all, so the range must be checked on the JSON value before it is narrowed;
  // checked afterwards, a wrapped number could land inside the range.
  const Case cases[] = {
      {"interval", &AdData::interval, -2147483648LL, requests}, {"interval", &AdData::interval, -1, requests},
      {"interval", &AdData::interval, 100001, requests},        {"interval", &AdData::interval, 1e12, requests},
      {"CDTime", &AdData::CDTime, -30, "0 to 86400 seconds"},    {"CDTime", &AdData::CDTime, 2147483647, "0 to 86400 seconds"},
      {"delayTime", &AdData::delayTime, 3601, "0 to 3600 seconds"},
      {"refreshTime", &AdData::refreshTime, -1, "0 to 86400 seconds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " = " + c.value.dump());
    // Clearing the log ties the warning checked below to this row; otherwise one left by an
    // earlier row could satisfy it.
    log->clear();
    AdData d = readAdData(Json{{"showKey", "ins"}, {c.field, c.value}, {"isInterval", true}}, Channel::OPPO,
                          "Ad/Init/OPPO/ins", engine().resources());
    EXPECT_TRUE(log->hasWarning("Ad/Init/OPPO/ins: field \"" + std::string(c.field) + "\": " + c.value.dump() +
                                " is out of range (" + c.range + ") (default kept)"))
        << log->dump();
    // Comparing with a fresh AdData instead of a literal keeps the check right if a default
    // changes.
    EXPECT_EQ(d.*c.member, AdData{}.*c.member);
    EXPECT_EQ(d.showKey, "ins");
    EXPECT_TRUE(d.isInterval) << "the fields after it still load";
  }
  // The ends of the ranges load.
  log->clear();
  // Both ends are inclusive: 100000 requests load without a warning where 100001 was refused
  // above, and a CDTime of 0 is accepted at the lower end.
  AdData edge = readAdData(Json{{"interval", 100000}, {"CDTime", 0}, {"delayTime", 3600}, {"refreshTime", 86400}},
                           Channel::OPPO, "edge", engine().resources());
  EXPECT_EQ(log->count(LogLevel::Warning), 0) << log->dump();
  EXPECT_EQ(edge.interval, 100000);
  EXPECT_EQ(edge.delayTime, 3600);
}

// A channel folder whose interstitial record carries an interval at the 32-bit minimum: the
// layer starts with the default interval, and the requests the game makes (after every win,
// at every pause) never run its counter past the end of the type (the sanitized build
// reports any overflow).
TEST_F(VornRecordsTest, AnIntervalAtTheTypesMinimumNeverReachesTheCounters) {
  namespace fs = std::filesystem;
  const fs::path shipped = defaultDataRoot();
  // Set before start(), so the layer comes up on this temporary tree and reads the altered record.
  dataRoot = tmp / "data";
  fs::create_directories(dataRoot / "resources" / "Ad" / "Init" / "OPPO");
  for (const char* f : {"project.json", "scenes", "templates"}) fs::create_symlink(shipped / f, dataRoot / f);
  // Everything but the Ad folder is linked to the shipped data. Ad is a real directory here, so
  // the altered ins.json is written into the temporary tree and not through a link into the
  // shipped one. It is also the only ad record in that folder.
  for (const auto& e : fs::directory_iterator(shipped / "resources"))
    if (e.path().filename() != "Ad") fs::create_symlink(e.path(), dataRoot / "resources" / e.path().filename());
  Json ins = *parseJson(*readFile(shipped / "resources/Ad/Init/OPPO/ins.json"));
  ins["interval"] = -2147483648LL;
  // The stream is a temporary, destroyed at the end of this statement. That flushes and closes the
  // file before start() reads it.
  std::ofstream(dataRoot / "resources/Ad/Init/OPPO/ins.json") << ins.dump(2);

  start("OPPO");
  EXPECT_TRUE(log->hasWarning("Ad/Init/OPPO/ins: field \"interval\": -2147483648 is out of range")) << log->dump();
  ASSERT_TRUE(manager->SearchAdParam("ins"));
  EXPECT_EQ(manager->SearchAdParam("ins")->interval, 0);
  for (int i = 0; i < 5; ++i) {
    VornGlobal::StartAds().CallAds("ins");
    step();
  }
  // The first of the five requests meets the first lock and leaves the counter at -1. The other
  // four take one off each, which ends at -5.
  EXPECT_EQ(manager->intervalPool["ins"], -1 - 4) << "behind the first lock an interval of 0 counts down from -1";
}

// The settings record follows the same rule as the ad records: the refused -5 leaves the default
// of 30 seconds, and the channel beside it still loads as VIVO. Its range starts at 1, so a period
// of 0 is refused here although the timers of an ad record accept 0.
TEST_F(VornRecordsTest, TheSettingsRecordRefusesABannerPeriodOutOfRange) {
  namespace fs = std::filesystem;
  fs::create_directories(tmp / "root" / "resources");
  std::ofstream(tmp / "root/resources/VornAdEditor.json") << R"({"channel": "VIVO", "setBannerIntervalTime": -5})";
  // This is a separate Resources on its own small root, so the test reads the file just written
  // and not the engine's data.
  Resources res(tmp / "root");
  VornAdEditor e = loadAdEditor(res, "VornAdEditor");
  EXPECT_EQ(e.channel, Channel::VIVO);
  EXPECT_EQ(e.setBannerIntervalTime, 30.0f);
  EXPECT_TRUE(log->hasWarning("VornAdEditor: field \"setBannerIntervalTime\": -5 is out of range (1 to 86400 seconds)"))
      << log->dump();
}

// Game code requests ads by key without knowing the channel, so "ins", "video" and "banner" must
// exist in every channel listed here. A warning from any record fails the test too, which catches
// a mistyped field in the data.
TEST_F(VornRecordsTest, EveryShippedChannelDefinesTheGamesKeys) {
  for (Channel ch : {Channel::OPPO, Channel::VIVO, Channel::XIAOMI, Channel::HUAWEI, Channel::TOPON, Channel::P_233,
                     Channel::P_4399}) {
    log->clear();
    std::vector<AdData> records = loadChannelRecords(engine().resources(), ch);
    EXPECT_EQ(log->count(LogLevel::Warning), 0) << channelName(ch) << "\n" << log->dump();
    std::set<std::string> keys;
    for (const AdData& r : records) {
      EXPECT_EQ(r.channel, ch);
      // Whether configured or generated, a unit number of 0 must not remain after loading.
      EXPECT_NE(r.param, 0);
      keys.insert(r.showKey);
    }
    for (const char* k : {"ins", "video", "banner"}) EXPECT_TRUE(keys.count(k)) << channelName(ch) << " lacks " << k;
  }
  // NONE has no records, and asking for them gives an empty list.
  EXPECT_TRUE(loadChannelRecords(engine().resources(), Channel::NONE).empty());
}

}  // namespace
}  // namespace ts::test
