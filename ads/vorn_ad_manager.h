#pragma once
// VornAdManager: turns the game's placement requests into native ad calls. It maps keys
// to the channel's configured units, applies the first-show lock, interval counters and
// cooldowns, freezes game time while a pausing interstitial is up, keeps the banner up,
// re-requests refreshing units, forwards the back key, and runs the game's callbacks when
// the native SDK reports completion or closing.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ads/vorn_config.h"
#include "ads/vorn_global.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/reflect.h"
#include "platform/core/routine.h"

namespace ts {

class VornBridge;

class VornAdManager : public Component {
 public:
  // ---- Settings and configuration ----
  Channel channel = Channel::NONE;
  bool isLoad = false;
  // Resource path of the settings record.
  std::string adEditor = "VornAdEditor";
  // Templates of the bridge and the overlay, by resource path.
  std::string bridgeTemplate = "VornAdBridge";
  std::string toolsTemplate = "VornTools";
  VornAdEditor adEditorRecord;
  bool isRefresh = false;
  float setBannerIntervalTime = 30;  // seconds
  bool isLog = false;

  // ---- Entries and pools ----
  std::vector<VornShowAD> showAdList;  // template entries, creation order; never changed
  std::vector<AdData> adParam;
  std::map<std::string, Ads> adInitPool;
  std::map<std::string, std::shared_ptr<VornShowAD>> adParamPool;  // runtime entry per key
  std::map<std::string, int32_t> intervalPool;
  std::map<std::string, float> CDTimePool;     // seconds left, never below 0
  std::map<std::string, float> adRefreshPool;  // seconds to the next re-request
  std::map<int32_t, VornAction> rewardCompleteDict;
  std::map<int32_t, VornAction> rewardFailDict;
  std::map<int32_t, bool> rewardReadyDict;
  std::map<int32_t, VornAction> interstitialCloseDict;
  std::map<int32_t, VornAction> interstitialClosePauseDict;
  std::map<int32_t, VornAction> nativeInterstitialCloseDict;
  std::map<int32_t, VornAction> nativeInterstitialClosePauseDict;
  float timer = 0;  // seconds since the last banner re-show check, unscaled
  std::pair<std::optional<std::string>, bool> showBannerAble{std::nullopt, false};
  std::shared_ptr<VornShowAD> bannerParam;
  std::vector<VornShowAD> sceneBanners;
  bool isPause = false;
  Ref<VornBridge> vornBridge;
  ObjectRef vornToolsObj;
  std::vector<std::string> msgArr;

  // The one manager of the run, or nullptr.
  static VornAdManager* Instance();

  // ---- Operations ----
  void ShowAD(const std::optional<std::string>& key, VornAction callBack = {}, VornAction failCallBack = {});
  // Banner visibility request (the write side of ShowBannerAble).
  void SetShowBannerAble(const std::optional<std::string>& key, bool show);
  bool IsRewardAdAvaliable(const std::string& key) const;
  void ShowToast(const std::string& msg);
  void ShowMoreGame();
  void ShowLog(const std::string& msg) const;
  // The first template entry of `key`, as a fresh copy.
  std::optional<VornShowAD> SearchAdParam(const std::string& key) const;

  // ---- Bridge event handlers (unit number as decimal text) ----
  void RewardVideo(const std::string& n);
  void RewardFailVideo(const std::string& n);
  void RewardIsReady(const std::string& n);
  void InterstitialClose(const std::string& n);
  void NativeInterstitialClose(std::string n);
  void NativeBannerClose(const std::string& n);
  void NativePatchClose(const std::string& n);

  void onCreate() override;
  void onFrame() override;
  void onDestroy() override;
  static void reflect(Reflect<VornAdManager>& r);

  // Decimal integer text to a unit number; nullopt for anything else.
  static std::optional<int32_t> parseUnit(const std::string& text);

 private:
  void InitAdParam();
  void InitAd(InitAdType adType, const std::optional<std::string>& adId, const std::string& openId, int32_t param,
              int32_t limit, const std::string& style);
  void CreateVornShowAD(const AdData& r, bool isClose);
  void ShowAdData(const std::string& key, VornAction callBack, VornAction failCallBack);
  void startDeferred(std::shared_ptr<VornShowAD> e, float delay, VornAction callBack, VornAction failCallBack);
  Routine DelayTimeAd(std::shared_ptr<VornShowAD> e, float delay, VornAction callBack, VornAction failCallBack);
  void RequestAd(const std::shared_ptr<VornShowAD>& e, int32_t param, VornAction callBack, VornAction failCallBack);
  void ShowRewardVideo(int32_t param, VornAction callBack, VornAction failCallBack, bool isFalls);
  VornAction makeResume(float timeScale);
  // Paused ads whose close has not been reported yet (their resume actions wait).
  int pausedAdsUp() const;
  void closeBannerInUse();
  void onSceneLoaded(const std::string& name);
  bool onDevice() const;
  void runCloseDicts(std::map<int32_t, VornAction>& closeDict, std::map<int32_t, VornAction>& pauseDict,
                     const std::string& n);

  int sceneListener_ = 0;
  float pauseReturnScale_ = 1.0f;  // the time scale from before the ad that froze the game
};

// Creates the manager once per run (later calls do nothing; resetAllSingles starts a new
// run for tests).
void VornInit(Engine& engine);

}  // namespace ts
