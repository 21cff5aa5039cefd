// settings.json as the game reads it at start: the key-value file, then the player's
// settings read from it against the shipped input map. Whatever the bytes, nothing may
// crash, every number must be taken when inside its range and fall back when not, and the
// settings stored back read the same at the next start.

#include <cmath>

#include "flow/game_settings.h"
#include "fuzz/fuzz_support.h"
#include "platform/core/settings.h"
#include "platform/input/input.h"

namespace {

bool within(float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; }

// The first setting that differs, "" when none does.
std::string differing(const ts::GameSettings& a, const ts::GameSettings& b, const ts::InputMap& shipped) {
  if (a.musicVolume != b.musicVolume) return "MusicVolume";
  if (a.effectsVolume != b.effectsVolume) return "EffectsVolume";
  if (a.lookSensitivity != b.lookSensitivity) return "LookSensitivity";
  if (a.invertLook != b.invertLook) return "InvertLook";
  if (a.fullscreen != b.fullscreen) return "Fullscreen";
  if (a.vSync != b.vSync) return "VSync";
  if (a.language != b.language) return "Language";
  if (a.gamepadLayout != b.gamepadLayout) return "GamepadLayout";
  // A binding equal to the shipped keys is not stored; what counts is the keys in effect.
  for (const ts::ButtonBinding& button : shipped.buttons)
    if (a.keysOf(button.name, shipped) != b.keysOf(button.name, shipped)) return "Bind." + button.name;
  return "";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ts;
  Engine& e = fuzz::engine();
  static Input& input = installInput(e);
  const InputMap& shipped = input.defaultMap();
  const auto dir = fuzz::scratch() / "settings";
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  const auto path = fuzz::writeScratch("settings/settings.json", data, size);

  Settings stored(path);
  const GameSettings g = GameSettings::load(stored, shipped, false);
  fuzz::check(within(g.musicVolume, 0, 1) && within(g.effectsVolume, 0, 1) &&
                  within(g.lookSensitivity, GameSettings::kMinLookSensitivity, GameSettings::kMaxLookSensitivity),
              "a setting read outside its range");
  // A stored number is taken when it is inside its range, else the default holds: never a
  // number cut or wrapped into range.
  if (auto doc = parseJson(fuzz::text(data, size)); doc && doc->is_object()) {
    const GameSettings def;
    auto number = [&](const char* key, double lo, double hi, float got, float fallback) {
      auto it = doc->find(key);
      if (it == doc->end() || !it->is_number()) return;
      const double v = it->get<double>();
      const bool taken = v >= lo && v <= hi;
      fuzz::check(got == (taken ? static_cast<float>(v) : fallback), std::string("\"") + key + "\" read wrongly");
    };
    auto flag = [&](const char* key, bool got, bool fallback) {
      auto it = doc->find(key);
      if (it == doc->end() || !it->is_number()) return;
      const double v = it->get<double>();
      fuzz::check(got == (v == 0 || v == 1 ? v == 1 : fallback), std::string("\"") + key + "\" read wrongly");
    };
    number("MusicVolume", 0, 1, g.musicVolume, def.musicVolume);
    number("EffectsVolume", 0, 1, g.effectsVolume, def.effectsVolume);
    number("LookSensitivity", GameSettings::kMinLookSensitivity, GameSettings::kMaxLookSensitivity, g.lookSensitivity,
           def.lookSensitivity);
    flag("InvertLook", g.invertLook, def.invertLook);
    flag("Fullscreen", g.fullscreen, def.fullscreen);
    flag("VSync", g.vSync, def.vSync);
  }
  (void)g.inputMap(shipped);
  (void)bindingConflicts(g.inputMap(shipped), shipped);

  g.store(stored, shipped);
  Settings again(path);
  const GameSettings h = GameSettings::load(again, shipped, false);
  const std::string changed = differing(g, h, shipped);
  fuzz::check(changed.empty(), "the settings stored back do not read the same: " + changed);
  return 0;
}
