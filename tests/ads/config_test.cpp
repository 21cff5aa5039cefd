// Ad records: the kind mapping, building entries, and the channel records as shipped.

#include <set>

#include "tests/ads/ads_fixture.h"

namespace ts::test {
namespace {

TEST(VornConfigTest, KindMappingTable) {
  using I = InitAdType;
  using S = ShowAdType;
  struct Case {
    I init;
    S show;
    S close;
  };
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
  copy.isFirst = false;
  EXPECT_TRUE(show.isFirst);
}

class VornRecordsTest : public AdsTest {};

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

TEST_F(VornRecordsTest, BadFieldsAreWarningsNamingFileAndField) {
  AdData d = readAdData(Json{{"adType", "initRocket"}, {"interval", "two"}, {"showKey", "ins"}, {"colour", 1}},
                        Channel::OPPO, "Ad/Init/OPPO/broken", engine().resources());
  EXPECT_TRUE(log->hasWarning("Ad/Init/OPPO/broken: field \"adType\"")) << log->dump();
  EXPECT_TRUE(log->hasWarning("field \"interval\""));
  EXPECT_TRUE(log->hasWarning("field \"colour\": unknown field"));
  EXPECT_EQ(d.adType, InitAdType::initNativeBanner);
  EXPECT_EQ(d.interval, 0);
  EXPECT_EQ(d.showKey, "ins");
  AdData n = readAdData(Json{{"adId", nullptr}}, Channel::OPPO, "n", engine().resources());
  EXPECT_FALSE(n.adId.has_value());
}

TEST_F(VornRecordsTest, EveryShippedChannelDefinesTheGamesKeys) {
  for (Channel ch : {Channel::OPPO, Channel::VIVO, Channel::XIAOMI, Channel::HUAWEI, Channel::TOPON, Channel::P_233,
                     Channel::P_4399}) {
    log->clear();
    std::vector<AdData> records = loadChannelRecords(engine().resources(), ch);
    EXPECT_EQ(log->count(LogLevel::Warning), 0) << channelName(ch) << "\n" << log->dump();
    std::set<std::string> keys;
    for (const AdData& r : records) {
      EXPECT_EQ(r.channel, ch);
      EXPECT_NE(r.param, 0);
      keys.insert(r.showKey);
    }
    for (const char* k : {"ins", "video", "banner"}) EXPECT_TRUE(keys.count(k)) << channelName(ch) << " lacks " << k;
  }
  EXPECT_TRUE(loadChannelRecords(engine().resources(), Channel::NONE).empty());
}

}  // namespace
}  // namespace ts::test
