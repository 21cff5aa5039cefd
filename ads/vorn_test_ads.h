#pragma once
// VornTestAds: placeholder ad frames for builds without a native SDK (desktop). Its own
// screen's buttons show them; the manager closes the banner through it off a device.

#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/reflect.h"
#include "platform/core/routine.h"

namespace ts {

struct Sprite;

class VornTestAds : public Component {
 public:
  int32_t nowNativeInterstitialParam = 0;
  ObjectRef nativeBanner;
  ObjectRef nativeInterstitial;  // its picture is the image of its child "Panel"
  ObjectRef nativePatch;
  ObjectRef fullVideo;
  std::vector<std::shared_ptr<Sprite>> ads;  // placeholder pictures, at least 4

  void ShowNativeBanner();
  void ShowNativeInterstitial(int param);
  // The screen's button shows the interstitial of the unit it was given in the scene.
  void ShowNativeInterstitialAd() { ShowNativeInterstitial(nowNativeInterstitialParam); }
  void ShowNativePatch();
  void ShowFullVideo();
  void CloseNativeBanner();
  void CloseNativePatch();
  void CloseNativeInterstitial();
  void CloseFullVideo();
  void PlayVideo();

  // The test screen of the run, or nullptr.
  static VornTestAds* Instance();

  void onStart() override;
  void onDestroy() override;
  static void reflect(Reflect<VornTestAds>& r);

 private:
  std::shared_ptr<Sprite> randomAd();
  void putPicture(GameObject* target);
  Routine afterShow();
};

// Drives the test screen on its own: shows the four frames at start and, every `cycle`
// real seconds, closes them or shows them again (0: no cycling).
class VornTestAdsDemo : public Component {
 public:
  bool showAtStart = true;
  float cycle = 3.0f;  // seconds, unscaled
  void onStart() override;
  void onFrame() override;
  static void reflect(Reflect<VornTestAdsDemo>& r);

 private:
  void showAll(VornTestAds& t);
  float clock_ = 0;
  bool shown_ = false;
};

}  // namespace ts
