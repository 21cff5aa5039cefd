/*
 * Moves floats from a start to an end value and passes each eased value to a callback. The tween
 * functions wrap their target in an Entry's apply closure and add it to the host's TweenRunner,
 * which steps its entries each frame. Cancelling or finishing just marks an entry done; onFrame()
 * erases marked entries after its loop, so indices hold while callbacks run.
 */
#include "platform/kit/tween.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/ui/graphic.h"

namespace ts {

// Fractions outside 0..1 are clamped. The halves of InOutQuad meet at 0.5: 0.25 gives 0.125 and
// 0.75 gives 0.875.
float easeValue(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2.0f - t);
    case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : -1.0f + (4.0f - 2.0f * t) * t;
  }
  return t;
}

bool Tween::active() const {
  auto* r = static_cast<TweenRunner*>(runner_.get());
  return r && r->isRunning(id_);
}

void Tween::cancel() {
  if (auto* r = static_cast<TweenRunner*>(runner_.get())) r->cancel(id_);
}

Tween TweenRunner::add(Entry e) {
  e.id = nextId_++;
  e.startFrame = engine().time().frameCount();
  Tween t;
  // If the first apply reports its target gone, the entry is never stored, so this handle reads as
  // inactive and onComplete doesn't run.
  t.runner_ = Ref<Component>(this);
  t.id_ = e.id;
  // The start value shows at once.
  if (e.apply && !e.apply(e.from)) return t;
  tweens_.push_back(std::move(e));
  return t;
}

bool TweenRunner::isRunning(int id) const {
  return std::any_of(tweens_.begin(), tweens_.end(), [id](const Entry& e) { return e.id == id && !e.done; });
}

void TweenRunner::cancel(int id) {
  for (Entry& e : tweens_)
    if (e.id == id) e.done = true;
}

void TweenRunner::cancelAll() {
  for (Entry& e : tweens_) e.done = true;
}

int TweenRunner::runningCount() const {
  return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(), [](const Entry& e) { return !e.done; }));
}

void TweenRunner::onFrame() {
  const float dt = engine().time().deltaTime();
  const int64_t frame = engine().time().frameCount();
  // A callback may destroy this runner, so the handle is checked before members are used again.
  Ref<Component> self(this);
  // Callbacks may add or cancel tweens (on this runner too): walk by index over the
  // entries present now, copying what a callback needs before it runs.
  const size_t n = tweens_.size();
  for (size_t i = 0; i < n && self; ++i) {
    // Skipping the starting frame keeps time that passed before the tween existed out of elapsed.
    if (tweens_[i].done || tweens_[i].startFrame == frame) continue;
    Entry& e = tweens_[i];
    e.elapsed += dt;
    // A duration of zero or less finishes on the first step instead of dividing by it.
    float t = e.seconds > 0.0f ? std::min(e.elapsed / e.seconds, 1.0f) : 1.0f;
    float v = e.from + (e.to - e.from) * easeValue(e.ease, t);
    // A copy: the entry may move if the call adds tweens here.
    std::function<bool(float)> apply = e.apply;
    bool alive = !apply || apply(v);
    if (!self) return;
    // Looked up again because e may dangle after apply has added tweens.
    Entry& again = tweens_[i];
    if (!alive) {
      again.done = true;
      continue;
    }
    // If apply cancelled its own tween, done is already set and the completion callback is
    // skipped.
    if (t >= 1.0f && !again.done) {
      again.done = true;
      // Moved out first, since the callback may add tweens and reallocate the list that holds it.
      std::function<void()> cb = std::move(again.onComplete);
      if (cb) cb();
    }
  }
  if (!self) return;
  tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [](const Entry& e) { return e.done; }), tweens_.end());
}

namespace {

TweenRunner& runnerOn(GameObject& host) {
  if (auto* r = host.getComponent<TweenRunner>()) return *r;
  return *host.addComponent<TweenRunner>();
}

}  // namespace

Tween tweenFloat(GameObject& host, float from, float to, float seconds, std::function<void(float)> apply,
                 std::function<void()> onComplete, Ease ease) {
  TweenRunner::Entry e;
  e.from = from;
  e.to = to;
  e.seconds = seconds;
  e.ease = ease;
  // There is no target to lose here, so it always reports alive.
  e.apply = [fn = std::move(apply)](float v) {
    if (fn) fn(v);
    return true;
  };
  e.onComplete = std::move(onComplete);
  return runnerOn(host).add(std::move(e));
}

Tween tweenOpacity(Graphic& graphic, float to, float seconds, std::function<void()> onComplete, Ease ease) {
  TweenRunner::Entry e;
  e.from = graphic.alpha();
  e.to = to;
  e.seconds = seconds;
  e.ease = ease;
  // The handle lets the tween notice a destroyed graphic.
  e.apply = [target = Ref<Graphic>(&graphic)](float v) {
    Graphic* g = target.get();
    if (!g) return false;
    g->setAlpha(v);
    return true;
  };
  e.onComplete = std::move(onComplete);
  return runnerOn(graphic.gameObject()).add(std::move(e));
}

Tween tweenScale(GameObject& target, Vec3 to, float seconds, std::function<void()> onComplete, Ease ease) {
  TweenRunner::Entry e;
  // The entry runs from 0 to 1 and the closure blends the vectors: from scale 1 to 3, an eased
  // 0.25 gives 1.5.
  e.from = 0.0f;
  e.to = 1.0f;
  e.seconds = seconds;
  e.ease = ease;
  Vec3 from = target.localScale();
  e.apply = [obj = ObjectRef(&target), from, to](float t) {
    GameObject* o = obj.get();
    if (!o) return false;
    o->setLocalScale(from + (to - from) * t);
    return true;
  };
  e.onComplete = std::move(onComplete);
  return runnerOn(target).add(std::move(e));
}

void cancelTweens(GameObject& host) {
  if (auto* r = host.getComponent<TweenRunner>()) r->cancelAll();
}

}  // namespace ts
