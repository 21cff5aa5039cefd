// Modal panels: while one is up the pointer reaches nothing drawn beneath it, anywhere on
// the screen, and a second one that comes on is kept closed.

#include <gtest/gtest.h>

#include <map>

#include "tests/platform/ui/ui_fixture.h"

namespace ts::test {
namespace {

const char* kFull = R"({"anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [0, 0], "offsetMax": [0, 0]})";
const Vec2 kPanelMiddle{640, 360};
const Vec2 kOutside{100, 100};   // beneath nothing but the back button
const Vec2 kTopRight{1200, 60};  // the "Above" button, drawn after the panels

// Back: a full-screen button. Pause and Help: centred panels (400 x 300) with a ControlGroup
// (fields given) and a button each, in the middle. Above: a small button drawn after them.
class Modal : public UiTest {
 protected:
  void build(const std::string& pauseGroup = R"({"modal": true})", const std::string& helpGroup = R"({"modal": true})") {
    // Closed in the file, as the game's panels are.
    auto panel = [](const std::string& name, const std::string& group) {
      return R"({"active": false, )" + widget(name, R"({"sizeDelta": [400, 300]})",
                    R"({"type": "Panel"}, {"type": "ControlGroup", "fields": )" + group + "}",
                    "[" + widget("Btn", R"({"sizeDelta": [200, 60]})", R"({"type": "Image"}, {"type": "Button"})") + "]")
                                             .substr(1);
    };
    const std::string back = widget("Back", kFull, R"({"type": "Image"}, {"type": "Button"})");
    const std::string above = widget("Above", R"({"anchorMin": [1, 1], "anchorMax": [1, 1], "anchoredPosition": [-80, -60], "sizeDelta": [100, 60]})",
                                     R"({"type": "Image"}, {"type": "Button"})");
    ASSERT_TRUE(loadCanvas("[" + back + ", " + panel("Pause", pauseGroup) + ", " + panel("Help", helpGroup) + ", " + above + "]"));
    step();
    for (GameObject* c : find("Canvas")->children()) panels[c->name()] = c;
    for (const char* p : {"Back", "Pause/Btn", "Help/Btn", "Above"}) {
      std::string path = p;
      GameObject* o = path.find('/') == std::string::npos ? panels[path] : panels[path.substr(0, path.find('/'))]->findChild("Btn");
      o->getComponent<Button>()->onClick.addListener([this, path] { clicks.push_back("Canvas/" + path); });
    }
  }
  GameObject* open(const std::string& name) {
    panels[name]->setActive(true);
    return panels[name];
  }
  std::map<std::string, GameObject*> panels;
  std::vector<std::string> tapped(Vec2 p) {
    clicks.clear();
    tap(p);
    return clicks;
  }
  std::vector<std::string> clicks;
};

using Clicks = std::vector<std::string>;

TEST_F(Modal, NothingBeneathAnOpenPanelTakesThePointer) {
  build();
  EXPECT_EQ(tapped(kOutside), Clicks{"Canvas/Back"});
  EXPECT_EQ(ui->modalPanelUp(), nullptr);
  open("Pause");
  EXPECT_EQ(ui->modalPanelUp(), panels["Pause"]);
  EXPECT_EQ(tapped(kOutside), Clicks{}) << "beside the panel, over the back button";
  EXPECT_EQ(ui->hitTest(kOutside), nullptr);
  EXPECT_EQ(tapped(kPanelMiddle), Clicks{"Canvas/Pause/Btn"}) << "the panel's own button";
  EXPECT_EQ(tapped(kTopRight), Clicks{"Canvas/Above"}) << "what is drawn over the panel";
  // The input script's clicks follow the same rule.
  EXPECT_EQ(UiSystem::clickPath(engine(), "Canvas/Back"), "");
  EXPECT_TRUE(log->hasWarning("beneath the modal panel \"Canvas/Pause\"")) << log->dump();
  EXPECT_EQ(UiSystem::clickPath(engine(), "Canvas/Pause/Btn"), "");
  EXPECT_EQ(clicks, (Clicks{"Canvas/Above", "Canvas/Pause/Btn"}));
  panels["Pause"]->setActive(false);
  EXPECT_EQ(tapped(kOutside), Clicks{"Canvas/Back"}) << "closed, the screen beneath works again";
}

TEST_F(Modal, APanelThatIsNotModalOrLetsThePointerThroughHoldsNothing) {
  const std::pair<const char*, const char*> cases[] = {
      {"not modal", "{}"},
      {"modal but letting the pointer through", R"({"modal": true, "blocksInput": false})"},
      {"modal but switched off", R"({"modal": true})"},
  };
  for (const auto& [what, group] : cases) {
    SCOPED_TRACE(what);
    build(group);
    open("Pause");
    if (std::string(what) == "modal but switched off") panels["Pause"]->getComponent<ControlGroup>()->setEnabled(false);
    EXPECT_EQ(tapped(kOutside), Clicks{"Canvas/Back"});
    EXPECT_EQ(ui->modalPanelUp(), nullptr);
  }
}

TEST_F(Modal, ASecondPanelStaysClosedWhileOneIsUp) {
  build();
  open("Pause");
  GameObject* help = open("Help");
  EXPECT_FALSE(help->activeSelf()) << "refused";
  EXPECT_TRUE(log->hasWarning("modal panel \"Canvas/Help\" opened while \"Canvas/Pause\" is up; it stays closed"))
      << log->dump();
  step();
  EXPECT_EQ(tapped(kPanelMiddle), Clicks{"Canvas/Pause/Btn"}) << "the first panel is whole and on top";
  // Once the first one is closed the second one opens.
  panels["Pause"]->setActive(false);
  help->setActive(true);
  EXPECT_TRUE(help->activeSelf());
  EXPECT_EQ(ui->modalPanelUp(), help);
  EXPECT_EQ(tapped(kPanelMiddle), Clicks{"Canvas/Help/Btn"});
}

TEST_F(Modal, APanelOpenedInsideTheOneThatIsUpIsAllowed) {
  build();
  GameObject* pause = open("Pause");
  // A confirmation inside the pause panel, itself modal.
  GameObject* confirm = world().createObject("Confirm", pause);
  confirm->addComponent<RectTransform>()->sizeDelta = Vec2(100, 40);
  confirm->addComponent<Image>();
  confirm->addComponent<Button>()->onClick.addListener([this] { clicks.push_back("Confirm"); });
  confirm->setActive(false);
  confirm->addComponent<ControlGroup>()->modal = true;
  confirm->setActive(true);
  EXPECT_TRUE(confirm->activeSelf());
  EXPECT_EQ(ui->modalPanelUp(), confirm);
  EXPECT_EQ(tapped(kPanelMiddle), Clicks{"Confirm"});
  EXPECT_EQ(tapped(Vec2(560, 360)), Clicks{}) << "the pause panel's button is beneath the confirmation";
}

}  // namespace
}  // namespace ts::test
