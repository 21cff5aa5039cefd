#pragma once
// Keyboard keys and mouse buttons the game reads directly, by name ("W", "Space",
// "LeftShift", "Mouse0"). The same names are used by the input mapping in project.json
// and by input-script "key" events.

#include <cstdint>
#include <optional>
#include <string_view>

namespace ts {

enum class Key : uint8_t {
  None,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Space, Return, Escape, Backspace, Tab,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  // The window's own keys: F3 frame statistics, F11 fullscreen, F12 screenshot.
  F3, F11, F12,
  // Mouse buttons: left, right, middle.
  Mouse0, Mouse1, Mouse2,
  kCount
};

inline constexpr int kKeyCount = static_cast<int>(Key::kCount);

// "Space", "Mouse0", ...; "" for Key::None.
const char* keyName(Key key);
// The key with that name; nullopt when the name is unknown.
std::optional<Key> keyFromName(std::string_view name);
// Every key name, comma separated (for error messages).
const char* allKeyNames();

}  // namespace ts
