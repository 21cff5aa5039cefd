// On-screen controls end to end: the pointer goes into Input (as a script or the mouse
// would feed it), the toolkit hit-tests it and drives the widgets, and the widgets feed
// Input's virtual axes and buttons, in a headless engine stepped frame by frame.

#include <gtest/gtest.h>

#include "platform/core/core.h"
#include "platform/input/input.h"
#include "platform/input/on_screen_controls.h"
#include "platform/ui/ui.h"
#include "tests/support/test_engine.h"

namespace ts {
namespace {

// Canvas units are pixels (no scaler), screen 1280 x 720: the stick rests with its centre
// at (300, 500) on the screen, the jump button is at (1000, 500), the touch pad covers the
// top half.
const char* kScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Pad", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0, 0.5], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
      {"type": "Image"}, {"type": "TouchPad", "fields": {"sensitivity": 0.5}}]},
    {"name": "Controls", "components": [{"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
                                        {"type": "ControlGroup"}], "children": [
      {"name": "Stick", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [300, 220], "sizeDelta": [80, 80]}},
        {"type": "Image"}, {"type": "OnScreenJoystick", "fields": {"movementRange": 100}}]},
      {"name": "JumpBtn", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [1000, 220], "sizeDelta": [120, 120]}},
        {"type": "Image"}, {"type": "OnScreenButton", "fields": {"buttonName": "Jump"}}]}
    ]}
  ]}
]})";

const Vec2 kStick{300, 500};
const Vec2 kJump{1000, 500};

class OnScreenControlsTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    registerUiComponents();
    registerInputWidgetComponents();
    input = &installInput(engine());
    ui = &installUi(engine());
    ui->setScreenSizeOverride(Vec2(1280, 720));
    ASSERT_TRUE(loadSceneText(kScene));
    step();
    stick = world().find("Canvas/Controls/Stick")->getComponent<OnScreenJoystick>();
    jump = world().find("Canvas/Controls/JumpBtn")->getComponent<OnScreenButton>();
    ASSERT_NE(stick, nullptr);
    ASSERT_NE(jump, nullptr);
  }
  // Moves the pointer and lets the change travel pointer -> toolkit -> widget -> axes.
  void pointer(Vec2 p, std::optional<bool> down = std::nullopt) {
    input->setPointer(p, down);
    step(2);
  }
  Vec2 axes() { return {input->axis("Horizontal"), input->axis("Vertical")}; }

  Input* input = nullptr;
  UiSystem* ui = nullptr;
  OnScreenJoystick* stick = nullptr;
  OnScreenButton* jump = nullptr;
};

TEST_F(OnScreenControlsTest, JoystickDragMapsToAxesWithinItsRadiusAndSpringsBack) {
  Vec2 rest = stick->gameObject().getComponent<RectTransform>()->anchoredPosition;
  pointer(kStick, true);
  EXPECT_EQ(axes(), Vec2(0, 0));

  struct Case {
    Vec2 pointerOffset;  // screen pixels from the resting centre, y down
    Vec2 expected;       // Horizontal, Vertical
  };
  const Case cases[] = {
      {{50, 0}, {0.5f, 0.0f}},
      {{0, -30}, {0.0f, 0.3f}},      // up the screen is forwards
      {{-100, 0}, {-1.0f, 0.0f}},    // the rim
      {{0, 400}, {0.0f, -1.0f}},     // beyond the rim: clamped to it
      {{300, -400}, {0.6f, 0.8f}},   // diagonal beyond the rim keeps its direction
      {{30, 40}, {0.3f, -0.4f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pointerOffset.x << ", " << c.pointerOffset.y);
    pointer(kStick + c.pointerOffset);
    EXPECT_NEAR(input->axis("Horizontal"), c.expected.x, 1e-4f);
    EXPECT_NEAR(input->axis("Vertical"), c.expected.y, 1e-4f);
    EXPECT_NEAR(stick->value().x, c.expected.x, 1e-4f);
    Vec2 knob = stick->gameObject().getComponent<RectTransform>()->anchoredPosition;
    EXPECT_NEAR(knob.x - rest.x, c.expected.x * 100, 1e-2f) << "the knob follows, within its range";
    EXPECT_NEAR(knob.y - rest.y, c.expected.y * 100, 1e-2f);
  }

  pointer(kStick + Vec2(30, 40), false);
  EXPECT_EQ(axes(), Vec2(0, 0));
  EXPECT_EQ(stick->gameObject().getComponent<RectTransform>()->anchoredPosition, rest);
}

TEST_F(OnScreenControlsTest, JoystickHiddenWhileHeldLetsGo) {
  pointer(kStick, true);
  pointer(kStick + Vec2(100, 0));
  EXPECT_EQ(input->axis("Horizontal"), 1.0f);
  stick->gameObject().setActive(false);
  step();
  EXPECT_EQ(input->axis("Horizontal"), 0.0f);
}

TEST_F(OnScreenControlsTest, ButtonHoldsItsVirtualButtonWithOneFramePressAndRelease) {
  // Frames, out of the next five, in which "Jump" showed the edge.
  auto framesWith = [this](bool down) {
    int n = 0;
    for (int f = 0; f < 5; ++f) {
      step();
      if (down ? input->buttonDown("Jump") : input->buttonUp("Jump")) ++n;
    }
    return n;
  };
  for (int press = 0; press < 3; ++press) {
    SCOPED_TRACE(press);
    input->setPointer(kJump, true);
    EXPECT_EQ(framesWith(true), 1);
    EXPECT_TRUE(input->button("Jump"));
    EXPECT_TRUE(jump->held());
    input->setPointer(kJump, false);
    EXPECT_EQ(framesWith(false), 1);
    EXPECT_FALSE(input->button("Jump"));
  }
  // A press that starts elsewhere and slides onto the button does not press it.
  pointer(kJump + Vec2(0, -300), true);
  pointer(kJump);
  EXPECT_FALSE(input->button("Jump"));
}

TEST_F(OnScreenControlsTest, ForceReleaseEndsTheHoldAndTheLaterPointerUpIsIgnored) {
  pointer(kJump, true);
  ASSERT_TRUE(input->button("Jump"));
  EXPECT_TRUE(jump->callOperation("ForceRelease"));
  step();
  EXPECT_FALSE(input->button("Jump"));
  EXPECT_TRUE(input->buttonUp("Jump"));
  EXPECT_FALSE(jump->held());
  step();
  int ups = 0;
  input->setPointer(kJump, false);
  for (int f = 0; f < 3; ++f) {
    step();
    if (input->buttonUp("Jump")) ++ups;
  }
  EXPECT_EQ(ups, 0);

  // Hiding a held button releases it the same way.
  pointer(kJump, true);
  ASSERT_TRUE(input->button("Jump"));
  jump->gameObject().setActive(false);
  step();
  EXPECT_FALSE(input->button("Jump"));
}

TEST_F(OnScreenControlsTest, ControlsUnderANonInteractableGroupIgnorePresses) {
  world().find("Canvas/Controls")->getComponent<ControlGroup>()->set(0.0f, false, true);
  pointer(kJump, true);
  EXPECT_FALSE(input->button("Jump"));
  pointer(kJump, false);
  pointer(kStick, true);
  pointer(kStick + Vec2(50, 0));
  EXPECT_EQ(input->axis("Horizontal"), 0.0f);
}

TEST_F(OnScreenControlsTest, TouchPadReportsDragDeltasOncePerFrame) {
  const Vec2 start{640, 100};
  pointer(start, true);
  EXPECT_EQ(input->axis("Mouse X"), 0.0f);

  // Drag 20 px right and 10 px up; the real pointer motion feeds "Mouse X" as well (0.1 per
  // pixel), but the pad's 0.5 per pixel is the stronger source.
  input->setPointer(start + Vec2(20, -10));
  std::vector<Vec2> seen;
  for (int f = 0; f < 4; ++f) {
    step();
    seen.push_back({input->axis("Mouse X"), input->axis("Mouse Y")});
  }
  int framesWithPad = 0;
  for (Vec2 v : seen)
    if (v == Vec2(10.0f, 5.0f)) ++framesWithPad;
  EXPECT_EQ(framesWithPad, 1) << "one frame of 20 * 0.5, 10 * 0.5";
  EXPECT_EQ(seen.back(), Vec2(0, 0)) << "no drag, no motion";

  pointer(start + Vec2(20, -10), false);
  input->setPointer(start + Vec2(60, -10));  // moving without holding drags nothing
  step(3);
  EXPECT_EQ(input->axis("Mouse X"), 0.0f);
}

}  // namespace
}  // namespace ts
