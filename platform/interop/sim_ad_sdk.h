#pragma once
// A simulated native ad SDK for desktop builds (--ad-sdk sim). It takes the place of the
// current activity, records every call, keeps the units that were initialised and answers
// show calls the way a channel SDK does, through native messages to "SDKManager" after
// short delays of real (unscaled) time, since interstitials freeze game time:
//   reward unit initialised  -> "onAdReady"
//   show of a reward video   -> "onAdShow", "onAdComplete", "onAdClose"
//   show of an interstitial  -> "onAdShow", "onAdClose" (auto close, or the frame's close button)
//   show of a banner / patch -> "onAdShow"; it stays until closed by the game or the player
//   a unit or kind told to fail -> "onAdFailed"
// While an ad is up a placeholder frame with a close button is on screen (templates
// "VornSimAd<Kind>" in data/resources, made only when the UI toolkit is registered).

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/handle.h"
#include "platform/core/reflect.h"
#include "platform/interop/native_activity.h"

namespace ts {

class Interop;

class SimAdSdk : public EngineSystem, public NativeActivity {
 public:
  struct Call {
    std::string method;
    NativeArgs args;
  };
  // What a kind of show call does.
  struct Kind {
    std::string code;      // ad-kind code in the payload ("30", "40", ...)
    std::string frame;     // placeholder frame template ("" for none)
    bool reward = false;   // completes before it closes
    bool stays = false;    // banners and patches stay until closed
  };
  struct Delays {
    float ready = 0.5f;    // init of a reward unit -> "onAdReady", seconds
    float show = 0.2f;     // show call -> "onAdShow" (or "onAdFailed"), seconds
    float reward = 1.0f;   // "onAdShow" -> "onAdComplete" of a reward video, seconds
    float close = 1.0f;    // "onAdShow" (or the completion) -> "onAdClose"; < 0: wait for the player
  };

  explicit SimAdSdk(Interop& interop);

  void call(const std::string& method, const NativeArgs& args) override;
  std::optional<std::string> callString(const std::string& method, const NativeArgs& args) override;

  Delays delays;
  // Placeholder frames on screen while ads are up (off in logic-only tests).
  bool showFrames = true;

  // Every call made so far, in order.
  const std::vector<Call>& calls() const { return calls_; }
  std::vector<Call> callsOf(const std::string& method) const;
  void clearCalls() { calls_.clear(); }
  // Units initialised so far: unit number -> init method name.
  const std::map<int, std::string>& units() const { return units_; }
  // Units whose ad is up now.
  bool isShowing(int param) const { return showing_.count(param) > 0; }
  // Makes shows of a unit, or of every unit of a kind code ("40"), fail.
  void failUnit(int param, bool fail = true);
  void failKind(const std::string& code, bool fail = true);
  // The player closes the ad of a unit (the frame's close button).
  void closeByPlayer(int param);
  // The kind of a show method; nullptr when the method shows nothing.
  static const Kind* kindOf(const std::string& showMethod);

  void onFrameBegin(Engine& engine) override;

 private:
  struct Pending {
    double at = 0;  // unscaled seconds
    std::function<void()> run;
  };
  void later(float seconds, std::function<void()> run);
  void send(const std::string& handler, const std::string& code, int param);
  void showFrame(int param, const Kind& kind);
  void hideFrame(int param);
  void finish(int param, const Kind& kind, bool completed);

  Interop& interop_;
  Engine* engine_ = nullptr;
  double now_ = 0;
  std::vector<Call> calls_;
  std::map<int, std::string> units_;
  std::map<int, std::string> showing_;  // unit -> show method
  std::map<int, ObjectRef> frames_;
  std::set<int> failUnits_;
  std::set<std::string> failKinds_;
  std::vector<Pending> pending_;
  uint64_t showSerial_ = 0;
  std::map<int, uint64_t> showOf_;  // unit -> serial of its current show
};

// The simulated SDK installed in the engine, or nullptr.
SimAdSdk* findSimAdSdk(Engine& engine);

// Root component of a placeholder frame; its close button calls Close.
class SimAdFrame : public Component {
 public:
  int param = 0;  // unit number of the ad shown
  void Close();
  static void reflect(Reflect<SimAdFrame>& r);
};

}  // namespace ts
