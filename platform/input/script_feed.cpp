// Input-script events that feed the Input system: "axis", "button", "key" and "pointer".
// Bad events are error texts for the script player, never a crash.

#include <string>

#include "platform/core/script_events.h"
#include "platform/input/input.h"

namespace ts {

namespace {

std::string namesOf(const InputMap& map, bool axes) {
  std::string out;
  if (axes)
    for (const auto& a : map.axes) out += (out.empty() ? "" : ", ") + a.name;
  else
    for (const auto& b : map.buttons) out += (out.empty() ? "" : ", ") + b.name;
  return out;
}

// The event's "down" member: true/false, absent (optional events) or an error.
bool readDown(const Json& e, bool required, std::optional<bool>& out, std::string& error) {
  if (!e.contains("down")) {
    if (required) error = "needs \"down\": true or false";
    return !required;
  }
  if (!e["down"].is_boolean()) {
    error = "\"down\" must be true or false, got " + e["down"].dump();
    return false;
  }
  out = e["down"].get<bool>();
  return true;
}

std::string onAxis(Engine& engine, const Json& e) {
  Input* in = findInput(engine);
  if (!in) return "axis event: no input system is installed";
  if (!e.is_object() || !e.contains("axis") || !e["axis"].is_string())
    return "axis event needs \"axis\": the axis name";
  const std::string name = e["axis"].get<std::string>();
  if (!in->hasAxis(name)) return "axis event: unknown axis \"" + name + "\" (axes: " + namesOf(in->map(), true) + ")";
  if (!e.contains("value") || !e["value"].is_number())
    return "axis event for \"" + name + "\" needs \"value\": a number, got " + (e.contains("value") ? e["value"].dump() : "nothing");
  in->setVirtualAxis(name, e["value"].get<float>());
  return "";
}

std::string onButton(Engine& engine, const Json& e) {
  Input* in = findInput(engine);
  if (!in) return "button event: no input system is installed";
  if (!e.is_object() || !e.contains("button") || !e["button"].is_string())
    return "button event needs \"button\": the button name";
  const std::string name = e["button"].get<std::string>();
  if (!in->hasButton(name))
    return "button event: unknown button \"" + name + "\" (buttons: " + namesOf(in->map(), false) + ")";
  std::optional<bool> down;
  std::string error;
  if (!readDown(e, true, down, error)) return "button event for \"" + name + "\" " + error;
  in->setVirtualButton(name, *down);
  return "";
}

std::string onKey(Engine& engine, const Json& e) {
  Input* in = findInput(engine);
  if (!in) return "key event: no input system is installed";
  if (!e.is_object() || !e.contains("key") || !e["key"].is_string()) return "key event needs \"key\": the key name";
  const std::string name = e["key"].get<std::string>();
  auto key = keyFromName(name);
  if (!key) return "key event: unknown key \"" + name + "\" (keys: " + allKeyNames() + ")";
  std::optional<bool> down;
  std::string error;
  if (!readDown(e, true, down, error)) return "key event for \"" + name + "\" " + error;
  in->setKey(*key, *down);
  return "";
}

std::string onPointer(Engine& engine, const Json& e) {
  Input* in = findInput(engine);
  if (!in) return "pointer event: no input system is installed";
  const Json* p = e.is_object() && e.contains("pointer") ? &e["pointer"] : nullptr;
  if (!p || !p->is_array() || p->size() != 2 || !(*p)[0].is_number() || !(*p)[1].is_number())
    return "pointer event needs \"pointer\": [x, y] in pixels, got " + (p ? p->dump() : std::string("nothing"));
  std::optional<bool> down;
  std::string error;
  if (!readDown(e, false, down, error)) return "pointer event " + error;
  in->setPointer(Vec2((*p)[0].get<float>(), (*p)[1].get<float>()), down);
  return "";
}

}  // namespace

void registerInputScriptHandlers() {
  ScriptEvents::setHandler("axis", onAxis);
  ScriptEvents::setHandler("button", onButton);
  ScriptEvents::setHandler("key", onKey);
  ScriptEvents::setHandler("pointer", onPointer);
}

}  // namespace ts
