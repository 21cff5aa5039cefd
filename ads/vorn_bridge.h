#pragma once
// VornBridge: the one place where the game talks to the channel's native ad SDK. Ad
// operations become method calls on the current activity; the SDK's answers arrive as
// native messages to the object "SDKManager" and are raised as typed events.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace ts {

class NativeActivity;

// A multicast event of handlers taking one string, raised in the order of subscription.
class VornEvent {
 public:
  using Handler = std::function<void(const std::string&)>;
  // Returns an id for remove.
  int add(Handler h);
  void remove(int id);
  void raise(const std::string& value) const;
  size_t size() const { return handlers_.size(); }

 private:
  std::vector<std::pair<int, Handler>> handlers_;
  int next_ = 1;
};

// The payload of every native message; missing or non-text members read as null.
struct CallBackInfo {
  std::optional<std::string> type;
  std::optional<std::string> param;
  std::optional<std::string> msg;
  // nullopt when the text is not a JSON object (nested deeper than kMaxJsonDepth counts
  // as not JSON); `error` then says why.
  static std::optional<CallBackInfo> parse(const std::string& text, std::string* error = nullptr);
};

// The unit IDs of a waterfall kind, as the native side hands them out.
struct WaterFallParam {
  std::optional<std::string> adid;
  std::optional<std::string> openid;
};

class VornBridge : public Component {
 public:
  bool isLoad = false;
  bool isRequestReward = false;  // a reward video was asked for and has not completed since
  bool isComplete = false;       // a reward video completed; the next banner close is swallowed

  VornEvent RewardCompleteCallBack;
  VornEvent RewardFailCallBack;
  VornEvent IsRewardAdAvaliable;
  VornEvent NativeBannerCloseCallBack;
  VornEvent NativeInterstitialCloseCallBack;
  VornEvent NativePatchCloseCallBack;
  VornEvent InterstitialCloseCallBack;
  VornEvent ShowToast;

  // The activity the calls go to; nullptr off a device.
  NativeActivity* activity() const { return activity_; }

  // ---- Outgoing (param is the unit number; limit is passed through) ----
  void InitBanner(const std::optional<std::string>& adId, const std::optional<std::string>& openId, int param, int limit);
  void ShowBanner(int param);
  void CloseBanner(int param);
  void InitInterstitialAd(const std::optional<std::string>& adId, const std::optional<std::string>& openId, int param,
                          int limit);
  void ShowInterstitialAd(int param);
  void InitRewardVideo(const std::optional<std::string>& adId, const std::optional<std::string>& openId, int param,
                       int limit);
  void ShowRewardVideo(int param);
  void InitNativeBanner(const std::optional<std::string>& adId, const std::optional<std::string>& openId, int param,
                        int limit);
  void ShowNativeBanner(int param);
  void CloseNativeBanner(int param);
  void InitNativeInterstitialAd(const std::optional<std::string>& adId, const std::optional<std::string>& openId,
                                int param, int limit);
  void ShowNativeInterstitialAd(int param);
  void CloseNativeInterstitialAd(int param);
  void InitNativePatch(const std::optional<std::string>& adId, const std::optional<std::string>& openId, int param,
                       int limit);
  void ShowNativePatch(int param);
  void CloseNativePatch(int param);
  void InitSpecAd(const std::optional<std::string>& adId, const std::optional<std::string>& openId, int param, int limit);
  void ShowSpecAd(int param);
  void InitFullVideo(const std::optional<std::string>& adId, const std::optional<std::string>& openId, int param,
                     int limit);
  void ShowFullVideo(int param);
  void InitFallsBanner(int param, int limit);
  void InitFallsInterstitial(int param, int limit);
  void InitFallsRewardVideo(int param, int limit);
  void ShowFallsBanner(int param);
  void CloseFallsBanner(int param);
  void ShowFallsInterstitial(int param);
  void ShowFallsRewardVideo(int param);
  // Waterfall kinds: 1 banner, 2 interstitial, 4 reward video.
  WaterFallParam getWaterFallSetting(int type);
  void OnQuitGame();
  void MoreGame();

  // ---- Incoming native messages (the text is a CallBackInfo as JSON) ----
  void onAdReady(std::string text);
  void onAdClose(std::string text);
  void onAdFailed(std::string text);
  void onAdComplete(std::string text);
  void onAdShow(std::string text);
  void onAdClick(std::string text);

  void onCreate() override;
  static void reflect(Reflect<VornBridge>& r);

 private:
  // The close callback of a banner, patch or interstitial kind; nothing for other kinds.
  void raiseClose(const CallBackInfo& info, const std::string& p) const;
  // The payload of a native message, or nullopt and a warning naming the handler.
  std::optional<CallBackInfo> decode(const char* handler, const std::string& text) const;
  void initCall(const char* method, const std::optional<std::string>& adId, const std::optional<std::string>& openId,
                int param, int limit);
  void intCall(const char* method, int value);
  NativeActivity* activity_ = nullptr;
};

}  // namespace ts
