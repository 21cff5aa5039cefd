#pragma once
// Animator: runs a controller's state graph on one object. Each animation frame it
// advances its layers, takes transitions whose conditions hold, poses the joints below
// its object, calls the states' hooks, fires clip events as messages and hands the
// root motion to the object's components (or moves the object itself).

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/anim/clip.h"
#include "platform/anim/controller.h"
#include "platform/anim/state_hook.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/reflect.h"

namespace ts {

class Animator : public Component {
 public:
  // ---- Scene fields ----
  std::shared_ptr<AnimController> controller;  // the shared graph
  std::shared_ptr<AnimOverrideSet> overrides;  // copied into this object's own set at first run
  bool applyRootMotion = false;
  float speed = 1.0f;

  static void reflect(Reflect<Animator>& r);

  Animator();
  ~Animator() override;

  // ---- Graph ----
  // Switches to another graph; every layer restarts at its default state.
  void setController(std::shared_ptr<AnimController> c);
  bool hasController() const { return controller != nullptr; }
  int layerCount() const;
  // Layer weight 0..1 (layer 0 always counts fully).
  float layerWeight(int layer) const;
  void setLayerWeight(int layer, float weight);

  // ---- Parameters (unknown names are a warning, once per name) ----
  void setFloat(std::string_view name, float value);
  // Moves the parameter towards `value`: after `dampTime` seconds of steady calls it has
  // covered about 63% of the way (exponential approach over `deltaTime` seconds).
  void setFloat(std::string_view name, float value, float dampTime, float deltaTime);
  float getFloat(std::string_view name) const;
  void setInteger(std::string_view name, int value);
  int getInteger(std::string_view name) const;
  void setBool(std::string_view name, bool value);
  bool getBool(std::string_view name) const;
  // Stays set until a transition consumes it or resetTrigger clears it.
  void setTrigger(std::string_view name);
  void resetTrigger(std::string_view name);
  bool isTriggerSet(std::string_view name) const;
  bool hasParameter(std::string_view name) const;

  // ---- States ----
  // Jumps to a state at once (no fade), starting at `normalizedTime`. A negative time
  // (the default) keeps a state that already plays where it is and starts another at 0.
  // An unknown name is a warning and changes nothing.
  void play(std::string_view state, int layer = 0, float normalizedTime = -1.0f);
  // Fades to a state over `duration` seconds.
  void crossFade(std::string_view state, float duration, int layer = 0, float normalizedTime = 0.0f);
  // The playing state (the source while a cross-fade runs); invalid without a graph.
  AnimStateInfo currentState(int layer = 0) const;
  // The destination of a running cross-fade; invalid when none runs.
  AnimStateInfo nextState(int layer = 0) const;
  bool isInTransition(int layer = 0) const;
  bool isCurrentState(std::string_view name, int layer = 0) const { return currentState(layer).isName(name); }
  // Clips of the layer's current state that contribute to its pose (0 without a clip).
  int playingClipCount(int layer = 0) const;

  // ---- Playback ----
  float playbackSpeed() const { return speed; }
  // Multiplies every layer's time; 0 freezes the graph (parameters and transitions still run).
  void setPlaybackSpeed(float s) { speed = s; }
  bool rootMotion() const { return applyRootMotion; }
  void setRootMotion(bool on) { applyRootMotion = on; }
  // Root motion of the last animation frame, world space (metres, rotation).
  Vec3 deltaPosition() const { return deltaPosition_; }
  Quat deltaRotation() const { return deltaRotation_; }

  // ---- Override slots (this object only; the shared graph is untouched) ----
  // Replaces the clip of `slot` (the clip name the graph uses); nullptr restores it.
  void setOverrideClip(std::string_view slot, std::shared_ptr<AnimClip> clip);
  // Replaces this object's whole override set with a copy of `set`.
  void setOverrides(const AnimOverrideSet& set);
  const AnimOverrideSet& overrideSet() const { return ownOverrides_; }
  // The clip a slot plays on this object.
  std::shared_ptr<AnimClip> clipForSlot(std::string_view slot) const;

  // ---- Hooks ----
  // The hooks of a state, in controller order (made on first run).
  std::vector<StateHook*> hooks(std::string_view state, int layer = 0);

  // Advances the graph by `dt` seconds of game time (the animation system calls this).
  void update(float dt);

  void onEnable() override;
  void onDisable() override;

 private:
  struct ParamValue {
    float f = 0.0f;
    int i = 0;
    bool b = false;
  };
  struct StatePlay {
    int state = -1;
    float time = 0.0f;  // normalised, unbounded
  };
  struct LayerRun {
    StatePlay cur;
    StatePlay next;
    float fadeDuration = 0.0f;
    float fadeElapsed = 0.0f;
    float weight = 1.0f;
  };
  struct Joint {
    std::string path;
    ObjectRef object;
    Vec3 pos{0.0f};
    Vec4 rot{0.0f};
    Vec3 scale{0.0f};
    float wPos = 0.0f;
    float wRot = 0.0f;
    float wScale = 0.0f;
    int touched = -1;  // last layer pass that wrote it
  };
  struct HookCall {
    enum Kind { Enter, Update, Exit, Event };
    Kind kind = Enter;
    StateHook* hook = nullptr;
    AnimStateInfo info;
    std::string op;  // events
    Value arg;
  };
  struct ClipWeight {
    const AnimClip* clip;
    float weight;
  };

  void ensureRuntime();
  void buildRuntime();
  int paramIndex(std::string_view name, AnimParamType want, const char* what) const;
  const AnimStateDef* stateDef(int layer, int state) const;
  AnimStateInfo infoFor(int layer, const StatePlay& play) const;
  float stateLength(int layer, int state) const;
  float stateSpeed(int layer, int state) const;
  void stateClips(int layer, int state, std::vector<ClipWeight>& out) const;
  const AnimClip* resolvedClip(const AnimMotionClip& mc) const;
  bool conditionsHold(const AnimTransition& t, const StatePlay& from) const;
  void consumeTriggers(const AnimTransition& t);
  void startTransition(int layer, int to, float duration, float offset);
  void enterState(int layer, const StatePlay& play);
  void exitState(int layer, const StatePlay& play);
  void flushHookCalls();
  void queueHook(HookCall::Kind kind, StateHook* hook, const AnimStateInfo& info);
  void queueEvent(const AnimEvent& e);
  void advance(int layer, StatePlay& play, float dt, float weight, bool rootLayer);
  void evaluateTransitions(int layer);
  void applyPose();
  void addClipPose(const AnimClip& clip, float localTime, float weight, int pass);
  std::vector<int>& bindingFor(const AnimClip& clip);
  void warnOnce(const std::string& key, const std::string& text) const;

  bool runtimeReady_ = false;
  bool updating_ = false;
  bool flushing_ = false;
  int queueGeneration_ = 0;  // bumped when the hooks are remade, so a running flush restarts
  std::vector<int> touched_;
  const AnimController* builtFor_ = nullptr;
  std::vector<ParamValue> params_;
  std::vector<LayerRun> layers_;
  std::vector<std::vector<std::vector<std::unique_ptr<StateHook>>>> hooks_;  // [layer][state][i]
  std::vector<HookCall> hookCalls_;
  AnimOverrideSet ownOverrides_;
  bool overridesCopied_ = false;
  std::vector<Joint> joints_;
  std::unordered_map<const AnimClip*, std::vector<int>> bindings_;
  std::vector<ClipWeight> scratchClips_;
  Vec3 deltaPosition_{0.0f};
  Quat deltaRotation_ = identityQuat();
  Vec3 rootLocal_{0.0f};
  Quat rootTurn_ = identityQuat();
  mutable std::vector<std::string> warned_;
  int pass_ = 0;
};

}  // namespace ts
