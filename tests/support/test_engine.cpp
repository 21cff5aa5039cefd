/*
 * Gives each test its own engine, log capture and temporary folder, and removes them afterwards.
 * SetUp creates the log and folder before the engine, whose default data directory lies inside
 * that folder; TearDown drops the engine first. Scene text is written to a file there and loaded
 * from it.
 */
#include "tests/support/test_engine.h"

#include <atomic>
#include <fstream>
#include <unistd.h>

namespace ts::test {

std::filesystem::path makeTempDir(const std::string& tag) {
  static std::atomic<int> counter{0};
  auto base = std::filesystem::temp_directory_path() /
              ("titanshift-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  // Process ids get reused, so a folder left by an earlier run could have this name.
  std::filesystem::remove_all(base);
  std::filesystem::create_directories(base);
  return base;
}

std::filesystem::path testDataDir() { return TS_TEST_DATA_DIR; }

void EngineTest::SetUp() {
  Log::setConsole(false);
  log = std::make_unique<LogCapture>();
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  tmp = makeTempDir(info ? info->name() : "test");
  makeEngine();
}

void EngineTest::TearDown() {
  engine_.reset();
  log.reset();
  std::error_code ec;
  std::filesystem::remove_all(tmp, ec);
  Log::setConsole(true);
}

void EngineTest::makeEngine(EngineConfig config) {
  // The old engine is destroyed before its replacement is built, so the two never overlap.
  engine_.reset();
  if (config.dataDir.empty()) config.dataDir = tmp / "userdata";
  if (config.dataRoot.empty()) config.dataRoot = defaultDataRoot();
  engine_ = std::make_unique<Engine>(config);
}

bool EngineTest::loadSceneText(const std::string& json, const std::string& fileName) {
  auto file = tmp / fileName;
  std::ofstream(file) << json;
  bool ok = engine_->scenes().loadNow(file.string());
  EXPECT_TRUE(ok) << log->dump();
  return ok;
}

}  // namespace ts::test
