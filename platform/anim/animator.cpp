/*
 * Runs an animation state graph for one object. A controller supplies shared, read-only
 * definitions, while parameters, layer positions, hooks and clip overrides are kept per object and
 * built lazily the first time something asks for them. Each frame `update` moves every layer's
 * time forward, collects root motion and events, takes transitions, then poses the joints and
 * hands over the root motion. Hooks and events are never called in the middle of that work: they
 * go into one queue, which is flushed once the frame's state is settled. Public calls made outside
 * a frame flush the queue themselves.
 */
#include "platform/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/anim_system.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/resources.h"

namespace ts {

namespace {

// Rotations are summed as plain vectors, in x, y, z, w order; the quaternion constructor used by
// `vecQuat` takes w first. A weighted sum is no longer of unit length, hence the normalise on the
// way back.
Vec4 quatVec(Quat q) { return Vec4(q.x, q.y, q.z, q.w); }
Quat vecQuat(Vec4 v) { return glm::normalize(Quat(v.w, v.x, v.y, v.z)); }

// Share of a one- or two-parameter blend that each clip of a motion gets.
void blendWeights(const AnimMotion& m, float x, float y, std::vector<float>& w) {
  // The weights in `w` line up with `m.clips` by index and add up to 1 when a case below applies.
  // The buffer is refilled on each call, so callers can reuse it.
  size_t n = m.clips.size();
  w.assign(n, 0.0f);
  if (n == 0) return;
  if (m.kind == AnimMotion::Kind::Clip || n == 1) {
    w[0] = 1.0f;
    return;
  }
  if (m.kind == AnimMotion::Kind::Blend1D) {
    // The clips must be sorted by rising `at.x`. Outside their range the end clip plays alone;
    // there is no extrapolation.
    if (x <= m.clips.front().at.x) { w.front() = 1.0f; return; }
    if (x >= m.clips.back().at.x) { w.back() = 1.0f; return; }
    for (size_t i = 0; i + 1 < n; ++i) {
      float a = m.clips[i].at.x, b = m.clips[i + 1].at.x;
      if (x >= a && x <= b) {
        // With clips at 0, 2 and 6 and x = 3, the pair 2..6 gives t = 0.25, so the weights are 0,
        // 0.75 and 0.25. Two clips at the same position would divide by zero, so t is 0 then.
        float t = b > a ? (x - a) / (b - a) : 0.0f;
        w[i] = 1.0f - t;
        w[i + 1] = t;
        return;
      }
    }
    return;
  }
  // Two parameters: inverse squared distance over the three nearest clips, less the
  // fourth nearest's share, so that at most three clips play and a clip's weight reaches
  // zero smoothly as it drops out of the three.
  Vec2 p(x, y);
  float inv[4] = {0, 0, 0, 0};
  int idx[4] = {-1, -1, -1, -1};
  for (size_t i = 0; i < n; ++i) {
    Vec2 d = p - m.clips[i].at;
    float d2 = glm::dot(d, d);
    // Practically on top of a clip: it plays alone, which also keeps the division below away from
    // zero.
    if (d2 < 1e-8f) {
      std::fill(w.begin(), w.end(), 0.0f);
      w[i] = 1.0f;
      return;
    }
    float v = 1.0f / d2;
    // Insertion into a short list sorted by falling nearness. The comparison is strict, so among
    // equally near clips the earlier one keeps its place.
    for (int k = 0; k < 4; ++k) {
      if (v > inv[k]) {
        for (int j = 3; j > k; --j) {
          inv[j] = inv[j - 1];
          idx[j] = idx[j - 1];
        }
        inv[k] = v;
        idx[k] = static_cast<int>(i);
        break;
      }
    }
  }
  float sum = 0.0f;
  for (int k = 0; k < 3; ++k) {
    if (idx[k] < 0) continue;
    // Squared distances 0.25, 0.5, 1 and 2 give 4, 2, 1 and 0.5; less the last, that is 3.5, 1.5
    // and 0.5, or about 0.64, 0.27 and 0.09 after the division by the sum. With three clips or
    // fewer `inv[3]` stays 0 and nothing is taken off.
    float v = inv[k] - inv[3];
    w[static_cast<size_t>(idx[k])] = v;
    sum += v;
  }
  if (sum <= 0.0f) {  // equally near: share evenly
    for (int k = 0; k < 3; ++k)
      if (idx[k] >= 0) w[static_cast<size_t>(idx[k])] = 1.0f;
    sum = 0.0f;
    for (float v : w) sum += v;
  }
  for (float& v : w) v /= sum;
}

}  // namespace

void Animator::reflect(Reflect<Animator>& r) {
  r.field("controller", &Animator::controller)
      .field("overrides", &Animator::overrides)
      .field("applyRootMotion", &Animator::applyRootMotion)
      .field("speed", &Animator::speed);
}

Animator::Animator() = default;
Animator::~Animator() = default;

// The key, not the text, decides what counts as the same warning, and its prefix keeps the kinds
// apart. Keys are kept when the graph changes, so a parameter name reported for one controller is
// not reported again for the next.
void Animator::warnOnce(const std::string& key, const std::string& text) const {
  if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
  warned_.push_back(key);
  Log::warn("Animator on \"", gameObject().path(), "\": ", text);
}

// ---- Runtime set-up ----

void Animator::setController(std::shared_ptr<AnimController> c) {
  controller = std::move(c);
  // Forces a rebuild even when the same controller is set again, so that its layers restart too.
  runtimeReady_ = false;
  ensureRuntime();
  // During `update` the queue is left alone; the flush at the end of the frame delivers it.
  if (!updating_) flushHookCalls();
}

// Each public entry that needs the graph comes through here first. Comparing `builtFor_` also
// catches a `controller` field that was assigned directly rather than through `setController`.
void Animator::ensureRuntime() {
  if (!overridesCopied_) {
    // The copy happens once, so later changes to the `overrides` field have no effect. It comes
    // before the build because the state info queued there already looks up clips through the
    // object's own set.
    overridesCopied_ = true;
    if (overrides) ownOverrides_ = *overrides;
  }
  if (runtimeReady_ && builtFor_ == controller.get()) return;
  buildRuntime();
}

void Animator::buildRuntime() {
  // Set before anything else, so that a hook which calls back into the animator from `onCreate`
  // does not start a second build.
  runtimeReady_ = true;
  builtFor_ = controller.get();
  // Queued calls point at the hooks about to go.
  hookCalls_.clear();
  ++queueGeneration_;
  params_.clear();
  layers_.clear();
  hooks_.clear();
  bindings_.clear();
  // Without a controller the animator is left empty but valid: no layers, no parameters, and
  // `update` returns early.
  if (!controller) return;
  controller->resolve(engine().resources());
  // Same order as `controller->params`, so one index serves both the definition and the value.
  for (const auto& p : controller->params) params_.push_back({p.defaultFloat, p.defaultInt, p.defaultBool});
  std::vector<StateHook*> made;
  for (size_t l = 0; l < controller->layers.size(); ++l) {
    const auto& ld = controller->layers[l];
    LayerRun run;
    run.weight = l == 0 ? 1.0f : ld.weight;
    // -1 marks a layer without states; advancing, transitions and posing all skip it.
    run.cur.state = ld.states.empty() ? -1 : ld.defaultState;
    layers_.push_back(run);
    // One hook list per state, even an empty one, because `hooks_` is indexed by layer and state
    // without further checks.
    hooks_.emplace_back(ld.states.size());
    for (size_t s = 0; s < ld.states.size(); ++s) {
      for (const auto& def : ld.states[s].hooks) {
        const StateHookFactory* f = findStateHook(def.type);
        std::string where = "animation controller \"" + controller->file + "\", layer \"" + ld.name +
                            "\", state \"" + ld.states[s].name + "\", hook \"" + def.type + "\"";
        if (!f) {
          warnOnce("hook:" + def.type, where + ": no hook type of that name is registered; skipped");
          continue;
        }
        auto hook = f->create(def.fields, engine().resources(),
                              [&where](const std::string& msg) { Log::warn(where, ", ", msg, "; default kept"); });
        made.push_back(hook.get());
        hooks_[l][s].push_back(std::move(hook));
      }
    }
  }
  // Runs only after all layers and hooks exist, so `onCreate` can look up other states' hooks
  // through `hooks`.
  for (StateHook* h : made) h->onCreate(*this);
  // The default states count as entered. This only queues the calls; whoever triggered the build,
  // or the next frame, flushes them.
  for (size_t l = 0; l < layers_.size(); ++l)
    if (layers_[l].cur.state >= 0) enterState(static_cast<int>(l), layers_[l].cur);
}

int Animator::layerCount() const {
  // Const getters build the graph too, so a query made before the first frame sees the default
  // states and not an empty animator. The same cast appears in the other getters for this reason.
  const_cast<Animator*>(this)->ensureRuntime();
  return static_cast<int>(layers_.size());
}

float Animator::layerWeight(int layer) const {
  const_cast<Animator*>(this)->ensureRuntime();
  if (layer < 0 || layer >= static_cast<int>(layers_.size())) return 0.0f;
  return layers_[static_cast<size_t>(layer)].weight;
}

void Animator::setLayerWeight(int layer, float weight) {
  ensureRuntime();
  // Layer 0 is refused here because `applyPose` gives it full weight whatever is stored.
  if (layer <= 0 || layer >= static_cast<int>(layers_.size())) return;
  layers_[static_cast<size_t>(layer)].weight = std::clamp(weight, 0.0f, 1.0f);
}

// ---- Parameters ----

int Animator::paramIndex(std::string_view name, AnimParamType want, const char* what) const {
  const_cast<Animator*>(this)->ensureRuntime();
  if (!controller) {
    warnOnce("nocontroller", "has no controller; parameter \"" + std::string(name) + "\" ignored");
    return -1;
  }
  int i = controller->findParam(name);
  if (i < 0) {
    warnOnce("param:" + std::string(name), "the controller \"" + controller->file + "\" has no parameter \"" +
                                               std::string(name) + "\"");
    return -1;
  }
  AnimParamType t = controller->params[static_cast<size_t>(i)].type;
  // Triggers are stored as bools, so the bool calls accept them. The reverse does not hold:
  // trigger calls reject a plain bool.
  bool fits = t == want || (want == AnimParamType::Bool && t == AnimParamType::Trigger);
  if (!fits) {
    warnOnce("paramtype:" + std::string(name),
             "parameter \"" + std::string(name) + "\" is not a " + what + " parameter; ignored");
    return -1;
  }
  return i;
}

void Animator::setFloat(std::string_view name, float value) {
  int i = paramIndex(name, AnimParamType::Float, "float");
  if (i >= 0) params_[static_cast<size_t>(i)].f = value;
}

void Animator::setFloat(std::string_view name, float value, float dampTime, float deltaTime) {
  int i = paramIndex(name, AnimParamType::Float, "float");
  if (i < 0) return;
  float& v = params_[static_cast<size_t>(i)].f;
  if (dampTime <= 0.0f) {
    v = value;
    return;
  }
  // The remaining distance shrinks by a factor that depends only on elapsed time, so two steps of
  // 0.05 s land where one of 0.1 s does. From 0 to 10 with `dampTime` 0.5 and `deltaTime` 0.1 the
  // factor is exp(-0.2), about 0.82, which gives about 1.8. A negative `deltaTime` counts as 0, or
  // the value would move away from its target.
  v = value + (v - value) * std::exp(-std::max(0.0f, deltaTime) / dampTime);
}

float Animator::getFloat(std::string_view name) const {
  int i = paramIndex(name, AnimParamType::Float, "float");
  return i >= 0 ? params_[static_cast<size_t>(i)].f : 0.0f;
}

void Animator::setInteger(std::string_view name, int value) {
  int i = paramIndex(name, AnimParamType::Int, "int");
  if (i >= 0) params_[static_cast<size_t>(i)].i = value;
}

int Animator::getInteger(std::string_view name) const {
  int i = paramIndex(name, AnimParamType::Int, "int");
  return i >= 0 ? params_[static_cast<size_t>(i)].i : 0;
}

void Animator::setBool(std::string_view name, bool value) {
  int i = paramIndex(name, AnimParamType::Bool, "bool");
  if (i >= 0) params_[static_cast<size_t>(i)].b = value;
}

bool Animator::getBool(std::string_view name) const {
  int i = paramIndex(name, AnimParamType::Bool, "bool");
  return i >= 0 && params_[static_cast<size_t>(i)].b;
}

void Animator::setTrigger(std::string_view name) {
  int i = paramIndex(name, AnimParamType::Trigger, "trigger");
  if (i >= 0) params_[static_cast<size_t>(i)].b = true;
}

void Animator::resetTrigger(std::string_view name) {
  int i = paramIndex(name, AnimParamType::Trigger, "trigger");
  if (i >= 0) params_[static_cast<size_t>(i)].b = false;
}

bool Animator::isTriggerSet(std::string_view name) const {
  int i = paramIndex(name, AnimParamType::Trigger, "trigger");
  return i >= 0 && params_[static_cast<size_t>(i)].b;
}

bool Animator::hasParameter(std::string_view name) const {
  const_cast<Animator*>(this)->ensureRuntime();
  return controller && controller->findParam(name) >= 0;
}

// ---- States ----

const AnimStateDef* Animator::stateDef(int layer, int state) const {
  if (!controller || layer < 0 || layer >= static_cast<int>(controller->layers.size())) return nullptr;
  const auto& states = controller->layers[static_cast<size_t>(layer)].states;
  if (state < 0 || state >= static_cast<int>(states.size())) return nullptr;
  return &states[static_cast<size_t>(state)];
}

const AnimClip* Animator::resolvedClip(const AnimMotionClip& mc) const {
  // Overrides are matched by slot name, so a motion clip without a slot always plays the graph's
  // own clip.
  if (!ownOverrides_.clips.empty() && !mc.slot.empty()) {
    auto it = ownOverrides_.clips.find(mc.slot);
    if (it != ownOverrides_.clips.end()) return it->second.get();
  }
  return mc.clip.get();
}

// Yields the clips that sound in a state right now, with their blend shares. Shares are not scaled
// up again when a clip is missing, so they can add up to less than 1.
void Animator::stateClips(int layer, int state, std::vector<ClipWeight>& out) const {
  out.clear();
  const AnimStateDef* d = stateDef(layer, state);
  if (!d || d->motion.clips.empty()) return;
  const AnimMotion& m = d->motion;
  float x = m.paramX >= 0 ? params_[static_cast<size_t>(m.paramX)].f : 0.0f;
  float y = m.paramY >= 0 ? params_[static_cast<size_t>(m.paramY)].f : 0.0f;
  static thread_local std::vector<float> w;
  blendWeights(m, x, y, w);
  for (size_t i = 0; i < m.clips.size(); ++i) {
    if (w[i] <= 0.0f) continue;
    if (const AnimClip* c = resolvedClip(m.clips[i])) out.push_back({c, w[i]});
  }
}

// The length follows the blend: clips of 1 s and 2 s at 0.75 and 0.25 give 1.25 s. A state without
// clips lasts 1 s, so its normalised time still runs and exit times work in it.
float Animator::stateLength(int layer, int state) const {
  static thread_local std::vector<ClipWeight> clips;
  stateClips(layer, state, clips);
  float len = 0.0f, sum = 0.0f;
  for (const auto& cw : clips) {
    len += cw.clip->duration * cw.weight;
    sum += cw.weight;
  }
  return sum > 0.0f ? len / sum : 1.0f;
}

float Animator::stateSpeed(int layer, int state) const {
  const AnimStateDef* d = stateDef(layer, state);
  if (!d) return 1.0f;
  float s = d->speed;
  // The parameter multiplies the fixed speed, so at 0 it holds the state still.
  if (d->speedParam >= 0) s *= params_[static_cast<size_t>(d->speedParam)].f;
  return s;
}

AnimStateInfo Animator::infoFor(int layer, const StatePlay& play) const {
  AnimStateInfo info;
  const AnimStateDef* d = stateDef(layer, play.state);
  if (!d) return info;
  info.name = d->name;
  info.layer = layer;
  info.normalizedTime = play.time;
  info.length = stateLength(layer, play.state);
  info.speed = stateSpeed(layer, play.state);
  std::vector<ClipWeight> clips;
  stateClips(layer, play.state, clips);
  // Taken from the first contributing clip in list order, which need not be the one with the
  // largest share.
  info.loop = !clips.empty() && clips.front().clip->loop;
  return info;
}

AnimStateInfo Animator::currentState(int layer) const {
  const_cast<Animator*>(this)->ensureRuntime();
  if (layer < 0 || layer >= static_cast<int>(layers_.size())) return {};
  return infoFor(layer, layers_[static_cast<size_t>(layer)].cur);
}

AnimStateInfo Animator::nextState(int layer) const {
  const_cast<Animator*>(this)->ensureRuntime();
  if (layer < 0 || layer >= static_cast<int>(layers_.size())) return {};
  const LayerRun& L = layers_[static_cast<size_t>(layer)];
  if (L.next.state < 0) return {};
  return infoFor(layer, L.next);
}

bool Animator::isInTransition(int layer) const {
  const_cast<Animator*>(this)->ensureRuntime();
  if (layer < 0 || layer >= static_cast<int>(layers_.size())) return false;
  return layers_[static_cast<size_t>(layer)].next.state >= 0;
}

int Animator::playingClipCount(int layer) const {
  const_cast<Animator*>(this)->ensureRuntime();
  if (layer < 0 || layer >= static_cast<int>(layers_.size())) return 0;
  std::vector<ClipWeight> clips;
  stateClips(layer, layers_[static_cast<size_t>(layer)].cur.state, clips);
  return static_cast<int>(clips.size());
}

// Queues the call instead of making it, since a hook may switch states or the whole graph while
// the layers are being walked. The info is a snapshot of this moment, not of the moment of
// delivery.
void Animator::enterState(int layer, const StatePlay& play) {
  if (layer < 0 || layer >= static_cast<int>(hooks_.size()) || play.state < 0) return;
  auto& list = hooks_[static_cast<size_t>(layer)][static_cast<size_t>(play.state)];
  if (list.empty()) return;
  AnimStateInfo info = infoFor(layer, play);
  for (auto& h : list) queueHook(HookCall::Enter, h.get(), info);
}

void Animator::exitState(int layer, const StatePlay& play) {
  if (layer < 0 || layer >= static_cast<int>(hooks_.size()) || play.state < 0) return;
  auto& list = hooks_[static_cast<size_t>(layer)][static_cast<size_t>(play.state)];
  if (list.empty()) return;
  AnimStateInfo info = infoFor(layer, play);
  for (auto& h : list) queueHook(HookCall::Exit, h.get(), info);
}

void Animator::play(std::string_view state, int layer, float normalizedTime) {
  ensureRuntime();
  if (!controller) {
    warnOnce("nocontroller", "has no controller; cannot play \"" + std::string(state) + "\"");
    return;
  }
  int s = controller->findState(layer, state);
  if (s < 0) {
    warnOnce("state:" + std::to_string(layer) + ":" + std::string(state),
             "the controller \"" + controller->file + "\" has no state \"" + std::string(state) + "\" on layer " +
                 std::to_string(layer));
    return;
  }
  LayerRun& L = layers_[static_cast<size_t>(layer)];
  if (normalizedTime < 0.0f && L.cur.state == s) {
    // Already playing: keep its time, drop a fade away from it.
    if (L.next.state >= 0) {
      exitState(layer, L.next);
      L.next.state = -1;
    }
  } else {
    // A fade's target has already been entered, so it must be left as well as the source; each
    // Enter is thus paired with an Exit.
    if (L.next.state >= 0) exitState(layer, L.next);
    exitState(layer, L.cur);
    L.next.state = -1;
    L.cur = {s, std::max(0.0f, normalizedTime)};
    enterState(layer, L.cur);
  }
  if (!updating_) flushHookCalls();
}

void Animator::crossFade(std::string_view state, float duration, int layer, float normalizedTime) {
  ensureRuntime();
  if (!controller) return;
  int s = controller->findState(layer, state);
  if (s < 0) {
    warnOnce("state:" + std::to_string(layer) + ":" + std::string(state),
             "the controller \"" + controller->file + "\" has no state \"" + std::string(state) + "\" on layer " +
                 std::to_string(layer));
    return;
  }
  LayerRun& L = layers_[static_cast<size_t>(layer)];
  if (L.next.state >= 0) {  // finish the running fade first
    // The old target becomes the current state at once and keeps its time, and the new fade starts
    // from it. If that target is the requested state, no new fade is needed and it simply plays
    // on.
    exitState(layer, L.cur);
    L.cur = L.next;
    L.next.state = -1;
  }
  if (L.cur.state != s) startTransition(layer, s, duration, normalizedTime);
  if (!updating_) flushHookCalls();
}

// Starts the move to state `to` at normalised time `offset`. With a real fade both states run side
// by side: the target is entered now, while the source gets its Exit only when `update` finds the
// fade complete.
void Animator::startTransition(int layer, int to, float duration, float offset) {
  LayerRun& L = layers_[static_cast<size_t>(layer)];
  if (duration <= 0.0f) {
    exitState(layer, L.cur);
    L.cur = {to, offset};
    L.next.state = -1;
    enterState(layer, L.cur);
    return;
  }
  L.next = {to, offset};
  L.fadeDuration = duration;
  L.fadeElapsed = 0.0f;
  enterState(layer, L.next);
}

// All conditions must hold. A transition with neither exit time nor conditions is taken at the
// first chance.
bool Animator::conditionsHold(const AnimTransition& t, const StatePlay& from) const {
  // `from.time` does not wrap, so for an exit time of 0.9 the test passes from 0.9 onwards and
  // stays true in later loops.
  if (t.hasExitTime && from.time < t.exitTime) return false;
  for (const auto& c : t.conditions) {
    const ParamValue& p = params_[static_cast<size_t>(c.param)];
    AnimParamType type = controller->params[static_cast<size_t>(c.param)].type;
    float v = type == AnimParamType::Int ? static_cast<float>(p.i) : p.f;
    bool ok = false;
    switch (c.op) {
      case AnimConditionOp::True: ok = p.b; break;
      case AnimConditionOp::False: ok = !p.b; break;
      case AnimConditionOp::Greater: ok = v > c.value; break;
      case AnimConditionOp::Less: ok = v < c.value; break;
      // Ints are compared as ints after the stored value is truncated, so 2.7 matches a parameter
      // of 2.
      case AnimConditionOp::Equals: ok = type == AnimParamType::Int ? p.i == static_cast<int>(c.value) : v == c.value; break;
      case AnimConditionOp::NotEquals: ok = type == AnimParamType::Int ? p.i != static_cast<int>(c.value) : v != c.value; break;
    }
    if (!ok) return false;
  }
  return true;
}

// Clears the triggers of the transition being taken and no others. Parameters are shared between
// layers, and layers are evaluated from the bottom up, so a trigger used by a lower layer is
// already gone for those above it.
void Animator::consumeTriggers(const AnimTransition& t) {
  for (const auto& c : t.conditions)
    if (controller->params[static_cast<size_t>(c.param)].type == AnimParamType::Trigger)
      params_[static_cast<size_t>(c.param)].b = false;
}

// Takes at most one transition per layer and frame: the first that holds, with the any-state list
// ahead of the state's own.
void Animator::evaluateTransitions(int layer) {
  LayerRun& L = layers_[static_cast<size_t>(layer)];
  if (L.next.state >= 0 || L.cur.state < 0) return;  // a running fade is not interrupted
  const AnimLayerDef& ld = controller->layers[static_cast<size_t>(layer)];
  for (const auto& t : ld.anyState) {
    // Without this, a condition that stays true would keep restarting the state it leads to.
    if (t.to == L.cur.state && !t.canTransitionToSelf) continue;
    if (!conditionsHold(t, L.cur)) continue;
    consumeTriggers(t);
    startTransition(layer, t.to, t.duration, t.offset);
    return;
  }
  for (const auto& t : ld.states[static_cast<size_t>(L.cur.state)].transitions) {
    if (!conditionsHold(t, L.cur)) continue;
    consumeTriggers(t);
    startTransition(layer, t.to, t.duration, t.offset);
    return;
  }
}

// ---- Frame ----

void Animator::advance(int layer, StatePlay& play, float dt, float weight, bool rootLayer) {
  if (play.state < 0) return;
  // The floor keeps a clip of zero length from causing a division by zero.
  float len = std::max(1e-4f, stateLength(layer, play.state));
  float prev = play.time;
  // Time is counted in state lengths: dt 0.1 at a state speed of 2 over 0.8 s adds 0.25. Each clip
  // later multiplies it by its own duration, so clips of different lengths in a blend stay in
  // step.
  play.time += dt * speed * stateSpeed(layer, play.state) / len;
  // Frozen or running backwards: the time is kept, but no root motion is gathered and no events
  // fire.
  if (play.time <= prev) return;
  stateClips(layer, play.state, scratchClips_);
  const AnimClip* heaviest = nullptr;
  float best = -1.0f;
  for (const auto& cw : scratchClips_) {
    if (cw.weight > best) {
      best = cw.weight;
      heaviest = cw.clip;
    }
    // `weight` is the state's share of the fade and matters only for root motion; events below
    // fire at whatever share.
    if (rootLayer && cw.clip->hasRootMotion() && weight > 0.0f) {
      Vec3 dp;
      Quat dq;
      cw.clip->rootDelta(prev * cw.clip->duration, play.time * cw.clip->duration, dp, dq);
      float w = weight * cw.weight;
      // The step is turned by the rotation gathered so far this frame, so it must be added before
      // `rootTurn_` takes on this clip's turn. The slerp from identity scales the turn: 90 degrees
      // at share 0.5 gives 45.
      rootLocal_ += rootTurn_ * (dp * w);
      rootTurn_ = glm::normalize(rootTurn_ * glm::slerp(identityQuat(), dq, w));
    }
  }
  // Events of the clip that leads the state's blend, for each time they were passed.
  if (heaviest && !heaviest->events.empty()) {
    float d = heaviest->duration;
    float a = prev * d, b = play.time * d;
    for (const auto& e : heaviest->events) {
      if (!heaviest->loop) {
        // The interval includes its start and excludes its end, so an event on a frame boundary
        // fires once, and one at time 0 fires in the first step.
        if (e.time >= a && e.time < b) queueEvent(e);
        continue;
      }
      // `k` is the first loop in which the event is not before `a`. With d = 2, an event at 0.5
      // and a step from 1.8 to 2.6, k is 1 and the event fires at 2.5. A long step that spans
      // several loops fires it once for each.
      float k = std::ceil((a - e.time) / d);
      for (float at = e.time + k * d; at < b; at += d)
        if (at >= a) queueEvent(e);
    }
  }
}

// Maps each track of a clip to an index in `joints_`, or -1 when the object has no such child.
// Clips that animate the same path share one joint, which is what lets their poses add up. A
// missing child is remembered too, so it is not searched for again until `bindings_` is cleared.
std::vector<int>& Animator::bindingFor(const AnimClip& clip) {
  auto it = bindings_.find(&clip);
  if (it != bindings_.end() && it->second.size() == clip.tracks.size()) return it->second;
  std::vector<int> b(clip.tracks.size(), -1);
  for (size_t t = 0; t < clip.tracks.size(); ++t) {
    const std::string& path = clip.tracks[t].path;
    for (size_t j = 0; j < joints_.size(); ++j)
      if (joints_[j].path == path) b[t] = static_cast<int>(j);
    if (b[t] >= 0) continue;
    GameObject* o = gameObject().findChild(path);
    if (!o) {
      warnOnce("joint:" + path, "clip \"" + clip.name + "\" animates \"" + path + "\", which is not below it");
      continue;
    }
    Joint jt;
    jt.path = path;
    jt.object = ObjectRef(o);
    joints_.push_back(jt);
    b[t] = static_cast<int>(joints_.size() - 1);
  }
  return bindings_[&clip] = std::move(b);
}

void Animator::addClipPose(const AnimClip& clip, float localTime, float weight, int pass) {
  std::vector<int>& b = bindingFor(clip);
  for (size_t t = 0; t < clip.tracks.size(); ++t) {
    if (b[t] < 0) continue;
    Joint& j = joints_[static_cast<size_t>(b[t])];
    // First contribution in this layer pass: the sums are reset here, so joints that no clip
    // touches cost nothing.
    if (j.touched != pass) {
      j.touched = pass;
      j.pos = j.scale = Vec3(0.0f);
      j.rot = Vec4(0.0f);
      j.wPos = j.wRot = j.wScale = 0.0f;
      touched_.push_back(b[t]);
    }
    const JointTrack& tr = clip.tracks[t];
    if (!tr.rotations.empty()) {
      Vec4 q = quatVec(tr.rotations.sample(localTime));
      // q and -q are the same rotation, but adding them would cancel out. Flipping to the side of
      // the running sum avoids that; against the zero sum of the first clip the dot product is 0
      // and nothing flips.
      if (glm::dot(q, j.rot) < 0.0f) q = -q;
      j.rot += q * weight;
      j.wRot += weight;
    }
    if (!tr.positions.empty()) {
      j.pos += tr.positions.sample(localTime) * weight;
      j.wPos += weight;
    }
    if (!tr.scales.empty()) {
      j.scale += tr.scales.sample(localTime) * weight;
      j.wScale += weight;
    }
  }
}

// Sums each layer's clips per joint, then writes the result, from the bottom layer up. The order
// matters, because an upper layer blends from the local transform that the layers below have just
// written.
void Animator::applyPose() {
  for (size_t l = 0; l < layers_.size(); ++l) {
    LayerRun& L = layers_[l];
    float lw = l == 0 ? 1.0f : L.weight;
    if (lw <= 0.0f) continue;
    // A fresh pass number per layer makes every joint's old sums stale, so layers do not leak into
    // one another.
    int pass = ++pass_;
    touched_.clear();
    float fade = L.next.state >= 0 && L.fadeDuration > 0.0f ? std::clamp(L.fadeElapsed / L.fadeDuration, 0.0f, 1.0f) : 0.0f;
    const StatePlay* sides[2] = {&L.cur, &L.next};
    float sideWeight[2] = {1.0f - fade, fade};
    for (int s = 0; s < 2; ++s) {
      if (sides[s]->state < 0 || sideWeight[s] <= 0.0f) continue;
      stateClips(static_cast<int>(l), sides[s]->state, scratchClips_);
      for (const auto& cw : scratchClips_)
        addClipPose(*cw.clip, cw.clip->localTime(sides[s]->time * cw.clip->duration), cw.weight * sideWeight[s], pass);
    }
    for (int ji : touched_) {
      Joint& j = joints_[static_cast<size_t>(ji)];
      GameObject* o = j.object.get();
      if (!o) continue;
      // Upper layers cover the layers below by their weight times the share of their
      // states that animate the joint, so a fade into an empty state lets go smoothly.
      if (j.wRot > 0.0f) {
        Quat q = vecQuat(j.rot);
        // With a layer weight of 0.8 and a quarter of the fade into an empty state done, `wRot` is
        // 0.75 and the layer covers the joint by 0.6.
        float w = l == 0 ? 1.0f : lw * std::min(1.0f, j.wRot);
        o->setLocalRotation(w >= 1.0f ? q : glm::normalize(glm::slerp(o->localRotation(), q, w)));
      }
      if (j.wPos > 0.0f) {
        // Dividing by the weight gives a true average even when only part of the blend animates
        // this channel; rotations get the same from normalising.
        Vec3 p = j.pos / j.wPos;
        float w = l == 0 ? 1.0f : lw * std::min(1.0f, j.wPos);
        o->setLocalPosition(w >= 1.0f ? p : glm::mix(o->localPosition(), p, w));
      }
      if (j.wScale > 0.0f) {
        Vec3 sc = j.scale / j.wScale;
        float w = l == 0 ? 1.0f : lw * std::min(1.0f, j.wScale);
        o->setLocalScale(w >= 1.0f ? sc : glm::mix(o->localScale(), sc, w));
      }
    }
  }
}

void Animator::update(float dt) {
  ensureRuntime();
  // Cleared before the early return, so an animator without a graph does not keep reporting old
  // motion.
  deltaPosition_ = Vec3(0.0f);
  deltaRotation_ = identityQuat();
  if (!controller || layers_.empty()) return;
  // Until this is reset, calls such as `play` only queue their hook calls.
  updating_ = true;
  rootLocal_ = Vec3(0.0f);
  rootTurn_ = identityQuat();
  for (size_t li = 0; li < layers_.size(); ++li) {
    int l = static_cast<int>(li);
    LayerRun& L = layers_[li];
    float fade = L.next.state >= 0 && L.fadeDuration > 0.0f ? std::clamp(L.fadeElapsed / L.fadeDuration, 0.0f, 1.0f) : 0.0f;
    advance(l, L.cur, dt, 1.0f - fade, l == 0);
    if (L.next.state >= 0) {
      advance(l, L.next, dt, fade, l == 0);
      // Fades run at playback speed as well, so a speed of 0 holds a fade where it is.
      L.fadeElapsed += dt * speed;
      if (L.fadeElapsed >= L.fadeDuration) {
        exitState(l, L.cur);
        // The target keeps the time it reached during the fade, so its motion goes on without a
        // jump.
        L.cur = L.next;
        L.next.state = -1;
      }
    }
    evaluateTransitions(l);
    // Done after the transitions, so a state entered this frame has its Enter in the queue before
    // its first Update, and a source whose fade just ended gets an Exit but no Update.
    for (const StatePlay* p : {&L.cur, &L.next}) {
      if (p->state < 0) continue;
      auto& list = hooks_[li][static_cast<size_t>(p->state)];
      if (list.empty()) continue;
      AnimStateInfo info = infoFor(l, *p);
      for (auto& h : list) queueHook(HookCall::Update, h.get(), info);
    }
  }
  applyPose();

  // Root motion: measured in the object's own axes, handed over in world space.
  GameObject& o = gameObject();
  Quat rot = o.rotation();
  deltaPosition_ = rot * rootLocal_;
  // Turns the rotation from the object's axes into world axes, so multiplying it from the left
  // onto `rot` gives the same as `rot * rootTurn_`.
  deltaRotation_ = glm::normalize(rot * rootTurn_ * glm::inverse(rot));
  if (applyRootMotion && dt > 0.0f) {
    bool handled = false;
    for (const auto& c : o.components()) {
      if (c->isDestroyed() || !c->isActiveAndEnabled()) continue;
      // The call stands left of the `||` so that every active component receives the motion, even
      // after one has claimed it. The object is moved here only if none did.
      handled = c->onRootMotion(deltaPosition_, deltaRotation_) || handled;
    }
    if (!handled) o.setPositionAndRotation(o.position() + deltaPosition_, glm::normalize(deltaRotation_ * rot));
  }
  updating_ = false;
  flushHookCalls();
}

void Animator::queueHook(HookCall::Kind kind, StateHook* hook, const AnimStateInfo& info) {
  HookCall c;
  c.kind = kind;
  c.hook = hook;
  c.info = info;
  hookCalls_.push_back(std::move(c));
}

// Events share the queue with the hook calls, so both are delivered in the order in which they
// arose.
void Animator::queueEvent(const AnimEvent& e) {
  HookCall c;
  c.kind = HookCall::Event;
  c.op = e.op;
  c.arg = e.arg;
  hookCalls_.push_back(std::move(c));
}

void Animator::flushHookCalls() {
  if (flushing_) return;  // the outer flush reaches calls queued meanwhile
  flushing_ = true;
  int generation = queueGeneration_;
  for (size_t i = 0; i < hookCalls_.size(); ++i) {
    if (generation != queueGeneration_) {  // a hook switched the graph: start over on the new queue
      generation = queueGeneration_;
      i = 0;
      if (hookCalls_.empty()) break;
    }
    // A copy, because the call may queue more and make the vector reallocate.
    HookCall call = hookCalls_[i];
    switch (call.kind) {
      case HookCall::Enter: call.hook->onStateEnter(*this, call.info, call.info.layer); break;
      case HookCall::Update: call.hook->onStateUpdate(*this, call.info, call.info.layer); break;
      case HookCall::Exit: call.hook->onStateExit(*this, call.info, call.info.layer); break;
      case HookCall::Event:
        if (!gameObject().sendMessage(call.op, call.arg))
          warnOnce("event:" + call.op, "animation event \"" + call.op + "\" has no receiver on the object");
        break;
    }
  }
  hookCalls_.clear();
  flushing_ = false;
}

// ---- Overrides ----

void Animator::setOverrideClip(std::string_view slot, std::shared_ptr<AnimClip> clip) {
  // Must come first: the initial run copies the scene's `overrides` over the object's own set and
  // would wipe out this change.
  ensureRuntime();
  ownOverrides_.set(slot, std::move(clip));
  // Bindings are keyed by clip address, and a replaced clip may be freed and its address reused by
  // another.
  bindings_.clear();
}

void Animator::setOverrides(const AnimOverrideSet& set) {
  ensureRuntime();
  ownOverrides_ = set;
  bindings_.clear();
}

std::shared_ptr<AnimClip> Animator::clipForSlot(std::string_view slot) const {
  const_cast<Animator*>(this)->ensureRuntime();
  if (auto c = ownOverrides_.find(slot)) return c;
  if (!controller) return nullptr;
  // Falls back to the graph: the first motion clip with this slot name, in layer and state order.
  for (const auto& l : controller->layers)
    for (const auto& s : l.states)
      for (const auto& mc : s.motion.clips)
        if (mc.slot == slot) return mc.clip;
  return nullptr;
}

// The animator keeps ownership of the hooks. The pointers are good only until the graph is
// rebuilt, so callers should ask again after `setController`.
std::vector<StateHook*> Animator::hooks(std::string_view state, int layer) {
  ensureRuntime();
  std::vector<StateHook*> out;
  if (!controller) return out;
  int s = controller->findState(layer, state);
  if (s < 0) return out;
  for (auto& h : hooks_[static_cast<size_t>(layer)][static_cast<size_t>(s)]) out.push_back(h.get());
  return out;
}

// ---- Lifecycle ----

void Animator::onEnable() {
  if (auto* sys = engine().system<AnimSystem>()) sys->add(this);
  else warnOnce("nosystem", "the animation system is not installed (installAnim); the animator does not run");
  ensureRuntime();
  // Delivers the Enter calls of the default states at once instead of in the first frame.
  flushHookCalls();
}

// Only leaves the animation phase. The graph, its parameters and state times stay, so enabling
// again with the same controller carries on where it stopped.
void Animator::onDisable() {
  if (auto* sys = engine().system<AnimSystem>()) sys->remove(this);
}

}  // namespace ts
