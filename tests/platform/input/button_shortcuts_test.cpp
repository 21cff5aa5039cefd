// The HUD's keyboard and gamepad shortcuts: a virtual button clicks a UI button only while
// that button can be pressed by hand, and the key hint beside it stays until a finger
// touches the screen. A headless engine with the project's input map, stepped frame by frame.

#include <gtest/gtest.h>

#include "platform/core/core.h"
#include "platform/input/button_shortcuts.h"
#include "platform/input/input.h"
#include "platform/input/on_screen_controls.h"
#include "platform/ui/ui.h"
#include "tests/support/test_engine.h"

namespace ts {
namespace {

// Drives a small canvas in an engine and counts the clicks that reach its buttons. The fixture
// loads this scene, puts one listener on TransformBtn and steps a frame; each test then sets keys,
// a virtual button, the pointer or a touch, steps so the components can react, and reads the click
// count, hint texts or log. Input set between steps takes effect only through the step that
// follows, so a press and its release each need frames of their own. The Pause panel starts
// switched off, so it holds nothing back until a test activates it.
const char* kScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Controls", "components": [{"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1]}},
                                        {"type": "ControlGroup"}], "children": [
      {"name": "TransformBtn", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [1000, 220], "sizeDelta": [120, 120]}},
        {"type": "Image"}, {"type": "Button"}, {"type": "ButtonShortcut", "fields": {"buttonName": "Transform"}}],
       "children": [
        {"name": "Key", "components": [{"type": "RectTransform"}, {"type": "Text"}, {"type": "KeyHint", "fields": {"buttonName": "Transform"}}]}]},
      {"name": "AttackHint", "components": [{"type": "RectTransform"}, {"type": "Text"}, {"type": "KeyHint", "fields": {"buttonName": "FireBullets"}}]},
      {"name": "StickHint", "components": [{"type": "RectTransform"}, {"type": "Text"}, {"type": "KeyHint", "fields": {"buttonName": "", "keyText": "WASD"}}]}
    ]},
    {"name": "Pause", "active": false, "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "ControlGroup", "fields": {"modal": true}}],
     "children": [{"name": "ResumeBtn", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"},
                                                       {"type": "ButtonShortcut", "fields": {"buttonName": "Cancel"}}]}]}
  ]}
]})";

// Public rather than protected because the case table's lambdas reach button and group through a
// plain ButtonShortcutTest reference, which protected access would not allow from a TEST_F body.
class ButtonShortcutTest : public test::EngineTest {
 public:
  // The component types are registered before the scene loads, since the scene names them by type
  // string. The fixed 1280 by 720 screen is what the pointer positions in the tests rely on. A
  // failed ASSERT here also keeps the test body from running on null pointers. The closing step
  // lets the hints fill in their texts before a test reads them.
  void SetUp() override {
    EngineTest::SetUp();
    registerUiComponents();
    registerInputWidgetComponents();
    input = &installInput(engine());
    installUi(engine()).setScreenSizeOverride(Vec2(1280, 720));
    ASSERT_TRUE(loadSceneText(kScene));
    GameObject* b = world().find("Canvas/Controls/TransformBtn");
    ASSERT_NE(b, nullptr);
    button = b->getComponent<Button>();
    group = world().find("Canvas/Controls")->getComponent<ControlGroup>();
    button->onClick.addListener([this] { ++clicks; });
    step();
  }
  // Presses and releases T, a few frames each.
  void pressT() {
    // Three frames held would expose a shortcut that clicks on every frame; the released frames
    // afterwards make the next call count as a new press.
    input->setKey(Key::T, true);
    step(3);
    input->setKey(Key::T, false);
    step(2);
  }
  // Only for paths that find still returns: a hint that is gone gives null and would crash here.
  std::string hint(const char* path) { return world().find(path)->getComponent<Text>()->text; }

  Input* input = nullptr;
  Button* button = nullptr;
  ControlGroup* group = nullptr;
  // A running total over the test; only the case table test sets it back to zero.
  int clicks = 0;
};

TEST_F(ButtonShortcutTest, TheKeyClicksOncePerPressOnlyWhileTheButtonCanBePressed) {
  struct Case {
    const char* state;
    std::function<void(ButtonShortcutTest&)> set;
    int clicks;
  } cases[] = {
      {"shown and interactable", [](ButtonShortcutTest&) {}, 1},
      {"greyed out", [](ButtonShortcutTest& t) { t.button->interactable = false; }, 0},
      {"under a control group that is not interactable", [](ButtonShortcutTest& t) { t.group->set(0.0f, false, false); }, 0},
      {"hidden", [](ButtonShortcutTest& t) { t.button->gameObject().setActive(false); }, 0},
      {"hidden with its group", [](ButtonShortcutTest& t) { t.group->gameObject().setActive(false); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    button->interactable = true;
    group->set(1.0f, true, true);
    button->gameObject().setActive(true);
    group->gameObject().setActive(true);
    // The four lines before this undo whatever the previous case changed, so each case differs
    // from a pressable button in one thing only.
    c.set(*this);
    step();
    clicks = 0;
    pressT();
    EXPECT_EQ(clicks, c.clicks) << "held for three frames, one click at most";
  }
  // The gamepad's b feeds the same virtual button.
  group->gameObject().setActive(true);
  group->set(1.0f, true, true);
  button->interactable = true;
  clicks = 0;
  input->setVirtualButton("Transform", true);
  step(2);
  input->setVirtualButton("Transform", false);
  step();
  EXPECT_EQ(clicks, 1);
  // The refused presses above must be silent too, not just without a click.
  EXPECT_EQ(log->count(LogLevel::Warning), 0) << log->dump();
}

TEST_F(ButtonShortcutTest, AShortcutWithoutAButtonWarnsOnceByObject) {
  GameObject* o = world().createObject("Lonely");
  o->addComponent<ButtonShortcut>()->buttonName = "Giant";
  step();
  // Two full presses, so a warning given on each press would make the count 2.
  for (int i = 0; i < 2; ++i) {
    input->setKey(Key::G, true);
    step();
    input->setKey(Key::G, false);
    step();
  }
  EXPECT_EQ(log->count(LogLevel::Warning), 1) << log->dump();
  EXPECT_TRUE(log->hasWarning("ButtonShortcut on \"Lonely\": no Button on the object; \"Giant\" clicks nothing")) << log->dump();
}

TEST_F(ButtonShortcutTest, KeyHintsShowTheMappedKeyUntilTheFirstTouch) {
  EXPECT_EQ(hint("Canvas/Controls/TransformBtn/Key"), "T");
  EXPECT_EQ(hint("Canvas/Controls/AttackHint"), "J") << "the first key of the button";
  EXPECT_EQ(hint("Canvas/Controls/StickHint"), "WASD");
  EXPECT_EQ(shortKeyLabel(Key::LeftControl), "Ctrl");
  EXPECT_EQ(shortKeyLabel(Key::Alpha1), "1");

  // Mouse clicks leave the hints up.
  input->setPointer(Vec2(1000, 500), true);
  step(2);
  // Released where it was pressed, on the button's centre: the scene puts it 220 up from the
  // bottom, which is 720 - 220 = 500 in pointer coordinates.
  input->setPointer(Vec2(1000, 500), false);
  step(2);
  EXPECT_TRUE(world().find("Canvas/Controls/TransformBtn/Key"));
  EXPECT_EQ(clicks, 1) << "the mouse still clicks the button";

  input->noteTouch();
  step(2);
  for (const char* path : {"Canvas/Controls/TransformBtn/Key", "Canvas/Controls/AttackHint", "Canvas/Controls/StickHint"})
    EXPECT_EQ(world().find(path), nullptr) << path << " stays up after a touch";
  EXPECT_TRUE(world().find("Canvas/Controls/TransformBtn")) << "only the hint goes";
}

TEST_F(ButtonShortcutTest, AModalPanelKeepsTheKeysFromTheButtonsBeneathItButNotFromItsOwn) {
  GameObject* pause = world().find("Canvas/Pause");
  // The panel is still switched off here, so the lookup by path may come back empty; the search
  // from its parent is the fallback.
  if (!pause) pause = world().find("Canvas")->findChild("Pause");
  ASSERT_NE(pause, nullptr);
  int resumed = 0;
  pause->findChild("ResumeBtn")->getComponent<Button>()->onClick.addListener([&] { ++resumed; });
  pause->setActive(true);
  step();
  pressT();
  EXPECT_EQ(clicks, 0) << "the HUD button beneath the pause panel";
  input->setKey(Key::Escape, true);
  step(2);
  input->setKey(Key::Escape, false);
  step();
  EXPECT_EQ(resumed, 1) << "the panel's own shortcut";
  pause->setActive(false);
  step();
  pressT();
  // Exactly 1 also shows that the press made under the panel was dropped, not kept and delivered
  // once the panel closed.
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonShortcutTest, ARebindingMovesTheShortcutAndItsHintToTheNewKey) {
  // The new list replaces the old keys instead of adding to them, which is why T must stop
  // clicking below.
  ASSERT_TRUE(input->rebindButton("Transform", {Key::Y}));
  step();
  EXPECT_EQ(hint("Canvas/Controls/TransformBtn/Key"), "Y");
  pressT();
  EXPECT_EQ(clicks, 0) << "the old key no longer clicks";
  input->setKey(Key::Y, true);
  step(2);
  input->setKey(Key::Y, false);
  step(2);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace ts
