#pragma once
// Animation controllers: the shared state graph that Animator components run. One
// controller file (docs/ANIMATION.md) holds parameters and layers; each layer holds states
// (a clip, or a blend of clips by one or two float parameters), transitions between them
// and any-state transitions. Override sets replace the clips of named slots per object.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/clip.h"
#include "platform/core/json.h"
#include "platform/core/math.h"

namespace ts {

class Resources;

enum class AnimParamType { Float, Int, Bool, Trigger };

struct AnimParamDef {
  std::string name;
  AnimParamType type = AnimParamType::Float;
  float defaultFloat = 0.0f;
  int defaultInt = 0;
  bool defaultBool = false;
};

// "true"/"false" test bools and triggers (a set trigger is true); the others compare
// float and int parameters with `value`.
enum class AnimConditionOp { True, False, Greater, Less, Equals, NotEquals };

struct AnimCondition {
  int param = -1;  // index into AnimController::params
  AnimConditionOp op = AnimConditionOp::True;
  float value = 0.0f;
};

struct AnimTransition {
  int to = -1;                 // state index on the same layer
  std::vector<AnimCondition> conditions;  // all must hold
  bool hasExitTime = false;
  float exitTime = 1.0f;       // normalised time of the source state
  float duration = 0.1f;       // cross-fade, seconds
  float offset = 0.0f;         // normalised time the destination starts at
  bool canTransitionToSelf = false;  // any-state transitions only
};

// One clip of a state's motion; `at` places it in the blend space.
struct AnimMotionClip {
  std::string path;                 // resource path of the clip
  std::shared_ptr<AnimClip> clip;   // resolved by AnimController::resolve
  std::string slot;                 // override slot: the clip's name
  Vec2 at{0.0f};
};

struct AnimMotion {
  enum class Kind { None, Clip, Blend1D, Blend2D };
  Kind kind = Kind::None;
  std::vector<AnimMotionClip> clips;
  int paramX = -1;
  int paramY = -1;
};

// A state hook to create for each controller instance: a registered hook type and the
// values of its fields.
struct AnimHookDef {
  std::string type;
  Json fields = Json::object();
};

struct AnimStateDef {
  std::string name;
  AnimMotion motion;
  float speed = 1.0f;
  int speedParam = -1;  // float parameter the speed is multiplied by
  std::vector<AnimTransition> transitions;
  std::vector<AnimHookDef> hooks;
};

struct AnimLayerDef {
  std::string name;
  float weight = 1.0f;
  int defaultState = 0;
  std::vector<AnimStateDef> states;
  std::vector<AnimTransition> anyState;  // checked before the current state's own
};

struct AnimController {
  std::string file;
  std::vector<AnimParamDef> params;
  std::vector<AnimLayerDef> layers;

  int findParam(std::string_view name) const;
  int findState(int layer, std::string_view name) const;
  int findLayer(std::string_view name) const;
  // Loads the clips the states name (once; missing clips are warnings and play nothing).
  void resolve(Resources& resources);
  bool resolved = false;
};

// Parses a controller document. Bad parts are warnings naming the file, layer and state,
// with a fallback; nullptr (and `error`) only when it is not a controller at all.
std::shared_ptr<AnimController> parseAnimController(const Json& doc, const std::string& file,
                                                    std::string& error);
std::shared_ptr<AnimController> loadAnimControllerFile(const std::filesystem::path& file,
                                                       std::string& error);

// Clips for named slots, replacing the graph's own for one object. Stored as a file
// {"overrides": {"Melee1": "anim/hero2/melee1", ...}} or filled in code.
struct AnimOverrideSet {
  std::map<std::string, std::shared_ptr<AnimClip>, std::less<>> clips;
  // Replaces (or, with nullptr, restores) the clip of `slot`.
  void set(std::string_view slot, std::shared_ptr<AnimClip> clip);
  std::shared_ptr<AnimClip> find(std::string_view slot) const;
};

}  // namespace ts
