/*
 * Converts between keys and their text names through one table indexed by enum value.
 */
#include "platform/input/keys.h"

#include <string>

namespace ts {

namespace {
// Entries must follow the order of Key exactly, since the index is the enum value; a name left out
// would shift later ones and leave a null pointer at the end.
constexpr const char* kNames[kKeyCount] = {
    "",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T",
    "U", "V", "W", "X", "Y", "Z",
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
    "Space", "Return", "Escape", "Backspace", "Tab",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
    "UpArrow", "DownArrow", "LeftArrow", "RightArrow",
    "F3", "F11", "F12",
    "Mouse0", "Mouse1", "Mouse2",
};
}  // namespace

const char* keyName(Key key) {
  int i = static_cast<int>(key);
  return i >= 0 && i < kKeyCount ? kNames[i] : "";
}

std::optional<Key> keyFromName(std::string_view name) {
  if (name.empty()) return std::nullopt;
  for (int i = 1; i < kKeyCount; ++i)
    if (name == kNames[i]) return static_cast<Key>(i);
  return std::nullopt;
}

const char* allKeyNames() {
  // Built on first use and kept, so the returned pointer stays valid.
  static const std::string all = [] {
    std::string s;
    for (int i = 1; i < kKeyCount; ++i) s += std::string(i > 1 ? ", " : "") + kNames[i];
    return s;
  }();
  return all.c_str();
}

}  // namespace ts
