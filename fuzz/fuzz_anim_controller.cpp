// Animation controller files: parsed, then their clips resolved from the game's data folder
// and the names looked up the way the animator and the heroes' code look them up. The
// animator trusts every index a parsed controller holds, so each must be in range.

#include "fuzz/fuzz_support.h"
#include "platform/anim/controller.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ts;
  Engine& e = fuzz::engine();
  auto doc = parseJson(fuzz::text(data, size));
  if (!doc) return 0;
  std::string error;
  auto controller = parseAnimController(*doc, "fuzz_controller.json", error);
  if (!controller) {
    fuzz::check(!error.empty(), "a controller was refused without a reason");
    return 0;
  }
  const int params = static_cast<int>(controller->params.size());
  auto param = [&](int i, bool optional) { return (optional && i == -1) || (i >= 0 && i < params); };
  for (const AnimLayerDef& layer : controller->layers) {
    const int states = static_cast<int>(layer.states.size());
    fuzz::check(states == 0 || (layer.defaultState >= 0 && layer.defaultState < states),
                "a layer's default state out of range");
    auto transitions = [&](const std::vector<AnimTransition>& list) {
      for (const AnimTransition& t : list) {
        fuzz::check(t.to >= 0 && t.to < states, "a transition to a state out of range");
        for (const AnimCondition& c : t.conditions) fuzz::check(param(c.param, false), "a condition's parameter out of range");
      }
    };
    transitions(layer.anyState);
    for (const AnimStateDef& s : layer.states) {
      transitions(s.transitions);
      fuzz::check(param(s.speedParam, true), "a state's speed parameter out of range");
      fuzz::check(param(s.motion.paramX, true) && param(s.motion.paramY, true), "a blend parameter out of range");
    }
  }
  controller->resolve(e.resources());
  (void)controller->findParam("Speed");
  (void)controller->findLayer("Base");
  (void)controller->findState(0, "Idle");
  return 0;
}
