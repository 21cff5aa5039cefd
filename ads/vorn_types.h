/*
 * Gives the ad layer its numeric codes and the text for each of them. Every enumeration here is
 * paired with an EnumNames table that maps its members to their spelled names, and channelName
 * turns a channel into text through such a lookup. An enumeration and its table are separate lists
 * that the compiler does not compare, so a member added, renamed or removed in one has to be
 * changed in the other as well.
 */
#pragma once
// Enumerations of the ad layer, with their fixed integer values. Member names are also
// text: a channel's name forms its record folder ("Ad/Init/OPPO").

#include <string>
#include <utility>

#include "platform/core/reflect.h"

namespace ts {

// The names also stand in kChannels in app/cli.cpp, which decides what --channel accepts, so a new
// channel has to be added there too.
enum class Channel { NONE = 0, OPPO = 1, VIVO = 2, XIAOMI = 3, HUAWEI = 4, TOPON = 5, P_233 = 6, P_4399 = 7 };

// Numbered independently of ShowAdType, so a value must not be cast from one to the other: a
// rewarded video is 4 here but 7 there.
enum class InitAdType {
  initBanner = 0,
  initInterstitialAd = 1,
  initNativeBanner = 2,
  initNativeInterstitialAd = 3,
  initRewardVideo = 4,
  initNativePatch = 5,
  initNativeInterstitialTemplate = 6,
  initNativeBannerTemplate = 7,
  initIcon = 8,
  initFullVideo = 9,
  initInterstitialVideoAd = 10,
  initFallsBanner = 11,
  initFallsInterstitial = 12,
  initFallsRewardVideo = 13,
};

// Shows and closes share one numbering, and only the banner kinds and the native patch have a
// close. A close is not always its show plus one: showBanner 0 pairs with closeBanner 1, but
// showNativeBanner 2 pairs with closeNativeBanner 4. The splash ad has no member in InitAdType.
enum class ShowAdType {
  showBanner = 0,
  closeBanner = 1,
  showNativeBanner = 2,
  showNativeBannerTemplate = 3,
  closeNativeBanner = 4,
  closeNativeBannerTemplate = 5,
  showInterstitialAd = 6,
  showRewardVideo = 7,
  showNativeInterstitialAd = 8,
  showInterstitialVideoAd = 9,
  showSplashAd = 10,
  showNativePatch = 11,
  closeNativePatch = 12,
  showNativeInterstitialTemplate = 13,
  showIcon = 14,
  showFullVideo = 15,
  showFallsBanner = 16,
  closeFallsBanner = 17,
  showFallsInterstitial = 18,
  showFallsRewardVideo = 19,
};

// Each bottom position is the top one plus 3: TOP_RIGHT is 1 and BOTTOM_RIGHT is 4. The centre
// comes last in each group, not between left and right.
enum class AlignAdType { TOP_LEFT = 0, TOP_RIGHT = 1, TOP_CENTER = 2, BOTTOM_LEFT = 3, BOTTOM_RIGHT = 4, BOTTOM_CENTER = 5 };

template <>
struct EnumNames<Channel> {
  // A static constexpr member is implicitly inline, so several source files can include this
  // header without defining the table twice.
  static constexpr std::pair<const char*, Channel> members[] = {
      {"NONE", Channel::NONE},     {"OPPO", Channel::OPPO},     {"VIVO", Channel::VIVO},
      {"XIAOMI", Channel::XIAOMI}, {"HUAWEI", Channel::HUAWEI}, {"TOPON", Channel::TOPON},
      {"P_233", Channel::P_233},   {"P_4399", Channel::P_4399}};
};

template <>
struct EnumNames<InitAdType> {
  static constexpr std::pair<const char*, InitAdType> members[] = {
      {"initBanner", InitAdType::initBanner},
      {"initInterstitialAd", InitAdType::initInterstitialAd},
      {"initNativeBanner", InitAdType::initNativeBanner},
      {"initNativeInterstitialAd", InitAdType::initNativeInterstitialAd},
      {"initRewardVideo", InitAdType::initRewardVideo},
      {"initNativePatch", InitAdType::initNativePatch},
      {"initNativeInterstitialTemplate", InitAdType::initNativeInterstitialTemplate},
      {"initNativeBannerTemplate", InitAdType::initNativeBannerTemplate},
      {"initIcon", InitAdType::initIcon},
      {"initFullVideo", InitAdType::initFullVideo},
      {"initInterstitialVideoAd", InitAdType::initInterstitialVideoAd},
      {"initFallsBanner", InitAdType::initFallsBanner},
      {"initFallsInterstitial", InitAdType::initFallsInterstitial},
      {"initFallsRewardVideo", InitAdType::initFallsRewardVideo}};
};

template <>
struct EnumNames<ShowAdType> {
  // Holds shows and closes alike, in the order of their values.
  static constexpr std::pair<const char*, ShowAdType> members[] = {
      {"showBanner", ShowAdType::showBanner},
      {"closeBanner", ShowAdType::closeBanner},
      {"showNativeBanner", ShowAdType::showNativeBanner},
      {"showNativeBannerTemplate", ShowAdType::showNativeBannerTemplate},
      {"closeNativeBanner", ShowAdType::closeNativeBanner},
      {"closeNativeBannerTemplate", ShowAdType::closeNativeBannerTemplate},
      {"showInterstitialAd", ShowAdType::showInterstitialAd},
      {"showRewardVideo", ShowAdType::showRewardVideo},
      {"showNativeInterstitialAd", ShowAdType::showNativeInterstitialAd},
      {"showInterstitialVideoAd", ShowAdType::showInterstitialVideoAd},
      {"showSplashAd", ShowAdType::showSplashAd},
      {"showNativePatch", ShowAdType::showNativePatch},
      {"closeNativePatch", ShowAdType::closeNativePatch},
      {"showNativeInterstitialTemplate", ShowAdType::showNativeInterstitialTemplate},
      {"showIcon", ShowAdType::showIcon},
      {"showFullVideo", ShowAdType::showFullVideo},
      {"showFallsBanner", ShowAdType::showFallsBanner},
      {"closeFallsBanner", ShowAdType::closeFallsBanner},
      {"showFallsInterstitial", ShowAdType::showFallsInterstitial},
      {"showFallsRewardVideo", ShowAdType::showFallsRewardVideo}};
};

template <>
struct EnumNames<AlignAdType> {
  static constexpr std::pair<const char*, AlignAdType> members[] = {
      {"TOP_LEFT", AlignAdType::TOP_LEFT},       {"TOP_RIGHT", AlignAdType::TOP_RIGHT},
      {"TOP_CENTER", AlignAdType::TOP_CENTER},   {"BOTTOM_LEFT", AlignAdType::BOTTOM_LEFT},
      {"BOTTOM_RIGHT", AlignAdType::BOTTOM_RIGHT}, {"BOTTOM_CENTER", AlignAdType::BOTTOM_CENTER}};
};

// "OPPO"; "NONE" for values outside the enumeration.
inline std::string channelName(Channel c) {
  // Gives null for a value without a table entry, such as one cast from 9.
  const char* n = enumName(c);
  // Building a std::string from a null pointer is undefined, hence the fallback. Callers cannot
  // tell such a value from a real NONE by its text.
  return n ? n : "NONE";
}

}  // namespace ts
