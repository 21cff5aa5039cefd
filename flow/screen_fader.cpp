/*
 * Runs opacity fades on one image through DoFade, which FadeIn, FadeOut and both halves of
 * FadeInOut share. The component claims a file-wide slot on creation and releases it on
 * destruction, and Fader reaches it there through Instance(). FadeInOut runs as a coroutine held
 * in inOut_, while fade_ holds the current tween.
 */
#include "flow/screen_fader.h"

#include <memory>
#include <utility>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/single.h"

namespace ts {

namespace {
Single<ScreenFader> faderSlot{"ScreenFader"};
}  // namespace

ScreenFader* ScreenFader::Instance() { return faderSlot.get(); }

void ScreenFader::onCreate() { faderSlot.claim(this); }
void ScreenFader::onDestroy() { faderSlot.release(this); }

void ScreenFader::onStart() {
  // A fade asked for before the first frame (a panel opened by the menus' start) has
  // already taken the image; it is left running.
  if (_image) return;
  if (Image* img = image()) img->setEnabled(false);
}

Image* ScreenFader::image() {
  if (!_image) {
    _image = Ref<Image>(gameObject().getComponent<Image>());
    if (!_image) Log::warn("ScreenFader on \"", gameObject().path(), "\": no Image on the object; nothing fades");
  }
  return _image.get();
}

void ScreenFader::DoFade(float from, float to, float duration, Action onEnd) {
  Image* img = image();
  if (!img) {
    // Without an image the callback still runs, at once, so a caller that continues from it is not
    // left waiting.
    if (onEnd) onEnd();
    return;
  }
  fade_.cancel();
  img->setEnabled(true);
  img->setAlpha(from);
  Ref<Image> target(img);
  // The image is hidden before onEnd runs, which lets InOut's callback switch it on again. The Ref
  // covers an image destroyed during the fade.
  fade_ = tweenOpacity(*img, to, duration, [target, onEnd = std::move(onEnd)] {
    if (Image* i = target.get()) i->setEnabled(false);
    if (onEnd) onEnd();
  });
}

void ScreenFader::FadeIn(float duration, Action onEnd) { DoFade(0.0f, 1.0f, duration, std::move(onEnd)); }
void ScreenFader::FadeOut(float duration, Action onEnd) { DoFade(1.0f, 0.0f, duration, std::move(onEnd)); }

void ScreenFader::FadeInOut(float duration, float inBwDelay, Action inBwAction, Action onEnd) {
  if (inOut_) stopRoutine(inOut_);
  inOut_ = startRoutine(InOut(duration, inBwDelay, std::move(inBwAction), std::move(onEnd)));
}

Routine ScreenFader::InOut(float duration, float inBwDelay, Action inBwAction, Action onEnd) {
  const float half = duration * 0.5f;
  Ref<ScreenFader> self(this);
  // Opaque at the end of the first half, and kept on: the screen stays covered.
  DoFade(0.0f, 1.0f, half, [self] {
    if (ScreenFader* f = self.get())
      if (Image* i = f->_image.get()) i->setEnabled(true);
  });
  // For Fader's 5 and 1, half is 2.5 and this wait 3.5: opaque from 2.5 to 3.5 seconds, clear at
  // about 6.
  co_await WaitSeconds{inBwDelay + half};
  // Cleared before the action, so a FadeInOut called from it does not stop the routine running it.
  inOut_ = {};
  if (inBwAction) inBwAction();
  DoFade(1.0f, 0.0f, half, std::move(onEnd));
}

void ScreenFader::reflect(Reflect<ScreenFader>& r) { r.field("_image", &ScreenFader::_image); }

void Fader::StartFader() {
  ScreenFader* f = ScreenFader::Instance();
  if (!f) {
    Log::warn("Fader on \"", gameObject().path(), "\": no ScreenFader in the scene");
    return;
  }
  f->FadeInOut(5.0f, 1.0f);
}

void Fader::reflect(Reflect<Fader>& r) { r.op("StartFader", &Fader::StartFader); }

}  // namespace ts
