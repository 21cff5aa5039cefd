#pragma once
// The full-screen fader: an image over every menu panel whose opacity is animated between
// clear and opaque (the panels fade in from black; the level's load hides behind it).

#include <functional>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/reflect.h"
#include "platform/kit/tween.h"
#include "platform/ui/graphic.h"

namespace ts {

class ScreenFader : public Component {
 public:
  using Action = std::function<void()>;

  Ref<Image> _image;  // the image on the same object, taken when the fader starts

  // The fader of the running scene (the first one made); nullptr when there is none.
  static ScreenFader* Instance();

  // Transparent to opaque over `duration` seconds of game time.
  void FadeIn(float duration, Action onEnd = {});
  // Opaque to transparent.
  void FadeOut(float duration, Action onEnd = {});
  // Shows the image at opacity `from`, animates it to `to` over `duration` seconds, then
  // hides the image and calls `onEnd`. A new fade replaces a running one.
  void DoFade(float from, float to, float duration, Action onEnd = {});
  // Fades to opaque over half of `duration`, keeps the screen covered until `inBwDelay`
  // seconds after that, runs `inBwAction`, then fades back over the other half.
  void FadeInOut(float duration, float inBwDelay, Action inBwAction = {}, Action onEnd = {});

  void onCreate() override;
  void onDestroy() override;
  void onStart() override;
  static void reflect(Reflect<ScreenFader>& r);

 private:
  Image* image();
  Routine InOut(float duration, float inBwDelay, Action inBwAction, Action onEnd);
  RoutineHandle inOut_{};
  Tween fade_;  // the running fade: a new one replaces it
};

// A button's way to the fader: five seconds, covered for one second in the middle.
class Fader : public Component {
 public:
  void StartFader();
  static void reflect(Reflect<Fader>& r);
};

}  // namespace ts
