/*
 * Holds the process-wide state behind the harnesses: a scratch folder named after the process id
 * and one engine, both built on first use and kept across inputs. The engine's default user data
 * folder lies inside the scratch folder.
 */
#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "app/register_all.h"

namespace ts::fuzz {

namespace {

struct Scratch {
  std::filesystem::path dir;
  Scratch() {
    Log::setConsole(false);
    dir = std::filesystem::temp_directory_path() / ("titanshift-fuzz-" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left; a failure here is ignored.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Scratch& scratchSlot() {
  static Scratch s;
  return s;
}

}  // namespace

const std::filesystem::path& scratch() { return scratchSlot().dir; }

std::filesystem::path writeScratch(const std::string& name, const uint8_t* data, size_t size) {
  const auto path = scratch() / name;
  std::filesystem::create_directories(path.parent_path());
  // Truncating keeps a shorter input from ending with the previous one's tail.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return path;
}

Engine& engine(EngineConfig config) {
  // Never destroyed: libFuzzer ends the process with exit(), and the engine's world must not
  // be torn down after the globals it uses are gone.
  static Engine* made = nullptr;
  if (!made) {
    // Runs the Scratch constructor, which silences the console log before registration, even when
    // `config` names both folders.
    scratch();
    registerAllComponents();
    if (config.dataDir.empty()) config.dataDir = scratch() / "userdata";
    if (config.dataRoot.empty()) config.dataRoot = defaultDataRoot();
    std::filesystem::create_directories(config.dataDir);
    made = new Engine(config);
  }
  return *made;
}

void fail(std::string_view what) {
  // The explicit length is needed because a string_view need not end in a null.
  std::fprintf(stderr, "fuzz: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

}  // namespace ts::fuzz
