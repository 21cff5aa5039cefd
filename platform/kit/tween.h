#pragma once
// Tweens: a value driven from a start to an end over a duration of game time, with a
// completion callback. They stand still while the time scale is 0, pause while their host
// object is off, and end silently (no callback) when the host or target is destroyed.
//
// A tween lives on its host object (a TweenRunner component added on first use). It takes
// its start value at once and advances from the next frame on, so a tween of d seconds
// started in any step reaches its end after d seconds of game time.

#include <functional>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace ts {

class Graphic;

enum class Ease { Linear, InQuad, OutQuad, InOutQuad };

// Eased fraction for a linear fraction t in 0..1.
float easeValue(Ease ease, float t);

// A handle to a running tween; empty handles and finished tweens read as inactive.
class Tween {
 public:
  Tween() = default;
  // Still running (not finished, cancelled or orphaned by a destroyed host).
  bool active() const;
  // Stops without the completion callback; the value stays where it is.
  void cancel();

 private:
  friend class TweenRunner;
  Ref<Component> runner_;
  int id_ = 0;
};

// Drives `apply` from `from` to `to` over `seconds` of game time on `host`.
Tween tweenFloat(GameObject& host, float from, float to, float seconds, std::function<void(float)> apply,
                 std::function<void()> onComplete = {}, Ease ease = Ease::Linear);
// A graphic's colour opacity from its current value to `to` (0..1).
Tween tweenOpacity(Graphic& graphic, float to, float seconds, std::function<void()> onComplete = {},
                   Ease ease = Ease::Linear);
// An object's local scale from its current value to `to`.
Tween tweenScale(GameObject& target, Vec3 to, float seconds, std::function<void()> onComplete = {},
                 Ease ease = Ease::Linear);
// Cancels every tween hosted by an object (no callbacks).
void cancelTweens(GameObject& host);

// The component that runs an object's tweens.
class TweenRunner : public Component {
 public:
  struct Entry {
    int id = 0;
    float from = 0, to = 0, seconds = 0, elapsed = 0;
    Ease ease = Ease::Linear;
    // False when the target is gone: the tween ends silently.
    std::function<bool(float)> apply;
    std::function<void()> onComplete;
    int64_t startFrame = 0;
    bool done = false;
  };
  Tween add(Entry entry);
  bool isRunning(int id) const;
  void cancel(int id);
  void cancelAll();
  int runningCount() const;
  void onFrame() override;

 private:
  std::vector<Entry> tweens_;
  int nextId_ = 1;
};

}  // namespace ts
