#pragma once
// VornTools: the ad layer's own overlay canvas. It shows toasts, opens the privacy-policy
// and age-appropriateness panels, and runs a pool of named timed actions.

#include <functional>
#include <map>
#include <string>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/reflect.h"
#include "platform/core/routine.h"

namespace ts {

struct VornEventPool {
  float time = 0;          // seconds since the action last ran (or was added), unscaled
  float intervalTime = 0;  // seconds
  bool isOnce = false;
  std::function<void()> action;
};

class VornTools : public Component {
 public:
  // Panel and toast templates, by resource path (data/resources).
  std::string privacyPolicy = "VornPrivacyPolicy";
  ObjectRef privacyPolicyObj;
  std::string AgeAppropriateTips = "VornAgeAppropriateTips";
  ObjectRef AgeAppropriateTipsObj;
  std::string Toast = "VornToast";
  // Vertical distance between toasts shown at the same time, canvas units.
  float toastSpacing = 130;
  std::map<std::string, VornEventPool> eventPool;

  // Shows one toast of `msg` at `fontSize` (canvas units).
  void ShowToast(const std::string& msg, int fontSize);
  void ShowPrivacyPolicy();
  void ShowAgeAppropriateTips();
  // Runs `action` every `intervalTime` unscaled seconds once `dealyTime` seconds of game
  // time have passed; a name in use by then is left as it is.
  void Execute(std::function<void()> action, float intervalTime, const std::string& key, bool isOnce, float dealyTime);
  void RemoveKey(const std::string& key);

  // Canvas scaler blend for a screen whose larger side is `largerSide` pixels.
  static float scalerBlend(float largerSide) { return 1.0f - 1920.0f / largerSide; }

  // The overlay of the run, or nullptr.
  static VornTools* Instance();

  void onCreate() override;
  void onFrame() override;
  void onDestroy() override;
  static void reflect(Reflect<VornTools>& r);

 private:
  Routine addLater(std::function<void()> action, float intervalTime, std::string key, bool isOnce, float delay);
  GameObject* openPanel(const std::string& tpl, ObjectRef& slot);
};

// One toast: fades in, stays, fades out (unscaled time, toasts show while game time is
// frozen), then removes itself.
class VornToast : public Component {
 public:
  float fadeIn = 0.25f;  // seconds
  float stay = 2.0f;     // seconds fully shown
  float fadeOut = 0.3f;  // seconds
  // Opacity now, 0..1.
  float opacity() const;
  float age = 0;  // seconds since the toast appeared

  void DestroySelf();
  void onFrame() override;
  static void reflect(Reflect<VornToast>& r);
};

}  // namespace ts
