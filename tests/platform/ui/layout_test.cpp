// Rect layout and canvas scaling, checked as pixel rectangles on a 1280x720 screen.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "platform/render/render.h"
#include "tests/platform/ui/ui_fixture.h"

namespace ts::test {
namespace {

// Loads small canvases built from JSON and compares the rectangles that come out with pixel values
// worked out by hand. Anchors, offsets and positions in the JSON have y pointing up, while
// screenRect() counts y down from the top-left corner, so vertical results are flipped. The later
// tests go on to nested scale, corner offsets that are kept consistent with size, the canvas scale
// factor, rejected input and a save and reload. Apart from the plain scale function, they all work
// through the UiTest fixture and look widgets up by path.
struct RectCase {
  const char* what;
  const char* rect;  // RectTransform fields
  Vec4 expected;     // x, y, w, h in pixels, origin top-left
};

class RectLayout : public UiTest, public ::testing::WithParamInterface<RectCase> {};

TEST_P(RectLayout, PlacesTheRectangleOnTheScreen) {
  const RectCase& c = GetParam();
  ASSERT_TRUE(loadCanvas("[" + widget("W", c.rect) + "]"));
  Vec4 r = get<RectTransform>("Canvas/W")->screenRect();
  EXPECT_NEAR(r.x, c.expected.x, 1e-3f) << c.what;
  EXPECT_NEAR(r.y, c.expected.y, 1e-3f) << c.what;
  EXPECT_NEAR(r.z, c.expected.z, 1e-3f) << c.what;
  EXPECT_NEAR(r.w, c.expected.w, 1e-3f) << c.what;
}

// Worked example for the margins case: the left edge is 10 and the width 1280 - 10 - 30 = 1240;
// the top margin of 40 becomes y, and the height is 720 - 20 - 40 = 660. With both anchors on one
// point, sizeDelta is the size itself; where they are apart it is added to the stretched span, so
// -100 gives 1280 - 100 = 1180. Tests are named by index because the descriptions hold spaces and
// punctuation, which gtest does not accept in names.
INSTANTIATE_TEST_SUITE_P(
    Cases, RectLayout,
    ::testing::Values(
        RectCase{"defaults: centred 100x100", "{}", {590, 310, 100, 100}},
        RectCase{"stretched with zero corner offsets fills the parent",
                 R"({"anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [0, 0], "offsetMax": [0, 0]})",
                 {0, 0, 1280, 720}},
        RectCase{"stretched with margins: lower-left (left, bottom), upper-right (-right, -top)",
                 R"({"anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [10, 20], "offsetMax": [-30, -40]})",
                 {10, 40, 1240, 660}},
        RectCase{"bottom-centre banner 1000x150",
                 R"({"anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0], "sizeDelta": [1000, 150]})",
                 {140, 570, 1000, 150}},
        RectCase{"top-left corner, pivot top-left, moved right and down",
                 R"({"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "anchoredPosition": [20, -30], "sizeDelta": [200, 50]})",
                 {20, 30, 200, 50}},
        RectCase{"top-right corner, pivot top-right",
                 R"({"anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "anchoredPosition": [-10, -10], "sizeDelta": [100, 40]})",
                 {1170, 10, 100, 40}},
        RectCase{"stretched across with a negative size delta",
                 R"({"anchorMin": [0, 0.5], "anchorMax": [1, 0.5], "sizeDelta": [-100, 60]})",
                 {50, 330, 1180, 60}},
        RectCase{"pivot off centre moves the rectangle, not the anchored point",
                 R"({"pivot": [0, 0], "sizeDelta": [100, 50]})",
                 {640, 310, 100, 50}}),
    [](const ::testing::TestParamInfo<RectCase>& i) { return "case" + std::to_string(i.index); });

// The parent's 400x200 units become 200x100 pixels at half scale. The child's 10 unit inset
// shrinks with it to 5 pixels a side, which gives 540 + 5 = 545 and 200 - 10 = 190.
TEST_F(UiTest, ChildrenFollowTheirParentsRectangleAndScale) {
  std::string child = widget("C", R"({"anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [10, 10], "offsetMax": [-10, -10]})");
  std::string parent = R"({"name": "P", "scale": [0.5, 0.5, 1], "components": [{"type": "RectTransform", "fields": {"sizeDelta": [400, 200]}}], "children": [)" + child + "]}";
  ASSERT_TRUE(loadCanvas("[" + parent + "]"));
  Vec4 p = get<RectTransform>("Canvas/P")->screenRect();
  EXPECT_EQ(p, Vec4(540, 310, 200, 100));  // scaled about its centre pivot
  Vec4 c = get<RectTransform>("Canvas/P/C")->screenRect();
  EXPECT_NEAR(c.x, 545, 1e-3f);
  EXPECT_NEAR(c.y, 315, 1e-3f);
  EXPECT_NEAR(c.z, 190, 1e-3f);
  EXPECT_NEAR(c.w, 90, 1e-3f);
  // A point on the child's pivot maps back to (0, 0) in its own units; y is up.
  auto* rt = get<RectTransform>("Canvas/P/C");
  // The child's centre pivot falls on the screen centre, since parent and child are both centred
  // there.
  Vec2 local = rt->screenToLocal(Vec2(640, 360));
  EXPECT_NEAR(local.x, 0.0f, 1e-3f);
  EXPECT_NEAR(local.y, 0.0f, 1e-3f);
  Vec2 up = rt->screenToLocal(Vec2(640, 350));
  EXPECT_NEAR(up.y, 20.0f, 1e-3f);  // 10 pixels up at half scale
}

// The corners follow from position, size and pivot: min is (5 - 0.25 * 40, 7 - 0.75 * 20) = (-5,
// -8) and max is (35, 12). Setting one corner has to change both the size and the anchored
// position, or the opposite corner would move.
TEST_F(UiTest, CornerOffsetsAndSizeStayConsistent) {
  ASSERT_TRUE(loadCanvas("[" + widget("W", R"({"pivot": [0.25, 0.75], "anchoredPosition": [5, 7], "sizeDelta": [40, 20]})") + "]"));
  auto* rt = get<RectTransform>("Canvas/W");
  Vec2 min = rt->offsetMin(), max = rt->offsetMax();
  EXPECT_EQ(max - min, Vec2(40, 20));
  rt->setOffsetMin(Vec2(0, 0));
  EXPECT_EQ(rt->offsetMax(), max);  // the other corner stays
  EXPECT_EQ(rt->offsetMin(), Vec2(0, 0));
  rt->setOffsetMax(Vec2(10, 10));
  EXPECT_EQ(rt->offsetMin(), Vec2(0, 0));
  EXPECT_EQ(rt->sizeDelta, Vec2(10, 10));
}

struct ScaleCase {
  Vec2 screen, reference;
  float match;
  float expected;
};

// The result is the width ratio to the power (1 - match) times the height ratio to the power
// match. For 1280x720 against 800x600 the ratios are 1.6 and 1.2, so a match of 0.5 gives about
// 1.386. A plain average would give 1.4, which the 1e-4 tolerance rejects.
TEST(CanvasScale, BlendsWidthAndHeightInLog2Space) {
  const ScaleCase cases[] = {
      {{1280, 720}, {1920, 1080}, 0.0f, 2.0f / 3.0f},
      {{1280, 720}, {1920, 1080}, 1.0f, 2.0f / 3.0f},
      {{1280, 720}, {800, 600}, 0.0f, 1.6f},
      {{1280, 720}, {800, 600}, 1.0f, 1.2f},
      {{1280, 720}, {800, 600}, 0.5f, std::sqrt(1.6f * 1.2f)},
      // Blends below 0 extrapolate (small screens in portrait).
      {{1280, 720}, {800, 600}, -0.5f, 1.6f * std::sqrt(1.6f / 1.2f)},
      {{1080, 1920}, {1080, 1920}, 0.3f, 1.0f},
  };
  for (const ScaleCase& c : cases)
    EXPECT_NEAR(canvasScaleFor(c.screen, c.reference, c.match), c.expected, 1e-4f)
        << c.screen.x << "x" << c.screen.y << " ref " << c.reference.x << "x" << c.reference.y << " match " << c.match;
}

// 1280 / 640 and 720 / 360 are both 2, so the match value has no influence here. The default 100
// unit widget covers 200 pixels, starting at 640 - 100 = 540 and 360 - 100 = 260.
TEST_F(UiTest, ScalerSizesTheCanvasAndItsWidgets) {
  ASSERT_TRUE(loadCanvas("[" + widget("W", "{}") + "]",
                         R"({"uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [640, 360], "matchWidthOrHeight": 0.5})"));
  auto* canvas = get<Canvas>("Canvas");
  EXPECT_NEAR(canvas->scaleFactor(), 2.0f, 1e-5f);
  EXPECT_EQ(canvas->size(), Vec2(640, 360));
  EXPECT_EQ(get<RectTransform>("Canvas/W")->screenRect(), Vec4(540, 260, 200, 200));

  // Another screen: the same canvas units, other pixels.
  ui->setScreenSizeOverride(Vec2(1920, 1080));
  // No step() runs after the override, so the new scale of 1920 / 640 = 3 has to show at once.
  EXPECT_NEAR(canvas->scaleFactor(), 3.0f, 1e-5f);
  EXPECT_EQ(get<RectTransform>("Canvas/W")->screenRect(), Vec4(810, 390, 300, 300));

  auto* scaler = get<CanvasScaler>("Canvas");
  // In this mode the scaler's own factor counts and the reference resolution does not: the result
  // drops from 3 to 1.5 on the same screen.
  scaler->uiScaleMode = UiScaleMode::ConstantPixelSize;
  scaler->scaleFactor = 1.5f;
  EXPECT_NEAR(canvas->scaleFactor(), 1.5f, 1e-5f);
}

// offsetMin needs two numbers and gets one. The load must fail as a whole, and the logged error
// must name the field so that a scene's author can find it.
TEST_F(UiTest, BadRectFieldsNameTheFieldAndDoNotLoad) {
  std::string doc = R"({"format": "titanshift-scene", "version": 1, "objects": [{"name": "Canvas", "components": [{"type": "Canvas"}],
    "children": [{"name": "W", "components": [{"type": "RectTransform", "fields": {"offsetMin": [1]}}]}]}]})";
  auto file = tmp / "ui_bad.json";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // load reads it.
  std::ofstream(file) << doc;
  EXPECT_FALSE(engine().scenes().loadNow(file.string()));
  EXPECT_TRUE(log->hasError("offsetMin")) << log->dump();
}

}  // namespace
}  // namespace ts::test

namespace ts::test {
namespace {

// Saves a loaded canvas to JSON, loads that text again and expects the same layout and field
// values. This catches a field that is read but not written, or written in a form that reads back
// differently.
TEST_F(UiTest, UiTreesSurviveASaveAndReload) {
  registerRenderComponents();
  ASSERT_TRUE(engine().scenes().loadNow((testDataDir() / "ui_screen.json").string())) << log->dump();
  step();
  const char* paths[] = {"Canvas/Store", "Canvas/Store/Message", "Canvas/Store/OkBtn", "Canvas/Store/OkBtn/Label", "Canvas/Store/Coins"};
  std::vector<Vec4> before;
  // Rectangles are kept by value, and widgets are looked up again by path after the reload, so no
  // pointer into the first scene is used later.
  for (const char* p : paths) before.push_back(get<RectTransform>(p)->screenRect());
  Json doc = SceneBuilder::save(engine(), {find("Canvas")});
  ASSERT_TRUE(loadSceneText(doc.dump(), "ui_resaved.json"));
  step();
  for (size_t i = 0; i < std::size(paths); ++i) EXPECT_EQ(get<RectTransform>(paths[i])->screenRect(), before[i]) << paths[i];
  auto* msg = get<Text>("Canvas/Store/Message");
  EXPECT_EQ(msg->text, "金币不足");
  EXPECT_EQ(msg->font, FontFace::CJK);
  EXPECT_EQ(msg->alignment, TextAnchor::MiddleCenter);
  auto* bar = get<Image>("Canvas/Store/Coins");
  EXPECT_EQ(bar->type, ImageType::Filled);
  EXPECT_FLOAT_EQ(bar->fillAmount, 0.4f);
  auto* panel = get<Panel>("Canvas/Store");
  // Fatal on null because the next line reads through the sprite.
  ASSERT_NE(panel->sprite, nullptr);
  EXPECT_EQ(panel->sprite->size(), Vec2(64, 64));
  EXPECT_EQ(panel->sliceBorder, Vec4(16));
}

}  // namespace
}  // namespace ts::test
