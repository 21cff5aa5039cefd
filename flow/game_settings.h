#pragma once
// The player's settings: sound volumes, look controls, the window, the language, key
// bindings and the gamepad layout, kept in the engine's settings.json beside the game's other
// per-device flags ("Curr1", "Curr2", "IsFirsttime", the achievements), which are left alone.
//
// Keys: "MusicVolume", "EffectsVolume" (0..1), "LookSensitivity" (0.25..3), "InvertLook",
// "Fullscreen", "VSync" (0 or 1), "Language" ("en" or "zh"; absent: the system's),
// "GamepadLayout" ("Standard", "SwapAB", "Southpaw") and one "Bind.<button>" per button
// whose keys differ from the shipped map (key names joined by ",", "" for none). A value of
// the wrong kind or out of range is a warning naming the file and the key, and the default
// is used.

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/reflect.h"
#include "platform/input/input_map.h"

namespace ts {

class Application;
class Engine;
class Settings;

enum class GamepadLayout { Standard, SwapAB, Southpaw };
template <>
struct EnumNames<GamepadLayout> {
  static constexpr std::pair<const char*, GamepadLayout> members[] = {
      {"Standard", GamepadLayout::Standard}, {"SwapAB", GamepadLayout::SwapAB}, {"Southpaw", GamepadLayout::Southpaw}};
};

struct GameSettings {
  static constexpr float kMinLookSensitivity = 0.25f;
  static constexpr float kMaxLookSensitivity = 3.0f;

  float musicVolume = 1.0f;    // 0..1
  float effectsVolume = 1.0f;  // 0..1
  float lookSensitivity = 1.0f;  // factor on "Mouse X" and "Mouse Y"
  bool invertLook = false;       // "Mouse Y" upside down
  bool fullscreen = false;
  bool vSync = true;
  std::string language;  // "en", "zh", or "" to follow the system
  GamepadLayout gamepadLayout = GamepadLayout::Standard;
  // Keys of the buttons the player rebound; the others keep the shipped keys.
  std::map<std::string, std::vector<Key>> bindings;

  // Reads every key from `settings`; `shipped` names the buttons that may be rebound.
  // `warn` false: bad values fall back to the defaults silently (they were reported at start).
  static GameSettings load(const Settings& settings, const InputMap& shipped, bool warn = true);
  // Writes every key (bindings equal to the shipped ones are removed) and saves the file.
  void store(Settings& settings, const InputMap& shipped) const;
  // Puts the settings into effect: bus volumes, the input map and look scale, vertical sync
  // and the window, the language. Systems the engine lacks are skipped.
  void apply(Engine& engine) const;

  // The shipped map with the player's keys and the gamepad layout on it.
  InputMap inputMap(const InputMap& shipped) const;
  // The keys of a button now: the player's, else the shipped ones.
  std::vector<Key> keysOf(const std::string& button, const InputMap& shipped) const;
  // "en" or "zh": the stored choice, else the system's language.
  std::string effectiveLanguage(const Application& app) const;
};

// Buttons that share a key in `current` where the shipped map does not already share it
// between them (the shipped Aim and Fire2 both take the right mouse button on purpose).
std::set<std::string> bindingConflicts(const InputMap& current, const InputMap& shipped);

// Loads the stored settings and applies them; the game calls it once the engine is set up.
GameSettings applyStoredSettings(Engine& engine);

}  // namespace ts
