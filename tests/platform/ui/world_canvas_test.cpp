// World-space canvases: a bar drawn where its object shows through the camera, in metres,
// culled behind the camera, under the screen's canvases and out of the pointer's way.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "platform/render/render.h"
#include "tests/platform/ui/ui_fixture.h"

namespace ts::test {
namespace {

class WorldCanvasTest : public UiTest {
 protected:
  void SetUp() override {
    registerRenderComponents();
    UiTest::SetUp();
    ui->setScreenSizeOverride(Vec2(1280, 720));
  }
  // A 1 m x 0.12 m bar named `name` at `at`, on a world-space canvas.
  static std::string barObject(const std::string& name, Vec3 at) {
    char pos[96];
    std::snprintf(pos, sizeof pos, "[%g, %g, %g]", at.x, at.y, at.z);
    return R"({"name": ")" + name + R"(", "position": )" + pos + R"(, "components": [{"type": "Canvas", "fields":
        {"renderMode": "WorldSpace", "worldSize": [100, 12], "metresPerUnit": 0.01}}], "children": [
        {"name": "FG", "components": [{"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1],
          "sizeDelta": [0, 0]}}, {"type": "Image", "fields": {"color": [1, 0, 0, 1]}}]}]},)";
  }
  // A camera at the origin looking along +Z (60 degrees high), the bar "Bar" at `bar`
  // (after `before`, more objects), and a screen canvas with a full-screen panel.
  bool load(Vec3 bar, const std::string& before = "") {
    return loadSceneText(R"({"format": "titanshift-scene", "version": 1, "objects": [
      {"name": "Cam", "components": [{"type": "Camera", "fields": {"fieldOfView": 60, "nearClip": 0.3, "farClip": 100}}]},
      )" + before + barObject("Bar", bar) + R"(
      {"name": "Hud", "components": [{"type": "Canvas"}], "children": [
        {"name": "Panel", "components": [{"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1],
          "sizeDelta": [0, 0]}}, {"type": "Image", "fields": {"color": [0, 0, 1, 0.2], "raycastTarget": false}}]}]}]})");
  }
  // The bar's draw item, or nullptr when it is not drawn; `index` its place in the list.
  const UiDrawItem* barItem(std::vector<UiDrawItem>& items, size_t* index = nullptr) {
    items = ui->drawList();
    for (size_t i = 0; i < items.size(); ++i)
      if (&items[i].graphic->gameObject() == find("Bar/FG")) {
        if (index) *index = i;
        return &items[i];
      }
    return nullptr;
  }
};

TEST_F(WorldCanvasTest, TheBarShowsWhereItsObjectProjectsAndIsCulledBehindTheCamera) {
  // At d metres the screen's 720 pixels span 2 d tan 30 metres.
  const float perMetre10 = 720.0f / (2.0f * 10.0f * std::tan(glm::radians(30.0f)));
  struct Case {
    const char* what;
    Vec3 at;
    bool drawn;
    Vec2 centre;      // pixels, y down
    float widthPx;    // the bar's 1 m
  } cases[] = {
      {"straight ahead, 10 m", {0, 0, 10}, true, {640, 360}, perMetre10},
      {"2 m right and 1 m up, 10 m", {2, 1, 10}, true, {640 + 2 * perMetre10, 360 - perMetre10}, perMetre10},
      {"twice as far is half as big", {0, 0, 20}, true, {640, 360}, perMetre10 / 2},
      {"behind the camera", {0, 0, -10}, false, {}, 0},
      {"behind, off to the side (would project mirrored)", {3, 1, -4}, false, {}, 0},
      {"inside the near clip", {0, 0, 0.1f}, false, {}, 0},
      {"beyond the far clip", {0, 0, 150}, false, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(load(c.at)) << log->dump();
    step();
    std::vector<UiDrawItem> items;
    size_t at = 0;
    const UiDrawItem* item = barItem(items, &at);
    ASSERT_EQ(item != nullptr, c.drawn);
    // The screen canvas draws in every case, above the bar.
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(&items.back().graphic->gameObject(), find("Hud/Panel"));
    if (!item) continue;
    const Vec4 r = item->screenRect;
    EXPECT_NEAR(r.x + r.z / 2, c.centre.x, 0.05f);
    EXPECT_NEAR(r.y + r.w / 2, c.centre.y, 0.05f);
    EXPECT_NEAR(r.z, c.widthPx, 0.05f);
    EXPECT_NEAR(r.w, c.widthPx * 0.12f, 0.05f);
    EXPECT_LT(at, items.size() - 1) << "under the screen canvas";
    EXPECT_FALSE(item->hittable) << "the world's bars never catch the pointer";
    // The rectangle the widget itself reports is the one drawn.
    const Vec4 own = get<RectTransform>("Bar/FG")->screenRect();
    EXPECT_NEAR(glm::distance(own, r), 0.0f, 1e-3f);
  }
}

TEST_F(WorldCanvasTest, TheBarFollowsItsObjectAndTheCameraAndTheNearestDrawsLast) {
  // A second bar nearer, listed first: the farther one draws first, under it.
  ASSERT_TRUE(load({0, 0, 10}, barObject("Near", {0, 0, 5})));
  GameObject* bar = find("Bar");
  step();
  std::vector<UiDrawItem> items = ui->drawList();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(&items[0].graphic->gameObject(), find("Bar/FG"));
  EXPECT_EQ(&items[1].graphic->gameObject(), find("Near/FG")) << "the nearer bar draws on top";
  world().destroy(find("Near"));
  step();
  // The object moves 1 m right: the bar follows by a metre at 10 m.
  bar->setPosition(Vec3(1, 0, 10));
  step();
  const UiDrawItem* item = barItem(items);
  ASSERT_TRUE(item);
  const float perMetre = 720.0f / (2.0f * 10.0f * std::tan(glm::radians(30.0f)));
  EXPECT_NEAR(item->screenRect.x + item->screenRect.z / 2, 640 + perMetre, 0.05f);
  // The camera turns round: the bar is behind it and not drawn; a hidden bar neither.
  find("Cam")->setRotation(eulerToQuat(Vec3(0, 180, 0)));
  step();
  EXPECT_FALSE(barItem(items));
  find("Cam")->setRotation(identityQuat());
  bar->setActive(false);
  step();
  EXPECT_FALSE(barItem(items));
  bar->setActive(true);
  step();
  EXPECT_TRUE(barItem(items));
}

}  // namespace
}  // namespace ts::test
