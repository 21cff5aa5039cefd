// Input-script events that feed the Input system: "axis", "button", "key" and "pointer",
// and the checkers that find unknown axis, button and key names before a run starts.
// Bad events are error texts for the script player, never a crash.

#include <string>

#include "platform/core/script_events.h"
#include "platform/input/input.h"

namespace ts {

namespace {

// Joins the names in the map's own order. The separator goes in only once something is already in
// the text, so two axes give "Horizontal, Vertical" and a map without entries gives "".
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
  // An absent optional member succeeds and leaves `out` empty, so the caller can tell "not stated"
  // from an explicit false.
  if (!e.contains("down")) {
    // The error is only the end of a sentence; the handlers put the event kind, and the name where
    // there is one, in front of it.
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

// The name an event carries under `member`; "" (with `error` set) when it has none.
std::string nameIn(const Json& e, const char* member, std::string& error) {
  // The tests run left to right, so the member is read only once it is known to exist. An event
  // may carry "" as its name, which is why callers test `error` and not the returned text.
  if (!e.is_object() || !e.contains(member) || !e[member].is_string()) {
    error = std::string(member) + " event needs \"" + member + "\": the " + member + " name";
    return "";
  }
  return e[member].get<std::string>();
}

// The names listed come from the map passed in, so the message shows what the input settings
// offer.
std::string unknownAxis(const InputMap& map, const std::string& name) {
  return "axis event: unknown axis \"" + name + "\" (axes: " + namesOf(map, true) + ")";
}
std::string unknownButton(const InputMap& map, const std::string& name) {
  return "button event: unknown button \"" + name + "\" (buttons: " + namesOf(map, false) + ")";
}
std::string unknownKey(const std::string& name) {
  return "key event: unknown key \"" + name + "\" (keys: " + allKeyNames() + ")";
}

// Before the run: the names must be those of the project's input settings (an axis or
// button that only a scene's widget makes later is not one a script may name).
std::string checkAxis(Engine& engine, const Json& e) {
  Input* in = engine.system<Input>();
  std::string error;
  const std::string name = nameIn(e, "axis", error);
  // Without an Input system there is no map to compare with, so a well-formed event passes here;
  // onAxis reports the missing system when the event is played.
  if (!error.empty() || !in) return error;
  return in->map().axis(name) ? "" : unknownAxis(in->map(), name);
}
std::string checkButton(Engine& engine, const Json& e) {
  Input* in = engine.system<Input>();
  std::string error;
  const std::string name = nameIn(e, "button", error);
  if (!error.empty() || !in) return error;
  return in->map().button(name) ? "" : unknownButton(in->map(), name);
}
// Key names are looked up by keyFromName alone, so this check needs neither the engine nor the
// project's settings.
std::string checkKey(Engine&, const Json& e) {
  std::string error;
  const std::string name = nameIn(e, "key", error);
  if (!error.empty()) return error;
  return keyFromName(name) ? "" : unknownKey(name);
}

// Returns "" on success and an error text otherwise, like the other handlers here. The axis is set
// only after every test has passed, so a rejected event changes nothing.
std::string onAxis(Engine& engine, const Json& e) {
  Input* in = engine.system<Input>();
  if (!in) return "axis event: no input system is installed";
  std::string error;
  const std::string name = nameIn(e, "axis", error);
  if (!error.empty()) return error;
  // Asks the Input system itself, where checkAxis looks in the map; the error text still lists the
  // map's names.
  if (!in->hasAxis(name)) return unknownAxis(in->map(), name);
  if (!e.contains("value") || !e["value"].is_number())
    return "axis event for \"" + name + "\" needs \"value\": a number, got " + (e.contains("value") ? e["value"].dump() : "nothing");
  // The number is handed on without clamping here: a script value of 2.5 reaches setVirtualAxis as
  // 2.5.
  in->setVirtualAxis(name, e["value"].get<float>());
  return "";
}

std::string onButton(Engine& engine, const Json& e) {
  Input* in = engine.system<Input>();
  if (!in) return "button event: no input system is installed";
  std::string error;
  const std::string name = nameIn(e, "button", error);
  if (!error.empty()) return error;
  if (!in->hasButton(name)) return unknownButton(in->map(), name);
  std::optional<bool> down;
  // With `required` true, readDown succeeds only after filling `down`, so the dereference below
  // has a value.
  if (!readDown(e, true, down, error)) return "button event for \"" + name + "\" " + error;
  in->setVirtualButton(name, *down);
  return "";
}

std::string onKey(Engine& engine, const Json& e) {
  Input* in = engine.system<Input>();
  if (!in) return "key event: no input system is installed";
  std::string error;
  const std::string name = nameIn(e, "key", error);
  if (!error.empty()) return error;
  // The name is resolved again here, so the handler does not depend on checkKey having run first.
  auto key = keyFromName(name);
  if (!key) return unknownKey(name);
  std::optional<bool> down;
  if (!readDown(e, true, down, error)) return "key event for \"" + name + "\" " + error;
  in->setKey(*key, *down);
  return "";
}

std::string onPointer(Engine& engine, const Json& e) {
  Input* in = engine.system<Input>();
  if (!in) return "pointer event: no input system is installed";
  const Json* p = e.is_object() && e.contains("pointer") ? &e["pointer"] : nullptr;
  // The size is tested before the elements are read. [100] and [100, "a"] both end here, with the
  // offending value quoted in the message.
  if (!p || !p->is_array() || p->size() != 2 || !(*p)[0].is_number() || !(*p)[1].is_number())
    return "pointer event needs \"pointer\": [x, y] in pixels, got " + (p ? p->dump() : std::string("nothing"));
  std::optional<bool> down;
  std::string error;
  // "down" is optional for a pointer event: a plain move passes an empty optional on to
  // setPointer.
  if (!readDown(e, false, down, error)) return "pointer event " + error;
  // A wrong "touch" is rejected before the pointer is moved. An explicit false is valid and has
  // the same effect as leaving the member out.
  if (e.contains("touch")) {
    if (!e["touch"].is_boolean()) return "pointer event \"touch\" must be true or false, got " + e["touch"].dump();
    if (e["touch"].get<bool>()) in->noteTouch();
  }
  in->setPointer(Vec2((*p)[0].get<float>(), (*p)[1].get<float>()), down);
  return "";
}

}  // namespace

// "pointer" gets no checker because it carries no name to look up; its shape is tested by
// onPointer when the event is played.
void registerInputScriptHandlers() {
  ScriptEvents::setHandler("axis", onAxis);
  ScriptEvents::setHandler("button", onButton);
  ScriptEvents::setHandler("key", onKey);
  ScriptEvents::setHandler("pointer", onPointer);
  ScriptEvents::setChecker("axis", checkAxis);
  ScriptEvents::setChecker("button", checkButton);
  ScriptEvents::setChecker("key", checkKey);
}

}  // namespace ts
