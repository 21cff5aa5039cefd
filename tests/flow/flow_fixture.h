#pragma once
// A headless engine with the flow, online and user-interface components registered, a
// fresh GameManager and save record, and the local games service signing in at once.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <algorithm>

#include "ads/ads.h"
#include "flow/flow.h"
#include "online/online.h"
#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/interop/interop.h"
#include "platform/render/render.h"
#include "platform/social/social.h"
#include "platform/ui/ui.h"
#include "tests/support/test_engine.h"

namespace ts::test {

// What the scene's menus controller was asked for: its "Menus: <operation>" lines since
// mark().
struct MenusCalls {
  const LogCapture* log = nullptr;
  size_t from = 0;
  void mark() { from = log->lines().size(); }
  // Requests of `op` since the mark; every request with "".
  int count(const std::string& op = "") const {
    const std::string line = "Menus: " + op;
    const auto& lines = log->lines();
    int n = 0;
    for (size_t i = std::min(from, lines.size()); i < lines.size(); ++i)
      if (lines[i].level == LogLevel::Info && (op.empty() ? lines[i].text.starts_with(line) : lines[i].text == line)) ++n;
    return n;
  }
};

class FlowTest : public EngineTest {
 protected:
  void SetUp() override {
    registerUiComponents();
    registerAudioComponents();
    registerRenderComponents();
    registerFlowComponents();
    registerOnlineComponents();
    freshRun();
    EngineTest::SetUp();
    installServices();
  }
  // A fresh engine (with `config`) on channel OPPO with the simulated ad SDK, which shows its
  // ads at once, input and the ad layer: the menus' ad requests can be watched on the SDK.
  SimAdSdk* startWithSimulatedAds(EngineConfig config) {
    registerAdsComponents();
    config.launch["channel"] = "OPPO";
    makeEngine(config);
    installServices();
    installInput(engine());
    installInterop(engine(), "sim");
    SimAdSdk* sim = findSimAdSdk(engine());
    if (!sim) return nullptr;
    sim->showFrames = false;
    installAds(engine());
    return VornAdManager::Instance() ? sim : nullptr;
  }
  void installServices() {
    installAudio(engine(), true);
    installSocial(engine(), LocalGamesServiceOptions{0.0f});
  }
  void TearDown() override {
    EngineTest::TearDown();
    freshRun();
  }
  // As at process start: no GameManager, no live save record, no manager instances.
  static void freshRun() {
    resetAllSingles();
    GameManager::gameStarted = false;
    Kiv_GameController::achievementFacts = nullptr;
  }

  static Json fixtureScene() {
    std::ifstream in(testDataDir() / "flow_levels.json");
    std::stringstream s;
    s << in.rdbuf();
    return Json::parse(s.str());
  }
  static Json& controllerFields(Json& scene) {
    for (Json& o : scene["objects"])
      if (o["name"] == "GameController") return o["components"][0]["fields"];
    throw std::runtime_error("fixture has no GameController");
  }

  // Loads the fixture scene (after `edit`) and runs its first frame.
  Kiv_GameController* playLevel(int level, const std::function<void(Json&)>& edit = {}) {
    GameManager::Instance().CurrentLevel = level;
    Json scene = fixtureScene();
    if (edit) edit(controllerFields(scene));
    if (!loadSceneText(scene.dump())) return nullptr;
    step();
    return controller();
  }
  Kiv_GameController* controller() { return GameManager::controller(); }
  // An object by "Root/Child" path, active or not.
  GameObject* obj(const std::string& path) {
    const auto slash = path.find('/');
    const std::string rootName = path.substr(0, slash);
    for (GameObject* r : world().roots()) {
      if (r->isDestroyed() || r->name() != rootName) continue;
      return slash == std::string::npos ? r : r->findChild(path.substr(slash + 1));
    }
    return nullptr;
  }
  bool shown(const std::string& path) {
    GameObject* o = obj(path);
    return o && o->activeInHierarchy();
  }
  std::string text(const std::string& path) {
    GameObject* o = obj(path);
    Text* t = o ? o->getComponent<Text>() : nullptr;
    return t ? t->text : "<no label>";
  }
  std::string savedText() {
    auto t = readFile(Kiv_SaveLoad::GetSavePath());
    return t ? *t : "";
  }
  Json savedJson() { return Json::parse(savedText()); }
  // Runs frames until `seconds` of game time passed (at 1/60 s per frame).
  void play(float seconds) { step(static_cast<int>(seconds * 60.0f + 0.5f)); }
};

}  // namespace ts::test
