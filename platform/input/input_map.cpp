/*
 * Builds the table that ties named axes and buttons to keys, mouse motion and gamepad controls,
 * and looks entries up by name. The built-in table is complete by itself; reading a project's
 * section starts from a fresh copy and overwrites just the fields that the JSON supplies. Text
 * names become key and SDL numbers while the table is built. Bad input is logged and passed over,
 * so loading goes on.
 */
#include "platform/input/input_map.h"

#include <SDL.h>

#include "platform/core/log.h"

namespace ts {

namespace {

// Sensitivity, gravity, dead zones and snap keep the struct's own defaults. SDL returns -1 for an
// axis name it does not know, which is also the value for no gamepad axis.
AxisBinding keyAxis(const char* name, std::vector<Key> neg, std::vector<Key> pos, const char* pad, bool invert) {
  AxisBinding a;
  a.name = name;
  a.negative = std::move(neg);
  a.positive = std::move(pos);
  a.gamepadAxis = SDL_GameControllerGetAxisFromString(pad);
  a.gamepadInvert = invert;
  return a;
}

AxisBinding mouseAxis(const char* name, MouseAxis m, const char* pad, bool invert) {
  AxisBinding a;
  a.name = name;
  a.mouse = m;
  a.gamepadAxis = SDL_GameControllerGetAxisFromString(pad);
  a.gamepadInvert = invert;
  a.gamepadScale = 0.5f;
  return a;
}

ButtonBinding makeButton(const char* name, std::vector<Key> keys, std::initializer_list<const char*> pad) {
  ButtonBinding b;
  b.name = name;
  b.keys = std::move(keys);
  for (const char* p : pad) b.gamepadButtons.push_back(SDL_GameControllerGetButtonFromString(p));
  return b;
}

// Reading one entry; every problem is a warning that names the file, entry and field.
struct EntryReader {
  // The two strings are held by reference, so a reader must not outlive the loop pass in fromJson
  // that creates it.
  const std::string& file;
  const char* group;  // "axes" or "buttons"
  const std::string& entry;

  void warn(const std::string& field, const std::string& what) const {
    Log::warn("input map \"", file, "\": ", group, " \"", entry, "\" field \"", field, "\": ", what);
  }
  void number(const Json& j, const char* field, float& out) const {
    if (!j.contains(field)) return;
    if (j[field].is_number()) out = j[field].get<float>();
    else warn(field, "expected a number; keeping " + std::to_string(out));
  }
  void boolean(const Json& j, const char* field, bool& out) const {
    if (!j.contains(field)) return;
    if (j[field].is_boolean()) out = j[field].get<bool>();
    else warn(field, std::string("expected true or false; keeping ") + (out ? "true" : "false"));
  }
  void keys(const Json& j, const char* field, std::vector<Key>& out) const {
    if (!j.contains(field)) return;
    const Json& list = j[field];
    if (!list.is_array()) {
      warn(field, "expected a list of key names; keeping the built-in keys");
      return;
    }
    // Cleared only once the value is known to be a list. The list replaces the old keys instead of
    // adding to them: ["Space", "Foo"] leaves just Space, and [] leaves the binding without keys.
    out.clear();
    for (const Json& k : list) {
      auto key = k.is_string() ? keyFromName(k.get<std::string>()) : std::nullopt;
      if (key) out.push_back(*key);
      else warn(field, "unknown key " + k.dump() + " skipped (keys: " + allKeyNames() + ")");
    }
  }
};

void readAxis(const EntryReader& r, const Json& j, AxisBinding& a) {
  static const char* const kFields[] = {"negative", "positive", "sensitivity", "gravity", "deadZone", "snap", "mouse",
                                        "mouseSensitivity", "gamepad", "gamepadDeadZone", "gamepadScale",
                                        "gamepadInvert"};
  for (const auto& [k, v] : j.items()) {
    bool known = false;
    for (const char* f : kFields) known = known || k == f;
    if (!known) r.warn(k, "unknown field ignored");
  }
  r.keys(j, "negative", a.negative);
  r.keys(j, "positive", a.positive);
  r.number(j, "sensitivity", a.sensitivity);
  r.number(j, "gravity", a.gravity);
  r.number(j, "deadZone", a.deadZone);
  r.boolean(j, "snap", a.snap);
  r.number(j, "mouseSensitivity", a.mouseSensitivity);
  r.number(j, "gamepadDeadZone", a.gamepadDeadZone);
  r.number(j, "gamepadScale", a.gamepadScale);
  r.boolean(j, "gamepadInvert", a.gamepadInvert);
  if (j.contains("mouse")) {
    const Json& m = j["mouse"];
    std::string s = m.is_string() ? m.get<std::string>() : "";
    if (s == "x") a.mouse = MouseAxis::X;
    else if (s == "y") a.mouse = MouseAxis::Y;
    else if (m.is_null() || s == "none") a.mouse = MouseAxis::None;
    else r.warn("mouse", "expected \"x\", \"y\" or \"none\", got " + m.dump());
  }
  if (j.contains("gamepad")) {
    const Json& g = j["gamepad"];
    int axis = g.is_string() ? SDL_GameControllerGetAxisFromString(g.get<std::string>().c_str())
                             : SDL_CONTROLLER_AXIS_INVALID;
    // Null has to be tested first: it also yields an invalid axis, and would otherwise be reported
    // as unknown instead of unbinding the stick.
    if (g.is_null()) a.gamepadAxis = -1;
    else if (axis == SDL_CONTROLLER_AXIS_INVALID)
      r.warn("gamepad", "unknown gamepad axis " + g.dump() +
                            " (leftx, lefty, rightx, righty, lefttrigger, righttrigger); keeping the built-in one");
    else a.gamepadAxis = axis;
  }
  // Checks the merged result. 0 is accepted and 1 is not; a value such as 1.5 was already stored
  // above, so it is replaced by 0.19 rather than by the earlier setting.
  if (a.gamepadDeadZone < 0.0f || a.gamepadDeadZone >= 1.0f) {
    r.warn("gamepadDeadZone", "must be in [0, 1); using 0.19");
    a.gamepadDeadZone = 0.19f;
  }
}

void readButton(const EntryReader& r, const Json& j, ButtonBinding& b) {
  for (const auto& [k, v] : j.items())
    if (k != "keys" && k != "gamepad") r.warn(k, "unknown field ignored");
  // Keys are read before the gamepad list, so they take effect even when that list is malformed
  // and the function returns early.
  r.keys(j, "keys", b.keys);
  if (j.contains("gamepad")) {
    const Json& list = j["gamepad"];
    // Unlike the gamepad field of an axis, null is not a way to unbind here; an empty list is.
    if (!list.is_array()) {
      r.warn("gamepad", "expected a list of gamepad button names; keeping the built-in ones");
      return;
    }
    b.gamepadButtons.clear();
    for (const Json& g : list) {
      int btn = g.is_string() ? SDL_GameControllerGetButtonFromString(g.get<std::string>().c_str())
                              : SDL_CONTROLLER_BUTTON_INVALID;
      if (btn == SDL_CONTROLLER_BUTTON_INVALID) r.warn("gamepad", "unknown gamepad button " + g.dump() + " skipped");
      else b.gamepadButtons.push_back(btn);
    }
  }
}

}  // namespace

int gamepadButtonFromName(std::string_view name) {
  // SDL needs a terminated C string, which a string_view does not promise, hence the copy.
  return SDL_GameControllerGetButtonFromString(std::string(name).c_str());
}

int gamepadAxisFromName(std::string_view name) {
  return SDL_GameControllerGetAxisFromString(std::string(name).c_str());
}

InputMap InputMap::defaults() {
  using K = Key;
  InputMap m;
  m.axes.push_back(keyAxis("Horizontal", {K::A, K::LeftArrow}, {K::D, K::RightArrow}, "leftx", false));
  // Stick y grows downwards; "Vertical" is positive forwards.
  m.axes.push_back(keyAxis("Vertical", {K::S, K::DownArrow}, {K::W, K::UpArrow}, "lefty", true));
  m.axes.push_back(mouseAxis("Mouse X", MouseAxis::X, "rightx", false));
  // Inverted because stick y grows downwards while mouse y counts up as positive, so both devices
  // agree in sign.
  m.axes.push_back(mouseAxis("Mouse Y", MouseAxis::Y, "righty", true));
  m.buttons.push_back(makeButton("Jump", {K::Space}, {"a"}));
  m.buttons.push_back(makeButton("Special", {K::F}, {"y"}));
  m.buttons.push_back(makeButton("FireBullets", {K::LeftControl, K::J}, {"x", "rightshoulder"}));
  m.buttons.push_back(makeButton("Fire2", {K::LeftAlt, K::Mouse1}, {"leftshoulder"}));
  m.buttons.push_back(makeButton("Submit", {K::Return}, {"a"}));
  m.buttons.push_back(makeButton("Cancel", {K::Escape}, {"b"}));
  return m;
}

InputMap InputMap::fromJson(const Json& section, const std::string& file) {
  InputMap m = defaults();
  if (!section.is_object()) {
    if (!section.is_null()) Log::warn("input map \"", file, "\": the \"input\" section must be an object; using the built-in map");
    return m;
  }
  for (const auto& [k, v] : section.items())
    if (k != "axes" && k != "buttons") Log::warn("input map \"", file, "\": unknown member \"", k, "\" ignored");

  // Checks the shape of one group and hands each well-formed entry to `each`. A bad group keeps
  // its built-in bindings, and a bad entry is passed over without stopping the rest.
  auto group = [&](const char* name, auto&& each) {
    if (!section.contains(name)) return;
    const Json& g = section[name];
    if (!g.is_object()) {
      Log::warn("input map \"", file, "\": \"", name, "\" must be an object of named entries; using the built-in ones");
      return;
    }
    for (const auto& [entry, body] : g.items()) {
      EntryReader r{file, name, entry};
      if (!body.is_object()) {
        Log::warn("input map \"", file, "\": ", name, " \"", entry, "\" must be an object; entry ignored");
        continue;
      }
      each(r, entry, body);
    }
  };
  // An entry for a known name edits the built-in binding in place: {"Horizontal": {"gravity": 5}}
  // keeps its keys and stick. A new name starts from the struct's defaults, without keys, mouse or
  // gamepad. The pointer is taken after push_back, which may move the elements, and nothing grows
  // the vector while readAxis uses it.
  group("axes", [&](const EntryReader& r, const std::string& name, const Json& body) {
    AxisBinding* a = nullptr;
    for (auto& x : m.axes)
      if (x.name == name) a = &x;
    if (!a) {
      m.axes.push_back(AxisBinding{});
      a = &m.axes.back();
      a->name = name;
    }
    readAxis(r, body, *a);
  });
  group("buttons", [&](const EntryReader& r, const std::string& name, const Json& body) {
    ButtonBinding* b = nullptr;
    for (auto& x : m.buttons)
      if (x.name == name) b = &x;
    if (!b) {
      m.buttons.push_back(ButtonBinding{});
      b = &m.buttons.back();
      b->name = name;
    }
    readButton(r, body, *b);
  });
  return m;
}

// The match is exact, including case. The pointer refers to an element of `axes`, so adding or
// removing axes, or destroying the map, can leave it dangling.
const AxisBinding* InputMap::axis(std::string_view name) const {
  for (const auto& a : axes)
    if (a.name == name) return &a;
  return nullptr;
}

const ButtonBinding* InputMap::button(std::string_view name) const {
  for (const auto& b : buttons)
    if (b.name == name) return &b;
  return nullptr;
}

}  // namespace ts
