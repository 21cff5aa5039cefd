// What the player sees, drawn headless through the offscreen renderer: the test ads
// screen's four frames, the simulated SDK's frame with its close button, a notice panel
// and a toast. Set ADS_TEST_SCREENSHOT to a folder to keep the pictures.

#include <cstdlib>

#include "tests/ads/ads_fixture.h"

namespace ts::test {
namespace {

// Checks drawn output by reading pixels back. A test calls begin to start the engine with
// offscreen drawing on, opens something, lets frames or seconds pass, and has shoot capture the
// result into a Picture. Screen rects serve directly as pixel positions in that Picture, so a
// sampled colour can be held against kBackground or an expected tint. The simulated-ad tests rely
// more on the object tree: they find a frame by name, close it and look for it to be gone.
struct Picture {
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  // Pixels are four bytes each, row by row. Positions outside the picture are clamped to its edge,
  // and the stored alpha is ignored: the result is opaque.
  Color at(int x, int y) const {
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    const uint8_t* q = &px[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
    return {q[0] / 255.0f, q[1] / 255.0f, q[2] / 255.0f, 1.0f};
  }
  // The rect holds x, y, width and height, so {100, 50, 200, 80} samples pixel (200, 90).
  Color centre(Vec4 r) const { return at(int(r.x + r.z * 0.5f), int(r.y + r.w * 0.5f)); }
};

// Sum of the three channel differences, from 0 for equal colours to 3 for black against white;
// alpha does not count.
float distance(Color a, Color b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

const Color kBackground{0.16f, 0.18f, 0.24f, 1.0f};

class ScreenTest : public AdsTest {
 protected:
  void begin(const std::string& channel, const std::string& sdk) {
    offscreen = true;
    start(channel, sdk);
    if (!rendering) GTEST_SKIP() << "no offscreen OpenGL here: " << log->dump();
  }
  // The pixels come back whether or not a file is written, so the colour checks do not depend on
  // the environment variable.
  Picture shoot(const char* name) {
    Picture p;
    EXPECT_TRUE(engine().system<Renderer>()->capture(engine(), p.px, p.w, p.h));
    if (const char* dir = std::getenv("ADS_TEST_SCREENSHOT")) writePng(std::filesystem::path(dir) / name, p.w, p.h, p.px);
    return p;
  }
  Vec4 rectOf(const ObjectRef& o) { return o->getComponent<RectTransform>()->screenRect(); }
};

TEST_F(ScreenTest, TestAdsScreenShowsFourFramesAndClosesThem) {
  begin("OPPO", "none");
  ASSERT_TRUE(engine().scenes().loadNow("VornTestAds")) << log->dump();
  step(30);
  VornTestAds* t = world().findFirst<VornTestAds>();
  ASSERT_NE(t, nullptr);
  Picture shown = shoot("vorn_test_ads.png");
  ASSERT_EQ(shown.w, 1280);
  for (const ObjectRef& f : {t->nativeBanner, t->nativeInterstitial, t->nativePatch, t->fullVideo}) {
    Vec4 r = rectOf(f);
    EXPECT_GT(r.z, 100.0f) << f->name();
    // Shown must differ by more than 0.2 and closed by less than 0.1; the gap keeps a faint tint
    // from passing as either.
    EXPECT_GT(distance(shown.centre(r), kBackground), 0.2f) << f->name() << " shows its picture";
  }
  seconds(3.1f);  // the screen's demo closes them
  Picture closed = shoot("vorn_test_ads_closed.png");
  for (const ObjectRef& f : {t->nativeBanner, t->nativeInterstitial, t->nativePatch, t->fullVideo}) {
    EXPECT_FALSE(f->activeSelf());
    // The rect is still read from the inactive object, so the same spot is sampled before and
    // after closing.
    EXPECT_LT(distance(closed.centre(rectOf(f)), kBackground), 0.1f) << f->name() << " is gone";
  }
}

TEST_F(ScreenTest, SimulatedInterstitialShowsAFrameWhoseCloseEndsTheAd) {
  begin("OPPO", "sim");
  sim->showFrames = true;
  sim->delays.close = -1;  // wait for the player
  bool closed = false;
  VornGlobal::StartAds().CallAds("ins").CallAds("ins", [&] { closed = true; });  // the first is locked
  seconds(0.5f);
  GameObject* frame = world().find("VornSimAdInterstitial");
  ASSERT_NE(frame, nullptr) << log->dump();
  shoot("vorn_sim_interstitial.png");
  Button* close = frame->findChild("Frame/Close")->getComponent<Button>();
  ASSERT_NE(close, nullptr);
  // Game time stands still while the ad is up; the click below has to set it back to 1.
  EXPECT_EQ(engine().time().timeScale(), 0.0f);
  close->click();
  step(2);
  EXPECT_TRUE(closed);
  EXPECT_EQ(engine().time().timeScale(), 1.0f);
  EXPECT_EQ(world().find("VornSimAdInterstitial"), nullptr);
}

TEST_F(ScreenTest, EveryKindOfSimulatedAdHasAFrameThatCloses) {
  begin("OPPO", "sim");
  sim->showFrames = true;
  sim->delays.close = -1;
  // Far longer than the 0.5 s waited below, so the click comes before any reward is due.
  sim->delays.reward = 100;  // the player closes the video early
  struct Case {
    const char* key;
    const char* frame;
    const char* picture;
  };
  const Case cases[] = {{"patch", "VornSimAdPatch", "vorn_sim_patch.png"},
                        {"video", "VornSimAdReward", "vorn_sim_reward.png"}};
  // Both kinds run in one engine, so each frame must be gone before the next ad is called.
  for (const Case& c : cases) {
    bool granted = false;
    VornGlobal::StartAds().CallAds(c.key, [&] { granted = true; });
    seconds(0.5f);
    GameObject* frame = world().find(c.frame);
    ASSERT_NE(frame, nullptr) << c.frame << "\n" << log->dump();
    shoot(c.picture);
    frame->findChild("Frame/Close")->getComponent<Button>()->click();
    step(2);
    EXPECT_EQ(world().find(c.frame), nullptr) << c.frame;
    EXPECT_FALSE(granted) << "closing early grants nothing";
  }
  VornGlobal::StartAds().CallRefreshBanner("banner", true);
  seconds(0.5f);
  ASSERT_NE(world().find("VornSimAdBanner"), nullptr);
  shoot("vorn_sim_banner.png");
  VornGlobal::StartAds().CallRefreshBanner("banner", false);
  step(2);
  EXPECT_EQ(world().find("VornSimAdBanner"), nullptr) << "the game's close takes the frame away";
}

TEST_F(ScreenTest, PrivacyPanelAndToastDraw) {
  begin("OPPO", "none");
  world().find("VornTools")->sendMessage("ShowPrivacyPolicy");
  // One Chinese and one Latin text, for the saved picture; only the panel's colour is asserted.
  VornGlobal::ShowToast("广告加载失败");
  VornGlobal::ShowToast("Advertisement request failed");
  seconds(0.5f);
  Picture p = shoot("vorn_privacy_toast.png");
  VornTools* tools = world().find("VornTools")->getComponent<VornTools>();
  GameObject* panel = tools->privacyPolicyObj->findChild("Panel");
  Vec4 r = panel->getComponent<RectTransform>()->screenRect();
  // 4% of the width in from the left edge, at half height: a panel 1000 wide starting at x = 140
  // is sampled at x = 180.
  Color inside = p.at(int(r.x + r.z * 0.04f), int(r.y + r.w * 0.5f));  // the margin beside the text
  EXPECT_GT(inside.g, 0.75f) << "the OPPO panel's light green";
}

}  // namespace
}  // namespace ts::test
