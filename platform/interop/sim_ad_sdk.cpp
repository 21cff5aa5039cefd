// The simulated native ad SDK: answers the ad layer's calls like a channel SDK would.

#include "platform/interop/sim_ad_sdk.h"

#include <utility>

#include "platform/core/json.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/resources.h"
#include "platform/core/world.h"
#include "platform/interop/interop.h"

namespace ts {

namespace {

// A missing argument or one of another type reads as 0, so a call without a number counts as one
// for unit 0.
int intArg(const NativeArgs& args, size_t i) {
  if (i < args.size())
    if (const auto* v = std::get_if<int32_t>(&args[i])) return *v;
  return 0;
}

// The unit number of a call: the int after the two strings of an init, else the first int.
int paramOf(const std::string& method, const NativeArgs& args) {
  // rfind with position 0 is a prefix test. An init with two strings and 7 gives unit 7, and so
  // does a show call whose first argument is 7.
  if (method.rfind("init", 0) == 0) return intArg(args, 2);
  return intArg(args, 0);
}

// Only these two inits are answered with "onAdReady"; other inits are just recorded with their
// unit.
bool isRewardInit(const std::string& method) {
  return method == "initRewardVideo" || method == "initWaterFallRewardAd";
}

// Close calls the game makes and the show call each one ends.
const std::map<std::string, std::vector<std::string>>& closeCalls() {
  static const std::map<std::string, std::vector<std::string>> m = {
      {"closeBanner", {"showBanner"}},
      {"closeNativeBanner", {"showNativeBanner"}},
      {"closeWaterFallBannerAd", {"showWaterFallBannerAd"}},
      {"closeNativePatch", {"showNativePatch"}},
      {"closeNativeInterstitialAd", {"showNativeInterstitialAd"}},
  };
  return m;
}

}  // namespace

// The table is static, so the returned pointer stays valid for the whole run. The delayed answers
// rely on that, as they keep the pointer or a reference until they fire.
const SimAdSdk::Kind* SimAdSdk::kindOf(const std::string& showMethod) {
  static const std::map<std::string, Kind> kinds = {
      {"showBanner", {"60", "VornSimAdBanner", false, true}},
      {"showNativeBanner", {"60", "VornSimAdBanner", false, true}},
      {"showWaterFallBannerAd", {"60", "VornSimAdBanner", false, true}},
      {"showInterstitialAd", {"30", "VornSimAdInterstitial", false, false}},
      {"showWaterFallInterstitialAd", {"30", "VornSimAdInterstitial", false, false}},
      {"showFullVideo", {"30", "VornSimAdInterstitial", false, false}},
      {"showNativeInterstitialAd", {"61", "VornSimAdInterstitial", false, false}},
      {"showRewardVideo", {"40", "VornSimAdReward", true, false}},
      {"showWaterFallRewardAd", {"140", "VornSimAdReward", true, false}},
      {"showNativePatch", {"80", "VornSimAdPatch", false, true}},
      {"showSpecAd", {"", "", false, true}},
  };
  auto it = kinds.find(showMethod);
  return it == kinds.end() ? nullptr : &it->second;
}

SimAdSdk::SimAdSdk(Interop& interop) : interop_(interop) {}

std::vector<SimAdSdk::Call> SimAdSdk::callsOf(const std::string& method) const {
  std::vector<Call> out;
  for (const Call& c : calls_)
    if (c.method == method) out.push_back(c);
  return out;
}

// The mark is read when an init or show call arrives; answers already scheduled are not changed by
// it.
void SimAdSdk::failUnit(int param, bool fail) {
  if (fail) failUnits_.insert(param);
  else failUnits_.erase(param);
}

void SimAdSdk::failKind(const std::string& code, bool fail) {
  if (fail) failKinds_.insert(code);
  else failKinds_.erase(code);
}

void SimAdSdk::later(float seconds, std::function<void()> run) {
  // A negative delay counts as 0. The time is counted from the start of the current frame: at 10.0
  // s a delay of 0.2 is due in the first frame that begins at 10.2 or later.
  pending_.push_back({now_ + (seconds > 0 ? seconds : 0.0f), std::move(run)});
}

void SimAdSdk::send(const std::string& handler, const std::string& code, int param) {
  // The unit travels as text: unit 7 arrives as "param": "7". The message is dropped on delivery
  // unless the game has accepted this handler for "SDKManager".
  Json payload = {{"type", code}, {"param", std::to_string(param)}, {"msg", "sim"}};
  interop_.post({"SDKManager", handler, payload.dump()});
}

void SimAdSdk::call(const std::string& method, const NativeArgs& args) {
  // Recorded before anything is decided, so unknown and failing calls show up in calls() too.
  calls_.push_back({method, args});
  const int param = paramOf(method, args);
  if (method.rfind("init", 0) == 0) {
    units_[param] = method;
    if (isRewardInit(method) && !failUnits_.count(param)) {
      const std::string code = method == "initRewardVideo" ? "40" : "140";
      // A unit or kind told to fail stays silent at init; "onAdFailed" comes only when it is
      // shown.
      if (!failKinds_.count(code)) later(delays.ready, [this, code, param] { send("onAdReady", code, param); });
    }
    return;
  }
  // A close ends only the show it is paired with: closeBanner leaves a unit alone that is up
  // through showNativeBanner. The game's own close is not answered with "onAdClose".
  if (auto close = closeCalls().find(method); close != closeCalls().end()) {
    auto it = showing_.find(param);
    if (it != showing_.end())
      for (const std::string& show : close->second)
        if (it->second == show) {
          // Erasing ends the use of `it`, hence the break below. Dropping the serial as well makes
          // the delayed steps of this show do nothing when they come due.
          showing_.erase(it);
          showOf_.erase(param);
          hideFrame(param);
          break;
        }
    return;
  }
  const Kind* kind = kindOf(method);
  if (!kind) return;  // onQuitGame, jump and the like: recorded only
  // Tells shows of the same unit apart. If unit 5 is shown as serial 1, closed and shown again as
  // serial 2, the first show's delayed step finds 2 and stops.
  const uint64_t serial = ++showSerial_;
  if (failUnits_.count(param) || failKinds_.count(kind->code)) {
    later(delays.show, [this, code = kind->code, param] { send("onAdFailed", code, param); });
    return;
  }
  // Entered at once, so isShowing is already true during the delay before "onAdShow".
  showing_[param] = method;
  showOf_[param] = serial;
  later(delays.show, [this, kind, param, serial] {
    // count is asked first because [] would insert an entry for a unit that has been closed.
    if (showOf_.count(param) == 0 || showOf_[param] != serial) return;  // closed meanwhile
    if (!kind->code.empty()) send("onAdShow", kind->code, param);
    showFrame(param, *kind);
    if (kind->reward) {
      // Each delay starts when the step before it ran. With the default delays a reward video
      // asked for at 10.0 s shows at 10.2, completes at 11.2 and closes at 12.2, or in the first
      // frame after each time.
      later(delays.reward, [this, kind, param, serial] {
        if (showOf_.count(param) == 0 || showOf_[param] != serial) return;
        finish(param, *kind, true);
      });
    } else if (!kind->stays && delays.close >= 0) {
      later(delays.close, [this, kind, param, serial] {
        if (showOf_.count(param) == 0 || showOf_[param] != serial) return;
        finish(param, *kind, false);
      });
    }
  });
}

// A reward video that runs to its end passes through here twice: first completed, which leaves it
// up, then not completed, which takes it down. Other kinds come only for the second part.
void SimAdSdk::finish(int param, const Kind& kind, bool completed) {
  if (kind.reward && completed) {
    send("onAdComplete", kind.code, param);
    // A channel SDK loads the next video of the unit once one has been watched.
    if (kind.code == "40") later(delays.ready, [this, param] { send("onAdReady", "40", param); });
    if (delays.close < 0) return;  // the player closes it
    const uint64_t serial = showOf_[param];
    // Capturing `kind` by reference works because callers pass an entry of the static table in
    // kindOf. Passing a local Kind would leave this reference dangling.
    later(delays.close, [this, &kind, param, serial] {
      if (showOf_.count(param) == 0 || showOf_[param] != serial) return;
      finish(param, kind, false);
    });
    return;
  }
  showing_.erase(param);
  showOf_.erase(param);
  hideFrame(param);
  if (!kind.code.empty()) send("onAdClose", kind.code, param);
}

void SimAdSdk::closeByPlayer(int param) {
  auto it = showing_.find(param);
  if (it == showing_.end()) return;
  const Kind* kind = kindOf(it->second);
  // Closing a reward video before its end gives "onAdClose" without "onAdComplete"; the pending
  // completion then finds its serial gone.
  if (kind) finish(param, *kind, false);
}

std::optional<std::string> SimAdSdk::callString(const std::string& method, const NativeArgs& args) {
  calls_.push_back({method, args});
  if (method == "getWaterFallSetting") {
    // For example (0, 3) gives "sim_falls_adid_3" and (1, 3) gives "sim_falls_openid_3".
    const int which = intArg(args, 0);
    const int type = intArg(args, 1);
    return std::string(which == 0 ? "sim_falls_adid_" : "sim_falls_openid_") + std::to_string(type);
  }
  return std::nullopt;
}

void SimAdSdk::showFrame(int param, const Kind& kind) {
  // engine_ is null until the first frame has begun.
  if (!showFrames || kind.frame.empty() || !engine_) return;
  // The frames are UI objects; without the toolkit registered there is nothing to draw with.
  if (!TypeRegistry::get().find("Canvas")) return;
  // Takes down an older frame of the unit first, or its only reference would be overwritten below
  // and nothing here could remove it.
  hideFrame(param);
  auto tpl = engine_->resources().loadTemplate(kind.frame);
  if (!tpl) return;
  GameObject* frame = engine_->world().instantiate(*tpl);
  if (!frame) return;
  // The ad's timers run on through a scene change, so its frame has to stay until hideFrame takes
  // it down.
  engine_->world().markSurviveSceneChange(frame);
  if (auto* f = frame->getComponent<SimAdFrame>()) f->param = param;
  frames_[param] = frame;
}

void SimAdSdk::hideFrame(int param) {
  auto it = frames_.find(param);
  if (it == frames_.end()) return;
  // The frame may already have been destroyed elsewhere; the entry is erased all the same.
  if (GameObject* f = it->second.get(); f && engine_) engine_->world().destroy(f);
  frames_.erase(it);
}

void SimAdSdk::onFrameBegin(Engine& engine) {
  // Both are set before any answer runs, since later() counts from now_ and showFrame needs the
  // engine.
  engine_ = &engine;
  now_ = engine.time().unscaledTime();
  // Answers may schedule further answers; those wait for their own time.
  std::vector<Pending> due;
  for (auto it = pending_.begin(); it != pending_.end();) {
    // Due answers are moved out before they run, because running one may call later() and grow
    // pending_ in the middle of this loop. Those due in the same frame run in the order they were
    // queued.
    if (it->at <= now_ + 1e-9) {
      due.push_back(std::move(*it));
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  for (Pending& p : due) p.run();
}

SimAdSdk* findSimAdSdk(Engine& engine) { return engine.system<SimAdSdk>(); }

void SimAdFrame::Close() {
  // Pressing the button after the ad has ended does nothing, as closeByPlayer finds no show for
  // the unit.
  if (SimAdSdk* sim = findSimAdSdk(gameObject().engine())) sim->closeByPlayer(param);
}

void SimAdFrame::reflect(Reflect<SimAdFrame>& r) {
  r.field("param", &SimAdFrame::param);
  r.op("Close", &SimAdFrame::Close);
}

void registerInteropComponents() { registerComponent<SimAdFrame>("SimAdFrame"); }

}  // namespace ts
