// The native ad bridge: outgoing calls by Java method name, incoming callbacks by code.

#include "ads/vorn_bridge.h"

#include "platform/core/engine.h"
#include "platform/core/json.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/interop/interop.h"

namespace ts {

// Carries ad requests to native code as named method calls and turns native JSON messages back
// into events. The outgoing methods are thin wrappers that mostly go through initCall and intCall,
// which drop the call when onCreate found no activity. Incoming handlers decode the text, pick a
// VornEvent by its type code and raise it with the unit number as text for the subscribers, such
// as the ad manager. isRequestReward and isComplete carry state between calls: the first lets a
// reward failure through, the second hides one banner close after a completed reward.
int VornEvent::add(Handler h) {
  handlers_.emplace_back(next_, std::move(h));
  return next_++;
}

// Ids come from a counter that only goes up, so an id already removed can't take out a newer
// handler; an unknown id does nothing.
void VornEvent::remove(int id) {
  for (auto it = handlers_.begin(); it != handlers_.end(); ++it)
    if (it->first == id) {
      handlers_.erase(it);
      return;
    }
}

// Handlers run in the order they were added. Because of the copy, one removed during the raise
// still runs this time, and one added waits for the next raise.
void VornEvent::raise(const std::string& value) const {
  // A handler may subscribe or unsubscribe while the event is raised.
  auto copy = handlers_;
  for (const auto& [id, h] : copy)
    if (h) h(value);
}

// Only text that isn't a JSON object fails. A member that is missing or not a string becomes
// nullopt, so {"type":40} parses but matches no code, while {"type":"40"} does.
std::optional<CallBackInfo> CallBackInfo::parse(const std::string& text, std::string* error) {
  std::string why;
  std::optional<Json> doc = parseJson(text, &why);
  if (!doc || !doc->is_object()) {
    if (error) *error = doc ? "not a JSON object" : why;
    return std::nullopt;
  }
  const Json& j = *doc;
  auto member = [&](const char* key) -> std::optional<std::string> {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  return CallBackInfo{member("type"), member("param"), member("msg")};
}

void VornBridge::onCreate() {
  // Native code addresses the bridge by this name.
  gameObject().setName("SDKManager");
  if (Interop* interop = findInterop(engine())) {
    activity_ = interop->activity();
    // The object name matches setName above and the handler names match the ops in reflect; keep
    // them in step when adding a handler.
    interop->acceptNative("SDKManager", {"onAdReady", "onAdClose", "onAdFailed", "onAdComplete", "onAdShow", "onAdClick"});
  }
  isLoad = true;
  engine().world().markSurviveSceneChange(&gameObject());
}

// Arguments go in the order ad id, open id, unit number, limit. Without an activity nothing is
// sent and the caller isn't told.
void VornBridge::initCall(const char* method, const std::optional<std::string>& adId,
                          const std::optional<std::string>& openId, int p, int limit) {
  if (activity_) activity_->call(method, {adId, openId, int32_t(p), int32_t(limit)});
}

void VornBridge::intCall(const char* method, int value) {
  if (activity_) activity_->call(method, {int32_t(value)});
}

void VornBridge::InitBanner(const std::optional<std::string>& a, const std::optional<std::string>& o, int p, int l) {
  initCall("initBanner", a, o, p, l);
}
void VornBridge::ShowBanner(int p) { intCall("showBanner", p); }
void VornBridge::CloseBanner(int p) { intCall("closeBanner", p); }
void VornBridge::InitInterstitialAd(const std::optional<std::string>& a, const std::optional<std::string>& o, int p,
                                    int l) {
  initCall("initInterstitialAd", a, o, p, l);
}
void VornBridge::ShowInterstitialAd(int p) { intCall("showInterstitialAd", p); }
void VornBridge::InitRewardVideo(const std::optional<std::string>& a, const std::optional<std::string>& o, int p,
                                 int l) {
  initCall("initRewardVideo", a, o, p, l);
}
void VornBridge::ShowRewardVideo(int p) {
  // onAdFailed reports a reward failure only while this is set, so one that arrives before any
  // request, such as during loading, stays silent.
  isRequestReward = true;
  intCall("showRewardVideo", p);
}
void VornBridge::InitNativeBanner(const std::optional<std::string>& a, const std::optional<std::string>& o, int p,
                                  int l) {
  initCall("initNativeBanner", a, o, p, l);
}
void VornBridge::ShowNativeBanner(int p) { intCall("showNativeBanner", p); }
void VornBridge::CloseNativeBanner(int p) { intCall("closeNativeBanner", p); }
void VornBridge::InitNativeInterstitialAd(const std::optional<std::string>& a, const std::optional<std::string>& o,
                                          int p, int l) {
  initCall("initNativeInterstitialAd", a, o, p, l);
}
void VornBridge::ShowNativeInterstitialAd(int p) { intCall("showNativeInterstitialAd", p); }
void VornBridge::CloseNativeInterstitialAd(int p) { intCall("closeNativeInterstitialAd", p); }
void VornBridge::InitNativePatch(const std::optional<std::string>& a, const std::optional<std::string>& o, int p,
                                 int l) {
  initCall("initNativePatch", a, o, p, l);
}
void VornBridge::ShowNativePatch(int p) { intCall("showNativePatch", p); }
void VornBridge::CloseNativePatch(int p) { intCall("closeNativePatch", p); }
void VornBridge::InitSpecAd(const std::optional<std::string>& a, const std::optional<std::string>& o, int p, int l) {
  initCall("initSpecAd", a, o, p, l);
}
void VornBridge::ShowSpecAd(int p) { intCall("showSpecAd", p); }
void VornBridge::InitFullVideo(const std::optional<std::string>& a, const std::optional<std::string>& o, int p,
                               int l) {
  initCall("initFullVideo", a, o, p, l);
}
void VornBridge::ShowFullVideo(int p) { intCall("showFullVideo", p); }

// Asks native code twice, with 0 for the ad id and 1 for the open id. The callers pass type 1 for
// a banner, 2 for an interstitial and 4 for a reward video.
WaterFallParam VornBridge::getWaterFallSetting(int type) {
  WaterFallParam out;
  if (!activity_) return out;
  out.adid = activity_->callString("getWaterFallSetting", {int32_t(0), int32_t(type)});
  out.openid = activity_->callString("getWaterFallSetting", {int32_t(1), int32_t(type)});
  return out;
}

void VornBridge::InitFallsBanner(int p, int l) {
  WaterFallParam s = getWaterFallSetting(1);
  initCall("initWaterFallBannerAd", s.adid, s.openid, p, l);
}
void VornBridge::InitFallsInterstitial(int p, int l) {
  WaterFallParam s = getWaterFallSetting(2);
  initCall("initWaterFallInterstitialAd", s.adid, s.openid, p, l);
}
void VornBridge::InitFallsRewardVideo(int p, int l) {
  WaterFallParam s = getWaterFallSetting(4);
  initCall("initWaterFallRewardAd", s.adid, s.openid, p, l);
}
void VornBridge::ShowFallsBanner(int p) { intCall("showWaterFallBannerAd", p); }
void VornBridge::CloseFallsBanner(int p) {
  Log::info("关闭banner");
  intCall("closeWaterFallBannerAd", p);
}
void VornBridge::ShowFallsInterstitial(int p) { intCall("showWaterFallInterstitialAd", p); }
void VornBridge::ShowFallsRewardVideo(int p) { intCall("showWaterFallRewardAd", p); }
void VornBridge::OnQuitGame() {
  if (activity_) activity_->call("onQuitGame", {});
}
void VornBridge::MoreGame() { intCall("jump", 3); }

// ---- Incoming ----

std::optional<CallBackInfo> VornBridge::decode(const char* handler, const std::string& text) const {
  std::string why;
  auto info = CallBackInfo::parse(text, &why);
  // Native code is outside the game: a message it got wrong is set aside, not acted on.
  if (!info) Log::warn("ad bridge: native message \"", handler, "\" (", text.size(), " bytes) set aside: ", why);
  return info;
}

namespace {
bool is(const CallBackInfo& info, const char* code) { return info.type && *info.type == code; }
// An absent param becomes empty text, which the manager's parseUnit rejects, so the event has no
// effect there.
std::string paramOf(const CallBackInfo& info) { return info.param.value_or(""); }
}  // namespace

void VornBridge::onAdReady(std::string text) {
  auto info = decode("onAdReady", text);
  if (!info) return;
  if (is(*info, "40")) IsRewardAdAvaliable.raise(paramOf(*info));
}

// Shared by onAdClose and onAdFailed, so an interstitial that fails also ends its pause. Type "30"
// with param "5" reaches InterstitialClose as "5", which runs the actions waiting for unit 5. A
// type not listed here is dropped.
void VornBridge::raiseClose(const CallBackInfo& info, const std::string& p) const {
  if (is(info, "60")) NativeBannerCloseCallBack.raise(p);
  else if (is(info, "80")) NativePatchCloseCallBack.raise(p);
  else if (is(info, "61")) NativeInterstitialCloseCallBack.raise(p);
  else if (is(info, "30")) InterstitialCloseCallBack.raise(p);
}

void VornBridge::onAdClose(std::string text) {
  auto info = decode("onAdClose", text);
  if (!info) return;
  // The native banner closes once after a reward video; that close is not reported.
  if (is(*info, "60") && isComplete) {
    // One completion hides one close: after a reward the first "60" stops here and clears the
    // flag, and the next "60" reaches raiseClose.
    isComplete = false;
    return;
  }
  raiseClose(*info, paramOf(*info));
}

void VornBridge::onAdFailed(std::string text) {
  auto info = decode("onAdFailed", text);
  if (!info) return;
  const std::string p = paramOf(*info);
  if (is(*info, "40") || is(*info, "140")) {
    if (!isRequestReward) return;
    // The player sees the toast before the game's fail callback runs; any system language but
    // English gets the Chinese text.
    ShowToast.raise(engine().application().systemLanguage() == "English" ? "Advertisement request failed"
                                                                         : "广告加载失败");
    RewardFailCallBack.raise(p);
    return;
  }
  // A failed banner, patch or interstitial counts as closed.
  raiseClose(*info, p);
}

void VornBridge::onAdComplete(std::string text) {
  auto info = decode("onAdComplete", text);
  if (!info) return;
  if (is(*info, "40") || is(*info, "140")) {
    // isComplete arms the skip in onAdClose. Both flags change before the raise, so if a
    // subscriber asks for another video at once, its isRequestReward isn't cleared afterwards.
    isComplete = true;
    isRequestReward = false;
    RewardCompleteCallBack.raise(paramOf(*info));
  }
}

void VornBridge::onAdShow(std::string) {}
void VornBridge::onAdClick(std::string) {}

void VornBridge::reflect(Reflect<VornBridge>& r) {
  // Handlers are looked up by these names, so renaming one here means renaming it in onCreate's
  // list too.
  r.op("onAdReady", &VornBridge::onAdReady)
      .op("onAdClose", &VornBridge::onAdClose)
      .op("onAdFailed", &VornBridge::onAdFailed)
      .op("onAdComplete", &VornBridge::onAdComplete)
      .op("onAdShow", &VornBridge::onAdShow)
      .op("onAdClick", &VornBridge::onAdClick);
}

}  // namespace ts
