// Pointer hit testing and event dispatch: topmost widget, interactability, control groups,
// drags, and drop-down lists, driven frame by frame through the injected pointer.

#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "tests/platform/ui/ui_fixture.h"

namespace ts::test {
namespace {

struct PointerLog : Component, PointerHandler {
  int down = 0, up = 0, clicks = 0, drags = 0, enters = 0, exits = 0;
  Vec2 lastDelta{0.0f};
  void onPointerDown(const PointerEvent&) override { ++down; }
  void onPointerUp(const PointerEvent&) override { ++up; }
  void onPointerClick(const PointerEvent&) override { ++clicks; }
  void onDrag(const PointerEvent& e) override {
    ++drags;
    lastDelta = e.delta;
  }
  void onPointerEnter(const PointerEvent&) override { ++enters; }
  void onPointerExit(const PointerEvent&) override { ++exits; }
};

const char* kFull = R"({"anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [0, 0], "offsetMax": [0, 0]})";
const char* kCentre = R"({"sizeDelta": [200, 200]})";
const Vec2 kMiddle{640, 360};
const Vec2 kCorner{100, 100};

// Back: a full-screen button; Front: a centred button on top of it, optionally inside a
// control group object "G" with the given fields.
class Pointer : public UiTest {
 protected:
  void build(const std::string& frontFields = "{}", const std::string& groupFields = "") {
    std::string front = widget("Front", kCentre, R"({"type": "Image"}, {"type": "Button", "fields": )" + frontFields + "}");
    std::string back = widget("Back", kFull, R"({"type": "Image"}, {"type": "Button"})");
    if (!groupFields.empty())
      front = widget("G", kFull, R"({"type": "ControlGroup", "fields": )" + groupFields + "}", "[" + front + "]");
    ASSERT_TRUE(loadCanvas("[" + back + ", " + front + "]"));
    step();
    frontPath = groupFields.empty() ? "Canvas/Front" : "Canvas/G/Front";
    get<Button>("Canvas/Back")->onClick.addListener([this] { ++backClicks; });
    get<Button>(frontPath)->onClick.addListener([this] { ++frontClicks; });
  }
  std::string frontPath;
  int backClicks = 0, frontClicks = 0;
};

TEST_F(Pointer, TheTopmostButtonUnderThePointerGetsTheClick) {
  build();
  tap(kMiddle);
  EXPECT_EQ(frontClicks, 1);
  EXPECT_EQ(backClicks, 0);
  tap(kCorner);
  EXPECT_EQ(frontClicks, 1);
  EXPECT_EQ(backClicks, 1);
  // Moving the front button first in its parent puts it below the back one.
  find("Canvas/Front")->setSiblingIndex(0);
  tap(kMiddle);
  EXPECT_EQ(backClicks, 2);
  EXPECT_EQ(frontClicks, 1);
}

struct BlockCase {
  const char* what;
  const char* frontFields;
  const char* groupFields;
  int front, back;  // clicks expected from a tap in the middle
};

TEST_F(Pointer, InteractabilityAndControlGroupsDecideWhoIsClicked) {
  const BlockCase cases[] = {
      {"non-interactable button swallows the click", R"({"interactable": false})", "", 0, 0},
      {"group that lets input through: the button behind gets it", "{}", R"({"blocksInput": false})", 0, 1},
      {"transparent, non-interactable, not blocking (inactive hero controls)", "{}",
       R"({"alpha": 0, "interactable": false, "blocksInput": false})", 0, 1},
      {"non-interactable group still blocks", "{}", R"({"interactable": false})", 0, 0},
      {"fully transparent group still catches and clicks", "{}", R"({"alpha": 0})", 1, 0},
  };
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(c.what);
    frontClicks = backClicks = 0;
    build(c.frontFields, c.groupFields);
    tap(kMiddle);
    EXPECT_EQ(frontClicks, c.front);
    EXPECT_EQ(backClicks, c.back);
  }
}

TEST_F(Pointer, NestedGroupsCombine) {
  std::string inner = widget("Inner", kFull, R"({"type": "ControlGroup", "fields": {"alpha": 0.5}})",
                             "[" + widget("B", kCentre, R"({"type": "Image"}, {"type": "Button"})") + "]");
  std::string outer = widget("Outer", kFull, R"({"type": "ControlGroup", "fields": {"alpha": 0.5, "interactable": false}})", "[" + inner + "]");
  ASSERT_TRUE(loadCanvas("[" + outer + "]"));
  auto* b = get<Button>("Canvas/Outer/Inner/B");
  GroupState s = groupStateOf(b->gameObject());
  EXPECT_FLOAT_EQ(s.alpha, 0.25f);
  EXPECT_FALSE(b->isInteractable());
  // The drawn tint carries the combined opacity and the disabled colour.
  std::vector<UiDrawItem> items = ui->drawList();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_FLOAT_EQ(items[0].tint.a, 0.25f * b->disabledColor.a);

  get<ControlGroup>("Canvas/Outer/Inner")->ignoreParentGroups = true;
  EXPECT_TRUE(b->isInteractable());
  EXPECT_FLOAT_EQ(groupStateOf(b->gameObject()).alpha, 0.5f);
  int clicks = 0;
  b->onClick.addListener([&] { ++clicks; });
  tap(kMiddle);
  EXPECT_EQ(clicks, 1);
}

TEST_F(Pointer, HiddenDisabledAndNonTargetGraphicsDoNotCatchThePointer) {
  build();
  GameObject* front = find("Canvas/Front");
  front->setActive(false);
  tap(kMiddle);
  EXPECT_EQ(backClicks, 1);
  front->setActive(true);
  get<Image>("Canvas/Front")->raycastTarget = false;
  tap(kMiddle);
  EXPECT_EQ(backClicks, 2);
  get<Image>("Canvas/Front")->raycastTarget = true;
  get<Image>("Canvas/Front")->setEnabled(false);
  tap(kMiddle);
  EXPECT_EQ(backClicks, 3);
  EXPECT_EQ(frontClicks, 0);
}

TEST_F(Pointer, ReleasingElsewhereIsNoClickAndDragsReachThePressedHandler) {
  registerComponent<PointerLog>("UiTestPointerLog");
  ASSERT_TRUE(loadCanvas("[" + widget("Pad", kCentre, R"({"type": "Image"}, {"type": "UiTestPointerLog"})",
                                      "[" + widget("Label", "{}", R"({"type": "Text", "fields": {"text": "pad"}})") + "]") +
                         "]"));
  auto* pad = get<PointerLog>("Canvas/Pad");
  ui->injectPointer(kCorner, false);
  step();
  EXPECT_EQ(pad->enters, 0);
  // Over the label: the label is a child, so the pad (the nearest handler up) gets it.
  ui->injectPointer(kMiddle, false);
  step();
  EXPECT_EQ(pad->enters, 1);
  ui->injectPointer(kMiddle, true);
  step();
  ui->injectPointer(kMiddle + Vec2(30, 5), true);
  step();
  EXPECT_EQ(pad->down, 1);
  EXPECT_EQ(pad->drags, 1);
  EXPECT_EQ(pad->lastDelta, Vec2(30, 5));
  // Dragged off the pad and released there: up but no click.
  ui->injectPointer(kCorner, true);
  step();
  ui->injectPointer(kCorner, false);
  step();
  EXPECT_EQ(pad->drags, 2);
  EXPECT_EQ(pad->exits, 1);
  EXPECT_EQ(pad->up, 1);
  EXPECT_EQ(pad->clicks, 0);
  // A press and release between two frames is still a click.
  ui->injectPointer(kMiddle, true);
  ui->injectPointer(kMiddle, false);
  step();
  EXPECT_EQ(pad->clicks, 1);
}

TEST_F(Pointer, LaterCanvasesAndHigherSortOrdersAreOnTop) {
  std::string doc = R"({"format": "titanshift-scene", "version": 1, "objects": [
    {"name": "Hud", "components": [{"type": "Canvas", "fields": {"sortOrder": 5}}], "children": [
      {"name": "B", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]}]},
    {"name": "Overlay", "components": [{"type": "Canvas"}], "children": [
      {"name": "B", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]}]}]})";
  ASSERT_TRUE(loadSceneText(doc));
  step();
  int hud = 0, overlay = 0;
  get<Button>("Hud/B")->onClick.addListener([&] { ++hud; });
  get<Button>("Overlay/B")->onClick.addListener([&] { ++overlay; });
  tap(kMiddle);
  EXPECT_EQ(hud, 1);  // sortOrder 5 beats the later canvas at 0
  get<Canvas>("Hud")->sortOrder = 0;
  tap(kMiddle);
  EXPECT_EQ(overlay, 1);  // equal orders: the later canvas is on top
  find("Overlay")->setActive(false);
  tap(kMiddle);
  EXPECT_EQ(hud, 2);
}

TEST_F(Pointer, ReadsThePointerFromTheInputSystem) {
  // The toolkit reads the pointer after Input has taken in the frame's events.
  makeEngine();
  Input& input = installInput(engine());
  ui = &installUi(engine());
  build();
  // A tap within one frame (down and up before the frame starts) still clicks.
  input.setPointer(kMiddle, true);
  input.setPointer(kMiddle, false);
  step();
  EXPECT_EQ(frontClicks, 1);
  input.setPointer(kCorner, true);
  step();
  EXPECT_TRUE(get<Button>("Canvas/Back")->pressed());
  input.setPointer(kCorner, false);
  step();
  EXPECT_EQ(backClicks, 1);
  EXPECT_FALSE(log->hasWarning("installUi")) << log->dump();
}

TEST_F(Pointer, DropdownOpensAndSelectsAnOption) {
  std::string caption = widget("Label", kFull, R"({"type": "Text", "fields": {"text": ""}})");
  std::string dd = widget("Drop", R"({"sizeDelta": [200, 40]})",
                          R"({"type": "Image"}, {"type": "Dropdown", "fields": {"options": ["Melee", "Shoot", "Sword"], "captionText": "Canvas/Drop/Label", "itemHeight": 30}})",
                          "[" + caption + "]");
  std::string back = widget("Back", kFull, R"({"type": "Image"}, {"type": "Button"})");
  ASSERT_TRUE(loadCanvas("[" + back + ", " + dd + "]"));
  step();
  auto* drop = get<Dropdown>("Canvas/Drop");
  EXPECT_EQ(get<Text>("Canvas/Drop/Label")->text, "Melee");
  std::vector<int> seen;
  drop->onValueChanged.addListener([&](const Value& v) {
    int i = -1;
    v.toInt(&i);
    seen.push_back(i);
  });
  int backClicks = 0;
  get<Button>("Canvas/Back")->onClick.addListener([&] { ++backClicks; });

  tap(kMiddle);
  ASSERT_TRUE(drop->expanded());
  Vec4 row = drop->itemScreenRect(2);
  EXPECT_EQ(row, Vec4(540, 380 + 60, 200, 30));  // rows hang below the caption
  tap(Vec2(row.x + 10, row.y + 10));
  EXPECT_FALSE(drop->expanded());
  EXPECT_EQ(drop->value, 2);
  EXPECT_EQ(seen, std::vector<int>{2});
  EXPECT_EQ(get<Text>("Canvas/Drop/Label")->text, "Sword");
  // Clicking outside an open list only closes it.
  tap(kMiddle);
  tap(kCorner);
  EXPECT_FALSE(drop->expanded());
  EXPECT_EQ(backClicks, 0);
  EXPECT_EQ(seen.size(), 1u);
  // Selecting the same option again changes nothing; out-of-range values clamp.
  drop->setValue(2);
  drop->setValue(7);
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(drop->value, 2);
}

}  // namespace
}  // namespace ts::test
