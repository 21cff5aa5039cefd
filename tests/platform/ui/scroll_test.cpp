// Masks clip drawing and the pointer; a scroll view drags its content within bounds.

#include <gtest/gtest.h>

#include "platform/ui/cpu_draw2d.h"
#include "tests/platform/ui/ui_fixture.h"

namespace ts::test {
namespace {

class Scroll : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    std::string lines;
    // The doubled backslash puts the two characters \n into the JSON text, where a raw line break
    // is not allowed inside a string; parsing the JSON makes it a line break.
    for (int i = 1; i <= 14; ++i) lines += "Line " + std::to_string(i) + "\\n";
    // A 400 x 200 viewport in the middle of a 1280 x 720 screen (x 440..840, y 260..460)
    // holding a long text and a red marker below the text's first screenful.
    ASSERT_TRUE(loadCanvas("[" +
        widget("View", R"({"sizeDelta": [400, 200]})",
               R"({"type": "Image", "fields": {"color": [0.1, 0.1, 0.1, 1]}}, {"type": "RectMask"},
                  {"type": "ScrollRect", "fields": {"content": "Canvas/View/Content"}})",
               "[" + widget("Content", R"({"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 100]})",
                            R"({"type": "Text", "fields": {"text": ")" + lines + R"(", "fontSize": 20, "raycastTarget": false}})",
                            "[" + widget("Marker", R"({"anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0], "sizeDelta": [40, 20]})",
                                         R"({"type": "Image", "fields": {"color": [1, 0, 0, 1]}})") + "]") + "]") +
        "]"));
    step();
    scroll = get<ScrollRect>("Canvas/View");
  }
  // The result holds x, y, width (z) and height (w), with y growing downwards, so a bottom edge is
  // y + w.
  Vec4 rectOf(const std::string& path) { return get<RectTransform>(path)->screenRect(); }
  // Press, move and release take one frame each, and the whole delta arrives in a single move. The
  // start is the screen centre, inside the viewport; the end may lie far off screen.
  void drag(Vec2 delta) {
    const Vec2 start(640, 360);
    ui->injectPointer(start, true);
    step();
    ui->injectPointer(start + delta, true);
    step();
    ui->injectPointer(start + delta, false);
    step();
  }
  ScrollRect* scroll = nullptr;
};

TEST_F(Scroll, ContentFitsItsTextAndDragsWithinBounds) {
  const Vec4 view = rectOf("Canvas/View");
  Vec4 content = rectOf("Canvas/View/Content");
  // The scene gives the content a height of 100, and the limit is 1.5 * 200 = 300, so this passes
  // only if the height was recomputed from the text.
  EXPECT_GT(content.w, 1.5f * view.w) << "the content grew to the laid-out text";
  EXPECT_NEAR(content.y, view.y, 0.5f) << "starts at the top";
  EXPECT_FLOAT_EQ(scroll->verticalPosition(), 0.0f);

  // Dragging up by 50 moves the content's top from 260 to 210. The scroll position runs from 0 at
  // the top to 1 at the end.
  drag({0, -50});
  EXPECT_NEAR(rectOf("Canvas/View/Content").y, view.y - 50, 0.5f);
  EXPECT_GT(scroll->verticalPosition(), 0.0f);

  // Far past the end: the last line stops at the viewport's bottom edge.
  drag({0, -5000});
  content = rectOf("Canvas/View/Content");
  EXPECT_NEAR(content.y + content.w, view.y + view.w, 0.5f);
  EXPECT_FLOAT_EQ(scroll->verticalPosition(), 1.0f);
  // Horizontal drags do nothing on a vertical view.
  drag({300, 0});
  EXPECT_NEAR(rectOf("Canvas/View/Content").x, view.x, 0.5f);

  // The content is at its end here, so this also checks that the way back stops at the top.
  drag({0, 5000});
  EXPECT_NEAR(rectOf("Canvas/View/Content").y, view.y, 0.5f);
}

TEST_F(Scroll, MasksClipDrawingAndThePointer) {
  const Vec4 marker = rectOf("Canvas/View/Content/Marker");
  const Vec2 markerCentre(marker.x + marker.z / 2, marker.y + marker.w / 2);
  // The marker is 20 high, so a centre between 470 and 710 puts all of it below the viewport's
  // edge at 460 and above the screen's at 720. Only the mask can then hide it.
  ASSERT_GT(markerCentre.y, 470.0f) << "the marker starts below the viewport";
  ASSERT_LT(markerCentre.y, 710.0f) << "and on the screen";
  EXPECT_EQ(ui->hitTest(markerCentre), nullptr) << "what the mask hides is not under the pointer";
  {
    CpuDraw2D d(1280, 720);
    ui->draw(d);
    EXPECT_LT(d.pixel(static_cast<int>(markerCentre.x), static_cast<int>(markerCentre.y)).r, 0.1f)
        << "nor drawn";
  }
  // The marker is anchored to the content's bottom edge, so scrolling to the end brings it to the
  // viewport's bottom, with its centre near 450.
  drag({0, -5000});
  const Vec4 shown = rectOf("Canvas/View/Content/Marker");
  const Vec2 shownCentre(shown.x + shown.z / 2, shown.y + shown.w / 2);
  ASSERT_LT(shownCentre.y, 460.0f);
  EXPECT_EQ(ui->hitTest(shownCentre), get<Image>("Canvas/View/Content/Marker"));
  CpuDraw2D d(1280, 720);
  ui->draw(d);
  EXPECT_GT(d.pixel(static_cast<int>(shownCentre.x), static_cast<int>(shownCentre.y)).r, 0.9f);
}

}  // namespace
}  // namespace ts::test
