#pragma once
// A headless engine for tests: the repository's data folder, a fresh temporary data
// directory, a log capture, and frame stepping at a fixed frame time.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/core.h"

namespace ts::test {

// A new empty folder under the system temp dir, removed by the fixture's TearDown.
std::filesystem::path makeTempDir(const std::string& tag);

// Folder of test-only data (tests/data): scenes and templates for fixtures.
std::filesystem::path testDataDir();

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Re-creates the engine with this config (dataDir and dataRoot filled in when empty).
  void makeEngine(EngineConfig config = {});

  Engine& engine() { return *engine_; }
  World& world() { return engine_->world(); }
  // Runs `frames` frames of `dt` seconds each.
  void step(int frames = 1, float dt = 1.0f / 60.0f) { engine_->runFrames(frames, dt); }
  // Loads a scene document given as JSON text at once; fails the test when it does not load.
  bool loadSceneText(const std::string& json, const std::string& fileName = "test_scene.json");

  std::unique_ptr<LogCapture> log;
  std::filesystem::path tmp;

 private:
  std::unique_ptr<Engine> engine_;
};

}  // namespace ts::test
