// Button states a player sees (hover, pressed, keyboard / pad focus) and menu navigation
// with the arrow keys, the stick and "Submit", driven frame by frame through Input.

#include <gtest/gtest.h>

#include <map>

#include "platform/input/input.h"
#include "tests/platform/ui/ui_fixture.h"

namespace ts::test {
namespace {

// A 3 x 3 grid of buttons B<row><col> (row 0 at the top), 160 x 60, 200 apart across and
// 120 down; B00 has a label. Hud: a button right of the grid in a group navigation leaves
// alone, holding the modal Pause panel (switched off) with Resume above Quit.
class Nav : public UiTest {
 protected:
  // Calls EngineTest::SetUp and does the UI setup itself, so that Input is installed before the
  // toolkit, which reads the keys and the pointer that Input has taken in for the frame.
  void SetUp() override {
    EngineTest::SetUp();
    registerUiComponents();
    input = &installInput(engine());
    ui = &installUi(engine());
  }

  // `buttonFields` maps a button's name to the JSON of its Button fields; a grid button not named
  // there gets "{}".
  void build(const std::map<std::string, std::string>& buttonFields = {}) {
    std::string items;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        const std::string name = "B" + std::to_string(r) + std::to_string(c);
        auto f = buttonFields.find(name);
        // Layout y grows upwards, so row 0 gets the positive offset: B02 lands at (200, 120) and
        // B20 at (-200, -120) from the middle.
        const std::string rect = R"({"anchoredPosition": [)" + std::to_string((c - 1) * 200) + ", " +
                                 std::to_string((1 - r) * 120) + R"(], "sizeDelta": [160, 60]})";
        // Only B00 has a child, which lets a test check that a pressed button's label is drawn
        // smaller along with it.
        const std::string label =
            name == "B00" ? "[" + widget("Label", R"({"anchorMin": [0, 0], "anchorMax": [1, 1]})",
                                         R"({"type": "Text", "fields": {"text": "Go"}})") + "]"
                          : "";
        // The comma after the last button is valid because the Hud object always follows it in the
        // array.
        items += widget(name, rect,
                        R"({"type": "Image", "fields": {"color": [0.4, 0.4, 0.4, 1]}}, {"type": "Button", "fields": )" +
                            (f != buttonFields.end() ? f->second : "{}") + "}",
                        label) + ", ";
      }
    // substr(1) drops the opening brace of what widget() returns, so that "active" can be put in
    // as the object's first field.
    const std::string pauseJson =
        R"({"active": false, )" +
        widget("Pause", R"({"sizeDelta": [400, 300]})", R"({"type": "Panel"}, {"type": "ControlGroup", "fields": {"modal": true}})",
               "[" + widget("Resume", R"({"anchoredPosition": [0, 50], "sizeDelta": [200, 60]})", R"({"type": "Image"}, {"type": "Button"})") +
                   ", " + widget("Quit", R"({"anchoredPosition": [0, -50], "sizeDelta": [200, 60]})", R"({"type": "Image"}, {"type": "Button"})") + "]")
            .substr(1);
    // HudBtn sits at x 400 in the middle row, straight to the right of B12, where a move to the
    // right would land if its group allowed it.
    const std::string hud = widget("Hud", R"({"anchorMin": [0, 0], "anchorMax": [1, 1]})",
                                   R"({"type": "ControlGroup", "fields": {"navigable": false}})",
                                   "[" + widget("HudBtn", R"({"anchoredPosition": [400, 0], "sizeDelta": [100, 60]})",
                                                R"({"type": "Image"}, {"type": "Button"})") + ", " + pauseJson + "]");
    ASSERT_TRUE(loadCanvas("[" + items + hud + "]"));
    step();
    pause = find("Canvas/Hud")->findChild("Pause");
    std::vector<Button*> all = world().findAll<Button>();
    // The buttons of the switched-off panel are added by hand, as findAll leaves them out. Were
    // they in both, one click on Quit would be logged twice.
    for (const char* n : {"Resume", "Quit"}) all.push_back(pause->findChild(n)->getComponent<Button>());
    for (Button* b : all) {
      const std::string name = b->gameObject().name();
      // The name is captured by copy, since the loop's own string is gone by the time of a click.
      b->onClick.addListener([this, name] { clicks.push_back(name); });
    }
  }

  // Takes two frames, one with the key down and one with it up. Without the release the next press
  // of the same key would be a held key, not a new input.
  void press(Key k) {
    input->setKey(k, true);
    step();
    input->setKey(k, false);
    step();
  }
  Button* button(const std::string& path) { return get<Button>("Canvas/" + path); }
  // Name of the button whose focus shows, "" for none.
  std::string focus() const {
    Button* b = ui->focusedButton();
    // Both checks are needed: the system can remember a focused button while its focus is hidden,
    // as after a tap.
    return b && ui->focusShown() ? b->gameObject().name() : "";
  }
  // The drawn item of a graphic.
  UiDrawItem itemOf(Graphic* g) const {
    for (const UiDrawItem& it : ui->drawList())
      if (it.graphic == g) return it;
    // Records the failure without stopping the test; the caller goes on with an empty item.
    ADD_FAILURE() << "not drawn";
    return {};
  }
  Vec2 centreOf(const std::string& path) {
    // x and y are the rectangle's corner, z and w its size.
    Vec4 r = get<RectTransform>("Canvas/" + path)->screenRect();
    return {r.x + r.z * 0.5f, r.y + r.w * 0.5f};
  }

  // Points to the Input installed in the engine by SetUp; the fixture does not own it.
  Input* input = nullptr;
  // Null until build() has run.
  GameObject* pause = nullptr;
  std::vector<std::string> clicks;
};

TEST_F(Nav, ButtonsShowHoverPressAndFocus) {
  build({{"B22", R"({"highlightedColor": [0.5, 1, 0.5, 1]})"}, {"B02", R"({"interactable": false})"}});
  Button* b = button("B00");
  Graphic* g = b->graphic();
  Graphic* label = get<Text>("Canvas/B00/Label");
  // Taken before the pointer touches anything, as the reference for the held and released sizes.
  const Vec4 rest = itemOf(g).screenRect, labelRest = itemOf(label).screenRect;
  EXPECT_EQ(itemOf(g).tint, b->normalColor);

  ui->injectPointer(centreOf("B00"), false);
  step();
  EXPECT_EQ(itemOf(g).tint, b->highlightedColor) << "pointer over it";
  EXPECT_GT(b->highlightedColor.r, 1.0f) << "the default brightens the graphic's colour";

  ui->injectPointer(centreOf("B00"), true);
  step();
  const UiDrawItem held = itemOf(g);
  EXPECT_EQ(held.tint, b->pressedColor);
  // At one pixel per unit the 160 wide button is drawn 153.6 wide.
  EXPECT_NEAR(held.screenRect.z, rest.z * 0.96f, 0.01f) << "drawn smaller while held";
  EXPECT_NEAR(held.screenRect.x + held.screenRect.z * 0.5f, rest.x + rest.z * 0.5f, 0.01f) << "about its centre";
  EXPECT_NEAR(itemOf(label).screenRect.z, labelRest.z * 0.96f, 0.01f) << "its label shrinks with it";
  EXPECT_EQ(get<RectTransform>("Canvas/B00")->screenRect(), rest) << "the layout itself is untouched";
  ui->injectPointer(centreOf("B00"), false);
  // Release and move away fall in the same frame. The click still goes to B00, so the events are
  // handled in order and not just by the last position.
  ui->injectPointer(Vec2(5, 5), false);
  step();
  EXPECT_EQ(clicks, std::vector<std::string>{"B00"});
  EXPECT_EQ(itemOf(g).tint, b->normalColor) << "the pointer left";
  EXPECT_EQ(itemOf(g).screenRect, rest);

  ui->injectPointer(centreOf("B02"), false);
  step();
  EXPECT_EQ(itemOf(button("B02")->graphic()).tint, button("B02")->disabledColor) << "a greyed-out button does not light up";

  ui->setFocus(button("B22"));
  step();
  EXPECT_EQ(itemOf(button("B22")->graphic()).tint, (Color{0.5f, 1.0f, 0.5f, 1.0f})) << "focus, the scene's own colour";
}

TEST_F(Nav, AFingerLeavesNoHoverBehind) {
  build();
  Button* b = button("B00");
  input->setPointer(centreOf("B00"));
  step(2);
  EXPECT_EQ(itemOf(b->graphic()).tint, b->highlightedColor) << "the mouse over it";
  input->setPointer(Vec2(5, 5));
  // Marks the input as coming from a finger. The pointer has already left B00, so the highlight
  // checked at the end cannot be left over from the mouse.
  input->noteTouch();
  step(2);
  input->setPointer(centreOf("B00"), true);
  step(2);
  EXPECT_EQ(itemOf(b->graphic()).tint, b->pressedColor);
  // The position stays on B00 after the release; for a mouse that alone would light the button.
  input->setPointer(centreOf("B00"), false);
  step(2);
  EXPECT_EQ(clicks, std::vector<std::string>{"B00"});
  EXPECT_EQ(itemOf(b->graphic()).tint, b->normalColor) << "the tapped button does not stay lit";
}

TEST_F(Nav, FocusShowsAtTheFirstInputAndLeavesWithThePointer) {
  build();
  step(5);
  EXPECT_EQ(focus(), "") << "a mouse player sees no focus";
  press(Key::DownArrow);
  EXPECT_EQ(focus(), "B00") << "the first input shows the focus on the first button, without moving it";
  EXPECT_EQ(itemOf(button("B00")->graphic()).tint, button("B00")->highlightedColor);
  press(Key::DownArrow);
  EXPECT_EQ(focus(), "B10");
  press(Key::RightArrow);
  EXPECT_EQ(focus(), "B11");
  // The point is outside the grid and hits no button, yet it hides the focus. B11 stays
  // remembered.
  tap(Vec2(5, 5));  // the pointer, on nothing
  EXPECT_EQ(focus(), "");
  EXPECT_EQ(itemOf(button("B11")->graphic()).tint, button("B11")->normalColor);
  // Shown focus would have moved up to B01; as it is hidden, this press only brings it back.
  press(Key::UpArrow);
  EXPECT_EQ(focus(), "B11") << "back where it was, shown again";
}

TEST_F(Nav, MovesToTheNearestButtonThatWay) {
  // One button that cannot be pressed and one that is switched off leave two gaps in the grid for
  // the moves to jump over.
  build({{"B01", R"({"interactable": false})"}});
  get<RectTransform>("Canvas/B21")->gameObject().setActive(false);
  struct Case {
    const char *from, *to;
    NavDirection d;
  };
  const Case cases[] = {
      {"B11", "B10", NavDirection::Left},  {"B11", "B12", NavDirection::Right}, {"B10", "B00", NavDirection::Up},
      {"B12", "B22", NavDirection::Down},  {"B00", "B10", NavDirection::Down},
      {"B00", "B00", NavDirection::Left},  // at the edge it stays
      {"B22", "B22", NavDirection::Right},
      {"B00", "B02", NavDirection::Right},  // B01 cannot be pressed: skipped
      {"B20", "B22", NavDirection::Right},  // B21 is switched off
      {"B12", "B12", NavDirection::Right},  // the HUD's button is left to its own key
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    // Sets the focus and shows it too, so the navigate call moves at once instead of using up the
    // input on showing it. Each case also starts afresh.
    ui->setFocus(button(c.from));
    ui->navigate(c.d);
    EXPECT_EQ(focus(), c.to);
  }
}

TEST_F(Nav, AModalPanelHoldsTheFocusAndSubmitClicks) {
  build();
  press(Key::Return);
  EXPECT_EQ(focus(), "B00") << "Submit before any focus only shows it";
  EXPECT_TRUE(clicks.empty());
  press(Key::RightArrow);
  press(Key::Return);
  EXPECT_EQ(clicks, std::vector<std::string>{"B01"});

  // The pause panel, inside the HUD's group, decides for itself: its buttons are reached.
  pause->setActive(true);
  step();
  EXPECT_EQ(focus(), "") << "the focused button is beneath the panel now";
  press(Key::LeftArrow);
  EXPECT_EQ(focus(), "Resume");
  press(Key::DownArrow);
  EXPECT_EQ(focus(), "Quit");
  // Quit is the lowest button in the panel and has none beside it. The grid buttons around the
  // panel must not be picked instead.
  for (Key k : {Key::DownArrow, Key::LeftArrow, Key::RightArrow}) press(k);
  EXPECT_EQ(focus(), "Quit") << "never leaves the panel";
  clicks.clear();
  press(Key::Return);
  EXPECT_EQ(clicks, std::vector<std::string>{"Quit"});

  // Unlike a tap, closing the panel leaves no place to come back to: the next input starts at B00,
  // not at Quit or the earlier B01.
  pause->setActive(false);
  step();
  EXPECT_EQ(focus(), "") << "the panel went away with the focus";
  press(Key::RightArrow);
  EXPECT_EQ(focus(), "B00") << "the next input starts from the first button on screen";
}

TEST_F(Nav, AHeldDirectionRepeatsOnUnscaledTime) {
  build();
  // With scaled time at zero, a repeat timer that ran on it would never fire.
  engine().time().setTimeScale(0.0f);  // a paused game's menu
  // An eighth of a second is exact in binary, so the sums have no rounding: three more frames make
  // 0.375 s, still within the delay, and the fourth makes 0.5 s, where the first repeat is due.
  const float dt = 0.125f;
  input->setVirtualAxis("Horizontal", 0.3f);
  step(2, dt);
  EXPECT_EQ(focus(), "") << "a stick barely pushed is no input";
  // The first frame past the threshold only shows the focus, as a key press does, and the repeat
  // delay counts from there.
  input->setVirtualAxis("Horizontal", 0.8f);
  step(1, dt);
  EXPECT_EQ(focus(), "B00");
  step(3, dt);
  EXPECT_EQ(focus(), "B00") << "held, within the repeat delay";
  step(1, dt);
  EXPECT_EQ(focus(), "B01") << "after the delay";
  step(1, dt);
  EXPECT_EQ(focus(), "B02") << "then faster";
  input->setVirtualAxis("Horizontal", 0.0f);
  // A new direction acts in its first frame without waiting for the delay; negative is down, so
  // B02 leads to B12.
  input->setVirtualAxis("Vertical", -1.0f);  // the stick pulled down
  step(1, dt);
  EXPECT_EQ(focus(), "B12");
}

}  // namespace
}  // namespace ts::test
