// The test ads screen: placeholder frames standing in for native ads off a device.

#include "ads/vorn_test_ads.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/core/single.h"
#include "platform/core/world.h"
#include "platform/ui/ui.h"

namespace ts {

namespace {
// Claimed in onStart and released in onDestroy; Instance() reads it in between.
Single<VornTestAds> gTestAds{"VornTestAds"};
}  // namespace

VornTestAds* VornTestAds::Instance() { return gTestAds.get(); }

void VornTestAds::onStart() {
  // The test screen that came first survives scene changes and stays.
  if (!gTestAds.claimOrDestroy(this)) return;
  // Reached only by the screen that won the claim; a duplicate has already returned above.
  engine().world().markSurviveSceneChange(&gameObject());
}

void VornTestAds::onDestroy() { gTestAds.release(this); }

// Draws from the first four pictures, so a fifth in the list is not used. With one to three it
// warns and draws from those, and with none it returns nullptr. Both draws rely on range() leaving
// out its upper bound: range(0, 3) must give 0, 1 or 2 to stay inside a list of three.
std::shared_ptr<Sprite> VornTestAds::randomAd() {
  if (ads.size() < 4) {
    Log::warn("VornTestAds on \"", gameObject().path(), "\": field \"ads\" needs 4 pictures, has ", ads.size());
    return ads.empty() ? nullptr : ads[static_cast<size_t>(engine().random().range(0, int(ads.size())))];
  }
  return ads[static_cast<size_t>(engine().random().range(0, 4))];
}

// Accepts null, so a caller can pass on a failed child lookup. With no pictures at all the image's
// sprite is set to null.
void VornTestAds::putPicture(GameObject* target) {
  if (!target) return;
  if (Image* img = target->getComponent<Image>()) img->sprite = randomAd();
}

Routine VornTestAds::afterShow() { co_await WaitSeconds{0.5f}; }

void VornTestAds::ShowNativeBanner() {
  GameObject* b = nativeBanner.get();
  if (!b) return;
  // Kept off while its size and picture change. A banner already up therefore goes off and on
  // again with a newly drawn picture.
  b->setActive(false);
  Vec2 screen = uiScreenSize(engine());
  // Only a screen wider than tall, such as 1920x1080, gets the fixed size; portrait and square
  // screens keep the layout the object already has.
  if (screen.x > screen.y)
    if (auto* rt = b->getComponent<RectTransform>()) {
      // Both anchors share one point, halfway along the bottom edge, so the size set next is
      // absolute and does not stretch with the parent.
      rt->setAnchors(Vec2(0.5f, 0.0f), Vec2(0.5f, 0.0f));
      rt->setSize(Vec2(1000.0f, 150.0f));
    }
  putPicture(b);
  b->setActive(true);
  startRoutine(afterShow());
}

void VornTestAds::ShowNativeInterstitial(int param) {
  // Stored before the frame is checked, because CloseNativeInterstitial reports it: after a show
  // with 7, the close sends "7".
  nowNativeInterstitialParam = param;
  GameObject* f = nativeInterstitial.get();
  if (!f) return;
  f->setActive(false);
  putPicture(f->findChild("Panel"));
  f->setActive(true);
  startRoutine(afterShow());
}

void VornTestAds::ShowNativePatch() {
  GameObject* f = nativePatch.get();
  if (!f) return;
  f->setActive(false);
  putPicture(f);
  f->setActive(true);
  startRoutine(afterShow());
}

void VornTestAds::ShowFullVideo() {
  GameObject* f = fullVideo.get();
  if (!f) return;
  f->setActive(false);
  putPicture(f);
  f->setActive(true);
  startRoutine(afterShow());
}

void VornTestAds::CloseNativeBanner() {
  if (GameObject* b = nativeBanner.get()) b->setActive(false);
}
void VornTestAds::CloseNativePatch() {
  if (GameObject* f = nativePatch.get()) f->setActive(false);
}
void VornTestAds::CloseFullVideo() {
  if (GameObject* f = fullVideo.get()) f->setActive(false);
}

void VornTestAds::CloseNativeInterstitial() {
  if (GameObject* f = nativeInterstitial.get()) f->setActive(false);
  // The object is found by this exact name. The message goes out even if the frame was not up;
  // when no such object exists, the frame still closes and nothing is sent.
  if (GameObject* m = engine().world().find("VornAdMananger"))
    m->sendMessage("NativeInterstitialClose", Value(std::to_string(nowNativeInterstitialParam)));
}

void VornTestAds::PlayVideo() { Log::info("播放"); }

void VornTestAds::reflect(Reflect<VornTestAds>& r) {
  r.field("nowNativeInterstitialParam", &VornTestAds::nowNativeInterstitialParam)
      .field("nativeBanner", &VornTestAds::nativeBanner)
      .field("nativeInterstitial", &VornTestAds::nativeInterstitial)
      .field("nativePatch", &VornTestAds::nativePatch)
      .field("fullVideo", &VornTestAds::fullVideo)
      .field("ads", &VornTestAds::ads);
  r.op("ShowNativeBanner", &VornTestAds::ShowNativeBanner)
      .op("ShowNativeInterstitial", &VornTestAds::ShowNativeInterstitial)
      .op("ShowNativeInterstitialAd", &VornTestAds::ShowNativeInterstitialAd)
      .op("ShowNativePatch", &VornTestAds::ShowNativePatch)
      .op("ShowFullVideo", &VornTestAds::ShowFullVideo)
      .op("CloseNativeBanner", &VornTestAds::CloseNativeBanner)
      .op("CloseNativePatch", &VornTestAds::CloseNativePatch)
      .op("CloseNativeInterstitial", &VornTestAds::CloseNativeInterstitial)
      .op("CloseFullVideo", &VornTestAds::CloseFullVideo)
      .op("PlayVideo", &VornTestAds::PlayVideo);
}

void VornTestAdsDemo::showAll(VornTestAds& t) {
  t.ShowFullVideo();
  t.ShowNativePatch();
  t.ShowNativeInterstitialAd();
  t.ShowNativeBanner();
  // Makes the next due step in onFrame close the frames instead of showing them again.
  shown_ = true;
}

void VornTestAdsDemo::onStart() {
  // The screen must sit on the same object as this component. With showAtStart off, shown_ stays
  // false and the first full cycle does the showing.
  if (VornTestAds* t = gameObject().getComponent<VornTestAds>(); t && showAtStart) showAll(*t);
}

void VornTestAdsDemo::onFrame() {
  VornTestAds* t = gameObject().getComponent<VornTestAds>();
  if (!t || cycle <= 0) return;
  clock_ += engine().time().unscaledDeltaTime();
  if (clock_ < cycle) return;
  // Restarting from zero drops the overshoot, so a step lasts until the first frame at or past
  // `cycle`. With 3 seconds and a show at start, the frames close at about 3 and return at about
  // 6.
  clock_ = 0;
  if (!shown_) {
    showAll(*t);
    return;
  }
  t->CloseNativeBanner();
  t->CloseNativeInterstitial();
  t->CloseNativePatch();
  t->CloseFullVideo();
  shown_ = false;
}

void VornTestAdsDemo::reflect(Reflect<VornTestAdsDemo>& r) {
  r.field("showAtStart", &VornTestAdsDemo::showAtStart).field("cycle", &VornTestAdsDemo::cycle);
}

}  // namespace ts
