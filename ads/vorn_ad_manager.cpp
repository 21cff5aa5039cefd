// The ad scheduling manager: placement keys -> rules -> native calls -> game callbacks.

#include "ads/vorn_ad_manager.h"

#include <charconv>
#include <limits>
#include <sstream>

#include "ads/vorn_bridge.h"
#include "ads/vorn_test_ads.h"
#include "ads/vorn_tools.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/resources.h"
#include "platform/core/scene_manager.h"
#include "platform/core/single.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/interop/interop.h"

namespace ts {

namespace {
// Takes an ad request from a placement key to a native call and brings the native answer back to
// the game's callback. onCreate loads the channel's records and InitAdParam turns them into
// template entries. A request copies its entry into adParamPool, passes the first-show lock and
// interval count in ShowAdData, waits in DelayTimeAd, then meets the cooldown and pause in
// RequestAd. Callbacks wait in dictionaries keyed by unit number until a bridge event names that
// unit. onFrame advances the timers in unscaled time, so they keep running while an ad holds the
// game at 0.
Single<VornAdManager> gManager{"VornAdManager"};
// VornInit has run in this run (a fresh run, resetAllSingles, empties it).
struct VornInitRun {};
Single<VornInitRun> gInitRun{"VornInit"};

// Counters step by one from designer values; entries made in code are not range-checked
// like the records, so the steps saturate instead of overflowing.
int32_t minusOne(int32_t v) { return v == std::numeric_limits<int32_t>::min() ? v : v - 1; }

std::string secondsText(float s) {
  std::ostringstream o;
  o << s;
  return o.str();
}
}  // namespace

VornAdManager* VornAdManager::Instance() { return gManager.get(); }

void VornInit(Engine& engine) {
  if (gInitRun.peek()) return;
  // The mark is set before the template loads, so a missing template is reported once and later
  // calls don't try again.
  gInitRun.get();
  auto tpl = engine.resources().loadTemplate("VornAdMananger");
  if (!tpl) {
    Log::error("ad layer: template \"VornAdMananger\" is missing; ads are off for this run");
    return;
  }
  GameObject* o = engine.world().instantiate(*tpl);
  if (o) o->setName("VornAdMananger");
}

// The whole text has to be one decimal int32: "12" gives 12 and "-7" gives -7, while " 12", "+12",
// "12x" and "2147483648" give nullopt. from_chars stops at the first character it can't use, so
// comparing ptr with the end is what rejects "12x".
std::optional<int32_t> VornAdManager::parseUnit(const std::string& text) {
  int32_t v = 0;
  const char* b = text.data();
  const char* e = b + text.size();
  if (b == e) return std::nullopt;
  auto [ptr, ec] = std::from_chars(b, e, v, 10);
  if (ec != std::errc() || ptr != e) return std::nullopt;
  return v;
}

void VornAdManager::ShowLog(const std::string& msg) const {
  if (isLog) Log::info("vorn:::", msg);
}

bool VornAdManager::onDevice() const {
  VornBridge* b = vornBridge.get();
  return b && b->activity() != nullptr;
}

// ---- Creation ----

void VornAdManager::onCreate() {
  // VornInit makes one per run; a copy made some other way must not take over its pools.
  if (!gManager.claimOrDestroy(this)) return;
  isLoad = true;
  World& world = engine().world();
  world.markSurviveSceneChange(&gameObject());

  adEditorRecord = loadAdEditor(engine().resources(), adEditor);
  // The build's --channel option wins over the record.
  const Json& launch = engine().config().launch;
  // An unknown name only warns and leaves the record's channel in force. The override has to come
  // before the copy into channel below, because InitAdParam loads its records by that member.
  if (launch.is_object() && launch.contains("channel") && launch["channel"].is_string()) {
    const std::string name = launch["channel"].get<std::string>();
    if (auto c = enumFromName<Channel>(name)) adEditorRecord.channel = *c;
    else Log::warn("--channel \"", name, "\" is not a channel (NONE, OPPO, VIVO, XIAOMI, HUAWEI, TOPON, P_233, P_4399); using ",
                   channelName(adEditorRecord.channel));
  }
  channel = adEditorRecord.channel;
  isRefresh = adEditorRecord.isRefresh;
  setBannerIntervalTime = adEditorRecord.setBannerIntervalTime;
  isLog = adEditorRecord.isLog;

  if (auto tpl = engine().resources().loadTemplate(bridgeTemplate)) {
    if (GameObject* b = world.instantiate(*tpl)) vornBridge = b->getComponent<VornBridge>();
  }
  VornBridge* bridge = vornBridge.get();
  if (!bridge) Log::error("ad layer: template \"", bridgeTemplate, "\" gave no VornBridge; native ads are off");
  else bridge->ShowToast.add([this](const std::string& msg) { ShowToast(msg); });

  if (auto tpl = engine().resources().loadTemplate(toolsTemplate)) vornToolsObj = world.instantiate(*tpl);
  if (GameObject* t = vornToolsObj.get())
    if (auto* tools = t->getComponent<VornTools>())
      for (const std::string& msg : msgArr) tools->ShowToast(msg, 70);

  if (bridge) {
    // Subscribing comes before InitAdParam, so an event raised as soon as a unit is initialised
    // already finds its handler.
    bridge->RewardCompleteCallBack.add([this](const std::string& n) { RewardVideo(n); });
    bridge->RewardFailCallBack.add([this](const std::string& n) { RewardFailVideo(n); });
    bridge->NativeInterstitialCloseCallBack.add([this](const std::string& n) { NativeInterstitialClose(n); });
    bridge->NativeBannerCloseCallBack.add([this](const std::string& n) { NativeBannerClose(n); });
    bridge->NativePatchCloseCallBack.add([this](const std::string& n) { NativePatchClose(n); });
    bridge->InterstitialCloseCallBack.add([this](const std::string& n) { InterstitialClose(n); });
    bridge->IsRewardAdAvaliable.add([this](const std::string& n) { RewardIsReady(n); });
  }

  InitAdParam();
  sceneListener_ = engine().scenes().addSceneLoadedListener(
      [this](const std::string& name, int) { onSceneLoaded(name); });
}

void VornAdManager::onDestroy() {
  // The listener captures this, so it has to go before the component does. An id of 0 means
  // onCreate didn't get as far as adding one, as with a rejected duplicate.
  if (sceneListener_) engine().scenes().removeSceneLoadedListener(sceneListener_);
  sceneListener_ = 0;
  gManager.release(this);
}

void VornAdManager::InitAdParam() {
  ShowLog("current channel:" + channelName(channel));
  adParam = loadChannelRecords(engine().resources(), channel);
  for (AdData& r : adParam) {
    if (!r.adId) ShowLog("error adid is null");
    const std::string id = r.adId.value_or("");
    const bool falls = r.adType == InitAdType::initFallsBanner || r.adType == InitAdType::initFallsInterstitial ||
                       r.adType == InitAdType::initFallsRewardVideo;
    // Records with the same ad id, type and open id are initialised once and share the first one's
    // number. If the first has param 3 and the second 7, the second is rewritten to 3 and both
    // keys request unit 3. The falls kinds pass no id from the record, so each is initialised with
    // its own number.
    auto it = adInitPool.find(id);
    if (falls || it == adInitPool.end() || it->second.adType != r.adType || it->second.openId != r.openId) {
      InitAd(r.adType, r.adId, r.openId, r.param, r.limit, r.style);
    } else {
      // The same native unit as an earlier record: share its number.
      r.param = it->second.param;
    }
    // Entries are built after param is settled, so they carry the shared number. The close entry
    // goes in first and SearchAdParam takes the first match, so a record using one key for both
    // resolves to the close.
    if (!r.closeKey.empty()) CreateVornShowAD(r, true);
    if (!r.showKey.empty()) CreateVornShowAD(r, false);
  }
}

void VornAdManager::InitAd(InitAdType adType, const std::optional<std::string>& adId, const std::string& openId,
                           int32_t param, int32_t limit, const std::string& style) {
  adInitPool[adId.value_or("")] = Ads{param, adType, openId};
  VornBridge* b = vornBridge.get();
  if (!b) return;
  const std::string id = adId.value_or("");
  const bool p4399 = channel == Channel::P_4399;
  // The native ad kind is packed into the id text. With style "2" and id "abc", a native banner is
  // sent as "NativeBanner2_abc", a native interstitial as "NativeStyle2_abc", a template kind as
  // "templet_abc" and an interstitial video as "video_abc". Channel P_4399 gets the plain id for
  // the template kinds.
  switch (adType) {
    case InitAdType::initBanner: b->InitBanner(adId, openId, param, limit); break;
    case InitAdType::initInterstitialAd: b->InitInterstitialAd(adId, openId, param, limit); break;
    case InitAdType::initNativeBanner: b->InitNativeBanner("NativeBanner" + style + "_" + id, openId, param, limit); break;
    case InitAdType::initNativeInterstitialAd:
      b->InitNativeInterstitialAd("NativeStyle" + style + "_" + id, openId, param, limit);
      break;
    case InitAdType::initRewardVideo: b->InitRewardVideo(adId, openId, param, limit); break;
    case InitAdType::initNativePatch: b->InitNativePatch("NativePatch" + style + "_" + id, openId, param, limit); break;
    case InitAdType::initNativeInterstitialTemplate:
      b->InitNativeInterstitialAd(p4399 ? adId : std::optional<std::string>("templet_" + id), openId, param, limit);
      break;
    case InitAdType::initNativeBannerTemplate:
      b->InitNativeBanner(p4399 ? adId : std::optional<std::string>("templet_" + id), openId, param, limit);
      break;
    case InitAdType::initIcon: b->InitSpecAd(adId, openId, param, limit); break;
    case InitAdType::initFullVideo: break;
    case InitAdType::initInterstitialVideoAd: b->InitInterstitialAd("video_" + id, openId, param, limit); break;
    case InitAdType::initFallsBanner: b->InitFallsBanner(param, limit); break;
    case InitAdType::initFallsInterstitial: b->InitFallsInterstitial(param, limit); break;
    case InitAdType::initFallsRewardVideo: b->InitFallsRewardVideo(param, limit); break;
  }
}

void VornAdManager::CreateVornShowAD(const AdData& r, bool isClose) {
  VornShowAD e = createVornShowAD(r, isClose);
  showAdList.push_back(e);
  if (!isClose && e.isBannerRefreshForScene) sceneBanners.push_back(e);
}

// With duplicate keys the first entry in creation order wins. Returning a copy lets callers change
// flags such as isCD without touching showAdList.
std::optional<VornShowAD> VornAdManager::SearchAdParam(const std::string& key) const {
  for (const VornShowAD& e : showAdList)
    if (e.key == key) return copyVornShowAD(e);
  return std::nullopt;
}

// ---- Requests ----

void VornAdManager::ShowAD(const std::optional<std::string>& key, VornAction callBack, VornAction failCallBack) {
  // On channel NONE the game goes on as if the ad had finished: the callback runs at once, inside
  // this call, whatever the key. On other channels it waits for a bridge event, and a refused
  // request runs neither callback.
  if (channel == Channel::NONE) {
    if (callBack) callBack();
    return;
  }
  if (!key) {
    ShowLog("error!!!!! advertisement request fail");
    return;
  }
  ShowAdData(*key, std::move(callBack), std::move(failCallBack));
}

// The first request for a key copies its template into adParamPool and later ones reuse that
// object, so changes to isFirst, isInterval and isCD last from one request to the next. Close
// entries skip the lock, the interval count and the delay.
void VornAdManager::ShowAdData(const std::string& key, VornAction callBack, VornAction failCallBack) {
  std::shared_ptr<VornShowAD> e;
  if (auto it = adParamPool.find(key); it != adParamPool.end()) {
    e = it->second;
    if (!e) return;
  } else {
    auto found = SearchAdParam(key);
    if (!found) {
      ShowLog("error!!!!! the key is null");
      return;
    }
    e = std::make_shared<VornShowAD>(*found);
    adParamPool[key] = e;
  }
  if (e->isClose) {
    startDeferred(e, 0, std::move(callBack), std::move(failCallBack));
    return;
  }
  // The refresh timer starts with the first request, even one the lock below turns away, and a
  // running timer isn't restarted. onFrame comes back through ShowAdData when it runs out, so
  // refreshes also use up the interval count.
  if (e->isRefresh && !adRefreshPool.count(key)) adRefreshPool[key] = float(e->refreshTime);
  // The first request only opens the lock and shows nothing, but it counts as one step. With
  // interval 2 it stores 1, the second request lowers that to 0, and the third shows and stores 2
  // again, so requests 3, 6 and 9 get through. A cooldown starts here too, so the first show has
  // to wait out CDTime.
  if (!e->isFirst) {
    ShowLog("lock for first");
    e->isFirst = true;
    if (e->isInterval) {
      ShowLog("lock!!! , number of intervals - 1.");
      if (!intervalPool.count(key)) intervalPool[key] = minusOne(e->interval);
    }
    if (e->isCD) {
      ShowLog("lock!!!，open timekeeper");
      CDTimePool[e->key] = float(e->CDTime);
    }
    return;
  }
  const float delay = e->isDealyTime ? float(e->delayTime) : 0.0f;
  if (e->isInterval) {
    // A key with no count yet, as when isFirst was already set, shows at once and starts counting
    // afterwards.
    if (auto it = intervalPool.find(key); it != intervalPool.end()) {
      if (it->second != 0) {
        ShowLog("lock!!! , number of intervals - 1.");
        it->second = minusOne(it->second);
        return;
      }
      ShowLog("unlock!!! , show advertisement.");
      // stopInterval makes the count a one-time gate: later requests skip this block and depend
      // only on delay and cooldown.
      if (e->stopInterval) e->isInterval = false;
    }
    startDeferred(e, delay, std::move(callBack), std::move(failCallBack));
    // The count restarts when the request is scheduled, before RequestAd tests the cooldown, so a
    // request the cooldown refuses has still spent its turn.
    intervalPool[key] = e->interval;
    return;
  }
  startDeferred(e, delay, std::move(callBack), std::move(failCallBack));
}

void VornAdManager::startDeferred(std::shared_ptr<VornShowAD> e, float delay, VornAction callBack,
                                  VornAction failCallBack) {
  startRoutine(DelayTimeAd(std::move(e), delay, std::move(callBack), std::move(failCallBack)));
}

// The parameters are by value because the coroutine frame has to keep them across the wait;
// references to the caller's arguments could dangle. The entry itself is shared, so RequestAd sees
// changes made to it meanwhile.
Routine VornAdManager::DelayTimeAd(std::shared_ptr<VornShowAD> e, float delay, VornAction callBack,
                                   VornAction failCallBack) {
  // Always through a wait, so a request never runs inside the caller's call.
  co_await WaitSeconds{delay};
  const int32_t p = e ? e->param : 0;
  RequestAd(e, p, std::move(callBack), std::move(failCallBack));
}

VornAction VornAdManager::makeResume(float timeScale) {
  Ref<VornAdManager> self(this);
  return [self, timeScale] {
    VornAdManager* m = self.get();
    if (!m) return;
    // Another paused ad still up keeps the game frozen until its own close.
    if (m->pausedAdsUp() > 0) return;
    m->isPause = false;
    m->engine().time().setTimeScale(timeScale);
    m->ShowLog("game resum : timeScale = " + secondsText(timeScale));
  };
}

void VornAdManager::RequestAd(const std::shared_ptr<VornShowAD>& e, int32_t param, VornAction callBack,
                              VornAction failCallBack) {
  if (!e) {
    ShowLog("error !!!!!! request losed");
    return;
  }
  VornAction resume;
  if (!e->isClose) {
    // The cooldown is tested after the delay, so of two requests for one key waiting together, the
    // first starts the timer and the second finds it running. With CDTime 30, a request 10 seconds
    // after a show is refused with 20 left, and its callbacks are dropped.
    if (e->isCD) {
      auto it = CDTimePool.find(e->key);
      if (it != CDTimePool.end() && it->second > 0) {
        ShowLog("存在间隔剩余间隔" + secondsText(it->second) + "秒");
        return;
      }
      ShowLog("无间隔 ，弹出 ，开始计时");
      const bool existed = it != CDTimePool.end();
      CDTimePool[e->key] = float(e->CDTime);
      // existed tells whether this show followed an earlier timer. If so, stopCDTime ends the
      // cooldown for good; if this show created the timer, isCD stays on for one more round.
      if (existed && e->stopCDTime) e->isCD = false;
    }
    // Only the interstitial kinds report a close that can end a pause; a pause on any other
    // kind would freeze the game for good, so it is refused.
    const bool closes = e->showAdType == ShowAdType::showInterstitialAd ||
                        e->showAdType == ShowAdType::showInterstitialVideoAd ||
                        e->showAdType == ShowAdType::showNativeInterstitialAd ||
                        e->showAdType == ShowAdType::showNativeInterstitialTemplate;
    if (e->isPause && !closes) {
      Log::warn("ad entry \"", e->key, "\": isPause works only on interstitials, not on ",
                enumName(e->showAdType) ? enumName(e->showAdType) : "?", "; the game keeps running");
    } else if (e->isPause) {
      // While an ad already holds the game at 0, the scale to go back to is the one from
      // before that ad, not the 0 it set.
      const float t = isPause ? pauseReturnScale_ : engine().time().timeScale();
      // Ad A opens at scale 1 and stores 1. Ad B opens while A is up and takes the stored 1, since
      // the engine now reads 0. When A closes, its resume action sees B still waiting and leaves
      // the game frozen; B's close then restores 1.
      pauseReturnScale_ = t;
      isPause = true;
      ShowLog("game pause");
      resume = makeResume(t);
      // Held at 0 from here on; the frame step keeps it there until the close.
      engine().time().setTimeScale(0.0f);
    }
  }
  // Lets one entry, such as a banner's close, stop the refresh timer of another key. It comes
  // before the bridge check, so the timer ends even without a bridge.
  if (e->isRemoveKey) adRefreshPool.erase(e->removeKey);
  VornBridge* b = vornBridge.get();
  if (!b) return;
  const bool show = !e->isClose;
  switch (e->showAdType) {
    case ShowAdType::showBanner: b->ShowBanner(param); break;
    case ShowAdType::closeBanner: b->CloseBanner(param); break;
    case ShowAdType::showNativeBanner:
    case ShowAdType::showNativeBannerTemplate: b->ShowNativeBanner(param); break;
    case ShowAdType::closeNativeBanner:
    case ShowAdType::closeNativeBannerTemplate: b->CloseNativeBanner(param); break;
    case ShowAdType::showInterstitialAd:
    case ShowAdType::showInterstitialVideoAd:
      if (!show) break;
      // Both actions are stored before the native call, so a close reported during that call finds
      // them. A newer request on the same unit replaces what was waiting. resume is empty for an
      // ad that doesn't pause the game.
      interstitialCloseDict[param] = std::move(callBack);
      interstitialClosePauseDict[param] = std::move(resume);
      b->ShowInterstitialAd(param);
      break;
    case ShowAdType::showNativeInterstitialAd:
    case ShowAdType::showNativeInterstitialTemplate:
      if (!show) break;
      nativeInterstitialCloseDict[param] = std::move(callBack);
      nativeInterstitialClosePauseDict[param] = std::move(resume);
      b->ShowNativeInterstitialAd(param);
      break;
    case ShowAdType::showRewardVideo:
      if (show) ShowRewardVideo(param, std::move(callBack), std::move(failCallBack), false);
      break;
    case ShowAdType::showFallsRewardVideo: ShowRewardVideo(param, std::move(callBack), std::move(failCallBack), true); break;
    case ShowAdType::showFullVideo:
      if (show) b->ShowFullVideo(param);
      break;
    case ShowAdType::showSplashAd: break;
    case ShowAdType::showNativePatch: b->ShowNativePatch(param); break;
    case ShowAdType::closeNativePatch: b->CloseNativePatch(param); break;
    case ShowAdType::showIcon: b->ShowSpecAd(param); break;
    case ShowAdType::showFallsBanner: b->ShowFallsBanner(param); break;
    case ShowAdType::closeFallsBanner: b->CloseFallsBanner(param); break;
    case ShowAdType::showFallsInterstitial: b->ShowFallsInterstitial(param); break;
  }
}

// The newest request owns the unit: a second one for unit 5 replaces both actions of the first,
// even with empty ones.
void VornAdManager::ShowRewardVideo(int32_t param, VornAction callBack, VornAction failCallBack, bool isFalls) {
  if (VornBridge* b = vornBridge.get()) {
    if (isFalls) b->ShowFallsRewardVideo(param);
    else b->ShowRewardVideo(param);
  }
  rewardCompleteDict[param] = std::move(callBack);
  rewardFailDict[param] = std::move(failCallBack);
}

// ---- Banner ----

void VornAdManager::SetShowBannerAble(const std::optional<std::string>& key, bool show) {
  showBannerAble = {key, show};
  if (!isRefresh || !key) return;
  auto tpl = SearchAdParam(*key);
  if (!tpl) return;
  if (show) {
    timer = 0;
    // The banner in use is closed before the next is requested. bannerParam is a copy of its own,
    // apart from adParamPool, and going straight to RequestAd skips the first-show lock, interval
    // count and delay. The cooldown still applies, with its timer shared by key.
    if (bannerParam) closeBannerInUse();
    bannerParam = std::make_shared<VornShowAD>(*tpl);
    RequestAd(bannerParam, bannerParam->param, {}, {});
  } else if (bannerParam) {
    // bannerParam stays set after hiding; the false in showBannerAble is what keeps onFrame from
    // showing it again.
    closeBannerInUse();
  }
}

void VornAdManager::closeBannerInUse() {
  if (!bannerParam) return;
  if (onDevice()) {
    VornBridge* b = vornBridge.get();
    switch (bannerParam->showAdType) {
      case ShowAdType::showNativeBanner: b->CloseNativeBanner(bannerParam->param); break;
      case ShowAdType::showFallsBanner: b->CloseFallsBanner(bannerParam->param); break;
      default: b->CloseBanner(bannerParam->param); break;
    }
    return;
  }
  // Off the device the test ads get one message, whatever the banner's kind.
  if (VornTestAds* test = VornTestAds::Instance()) test->gameObject().sendMessage("CloseNativeBanner");
}

void VornAdManager::onSceneLoaded(const std::string& name) {
  if (!isRefresh) return;
  const std::vector<VornShowAD> list = sceneBanners;  // a request may not change it, but stay safe
  for (const VornShowAD& e : list)
    if (e.sceneName == name) SetShowBannerAble(e.key, true);
}

// ---- Frame ----

void VornAdManager::onFrame() {
  const float dt = engine().time().unscaledDeltaTime();
  for (auto& [key, t] : CDTimePool) {
    t -= dt;
    if (t <= 0) t = 0;
  }
  // If game code sets its own time scale while an ad is up, this puts it back to 0 until the
  // resume action clears isPause.
  if (isPause && engine().time().timeScale() != 0.0f) engine().time().setTimeScale(0.0f);

  // The keys are copied first because RequestAd can erase a removeKey from adRefreshPool. Each key
  // is looked up again for the same reason, and one that has gone is skipped.
  std::vector<std::string> keys;
  for (const auto& [key, t] : adRefreshPool) keys.push_back(key);
  for (const std::string& key : keys) {
    auto it = adRefreshPool.find(key);
    if (it == adRefreshPool.end()) continue;
    it->second -= dt;
    if (it->second > 0) continue;
    auto tpl = SearchAdParam(key);
    it->second = tpl ? float(tpl->refreshTime) : 0.0f;
    if (channel != Channel::NONE) ShowAdData(key, {}, {});
  }

  if (Input* in = engine().system<Input>())
    if (in->keyDown(Key::Backspace) || in->keyDown(Key::Escape))
      if (VornBridge* b = vornBridge.get()) b->OnQuitGame();

  timer += dt;
  if (isRefresh && timer >= setBannerIntervalTime) {
    timer = 0;
    if (showBannerAble.second && bannerParam) RequestAd(bannerParam, bannerParam->param, {}, {});
  }
}

// ---- Bridge events ----

void VornAdManager::RewardVideo(const std::string& n) {
  auto p = parseUnit(n);
  if (!p) return;
  auto it = rewardCompleteDict.find(*p);
  if (it == rewardCompleteDict.end()) return;
  // Copied and erased before it runs, so a repeated completion for the unit finds nothing and the
  // reward is granted once. Erasing afterwards could also drop a new action stored under the same
  // unit by the callback.
  VornAction a = it->second;
  if (!a) return;  // an entry whose action is none stays
  rewardCompleteDict.erase(it);
  a();
}

void VornAdManager::RewardFailVideo(const std::string& n) {
  auto p = parseUnit(n);
  if (!p) return;
  auto it = rewardFailDict.find(*p);
  if (it == rewardFailDict.end() || !it->second) return;
  VornAction a = it->second;
  rewardFailDict.erase(it);
  rewardReadyDict[*p] = false;
  a();
}

void VornAdManager::RewardIsReady(const std::string& n) {
  if (auto p = parseUnit(n)) rewardReadyDict[*p] = true;
}

// Ends one ad by unit number: for "5" it takes entry 5 out of closeDict and runs it, then does the
// same in pauseDict. The resume action has to be erased before it runs, since pausedAdsUp counts
// those still stored and would otherwise count this ad and keep the game frozen. Text that
// parseUnit rejects changes nothing.
void VornAdManager::runCloseDicts(std::map<int32_t, VornAction>& closeDict, std::map<int32_t, VornAction>& pauseDict,
                                  const std::string& n) {
  auto p = parseUnit(n);
  if (!p) return;
  // The game's callback first, then the time scale comes back.
  if (auto it = closeDict.find(*p); it != closeDict.end() && it->second) {
    VornAction a = it->second;
    closeDict.erase(it);
    a();
  }
  if (auto it = pauseDict.find(*p); it != pauseDict.end() && it->second) {
    VornAction a = it->second;
    pauseDict.erase(it);
    a();
  }
}

// Empty actions don't count, since an interstitial that doesn't pause leaves one too. Ordinary and
// native interstitials are added together, because either kind can hold the pause.
int VornAdManager::pausedAdsUp() const {
  int n = 0;
  for (const auto* dict : {&interstitialClosePauseDict, &nativeInterstitialClosePauseDict})
    for (const auto& [unit, resume] : *dict) n += resume ? 1 : 0;
  return n;
}

// The two interstitial kinds keep separate dictionaries, so closing native unit 4 can't run the
// callback of ordinary unit 4.
void VornAdManager::InterstitialClose(const std::string& n) {
  runCloseDicts(interstitialCloseDict, interstitialClosePauseDict, n);
}
void VornAdManager::NativeInterstitialClose(std::string n) {
  runCloseDicts(nativeInterstitialCloseDict, nativeInterstitialClosePauseDict, n);
}
void VornAdManager::NativeBannerClose(const std::string&) {}
void VornAdManager::NativePatchClose(const std::string&) {}

// Readiness belongs to the unit, not the key, so two keys sharing a unit get the same answer. An
// unknown key, or a unit not yet reported, counts as not ready.
bool VornAdManager::IsRewardAdAvaliable(const std::string& key) const {
  auto e = SearchAdParam(key);
  if (!e) return false;
  auto it = rewardReadyDict.find(e->param);
  return it != rewardReadyDict.end() && it->second;
}

void VornAdManager::ShowToast(const std::string& msg) {
  GameObject* t = vornToolsObj.get();
  VornTools* tools = t ? t->getComponent<VornTools>() : nullptr;
  if (!tools) {
    msgArr.push_back(msg);
    return;
  }
  tools->ShowToast(msg, 70);
}

void VornAdManager::ShowMoreGame() {
  if (VornBridge* b = vornBridge.get()) b->MoreGame();
}

void VornAdManager::reflect(Reflect<VornAdManager>& r) {
  r.field("adEditor", &VornAdManager::adEditor)
      .field("bridgeTemplate", &VornAdManager::bridgeTemplate)
      .field("toolsTemplate", &VornAdManager::toolsTemplate);
  r.op("NativeInterstitialClose", &VornAdManager::NativeInterstitialClose);
}

// ---- Facade ----

VornResolve VornGlobal::StartAds() { return VornResolve{}; }

// Returns the same object so calls can be chained. StartAds hands out a temporary, so a reference
// kept past that statement dangles.
VornResolve& VornResolve::CallAds(const std::string& key, VornAction callBack, VornAction failCallBack) {
  if (VornAdManager* m = VornAdManager::Instance()) m->ShowAD(key, std::move(callBack), std::move(failCallBack));
  else if (callBack) callBack();  // no ad layer at all: behave as channel NONE
  return *this;
}

VornResolve& VornResolve::CallRefreshBanner(const std::string& key, bool isShow) {
  if (VornAdManager* m = VornAdManager::Instance()) m->SetShowBannerAble(key, isShow);
  return *this;
}

void VornGlobal::ShowToast(const std::string& msg) {
  if (VornAdManager* m = VornAdManager::Instance()) m->ShowToast(msg);
}

// Reads NONE until a manager exists, so a value cached before installAds may be out of date.
Channel VornGlobal::GetChannel() {
  VornAdManager* m = VornAdManager::Instance();
  return m ? m->channel : Channel::NONE;
}

void VornGlobal::MoreGame() {
  if (VornAdManager* m = VornAdManager::Instance()) m->ShowMoreGame();
}

bool VornGlobal::IsRewardAdAvaliable(const std::string& key) {
  VornAdManager* m = VornAdManager::Instance();
  return m && m->IsRewardAdAvaliable(key);
}

// Execute takes the interval before the key, and the flag after the key is what separates Schedule
// (false) from ScheduleOnce (true). Without a VornTools instance the action is dropped.
void VornGlobal::Schedule(const std::string& key, VornAction action, float intervalTime, float dealyTime) {
  if (VornTools* t = VornTools::Instance()) t->Execute(std::move(action), intervalTime, key, false, dealyTime);
}

void VornGlobal::ScheduleOnce(const std::string& key, VornAction action, float intervalTime, float dealyTime) {
  if (VornTools* t = VornTools::Instance()) t->Execute(std::move(action), intervalTime, key, true, dealyTime);
}

void VornGlobal::CancelSchedule(const std::string& key) {
  if (VornTools* t = VornTools::Instance()) t->RemoveKey(key);
}

}  // namespace ts
