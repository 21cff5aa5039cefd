#pragma once
// The game's only door to the ad layer. Game code never names ad units: it asks for a
// placement key ("ins", "video", "banner") and, for rewards, hands over the action that
// grants the reward.
//
//   VornGlobal::StartAds().CallAds("video", [] { unlockHero(); });
//   VornGlobal::StartAds().CallRefreshBanner("banner", true);
//   VornGlobal::ShowToast("金币不足");
//
// Every call finds the one ad manager of the run and forwards to it; without a manager
// (ads not installed) the calls do nothing, except that a build on channel NONE grants
// at once.

#include <functional>
#include <string>

#include "ads/vorn_types.h"

namespace ts {

// A parameterless callback supplied by the game; empty means none.
using VornAction = std::function<void()>;

// A request object; it holds no state, each call forwards to the manager.
class VornResolve {
 public:
  // Requests the placement `key`. `callBack` runs on completion (reward) or close
  // (interstitial); `failCallBack` when a requested reward video fails.
  VornResolve& CallAds(const std::string& key, VornAction callBack = {}, VornAction failCallBack = {});
  // Banner visibility request: show or hide the banner placement `key`.
  VornResolve& CallRefreshBanner(const std::string& key, bool isShow);
};

class VornGlobal {
 public:
  // A new request object to chain one call on.
  static VornResolve StartAds();
  // A short message shown to the player (about two seconds).
  static void ShowToast(const std::string& msg);
  // The build's distribution channel (NONE when the ad layer is not installed).
  static Channel GetChannel();
  // Opens the channel's more-games page through the native SDK.
  static void MoreGame();
  // Whether the native SDK reported the reward video behind `key` ready.
  static bool IsRewardAdAvaliable(const std::string& key);
  // Runs `action` every `intervalTime` real seconds, starting after `dealyTime` seconds of
  // game time. A name already scheduled is left as it is.
  static void Schedule(const std::string& key, VornAction action, float intervalTime, float dealyTime);
  // The same, but the action runs once and the name is then free again.
  static void ScheduleOnce(const std::string& key, VornAction action, float intervalTime, float dealyTime);
  // Drops the scheduled action of that name, if any.
  static void CancelSchedule(const std::string& key);
};

}  // namespace ts
