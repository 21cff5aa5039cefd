/*
 * Parses animation controller documents into parameters, layers, states and transitions, finds
 * them by name, and keeps the clip overrides by slot. loadAnimControllerFile reads the JSON and
 * parseAnimController drives a Parser over it: parameters first, then each layer with its states,
 * and only then the transitions, because names are turned into indices as they are met. Bad
 * entries are logged and left out or given a default, and only a document without a layer list is
 * refused. Parsing stores clip paths only; resolve must run afterwards to load the clips through
 * Resources.
 */
#include "platform/anim/controller.h"

#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"

namespace ts {

// A linear search that returns the first match, or -1. The parser stores the index in conditions
// and motions, so params must not be reordered or shortened after parsing.
int AnimController::findParam(std::string_view name) const {
  for (size_t i = 0; i < params.size(); ++i)
    if (params[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimController::findState(int layer, std::string_view name) const {
  // The range test lets a caller pass the result of findLayer straight in: its -1 for an unknown
  // layer becomes -1 here too.
  if (layer < 0 || layer >= static_cast<int>(layers.size())) return -1;
  const auto& states = layers[static_cast<size_t>(layer)].states;
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimController::findLayer(std::string_view name) const {
  for (size_t i = 0; i < layers.size(); ++i)
    if (layers[i].name == name) return static_cast<int>(i);
  return -1;
}

void AnimController::resolve(Resources& resources) {
  if (resolved) return;
  // Set before loading, so the work and its warnings happen once; a clip that failed to load is
  // not tried again by later calls.
  resolved = true;
  for (auto& layer : layers)
    for (auto& state : layer.states)
      for (auto& mc : state.motion.clips) {
        // Entries that already have a clip are left as they are, slot included, and an empty path
        // has nothing to load.
        if (mc.clip || mc.path.empty()) continue;
        mc.clip = resources.load<AnimClip>(mc.path);
        if (!mc.clip)
          Log::warn("animation controller \"", file, "\", layer \"", layer.name, "\", state \"", state.name,
                    "\", clip \"", mc.path, "\": cannot be loaded; the state plays nothing");
        else if (mc.slot.empty())
          mc.slot = mc.clip->name;
      }
}

namespace {

// Holds references to the file name and the controller being filled, so both must outlive it.
// params has to run before layer, since conditions and blend parameters are looked up in c.params.
struct Parser {
  const std::string& file;
  AnimController& c;

  // Builds the common start of the warnings. Empty parts are left out, so at("") names the file
  // alone.
  std::string at(const std::string& layer, const std::string& state = "") const {
    std::string s = "animation controller \"" + file + "\"";
    if (!layer.empty()) s += ", layer \"" + layer + "\"";
    if (!state.empty()) s += ", state \"" + state + "\"";
    return s;
  }

  void params(const Json& j) {
    if (!j.is_object()) {
      Log::warn(at(""), ", parameters: expected {\"Name\": \"float\" | \"int\" | \"bool\" | \"trigger\"}; none defined");
      return;
    }
    for (const auto& [name, v] : j.items()) {
      AnimParamDef p;
      p.name = name;
      std::string type;
      // Stays null unless the object form gives a default, so a missing default and an explicit
      // null are treated alike below.
      Json def;
      if (v.is_string()) {
        type = v.get<std::string>();
      } else if (v.is_object() && v.contains("type") && v["type"].is_string()) {
        type = v["type"].get<std::string>();
        if (v.contains("default")) def = v["default"];
      }
      if (type == "float") p.type = AnimParamType::Float;
      else if (type == "int") p.type = AnimParamType::Int;
      else if (type == "bool") p.type = AnimParamType::Bool;
      else if (type == "trigger") p.type = AnimParamType::Trigger;
      else {
        // The parameter is still added, so conditions that name it can find it.
        Log::warn(at(""), ", parameter \"", name, "\": type must be float, int, bool or trigger; float is used");
      }
      if (!def.is_null()) {
        if (def.is_boolean()) p.defaultBool = def.get<bool>();
        else if (def.is_number()) {
          // A number fills all three defaults whatever the declared type: 2.7 gives the float 2.7,
          // the int 2 and the bool true. A boolean sets only the bool.
          p.defaultFloat = def.get<float>();
          p.defaultInt = static_cast<int>(def.get<double>());
          p.defaultBool = def.get<double>() != 0.0;
        } else {
          Log::warn(at(""), ", parameter \"", name, "\", default: expected a number or true/false; ignored");
        }
      }
      c.params.push_back(p);
    }
  }

  // Reads one test into out and returns false if it cannot be used. In that case out may be half
  // filled, so the caller must throw it away.
  bool condition(const Json& j, const std::string& where, AnimCondition& out) {
    if (!j.is_array() || j.empty() || !j[0].is_string()) {
      Log::warn(where, ": a condition is [\"Param\"], [\"Param\", \"false\"] or [\"Param\", \">\", 0.5]; dropped");
      return false;
    }
    std::string name = j[0].get<std::string>();
    out.param = c.findParam(name);
    if (out.param < 0) {
      Log::warn(where, ": unknown parameter \"", name, "\"; condition dropped");
      return false;
    }
    AnimParamType type = c.params[static_cast<size_t>(out.param)].type;
    // Without a test name the condition means "true", so ["Jump"] equals ["Jump", "true"].
    std::string op = j.size() > 1 && j[1].is_string() ? j[1].get<std::string>() : "true";
    if (op == "true") out.op = AnimConditionOp::True;
    else if (op == "false") out.op = AnimConditionOp::False;
    else if (op == ">") out.op = AnimConditionOp::Greater;
    else if (op == "<") out.op = AnimConditionOp::Less;
    else if (op == "==") out.op = AnimConditionOp::Equals;
    else if (op == "!=") out.op = AnimConditionOp::NotEquals;
    else {
      Log::warn(where, ": unknown test \"", op, "\" on \"", name, "\" (true, false, >, <, ==, !=); condition dropped");
      return false;
    }
    // The test must suit the parameter's type: comparisons need a float or int and a number, as in
    // ["Speed", ">", 0.5], while true and false are for bools and triggers. A mismatch either way
    // drops the condition.
    bool compares = out.op != AnimConditionOp::True && out.op != AnimConditionOp::False;
    if (compares) {
      if (j.size() < 3 || !j[2].is_number()) {
        Log::warn(where, ": test \"", op, "\" on \"", name, "\" needs a number; condition dropped");
        return false;
      }
      out.value = j[2].get<float>();
      if (type == AnimParamType::Bool || type == AnimParamType::Trigger) {
        Log::warn(where, ": \"", name, "\" is a bool or trigger and takes only true or false; condition dropped");
        return false;
      }
    } else if (type == AnimParamType::Float || type == AnimParamType::Int) {
      Log::warn(where, ": \"", name, "\" is a number and takes >, <, == or !=; condition dropped");
      return false;
    }
    return true;
  }

  // Transitions are parsed after every state of the layer is known.
  void transitions(const Json& j, const AnimLayerDef& layer, const std::string& where, bool any,
                   std::vector<AnimTransition>& out) {
    if (!j.is_array()) {
      Log::warn(where, ": transitions must be a list; none used");
      return;
    }
    // Dropped entries are not stored, so the number in a warning is the position in the document
    // and not in out.
    for (size_t i = 0; i < j.size(); ++i) {
      const Json& t = j[i];
      std::string w = where + ", transition " + std::to_string(i);
      if (!t.is_object() || !t.contains("to") || !t["to"].is_string()) {
        Log::warn(w, ": expected {\"to\": \"State\", ...}; dropped");
        continue;
      }
      AnimTransition tr;
      std::string to = t["to"].get<std::string>();
      // The target is stored as an index into this layer's states, which is why the layer's state
      // list must be complete and in its final order by now.
      for (size_t s = 0; s < layer.states.size(); ++s)
        if (layer.states[s].name == to) tr.to = static_cast<int>(s);
      if (tr.to < 0) {
        Log::warn(w, ": no state \"", to, "\" on this layer; dropped");
        continue;
      }
      // Noted rather than acted on at once, so that the remaining members are still read and each
      // bad condition gets its own warning.
      bool bad = false;
      for (const auto& [key, v] : t.items()) {
        if (key == "to") continue;
        if (key == "when") {
          if (!v.is_array()) { Log::warn(w, ", when: expected a list of conditions; dropped"); bad = true; continue; }
          for (const Json& cj : v) {
            AnimCondition cond;
            if (condition(cj, w, cond)) tr.conditions.push_back(cond);
            else bad = true;
          }
        } else if (key == "exitTime") {
          // An explicit null is accepted quietly and means the same as leaving the exit time out.
          if (v.is_number()) { tr.hasExitTime = true; tr.exitTime = v.get<float>(); }
          else if (!v.is_null()) Log::warn(w, ", exitTime: expected a normalised time; ignored");
        } else if (key == "duration") {
          if (v.is_number() && v.get<float>() >= 0.0f) tr.duration = v.get<float>();
          else Log::warn(w, ", duration: expected seconds (0 or more); 0.1 is used");
        } else if (key == "offset") {
          if (v.is_number()) tr.offset = v.get<float>();
          else Log::warn(w, ", offset: expected a normalised time; 0 is used");
        } else if (key == "canTransitionToSelf" && any) {
          // Recognised only in the anyState list; in a state's own transitions it is reported as
          // an unknown member.
          if (v.is_boolean()) tr.canTransitionToSelf = v.get<bool>();
        } else {
          Log::warn(w, ": unknown member \"", key, "\" ignored");
        }
      }
      // A dropped condition must not turn the transition into one that always fires.
      if (bad) {
        Log::warn(w, ": dropped because of a bad condition");
        continue;
      }
      // An empty "when" list ends up here as well, since it adds no condition and is not bad.
      if (tr.conditions.empty() && !tr.hasExitTime) {
        Log::warn(w, ": has neither conditions nor an exit time; exit time 1 is used");
        tr.hasExitTime = true;
        tr.exitTime = 1.0f;
      }
      out.push_back(tr);
    }
  }

  // Returns the index of a float parameter, or -1 with a warning. Int parameters are refused too,
  // so a stored index that is not negative refers to a float.
  int floatParam(const Json& v, const std::string& where, const char* member) {
    if (!v.is_string()) {
      Log::warn(where, ", ", member, ": expected a float parameter name; ignored");
      return -1;
    }
    int p = c.findParam(v.get<std::string>());
    if (p < 0 || c.params[static_cast<size_t>(p)].type != AnimParamType::Float) {
      Log::warn(where, ", ", member, ": \"", v.get<std::string>(), "\" is not a float parameter; ignored");
      return -1;
    }
    return p;
  }

  void motion(const Json& state, const std::string& where, AnimStateDef& s) {
    // "clip" takes precedence: once the member is present, even as null, "blend" is not looked at.
    if (state.contains("clip")) {
      const Json& v = state["clip"];
      if (v.is_string()) {
        s.motion.kind = AnimMotion::Kind::Clip;
        // The clip pointer and the slot start empty; resolve fills both from the path.
        s.motion.clips.push_back({v.get<std::string>(), nullptr, "", Vec2(0.0f)});
      } else if (!v.is_null()) {
        Log::warn(where, ", clip: expected a clip resource path; the state plays nothing");
      }
      return;
    }
    if (!state.contains("blend")) return;
    const Json& b = state["blend"];
    if (!b.is_object() || !b.contains("clips") || !b["clips"].is_array()) {
      Log::warn(where, ", blend: expected {\"x\": \"Param\", \"clips\": [...]}; the state plays nothing");
      return;
    }
    s.motion.paramX = b.contains("x") ? floatParam(b["x"], where, "blend x") : -1;
    s.motion.paramY = b.contains("y") ? floatParam(b["y"], where, "blend y") : -1;
    // The kind follows from whether y named a usable parameter, so a blend whose y is missing or
    // refused becomes one-dimensional along x.
    s.motion.kind = s.motion.paramY >= 0 ? AnimMotion::Kind::Blend2D : AnimMotion::Kind::Blend1D;
    for (size_t i = 0; i < b["clips"].size(); ++i) {
      const Json& e = b["clips"][i];
      if (!e.is_object() || !e.contains("clip") || !e["clip"].is_string()) {
        Log::warn(where, ", blend clip ", i, ": expected {\"clip\": \"path\", \"at\": x or [x, y]}; skipped");
        continue;
      }
      AnimMotionClip mc;
      mc.path = e["clip"].get<std::string>();
      if (e.contains("at")) {
        const Json& a = e["at"];
        // A single number is the position along x: "at": 1.5 becomes (1.5, 0).
        if (a.is_number()) mc.at = Vec2(a.get<float>(), 0.0f);
        else if (a.is_array() && a.size() == 2 && a[0].is_number() && a[1].is_number())
          mc.at = Vec2(a[0].get<float>(), a[1].get<float>());
        else Log::warn(where, ", blend clip ", i, ", at: expected a number or [x, y]; 0 is used");
      }
      s.motion.clips.push_back(mc);
    }
    // One-dimensional blends are ordered by position, so clips at 3, 0 and 1.5 end up as 0, 1.5,
    // 3, and equal positions keep their file order. Two-dimensional blends have no single axis to
    // sort by and stay as written.
    if (s.motion.kind == AnimMotion::Kind::Blend1D) {
      std::stable_sort(s.motion.clips.begin(), s.motion.clips.end(),
                       [](const AnimMotionClip& a, const AnimMotionClip& b) { return a.at.x < b.at.x; });
    }
  }

  void layer(const Json& j, size_t index) {
    AnimLayerDef l;
    // The default name uses the position in the document. If entry 0 is skipped, an unnamed entry
    // 1 is still "Layer1", although it is stored first in c.layers.
    l.name = "Layer" + std::to_string(index);
    if (!j.is_object()) {
      Log::warn(at(l.name), ": expected a layer object; skipped");
      return;
    }
    if (j.contains("name") && j["name"].is_string()) l.name = j["name"].get<std::string>();
    if (j.contains("weight")) {
      if (j["weight"].is_number()) l.weight = j["weight"].get<float>();
      else Log::warn(at(l.name), ", weight: expected a number; 1 is used");
    }
    const Json* states = j.contains("states") ? &j["states"] : nullptr;
    if (!states || !states->is_array()) {
      // The layer is still stored, without states, so the layers after it keep their places.
      Log::warn(at(l.name), ", states: expected a list of states; the layer is empty");
    } else {
      for (const Json& sj : *states) {
        AnimStateDef s;
        if (!sj.is_object() || !sj.contains("name") || !sj["name"].is_string()) {
          Log::warn(at(l.name), ": a state needs a \"name\"; skipped");
          continue;
        }
        s.name = sj["name"].get<std::string>();
        std::string w = at(l.name, s.name);
        bool dup = false;
        // State names must be unique within a layer, because findState and transitions look states
        // up by name. The first one wins.
        for (const auto& other : l.states) dup = dup || other.name == s.name;
        if (dup) {
          Log::warn(w, ": a second state of that name; skipped");
          continue;
        }
        // Handles "clip" and "blend", which is why the member loop below passes over them in
        // silence.
        motion(sj, w, s);
        for (const auto& [key, v] : sj.items()) {
          if (key == "speed") {
            if (v.is_number()) s.speed = v.get<float>();
            else Log::warn(w, ", speed: expected a number; 1 is used");
          } else if (key == "speedParam") {
            s.speedParam = floatParam(v, w, "speedParam");
          } else if (key == "hooks") {
            if (!v.is_array()) { Log::warn(w, ", hooks: expected a list; none used"); continue; }
            for (const Json& h : v) {
              // A bare string is short for a hook without fields; both forms store a JSON object
              // unless "fields" itself holds something else.
              if (h.is_string()) s.hooks.push_back({h.get<std::string>(), Json::object()});
              else if (h.is_object() && h.contains("type") && h["type"].is_string())
                s.hooks.push_back({h["type"].get<std::string>(), h.value("fields", Json::object())});
              else Log::warn(w, ", hooks: expected \"Type\" or {\"type\": \"Type\", \"fields\": {...}}; skipped");
            }
          } else if (key != "name" && key != "clip" && key != "blend" && key != "transitions") {
            Log::warn(w, ": unknown member \"", key, "\" ignored");
          }
        }
        l.states.push_back(std::move(s));
      }
      // Second pass: transitions may name any state of the layer.
      size_t si = 0;
      // Walks the document and the kept states side by side. si advances only when an entry
      // carries the name of the next kept state, so skipped entries fall through: for A, a second
      // A, then B, the second A does not match B and its transitions are ignored.
      for (const Json& sj : *states) {
        if (si >= l.states.size()) break;
        if (!sj.is_object() || !sj.contains("name") || sj["name"] != l.states[si].name) continue;
        if (sj.contains("transitions"))
          transitions(sj["transitions"], l, at(l.name, l.states[si].name), false, l.states[si].transitions);
        ++si;
      }
    }
    // Read after the states, since these transitions name their targets too; the true flag permits
    // canTransitionToSelf.
    if (j.contains("anyState")) transitions(j["anyState"], l, at(l.name) + ", anyState", true, l.anyState);
    if (j.contains("default")) {
      bool found = false;
      if (j["default"].is_string())
        for (size_t s = 0; s < l.states.size(); ++s)
          if (l.states[s].name == j["default"].get<std::string>()) { l.defaultState = static_cast<int>(s); found = true; }
      // defaultState is written only on a match, so a wrong name leaves its initial value.
      if (!found) Log::warn(at(l.name), ", default: not a state of this layer; the first state is used");
    }
    for (const auto& [key, v] : j.items())
      if (key != "name" && key != "weight" && key != "states" && key != "anyState" && key != "default")
        Log::warn(at(l.name), ": unknown member \"", key, "\" ignored");
    // l is moved from here, so this has to be the last use of it.
    c.layers.push_back(std::move(l));
  }
};

}  // namespace

std::shared_ptr<AnimController> parseAnimController(const Json& doc, const std::string& file, std::string& error) {
  if (!doc.is_object() || !doc.contains("layers") || !doc["layers"].is_array()) {
    error = "a controller file is an object with a \"layers\" list";
    return nullptr;
  }
  auto c = std::make_shared<AnimController>();
  c->file = file;
  Parser p{file, *c};
  // Handled ahead of the layers wherever it stands in the document; otherwise the layers'
  // conditions would find no parameters.
  if (doc.contains("parameters")) p.params(doc["parameters"]);
  for (size_t i = 0; i < doc["layers"].size(); ++i) p.layer(doc["layers"][i], i);
  for (const auto& [key, v] : doc.items())
    if (key != "parameters" && key != "layers" && key != "format" && key != "comment")
      Log::warn("animation controller \"", file, "\": unknown member \"", key, "\" ignored");
  return c;
}

std::shared_ptr<AnimController> loadAnimControllerFile(const std::filesystem::path& file, std::string& error) {
  auto doc = readJsonFile(file, &error);
  if (!doc) return nullptr;
  // JSON accessors throw on a type they cannot convert. Catching that here makes it an ordinary
  // load failure with a null result and a message in error.
  try {
    return parseAnimController(*doc, file.string(), error);
  } catch (const std::exception& e) {
    error = std::string("bad controller data: ") + e.what();
    return nullptr;
  }
}

// A null clip removes the slot's override, and does nothing if there is none. Any other clip
// replaces the one stored before, and the set shares its ownership.
void AnimOverrideSet::set(std::string_view slot, std::shared_ptr<AnimClip> clip) {
  if (!clip) {
    auto it = clips.find(slot);
    if (it != clips.end()) clips.erase(it);
    return;
  }
  clips[std::string(slot)] = std::move(clip);
}

// Returns null when the slot has no override; set never stores a null clip, so the two cases
// cannot be confused through it.
std::shared_ptr<AnimClip> AnimOverrideSet::find(std::string_view slot) const {
  auto it = clips.find(slot);
  return it == clips.end() ? nullptr : it->second;
}

}  // namespace ts
