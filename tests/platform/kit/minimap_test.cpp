// The minimap: markers hide and remove; the map places markers by offset, heading and
// range, leaves out the ones beyond range, and draws them through the toolkit.

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <ostream>
#include <string>

#include "platform/kit/minimap.h"
#include "platform/render/render.h"
#include "platform/ui/cpu_draw2d.h"
#include "tests/platform/ui/ui_fixture.h"

namespace ts::test {
namespace {

// 1280x720 screen, canvas scale 1: a 200x200 map in the middle is the pixel square
// (540, 260)-(740, 460) with its centre at (640, 360); 100 px for `range` metres.
constexpr Vec2 kCentre{640.0f, 360.0f};

// Stands for the other components an enemy area carries, so Remove can be seen to
// leave them alone.
class SphereShapeStandIn : public Component {};

class MinimapTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    registerRenderComponents();
    registerMinimapComponents();
    registerComponent<SphereShapeStandIn>("SphereShapeStandIn");
  }

  // A scene with the player (yaw in degrees) at (10, 0, 20), one marker object at
  // player + offset, and the map. `mapFields` is the widget's fields object text.
  bool loadMap(Vec2 offset, float yaw, const std::string& mapFields) {
    auto num = [](float v) { return std::to_string(v); };
    std::string scene = R"({"objects": [
      {"name": "Hero", "tag": "Player", "position": [10, 0, 20], "rotation": [0, )" + num(yaw) + R"(, 0]},
      {"name": "Area", "position": [)" + num(10 + offset.x) + ", 5, " + num(20 + offset.y) + R"(],
       "components": [{"type": "MinimapMarker", "fields": {"color": [0, 1, 0, 1], "size": 12}},
                      {"type": "SphereShapeStandIn"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Map", "components": [
          {"type": "RectTransform", "fields": {"sizeDelta": [200, 200]}},
          {"type": "MinimapWidget", "fields": )" + mapFields + R"(}]}]}]})";
    return loadSceneText(scene);
  }

  MinimapWidget* map() { return get<MinimapWidget>("Canvas/Map"); }
  MinimapMarker* marker() { return get<MinimapMarker>("Area"); }
  Vec4 mapRect() { return get<RectTransform>("Canvas/Map")->screenRect(); }
  // Where the map puts the area's marker now (nullopt: left out).
  std::optional<Vec2> markerPixel() {
    auto list = map()->placements(mapRect(), 1.0f);
    if (list.empty()) return std::nullopt;
    EXPECT_EQ(list.size(), 1u);
    return list.front().center;
  }
};

struct PlaceCase {
  const char* what;
  Vec2 offset;    // marker minus player, metres (x east, z north)
  float yaw;      // player heading, degrees
  const char* fields;
  std::optional<Vec2> expected;  // pixel, or nullopt when left out
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.what; }

class MinimapPlacementTest : public MinimapTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(MinimapPlacementTest, PutsTheMarkerAtItsPixel) {
  const PlaceCase& c = GetParam();
  ASSERT_TRUE(loadMap(c.offset, c.yaw, c.fields));
  step();
  std::optional<Vec2> p = markerPixel();
  ASSERT_EQ(p.has_value(), c.expected.has_value()) << c.what;
  if (p) {
    EXPECT_NEAR(p->x, c.expected->x, 1e-3f) << c.what;
    EXPECT_NEAR(p->y, c.expected->y, 1e-3f) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MinimapPlacementTest,
    ::testing::Values(
        PlaceCase{"on the player: the centre", {0, 0}, 0, R"({"range": 50})", kCentre},
        PlaceCase{"east, north-up: right of centre", {25, 0}, 0, R"({"range": 50, "rotateWithTarget": false})",
                  kCentre + Vec2(50, 0)},
        PlaceCase{"north, north-up: above (screen y down)", {0, 25}, 0,
                  R"({"range": 50, "rotateWithTarget": false})", kCentre + Vec2(0, -50)},
        PlaceCase{"south-west, north-up", {-10, -40}, 0, R"({"range": 50, "rotateWithTarget": false})",
                  kCentre + Vec2(-20, 80)},
        PlaceCase{"range scales the map: 100 m range halves the distance", {25, 0}, 0,
                  R"({"range": 100, "rotateWithTarget": false})", kCentre + Vec2(25, 0)},
        PlaceCase{"north-up ignores the heading", {25, 0}, 90, R"({"range": 50, "rotateWithTarget": false})",
                  kCentre + Vec2(50, 0)},
        PlaceCase{"turning map, facing east: east is straight ahead", {25, 0}, 90, R"({"range": 50})",
                  kCentre + Vec2(0, -50)},
        PlaceCase{"turning map, facing east: north is to the left", {0, 25}, 90, R"({"range": 50})",
                  kCentre + Vec2(-50, 0)},
        PlaceCase{"turning map, facing south: north is behind", {0, 25}, 180, R"({"range": 50})",
                  kCentre + Vec2(0, 50)},
        PlaceCase{"round map leaves out a corner beyond range", {40, 40}, 0,
                  R"({"range": 50, "rotateWithTarget": false})", std::nullopt},
        PlaceCase{"square map keeps the same corner", {40, 40}, 0,
                  R"({"range": 50, "rotateWithTarget": false, "shape": "Square"})", kCentre + Vec2(80, -80)},
        PlaceCase{"beyond range on any map", {60, 0}, 0, R"({"range": 50, "shape": "Square"})", std::nullopt},
        PlaceCase{"just inside the edge", {0, 49.9f}, 0, R"({"range": 50, "rotateWithTarget": false})",
                  kCentre + Vec2(0, -99.8f)}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) {
      // The case's description as a test name: letters and digits only.
      std::string name;
      bool up = true;
      for (const char* c = info.param.what; *c; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) {
          name += up ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
          up = false;
        } else {
          up = true;
        }
      }
      return name;
    });

class MinimapMarkerTest : public MinimapTest {
 protected:
  void SetUp() override {
    MinimapTest::SetUp();
    ASSERT_TRUE(loadMap({25, 0}, 0, R"({"range": 50, "rotateWithTarget": false})"));
    step();
  }
};

TEST_F(MinimapMarkerTest, HideTakesTheMarkerOffTheMapUntilShownAgain) {
  ASSERT_TRUE(markerPixel());
  marker()->Hide();
  step();
  EXPECT_FALSE(markerPixel());
  marker()->SetVisible(true);
  EXPECT_TRUE(markerPixel());
  // The game may also reach it by operation name.
  EXPECT_TRUE(marker()->callOperation("Hide"));
  EXPECT_FALSE(markerPixel());
}

TEST_F(MinimapMarkerTest, RemoveDestroysTheMarkerOnlyAndSurvivesHideThenRemove) {
  GameObject* area = find("Area");
  Ref<MinimapMarker> m(marker());
  // The enemy area's order: hide, then remove.
  m->Hide();
  m->Remove();
  EXPECT_FALSE(m) << "the handle reads as gone at once";
  step();
  ASSERT_EQ(find("Area"), area) << "the marked object stays";
  EXPECT_EQ(area->getComponent<MinimapMarker>(), nullptr);
  EXPECT_NE(area->getComponent<SphereShapeStandIn>(), nullptr) << "other components stay";
  EXPECT_FALSE(markerPixel());

  // A shooting enemy removes its marker as it is destroyed: harmless in the same frame.
  auto* second = area->addComponent<MinimapMarker>();
  world().destroy(area);
  second->Remove();
  step();
  EXPECT_EQ(find("Area"), nullptr);
  EXPECT_EQ(log->count(LogLevel::Error), 0) << log->dump();
}

TEST_F(MinimapMarkerTest, MarkersOfSwitchedOffObjectsAndAMissingPlayerAreLeftOut) {
  GameObject* area = find("Area");
  GameObject* hero = find("Hero");
  area->setActive(false);
  EXPECT_FALSE(markerPixel());
  area->setActive(true);
  ASSERT_TRUE(markerPixel());
  hero->setActive(false);
  EXPECT_FALSE(markerPixel()) << "no player: nothing to centre on";
  EXPECT_EQ(map()->centreObject(), nullptr);
  // A set target wins over the tag lookup.
  GameObject* other = world().createObject("Other");
  other->setPosition({35, 0, 20});
  map()->target = ObjectRef(other);
  std::optional<Vec2> p = markerPixel();
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->x, kCentre.x, 1e-3f) << "the area is at the target's own place";
}

TEST_F(MinimapMarkerTest, DrawsTheMarkerInItsColourThroughTheToolkit) {
  // The whole UI drawn on the CPU: the marker's pixel is its green, the map's own pixels
  // are not.
  CpuDraw2D d(1280, 720, Color{0, 0, 0, 1});
  ui->draw(d);
  Color at = d.pixel(690, 360);
  EXPECT_GT(at.g, 0.9f);
  EXPECT_LT(at.r, 0.1f);
  Color mapOnly = d.pixel(600, 330);
  EXPECT_LT(mapOnly.g, 0.5f) << "background, not marker";
  Color outside = d.pixel(100, 100);
  EXPECT_LT(outside.g, 0.01f) << "nothing drawn off the map";
  EXPECT_EQ(log->count(LogLevel::Error), 0) << "the built-in art loads: " << log->dump();
}

}  // namespace
}  // namespace ts::test
