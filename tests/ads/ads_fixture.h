#pragma once
// A headless engine with the whole ad layer installed on a chosen channel, optionally
// with the simulated native ad SDK answering its calls.

#include <gtest/gtest.h>

#include <string>

#include "ads/ads.h"
#include "app/register_all.h"
#include "platform/core/core.h"
#include "platform/input/input.h"
#include "platform/interop/interop.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "tests/support/test_engine.h"

namespace ts::test {

class AdsTest : public EngineTest {
 protected:
  // Starts the ad layer as app/ does: interop with `sdk`, then VornInit.
  void start(const std::string& channel, const std::string& sdk = "sim",
             const std::string& language = "ChineseSimplified") {
    registerUiComponents();
    registerRenderComponents();
    registerAdsComponents();
    // The game's real scenes (the ad layer follows scene changes into them) use every type.
    registerAllComponents();
    resetAllSingles();
    log->clear();
    EngineConfig c;
    c.launch["channel"] = channel;
    c.language = language;
    c.seed = 7;
    c.dataRoot = dataRoot;
    makeEngine(c);
    if (offscreen) {
      RenderOptions o;
      o.backend = RenderBackendKind::Offscreen;
      o.width = 1280;
      o.height = 720;
      rendering = installRender(engine(), o);
    }
    installInput(engine());
    if (offscreen) installUi(engine());
    installInterop(engine(), sdk);
    sim = findSimAdSdk(engine());
    if (sim) {
      sim->showFrames = false;
      sim->delays = {0.5f, 0.2f, 1.0f, 1.0f};
    }
    installAds(engine());
    manager = VornAdManager::Instance();
    ASSERT_NE(manager, nullptr) << log->dump();
    bridge = manager->vornBridge.get();
    ASSERT_NE(bridge, nullptr) << log->dump();
  }

  // Replaces the channel's entries with `entries` and forgets every runtime state.
  void useEntries(std::vector<VornShowAD> entries) {
    manager->showAdList = std::move(entries);
    manager->adParamPool.clear();
    manager->intervalPool.clear();
    manager->CDTimePool.clear();
    manager->adRefreshPool.clear();
    if (sim) sim->clearCalls();
  }

  int calls(const std::string& method) const { return sim ? static_cast<int>(sim->callsOf(method).size()) : 0; }
  void seconds(float s) { engine().runSeconds(s, 1.0f / 60.0f); }
  // Sends a native message to the bridge the way the SDK does and delivers it.
  void native(const std::string& handler, const std::string& payload) {
    findInterop(engine())->post({"SDKManager", handler, payload});
    step();
  }

  // Draw through an offscreen OpenGL renderer (set before start).
  bool offscreen = false;
  // The game's data folder for start (empty: the repository's).
  std::filesystem::path dataRoot;
  bool rendering = false;
  SimAdSdk* sim = nullptr;
  VornAdManager* manager = nullptr;
  VornBridge* bridge = nullptr;
};

inline VornShowAD entry(const std::string& key, ShowAdType type, int param) {
  VornShowAD e;
  e.key = key;
  e.showAdType = type;
  e.param = param;
  return e;
}

}  // namespace ts::test
