#pragma once
// A headless engine whose data folder holds the model fixtures (tests/data/models, made by
// tools/art/fixtures/make_model_fixtures.py) as "models/NAME", beside the game's project
// file, so that scenes placed from text can name them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/render/render.h"
#include "tests/support/test_engine.h"

namespace ts::test {

class ModelTest : public EngineTest {
 protected:
  void SetUp() override {
    registerRenderComponents();
    EngineTest::SetUp();
    root = tmp / "data";
    std::filesystem::create_directories(root / "resources" / "models");
    std::filesystem::create_directories(root / "templates");
    std::filesystem::copy(std::filesystem::path(TS_SOURCE_DATA_DIR) / "project.json", root / "project.json");
    for (const auto& f : std::filesystem::directory_iterator(testDataDir() / "models"))
      std::filesystem::copy(f.path(), root / "resources" / "models" / f.path().filename());
    EngineConfig config;
    config.dataRoot = root;
    makeEngine(config);
  }

  // Loads a scene document; false (the test goes on) when it does not load.
  bool tryScene(const std::string& json) {
    auto file = tmp / "scene.json";
    std::ofstream(file) << json;
    return engine().scenes().loadNow(file.string());
  }
  // The object at a path from a root, active or not. A missing one fails the test and
  // reads as an empty stand-in, so that the test goes on to report what else is wrong.
  GameObject* find(const std::string& path) {
    const size_t slash = path.find('/');
    GameObject* o = nullptr;
    for (GameObject* r : world().roots())
      if (!r->isDestroyed() && r->name() == path.substr(0, slash)) {
        o = slash == std::string::npos ? r : r->findChild(path.substr(slash + 1));
        break;
      }
    EXPECT_TRUE(o) << "no object \"" << path << "\"\n" << log->dump();
    if (!o && !missing_) missing_ = world().makeDetached("(missing)");
    return o ? o : missing_.get();
  }
  void TearDown() override {
    missing_.reset();
    EngineTest::TearDown();
  }
  void writeTemplate(const std::string& name, const std::string& json) {
    std::ofstream(root / "templates" / (name + ".json")) << json;
  }

  std::filesystem::path root;

 private:
  std::unique_ptr<GameObject> missing_;
};

// Same rotation, either sign of the quaternion.
inline bool sameRotation(Quat a, Quat b, float tolerance = 1e-4f) {
  return std::abs(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))) - 1.0f) < tolerance;
}

inline Quat degreesAbout(Vec3 axis, float degrees) { return glm::angleAxis(glm::radians(degrees), axis); }

}  // namespace ts::test
