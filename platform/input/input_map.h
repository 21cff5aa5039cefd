#pragma once
// Which devices feed which named axis or button: the "input" section of project.json.
//
//   "axes": {
//     "Horizontal": {"negative": ["A", "LeftArrow"], "positive": ["D", "RightArrow"],
//                    "sensitivity": 3, "gravity": 3, "deadZone": 0.001, "snap": true,
//                    "gamepad": "leftx", "gamepadDeadZone": 0.19},
//     "Mouse X":    {"mouse": "x", "mouseSensitivity": 0.1, "gamepad": "rightx", "gamepadScale": 0.5}
//   },
//   "buttons": {
//     "Jump": {"keys": ["Space"], "gamepad": ["a"]}
//   }
//
// Key names are those of keys.h; gamepad names are the controller database names
// ("a", "b", "x", "y", "leftshoulder", "dpup", ... and axes "leftx", "lefty", "rightx",
// "righty", "lefttrigger", "righttrigger").

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/json.h"
#include "platform/input/keys.h"

namespace ts {

enum class MouseAxis { None, X, Y };

struct AxisBinding {
  std::string name;
  // Keyboard: held keys push the value towards -1 or +1.
  std::vector<Key> negative, positive;
  float sensitivity = 3.0f;  // units per second towards the target while a key is held (<= 0: at once)
  float gravity = 3.0f;      // units per second back to 0 once released (<= 0: at once)
  float deadZone = 0.001f;   // smoothed values closer to 0 than this read as 0
  bool snap = true;          // pressing the opposite direction jumps to 0 first
  // Mouse: pointer motion in pixels this frame times mouseSensitivity (y up is positive).
  MouseAxis mouse = MouseAxis::None;
  float mouseSensitivity = 0.1f;
  // Gamepad stick or trigger (SDL_GameControllerAxis value; -1 none), normalised to -1..1.
  int gamepadAxis = -1;
  float gamepadDeadZone = 0.19f;
  float gamepadScale = 1.0f;
  bool gamepadInvert = false;
};

struct ButtonBinding {
  std::string name;
  std::vector<Key> keys;
  std::vector<int> gamepadButtons;  // SDL_GameControllerButton values
};

// Controller database names to the numbers bindings hold ("a", "leftshoulder"; "leftx",
// "righttrigger"); -1 for a name that is not one.
int gamepadButtonFromName(std::string_view name);
int gamepadAxisFromName(std::string_view name);

struct InputMap {
  std::vector<AxisBinding> axes;
  std::vector<ButtonBinding> buttons;

  // The built-in mapping of the virtual names ("Horizontal", "Vertical", "Mouse X",
  // "Mouse Y"; "Jump", "Special", "FireBullets", "Fire2", "Submit", "Cancel").
  static InputMap defaults();
  // Reads an "input" section. Bad entries are warnings naming `file`, the entry and the
  // field, and fall back to the built-in value; names absent from the section keep their
  // built-in binding.
  static InputMap fromJson(const Json& section, const std::string& file);

  const AxisBinding* axis(std::string_view name) const;
  const ButtonBinding* button(std::string_view name) const;
};

}  // namespace ts
