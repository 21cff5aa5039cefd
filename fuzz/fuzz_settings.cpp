// settings.json as the game reads it at start: the key-value file, then the player's
// settings read from it against the shipped input map. Whatever the bytes, nothing may
// crash, every value read must be inside its range, and the settings stored back read the
// same at the next start.

#include <cmath>

#include "flow/game_settings.h"
#include "fuzz/fuzz_support.h"
#include "platform/core/settings.h"
#include "platform/input/input.h"

namespace {

bool within(float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; }

bool same(const ts::GameSettings& a, const ts::GameSettings& b) {
  return a.musicVolume == b.musicVolume && a.effectsVolume == b.effectsVolume &&
         a.lookSensitivity == b.lookSensitivity && a.invertLook == b.invertLook && a.fullscreen == b.fullscreen &&
         a.vSync == b.vSync && a.language == b.language && a.gamepadLayout == b.gamepadLayout &&
         a.bindings == b.bindings;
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
  (void)g.inputMap(shipped);
  (void)bindingConflicts(g.inputMap(shipped), shipped);

  g.store(stored, shipped);
  Settings again(path);
  const GameSettings h = GameSettings::load(again, shipped, false);
  fuzz::check(same(g, h), "the settings stored back do not read the same");
  return 0;
}
