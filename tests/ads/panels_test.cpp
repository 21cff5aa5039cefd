// Compliance panels, SDK buttons and the test ads screen, through real scenes.

#include "platform/physics/physics.h"
#include "tests/ads/ads_fixture.h"

namespace ts::test {
namespace {

class PanelsTest : public AdsTest {
 protected:
  // Opens the panel by message name and then reads the reference VornTools keeps to it. A nullptr
  // means that the tools object, the panel or its component is absent, and the callers assert on
  // it before going on.
  VornPrivacyPolicy* openPrivacy() {
    GameObject* tools = world().find("VornTools");
    if (!tools) return nullptr;
    tools->sendMessage("ShowPrivacyPolicy");
    GameObject* p = tools->getComponent<VornTools>()->privacyPolicyObj.get();
    return p ? p->getComponent<VornPrivacyPolicy>() : nullptr;
  }
  // Turns a loaded sprite back into its resource path, so a test can name the picture it expects.
  // No image or no sprite gives an empty text.
  std::string spritePath(const Image* img) {
    return img && img->sprite ? engine().resources().pathOf(img->sprite.get()) : "";
  }
};

// The first table holds the place of each channel's look in the panel configuration, with -1 for a
// channel that has none. The second one checks the scale: the space allowed along one axis divided
// by the panel's size on it, never below 1.
TEST(VornPanelMathTest, ConfigIndexAndFit) {
  const std::pair<Channel, int> index[] = {{Channel::HUAWEI, 0}, {Channel::XIAOMI, 1}, {Channel::VIVO, 2},
                                           {Channel::OPPO, 3},   {Channel::P_4399, 4}, {Channel::NONE, -1},
                                           {Channel::TOPON, -1}, {Channel::P_233, -1}};
  for (const auto& [c, i] : index) EXPECT_EQ(vornPanelConfigIndex(c), i) << channelName(c);
  struct Fit {
    Vec2 overlay, panel;
    float scale;
  };
  // In landscape 1080 x 0.85 = 918, so a panel 700 high grows by 918 / 700, about 1.31. One 1000
  // high would need 0.918 and stays at 1. In portrait 1080 x 0.8 = 864, so a width of 640 grows by
  // 1.35, while 900 stays at 1.
  const Fit fits[] = {
      {{1920, 1080}, {640, 700}, 918.0f / 700.0f},  // landscape: 85 % of the height
      {{1920, 1080}, {640, 1000}, 1.0f},            // never scaled down
      {{1080, 1920}, {640, 820}, 864.0f / 640.0f},  // portrait: 80 % of the width
      {{1080, 1920}, {900, 500}, 1.0f},
      {{1080, 1080}, {500, 500}, 864.0f / 500.0f},  // square counts as portrait
  };
  for (const Fit& f : fits) EXPECT_NEAR(vornPanelFitScale(f.overlay, f.panel), f.scale, 1e-4);
}

TEST_F(PanelsTest, PrivacyPanelTakesItsChannelsLookAndFits) {
  const std::pair<const char*, const char*> cases[] = {{"OPPO", "ads/panel_oppo"}, {"HUAWEI", "ads/panel_huawei"},
                                                       {"P_4399", "ads/panel_p_4399"}};
  for (const auto& [channel, sprite] : cases) {
    start(channel, "none");
    VornPrivacyPolicy* p = openPrivacy();
    ASSERT_NE(p, nullptr) << log->dump();
    EXPECT_TRUE(p->hasConfig);
    EXPECT_EQ(spritePath(p->panel.get()), sprite) << channel;
    EXPECT_EQ(p->panel->gameObject().getComponent<RectTransform>()->size(), Vec2(640, 820)) << "native size";
    // The overlay is 1920 x 1080 canvas units headless: 918 / 820.
    EXPECT_NEAR(p->panel->gameObject().localScale().x, 918.0f / 820.0f, 1e-3);
    EXPECT_NE(p->content->text.find("隐私政策"), std::string::npos);
    // The text colour belongs to the channel's look: white on P_4399, black on the other two.
    const Color want = std::string(channel) == "P_4399" ? Color{1, 1, 1, 1} : Color{0, 0, 0, 1};
    EXPECT_EQ(p->content->color, want);
    RectTransform* mask = p->maskView->gameObject().getComponent<RectTransform>();
    // The text area is inset from its parent by 40 on the left, right and bottom and by 120 at the
    // top. The values for the upper right corner are negative because they point inwards.
    EXPECT_EQ(mask->offsetMin(), Vec2(40, 40));
    EXPECT_EQ(mask->offsetMax(), Vec2(-40, -120));
    // The panel may be kept on its own or hang below another object; either way it must not be
    // left as a plain root of the current scene.
    EXPECT_TRUE(world().survivesSceneChange(&p->gameObject()) || p->gameObject().parent());
  }
}

// Closing only deactivates the panel, so opening it again must give back the same object, active.
// A second instance would leave two panels over each other.
TEST_F(PanelsTest, PanelsAreMadeOnceAndCloseByHiding) {
  start("VIVO", "none");
  VornPrivacyPolicy* p = openPrivacy();
  ASSERT_NE(p, nullptr);
  p->ClosePanel();
  EXPECT_FALSE(p->gameObject().activeSelf());
  EXPECT_EQ(openPrivacy(), p);
  EXPECT_TRUE(p->gameObject().activeSelf());
  EXPECT_EQ(world().findAll<VornPrivacyPolicy>(true).size(), 1u);
  // The age notice puts its margins on the text itself.
  world().find("VornTools")->sendMessage("ShowAgeAppropriateTips");
  auto ages = world().findAll<VornAgeAppropriate>(true);
  ASSERT_EQ(ages.size(), 1u);
  EXPECT_EQ(ages[0]->content->gameObject().getComponent<RectTransform>()->offsetMax(), Vec2(-40, -120));
  EXPECT_NE(ages[0]->content->text.find("适龄提示"), std::string::npos);
}

// This channel's configuration index is -1. The panel must still open, with hasConfig false, and
// must not log an error from a lookup with that index.
TEST_F(PanelsTest, ChannelsWithoutAConfigKeepTheTemplateLook) {
  start("TOPON", "none");
  VornPrivacyPolicy* p = openPrivacy();
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->hasConfig);
  EXPECT_EQ(log->count(LogLevel::Error), 0) << log->dump();
}

// A scene shared by the button tests. VivoHidden and VivoShown differ in isActive alone; Video,
// More and Accompany name no channel. Accompany sits below Menu so that switching the menu off and
// on also switches the button.
const char* kButtons = R"({"objects": [{"name": "Canvas",
  "components": [{"type": "Canvas"}, {"type": "RectTransform"}],
  "children": [
    {"name": "VivoHidden", "components": [{"type": "RectTransform"}, {"type": "Image"},
      {"type": "VornBtn", "fields": {"channel": "VIVO", "isActive": false, "btnType": "PRIVACY"}}]},
    {"name": "VivoShown", "components": [{"type": "RectTransform"}, {"type": "Image"},
      {"type": "VornBtn", "fields": {"channel": "VIVO", "isActive": true, "btnType": "PRIVACY"}}]},
    {"name": "Privacy", "components": [{"type": "RectTransform"}, {"type": "Image"},
      {"type": "VornBtn", "fields": {"channel": "OPPO", "btnType": "PRIVACY"}}]},
    {"name": "Video", "components": [{"type": "RectTransform"}, {"type": "Image"},
      {"type": "VornBtn", "fields": {"btnType": "AD_CLICK_EVENT", "key": "video", "callBack": "patch"}}]},
    {"name": "More", "components": [{"type": "RectTransform"}, {"type": "Image"},
      {"type": "VornBtn", "fields": {"btnType": "MORE_GAME"}}]},
    {"name": "Menu", "components": [{"type": "RectTransform"}], "children": [
      {"name": "Accompany", "components": [{"type": "RectTransform"}, {"type": "Image"},
        {"type": "VornBtn", "fields": {"btnType": "ACCOMPANYING", "key": "patch"}}]}]}
  ]}]})";

// Runs on OPPO, so the two VIVO buttons belong to another channel: one disappears, and the other
// stays visible without a Button component. The OPPO button and the one that names no channel are
// both wired and react to a click.
TEST_F(PanelsTest, ButtonsFollowTheirChannel) {
  start("OPPO");
  ASSERT_TRUE(loadSceneText(kButtons));
  step();
  GameObject* hidden = world().find("Canvas/VivoHidden");
  EXPECT_EQ(hidden, nullptr) << "another channel's button with isActive false hides";
  GameObject* shown = world().find("Canvas/VivoShown");
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->getComponent<Button>(), nullptr) << "visible, but pressing it does nothing";

  Button* privacy = world().find("Canvas/Privacy")->getComponent<Button>();
  ASSERT_NE(privacy, nullptr) << "a screen button gets its click wiring";
  privacy->click();
  GameObject* panel = world().find("VornTools")->getComponent<VornTools>()->privacyPolicyObj.get();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->activeInHierarchy());

  world().find("Canvas/More")->getComponent<Button>()->click();
  // The click reaches the SDK as one "jump" call.
  EXPECT_EQ(calls("jump"), 1);
}

// The Video button has "video" as its key and "patch" as its callBack. The second is requested
// from the reward callback, so after 0.6 s only the video has been called, and by 1.6 s one more
// patch follows.
TEST_F(PanelsTest, AdButtonChainsItsSecondKeyAfterTheReward) {
  start("OPPO");
  ASSERT_TRUE(loadSceneText(kButtons));
  step();
  // The Accompany button has already requested a patch while the scene loaded, so the checks count
  // from this number and not from 0.
  const int patchesAtStart = calls("showNativePatch");  // the accompanying button's own request
  world().find("Canvas/Video")->getComponent<Button>()->click();
  seconds(0.6f);
  EXPECT_EQ(calls("showRewardVideo"), 1);
  EXPECT_EQ(calls("showNativePatch"), patchesAtStart) << "not before the reward completes";
  seconds(1.0f);
  EXPECT_EQ(calls("showNativePatch"), patchesAtStart + 1);
}

// Loading the scene gives the first request, and each time the menu is shown again adds exactly
// one, so the counts must be 2 and then 3. Hiding the menu adds none.
TEST_F(PanelsTest, AccompanyingButtonRequestsEachTimeItsMenuShows) {
  start("OPPO");
  ASSERT_TRUE(loadSceneText(kButtons));
  step();
  EXPECT_EQ(calls("showNativePatch"), 1);
  GameObject* menu = world().find("Canvas/Menu");
  for (int i = 2; i <= 3; ++i) {
    menu->setActive(false);
    // A frame between hiding and showing lets the button go through both states.
    step();
    menu->setActive(true);
    step();
    EXPECT_EQ(calls("showNativePatch"), i);
  }
}

// A button in the 3D scene: a tap whose ray from the main camera first hits its collider.
TEST_F(PanelsTest, SceneObjectButtonReactsToATapOnIt) {
  // The scene text below uses BoxShape, so the physics components have to be registered before it
  // is loaded.
  registerPhysicsComponents();
  start("OPPO");
  installPhysics(engine());
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"name": "Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
    {"name": "Sign", "position": [0, 0, 6], "components": [{"type": "BoxShape", "fields": {"size": [2, 2, 0.2]}},
      {"type": "VornBtn", "fields": {"channel": "VIVO", "btnType": "MORE_GAME", "useType": "COLLISION"}}]},
    {"name": "Wall", "position": [3, 0, 4], "components": [{"type": "BoxShape", "fields": {"size": [2, 2, 0.2]}}]}
  ]})"));
  step(2);
  Input* in = engine().system<Input>();
  // Taken from the UI's own screen size, so the taps land correctly whatever size the headless
  // screen has.
  const Vec2 centre = uiScreenSize(engine()) * 0.5f;
  struct Tap {
    Vec2 at;
    // The count is a running total: the first centre tap brings it to 1, the tap on the wall
    // leaves it there, and the second centre tap makes it 2.
    int jumps;  // more-games calls after the tap
  };
  // The centre hits the sign (its channel is not looked at); far right hits the wall.
  const Tap taps[] = {{centre, 1}, {Vec2(centre.x * 1.9f, centre.y), 1}, {centre, 2}};
  for (const Tap& t : taps) {
    // Press and release fall into separate frames, because a press and release within one frame
    // might never be seen by the code that polls the input.
    in->setPointer(t.at, true);
    step();
    in->setPointer(t.at, false);
    step();
    EXPECT_EQ(calls("jump"), t.jumps) << t.at.x;
  }
}

TEST_F(PanelsTest, TestAdsScreenShowsAndClosesItsFrames) {
  start("OPPO", "none");
  ASSERT_TRUE(engine().scenes().loadNow("VornTestAds")) << log->dump();
  step();
  VornTestAds* t = world().findFirst<VornTestAds>();
  ASSERT_NE(t, nullptr);
  for (const ObjectRef& f : {t->nativeBanner, t->nativeInterstitial, t->nativePatch, t->fullVideo}) {
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->activeSelf()) << f->name() << " shown by the screen's demo";
  }
  Image* banner = t->nativeBanner->getComponent<Image>();
  const std::string pic = engine().resources().pathOf(banner->sprite.get());
  // rfind with start position 0 matches only at the beginning, so this is a prefix test. The
  // number after the prefix is left open, as any of the placeholder pictures will do.
  EXPECT_EQ(pic.rfind("ads/placeholder_", 0), 0u) << pic;
  RectTransform* brt = t->nativeBanner->getComponent<RectTransform>();
  // The banner is anchored to the middle of the lower edge of the screen.
  EXPECT_EQ(brt->anchorMin, Vec2(0.5f, 0.0f));
  EXPECT_EQ(brt->size(), Vec2(1000, 150)) << "landscape banner layout";

  // Closing the interstitial hands its unit to the manager, which runs what was stored.
  bool closed = false;
  // 12 is the configured unit number of the OPPO interstitial. The callback is stored directly
  // under it, in place of a real request, so only the path from the screen's close button to the
  // manager is tested.
  manager->nativeInterstitialCloseDict[12] = [&] { closed = true; };
  t->CloseNativeInterstitial();
  EXPECT_FALSE(t->nativeInterstitial->activeSelf());
  EXPECT_TRUE(closed);

  // Off a device the manager closes the banner through the test screen.
  VornGlobal::StartAds().CallRefreshBanner("banner", true).CallRefreshBanner("banner", false);
  // The show and hide requests are chained, so the frame must already be inactive when the second
  // one returns, without a step.
  EXPECT_FALSE(t->nativeBanner->activeSelf());
  t->PlayVideo();
  EXPECT_TRUE(log->hasInfo("播放"));
  EXPECT_TRUE(world().survivesSceneChange(&t->gameObject()));
}

// Resizing the window lays the test screen out again; its four frames stay up and on the
// screen at every size, and come back to the same places at the first size.
TEST_F(PanelsTest, TheTestScreensFramesStayUpThroughResizes) {
  start("OPPO", "none");
  UiSystem& ui = installUi(engine());
  ASSERT_TRUE(engine().scenes().loadNow("VornTestAds"));
  step(2);
  VornTestAds* t = VornTestAds::Instance();
  ASSERT_NE(t, nullptr);
  const ObjectRef frames[] = {t->nativeBanner, t->nativeInterstitial, t->nativePatch, t->fullVideo};
  // Collects the screen rectangle of each frame, in the order of the frames array. A frame that is
  // not in the draw list keeps a zero rectangle, which the area check below reports as not drawn.
  auto drawnRects = [&] {
    std::vector<Vec4> out;
    const std::vector<UiDrawItem> items = ui.drawList();
    for (const ObjectRef& f : frames) {
      Vec4 r(0.0f);
      for (const UiDrawItem& i : items)
        if (&i.graphic->gameObject() == f.get()) r = i.screenRect;
      out.push_back(r);
    }
    return out;
  };
  // Taken at the starting size, before any override, and compared with the result of the last
  // resize.
  const std::vector<Vec4> before = drawnRects();
  // The list runs through landscape, portrait, a very wide strip and a single pixel. It has to end
  // with the starting size, 1280 x 720, or the final comparison with the first rectangles would
  // make no sense.
  const Vec2 sizes[] = {{1920, 1080}, {800, 600}, {720, 1280}, {2400, 400}, {1, 1}, {1280, 720}};
  for (Vec2 size : sizes) {
    SCOPED_TRACE(::testing::Message() << size.x << "x" << size.y);
    ui.setScreenSizeOverride(size);
    step(2);
    const std::vector<Vec4> rects = drawnRects();
    for (size_t i = 0; i < rects.size(); ++i) {
      // x and y are the corner, z and w the width and height.
      const Vec4 r = rects[i];
      EXPECT_TRUE(frames[i]->activeInHierarchy()) << frames[i]->name();
      EXPECT_GT(r.z * r.w, 0.0f) << frames[i]->name() << " is drawn";
      // Only an overlap with the screen is required, not full containment; at 1 x 1 a frame can
      // hardly fit inside.
      EXPECT_TRUE(r.x < size.x && r.x + r.z > 0 && r.y < size.y && r.y + r.w > 0) << frames[i]->name() << " is on screen";
    }
  }
  // Exact equality is intended: the layout must follow from the current size alone, so no rounding
  // or scaling may build up over the resizes.
  EXPECT_EQ(drawnRects(), before);
}

// The test screen survives scene changes; loaded again, the new one removes itself and the
// first keeps its frames.
TEST_F(PanelsTest, TheTestScreenLoadedAgainRemovesItself) {
  start("OPPO", "none");
  ASSERT_TRUE(engine().scenes().loadNow("VornTestAds"));
  step();
  VornTestAds* screen = VornTestAds::Instance();
  ASSERT_NE(screen, nullptr);
  // The first screen outlives this load, so for a moment there are two. The two frames after it
  // give the new one time to remove itself.
  ASSERT_TRUE(engine().scenes().loadNow("VornTestAds"));
  step(2);
  // The shared instance must still be the first screen; if the newcomer had taken it over, it
  // would refer to an object that is gone.
  EXPECT_EQ(VornTestAds::Instance(), screen);
  EXPECT_EQ(world().findAll<VornTestAds>(true).size(), 1u);
  EXPECT_TRUE(screen->nativeBanner) << "the first screen keeps its frames";
}

}  // namespace
}  // namespace ts::test
