// The input script's "click" events: clicking a button by its object path runs the
// listeners wired in the scene file, and bad paths come back as clear error texts.

#include <gtest/gtest.h>

#include "tests/platform/ui/ui_fixture.h"

namespace ts::test {
namespace {

// The scene's click listeners call this component, and the tests read its fields to see what ran.
// Bump leaves lastArg alone, so a nonzero lastArg can only come from BumpBy.
struct ClickCounter : Component {
  int clicks = 0;
  int lastArg = 0;
  void Bump() { ++clicks; }
  void BumpBy(int n) {
    ++clicks;
    lastArg = n;
  }
  // The onClick entries in SetUp refer to these op names as strings, so a rename here must be made
  // in that JSON too.
  static void reflect(Reflect<ClickCounter>& r) {
    r.op("Bump", &ClickCounter::Bump).op("BumpBy", &ClickCounter::BumpBy);
  }
};

class ScriptClick : public UiTest {
 protected:
  // The base SetUp comes first because it creates the engine and installs the UI. The counter type
  // is registered before the load, since the scene text names it.
  void SetUp() override {
    UiTest::SetUp();
    registerComponent<ClickCounter>("UiTestClickCounter");
    std::string play = widget("PlayBtn", R"({"sizeDelta": [200, 80]})",
                              R"({"type": "Image"}, {"type": "Button", "fields": {"onClick": [
                                   {"target": "Counter", "component": "UiTestClickCounter", "op": "Bump"},
                                   {"target": "Counter", "component": "UiTestClickCounter", "op": "BumpBy", "arg": 4}]}})");
    std::string label = widget("Title", "{}", R"({"type": "Text", "fields": {"text": "Menu"}})");
    std::string menu = widget("MainMenu", R"({"anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [0, 0], "offsetMax": [0, 0]})",
                              R"({"type": "ControlGroup"})", "[" + play + ", " + label + "]");
    // Counter is a second root beside the canvas, which loadCanvas cannot express, so the whole
    // scene is written out here.
    ASSERT_TRUE(loadSceneText(R"({"format": "titanshift-scene", "version": 1, "objects": [
      {"name": "Counter", "components": [{"type": "UiTestClickCounter"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" + menu + "]}]}"));
    step();
    counter = world().find("Counter")->getComponent<ClickCounter>();
    handler = ScriptEvents::handler("click");
    ASSERT_NE(handler, nullptr);
  }
  // Calls the handler directly, with no script playing. An empty reply means no error text, which
  // also covers a press that was refused with only a logged warning.
  std::string click(const std::string& path) { return (*handler)(engine(), Json{{"t", 3}, {"click", path}}); }

  ClickCounter* counter = nullptr;
  const ScriptEvents::Handler* handler = nullptr;
};

TEST_F(ScriptClick, ClicksTheButtonAtThePathThroughItsSceneListeners) {
  // One click runs both listeners: Bump takes clicks to 1, then BumpBy takes it to 2 and stores
  // its argument 4.
  EXPECT_EQ(click("Canvas/MainMenu/PlayBtn"), "");
  EXPECT_EQ(counter->clicks, 2);
  EXPECT_EQ(counter->lastArg, 4);
}

TEST_F(ScriptClick, MissingObjectsAndNonButtonsAreErrorTexts) {
  std::string missing = click("Canvas/MainMenu/NoSuchBtn");
  EXPECT_NE(missing.find("Canvas/MainMenu/NoSuchBtn"), std::string::npos) << missing;
  std::string notButton = click("Canvas/MainMenu/Title");
  EXPECT_NE(notButton.find("no Button"), std::string::npos) << notButton;
  // A hidden button cannot be found either.
  world().find("Canvas/MainMenu")->setActive(false);
  EXPECT_NE(click("Canvas/MainMenu/PlayBtn"), "");
  // The path is a number here, so the call bypasses click(), which only takes strings.
  EXPECT_NE((*handler)(engine(), Json{{"t", 3}, {"click", 5}}), "");
  EXPECT_EQ(counter->clicks, 0);
}

TEST_F(ScriptClick, ButtonsThatCannotBePressedAreNotClicked) {
  auto* group = world().find("Canvas/MainMenu")->getComponent<ControlGroup>();
  auto* button = world().find("Canvas/MainMenu/PlayBtn")->getComponent<Button>();
  // Each row switches off exactly one of the three flags, so a failure points at that flag.
  const struct {
    const char* what;
    bool buttonOn, groupInteractable, groupBlocks;
  } cases[] = {{"button not interactable", false, true, true},
               {"group not interactable", true, false, true},
               {"group lets input through", true, true, false}};
  for (const auto& c : cases) {
    button->interactable = c.buttonOn;
    group->interactable = c.groupInteractable;
    group->blocksInput = c.groupBlocks;
    // Clearing the log ties the warning found below to this row and not to an earlier one.
    log->clear();
    EXPECT_EQ(click("Canvas/MainMenu/PlayBtn"), "") << c.what;
    EXPECT_EQ(counter->clicks, 0) << c.what;
    EXPECT_TRUE(log->hasWarning("PlayBtn")) << c.what << "\n" << log->dump();
  }
}

}  // namespace
}  // namespace ts::test
