// Messages from the native ad SDK, as they reach the game: posted to the object
// "SDKManager" and delivered at the start of a frame to the bridge's handlers, with the ad
// manager of a channel listening to its events. One message per line: the line's first
// byte picks the handler (or asks for a reward video, which the failure and completion
// messages answer), the rest is the message's text.

#include "ads/ads.h"
#include "ads/vorn_ad_manager.h"
#include "ads/vorn_bridge.h"
#include "fuzz/fuzz_support.h"
#include "platform/input/input.h"
#include "platform/interop/interop.h"

namespace {

ts::VornBridge* bridge = nullptr;

ts::Engine& setUp() {
  using namespace ts;
  EngineConfig c;
  c.launch["channel"] = "OPPO";
  c.language = "ChineseSimplified";
  c.seed = 7;
  Engine& e = fuzz::engine(c);
  installInput(e);
  installInterop(e, "none");
  installAds(e);
  VornAdManager* manager = VornAdManager::Instance();
  if (!manager || !manager->vornBridge.get()) ts::fuzz::fail("the ad layer did not start");
  bridge = manager->vornBridge.get();
  return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ts;
  static Engine& e = setUp();
  static const char* kHandlers[] = {"onAdReady", "onAdClose", "onAdFailed", "onAdComplete", "onAdShow", "onAdClick"};
  Interop* interop = findInterop(e);
  const std::string all = fuzz::text(data, size);
  size_t at = 0;
  while (at < all.size()) {
    size_t end = all.find('\n', at);
    if (end == std::string::npos) end = all.size();
    const std::string line = all.substr(at, end - at);
    at = end + 1;
    if (line.empty()) continue;
    const unsigned pick = static_cast<unsigned char>(line[0]) % 8;
    if (pick == 6) bridge->ShowRewardVideo(1);
    else if (pick == 7) bridge->ShowFallsRewardVideo(1);
    else interop->post({"SDKManager", kHandlers[pick], line.substr(1)});
  }
  // A quarter of a second a message batch, so that the toasts they raise go again soon.
  e.frame(0.25f);
  return 0;
}
