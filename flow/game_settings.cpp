/*
 * Turns the stored settings into a GameSettings value and back, and puts such a value into effect
 * on the running engine. load reads key by key through Reader, which leaves the default in place
 * when an entry is absent or bad, so one wrong entry does not spoil the others. Key bindings are
 * kept only as overrides of the shipped InputMap, which is why most functions take that map as a
 * parameter. apply builds the working map from the input system's default map and hands volumes,
 * look scale, display and language to their systems.
 */
#include "flow/game_settings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <sstream>

#include "platform/audio/audio.h"
#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/core/localization.h"
#include "platform/core/log.h"
#include "platform/core/settings.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"

namespace ts {

namespace {

constexpr const char* kBindPrefix = "Bind.";
// getString's answer for a key that holds no text.
constexpr const char* kNotText = "\x01not text";

// The inverse of the comma splitting in GameSettings::load; an empty list gives an empty text.
std::string joinKeys(const std::vector<Key>& keys) {
  std::string out;
  for (Key k : keys) {
    if (!out.empty()) out += ",";
    out += keyName(k);
  }
  return out;
}

// 7, 0.25, 1 (not 7.000000).
std::string num(double v) {
  std::ostringstream o;
  o << v;
  return o.str();
}

// Reading one key; every problem is a warning naming the file and the key.
struct Reader {
  const Settings& s;
  bool warn;

  void complain(std::string_view key, const std::string& what) const {
    if (warn) Log::warn("settings \"", s.file().string(), "\": \"", key, "\" ", what);
  }
  // A number, whole or not; nullopt when absent or not a number (warned).
  std::optional<double> number(std::string_view key) const {
    if (!s.has(key)) return std::nullopt;
    // As stored: a whole number too large for an int is out of range, not cut to fit.
    if (auto v = s.getNumber(key)) return v;
    complain(key, "is not a number; using the default");
    return std::nullopt;
  }
  // out comes in holding the default and is written only when the value is within lo..hi, both
  // ends included. With 0..1 and a stored 1.5 it keeps its value, and the warning quotes that
  // value as the one used. A NaN fails both comparisons and is refused as well.
  void range(std::string_view key, float lo, float hi, float& out) const {
    auto v = number(key);
    if (!v) return;
    if (*v >= lo && *v <= hi) {
      out = static_cast<float>(*v);
      return;
    }
    complain(key, "is " + num(*v) + ", outside " + num(lo) + ".." + num(hi) + "; using " + num(out));
  }
  void flag(std::string_view key, bool& out) const {
    auto v = number(key);
    if (!v) return;
    if (*v == 0 || *v == 1) out = *v == 1;
    else complain(key, "is " + num(*v) + ", expected 0 or 1; using " + (out ? "1" : "0"));
  }
  std::optional<std::string> text(std::string_view key) const {
    if (!s.has(key)) return std::nullopt;
    // The fallback serves as a marker, so that a stored empty text can be told from an entry that
    // is not text.
    std::string v = s.getString(key, kNotText);
    if (v == kNotText) {
      complain(key, "is not a text; using the default");
      return std::nullopt;
    }
    return v;
  }
};

// Exchanges a and b in a single pass. The else matters: without it an a just turned into b would
// be turned straight back.
void swapIn(std::vector<int>& list, int a, int b) {
  for (int& x : list) {
    if (x == a) x = b;
    else if (x == b) x = a;
  }
}

bool contains(const std::vector<Key>& keys, Key k) { return std::find(keys.begin(), keys.end(), k) != keys.end(); }

}  // namespace

// With warn false the result is the same, only the complaints are silent. Bindings are read for
// the buttons of shipped alone, so entries for other names are ignored.
GameSettings GameSettings::load(const Settings& settings, const InputMap& shipped, bool warn) {
  GameSettings g;
  Reader r{settings, warn};
  r.range("MusicVolume", 0.0f, 1.0f, g.musicVolume);
  r.range("EffectsVolume", 0.0f, 1.0f, g.effectsVolume);
  r.range("LookSensitivity", kMinLookSensitivity, kMaxLookSensitivity, g.lookSensitivity);
  r.flag("InvertLook", g.invertLook);
  r.flag("Fullscreen", g.fullscreen);
  r.flag("VSync", g.vSync);
  if (auto lang = r.text("Language")) {
    if (*lang == "en" || *lang == "zh") g.language = *lang;
    else r.complain("Language", "is \"" + *lang + "\", expected \"en\" or \"zh\"; following the system language");
  }
  if (auto layout = r.text("GamepadLayout")) {
    if (auto v = enumFromName<GamepadLayout>(*layout)) g.gamepadLayout = *v;
    else r.complain("GamepadLayout", "is \"" + *layout + "\", expected \"Standard\", \"SwapAB\" or \"Southpaw\"; using \"Standard\"");
  }
  for (const ButtonBinding& b : shipped.buttons) {
    const std::string key = kBindPrefix + b.name;
    auto text = r.text(key);
    if (!text) continue;
    std::vector<Key> keys;
    bool ok = true;
    size_t start = 0;
    // Splits at commas. For a text of 3 characters with a comma at 1, the pieces are [0,1) and
    // [2,3); start then becomes 4, past the size, and the loop ends. An empty text skips the loop
    // and leaves the list empty, which is a valid override: the button has no keys.
    while (ok && start <= text->size() && !text->empty()) {
      size_t end = text->find(',', start);
      if (end == std::string::npos) end = text->size();
      std::string name = text->substr(start, end - start);
      auto k = keyFromName(name);
      if (!k) {
        r.complain(key, "names the unknown key \"" + name + "\"; using the shipped keys (keys: " + allKeyNames() + ")");
        ok = false;
      } else if (!contains(keys, *k)) {
        keys.push_back(*k);
      }
      start = end + 1;
    }
    // One unknown name drops the whole override, including the keys already read, so a button
    // never ends up with half a list.
    if (ok) g.bindings[b.name] = std::move(keys);
  }
  return g;
}

void GameSettings::store(Settings& settings, const InputMap& shipped) const {
  settings.setFloat("MusicVolume", musicVolume);
  settings.setFloat("EffectsVolume", effectsVolume);
  settings.setFloat("LookSensitivity", lookSensitivity);
  settings.setInt("InvertLook", invertLook ? 1 : 0);
  settings.setInt("Fullscreen", fullscreen ? 1 : 0);
  settings.setInt("VSync", vSync ? 1 : 0);
  // An absent entry is how "follow the system language" is stored.
  if (language.empty()) settings.remove("Language");
  else settings.setString("Language", language);
  settings.setString("GamepadLayout", enumName(gamepadLayout));
  for (const ButtonBinding& b : shipped.buttons) {
    const std::string key = kBindPrefix + b.name;
    auto it = bindings.find(b.name);
    // Only a difference from the shipped keys is written, so unchanged buttons pick up a later
    // change of the shipped map. The comparison includes order: the same keys in another order
    // count as a difference.
    if (it == bindings.end() || it->second == b.keys) settings.remove(key);
    else settings.setString(key, joinKeys(it->second));
  }
  settings.save();
}

std::vector<Key> GameSettings::keysOf(const std::string& button, const InputMap& shipped) const {
  // An override wins even when its list is empty; the shipped keys are used only when there is no
  // entry. A button unknown to both gives an empty list.
  if (auto it = bindings.find(button); it != bindings.end()) return it->second;
  const ButtonBinding* b = shipped.button(button);
  return b ? b->keys : std::vector<Key>{};
}

InputMap GameSettings::inputMap(const InputMap& shipped) const {
  // Starting from a fresh copy of shipped keeps the layout swaps from piling up; swapping an
  // already swapped map would undo them.
  InputMap m = shipped;
  for (ButtonBinding& b : m.buttons) {
    if (auto it = bindings.find(b.name); it != bindings.end()) b.keys = it->second;
    if (gamepadLayout == GamepadLayout::SwapAB) swapIn(b.gamepadButtons, gamepadButtonFromName("a"), gamepadButtonFromName("b"));
    if (gamepadLayout == GamepadLayout::Southpaw)
      swapIn(b.gamepadButtons, gamepadButtonFromName("leftstick"), gamepadButtonFromName("rightstick"));
  }
  if (gamepadLayout == GamepadLayout::Southpaw) {
    const int lx = gamepadAxisFromName("leftx"), ly = gamepadAxisFromName("lefty");
    const int rx = gamepadAxisFromName("rightx"), ry = gamepadAxisFromName("righty");
    for (AxisBinding& a : m.axes) {
      // One else-if chain, so each binding is changed at most once: leftx becomes rightx and is
      // not tested again.
      if (a.gamepadAxis == lx) a.gamepadAxis = rx;
      else if (a.gamepadAxis == rx) a.gamepadAxis = lx;
      else if (a.gamepadAxis == ly) a.gamepadAxis = ry;
      else if (a.gamepadAxis == ry) a.gamepadAxis = ly;
    }
  }
  return m;
}

std::string GameSettings::effectiveLanguage(const Application& app) const {
  if (!language.empty()) return language;
  const std::string system = app.systemLanguage();
  // Any other system language, other Chinese names included, gives English.
  return system == "ChineseSimplified" || system == "Chinese" ? "zh" : "en";
}

void GameSettings::apply(Engine& engine) const {
  if (Audio* audio = engine.system<Audio>()) {
    audio->setBusVolume(AudioBus::Music, musicVolume);
    audio->setBusVolume(AudioBus::Effects, effectsVolume);
  }
  if (Input* in = engine.system<Input>()) {
    // Built from the default map, not the current one, so apply can be called again after each
    // change.
    in->setMap(inputMap(in->defaultMap()));
    if (in->hasAxis("Mouse X")) in->setAxisScale("Mouse X", lookSensitivity);
    if (in->hasAxis("Mouse Y")) in->setAxisScale("Mouse Y", invertLook ? -lookSensitivity : lookSensitivity);
  }
  Application& app = engine.application();
  app.vSyncCount = vSync ? 1 : 0;  // the renderer applies it with the next frame
  // The mode is set only when it differs from the current one.
  if (Renderer* r = engine.system<Renderer>(); r && r->fullscreen() != fullscreen) r->setFullscreen(fullscreen);
  Localization::setLanguage(effectiveLanguage(app));
}

// Compares each pair of buttons once and returns the names that share a key they did not both have
// in shipped. If shipped gives K to both, that is no conflict; if one of them was moved onto K,
// both names are returned. A button that shipped lacks has no such excuse, so any key it shares
// counts.
std::set<std::string> bindingConflicts(const InputMap& current, const InputMap& shipped) {
  std::set<std::string> out;
  for (size_t i = 0; i < current.buttons.size(); ++i)
    for (size_t j = i + 1; j < current.buttons.size(); ++j) {
      const ButtonBinding& a = current.buttons[i];
      const ButtonBinding& b = current.buttons[j];
      const ButtonBinding* sa = shipped.button(a.name);
      const ButtonBinding* sb = shipped.button(b.name);
      for (Key k : a.keys) {
        if (!contains(b.keys, k)) continue;
        if (sa && sb && contains(sa->keys, k) && contains(sb->keys, k)) continue;  // shared as shipped
        out.insert(a.name);
        out.insert(b.name);
      }
    }
  return out;
}

GameSettings applyStoredSettings(Engine& engine) {
  InputMap shipped = InputMap::defaults();
  // The input system's own default map takes precedence; the built-in defaults serve only when
  // there is no input system, so that load still has button names to look up.
  if (Input* in = engine.system<Input>()) shipped = in->defaultMap();
  GameSettings g = GameSettings::load(engine.settings(), shipped);
  g.apply(engine);
  return g;
}

}  // namespace ts
