#pragma once
// What the fuzzing harnesses share: a quiet log, a scratch folder of this process for inputs
// that a reader takes by path, and one headless engine (every component type registered,
// the game's data folder, user data in the scratch folder) made on first use.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/core/core.h"

namespace ts::fuzz {

// The scratch folder, emptied when the process ends.
const std::filesystem::path& scratch();
// Writes the bytes to scratch()/name (folders made) and returns its path.
std::filesystem::path writeScratch(const std::string& name, const uint8_t* data, size_t size);
// The bytes as text.
inline std::string text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

// The process's engine, made on first use with `config` (dataDir and dataRoot filled in when
// empty); later calls return the same engine whatever they pass.
Engine& engine(EngineConfig config = {});

// Stops the harness when a property of the game's own reader does not hold: prints `what`
// and aborts, which libFuzzer reports as a crash with its input.
[[noreturn]] void fail(std::string_view what);
inline void check(bool ok, std::string_view what) {
  if (!ok) fail(what);
}

}  // namespace ts::fuzz
