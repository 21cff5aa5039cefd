// Queries on a small fixture: boxes at x = 5 (layer 0) and x = 10 (layer 9), a trigger
// sphere at x = 15 and a body's box at x = 20, all 1 m across, on the x axis.

#include <gtest/gtest.h>

#include <fstream>

#include "tests/platform/physics/physics_fixture.h"

namespace ts::test {
namespace {

// Puts rays, sphere overlaps and sphere sweeps through scenes whose shapes sit at known places, so
// that expected distances can be worked out by hand. A fixture loads its scene in SetUp and runs
// one physics step, and the tests then query the world. Results are mostly turned into lists of
// object names, which checks their order along with their membership. Other tests cover how layer
// masks load, the debug outlines, and rays that ignore one object with all its children, using a
// second scene built around a car.
class PhysicsQueryTest : public PhysicsTest {
 protected:
  // The base SetUp comes first because loading needs its engine. A failed ASSERT here also keeps
  // the test body from running.
  void SetUp() override {
    PhysicsTest::SetUp();
    ASSERT_TRUE(loadSceneText(R"({"objects": [
      {"name": "Near", "position": [5, 0, 0], "components": [{"type": "BoxShape"}]},
      {"name": "Far", "layer": 9, "position": [10, 0, 0], "components": [{"type": "BoxShape"}]},
      {"name": "Zone", "position": [15, 0, 0], "components": [{"type": "SphereShape", "fields": {"isTrigger": true}}]},
      {"name": "Crate", "position": [20, 0, 0], "components": [
        {"type": "PhysicsBody", "fields": {"useGravity": false}}, {"type": "BoxShape"}]}]})"));
    steps(1);
  }
  static std::vector<std::string> names(const std::vector<RayHit>& hits) {
    std::vector<std::string> out;
    for (const auto& h : hits) out.push_back(h.object()->name());
    return out;
  }
  static std::vector<std::string> names(const std::vector<Collider*>& shapes) {
    std::vector<std::string> out;
    for (const auto* s : shapes) out.push_back(s->gameObject().name());
    return out;
  }
  using Names = std::vector<std::string>;
};

TEST_F(PhysicsQueryTest, RaysFindTheFirstOrEveryShapeInDistanceOrder) {
  // The direction has length 2, yet the distance below is 4.5 and not 2.25: distances are in
  // metres, not in multiples of the direction.
  auto hit = world3d().raycast({0, 0, 0}, {2, 0, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object()->name(), "Near");
  EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
  EXPECT_NEAR(glm::distance(hit->point, Vec3(4.5f, 0, 0)), 0.0f, 1e-3f);
  EXPECT_NEAR(glm::distance(hit->normal, Vec3(-1, 0, 0)), 0.0f, 1e-3f);
  // Near has a shape but no PhysicsBody, so its hit carries no body.
  EXPECT_EQ(hit->body(), nullptr);

  auto all = world3d().raycastAll({0, 0, 0}, {1, 0, 0});
  EXPECT_EQ(names(all), (Names{"Near", "Far", "Zone", "Crate"}));
  // Crate's near face: 20 - 0.5.
  EXPECT_NEAR(all[3].distance, 19.5f, 1e-3f);
  EXPECT_EQ(all[3].body(), comp<PhysicsBody>("Crate"));

  // Masks, trigger option, length, and rays that start inside a shape.
  struct Case {
    Vec3 origin;
    // Near's face is at 4.5, so a 5 m ray reaches it and a 4 m ray finds nothing. The ray from x =
    // 5 starts inside Near, which it does not report, and ends at x = 12, past Far's face at 9.5
    // but short of Zone at 14.5.
    float maxDistance;
    LayerMask mask;
    QueryTriggers triggers;
    // Names by distance; an empty list means that the single ray must miss too.
    Names expect;
  } cases[] = {
      {{0, 0, 0}, kInfiniteDistance, LayerMask::all(), QueryTriggers::Ignore, {"Near", "Far", "Crate"}},
      {{0, 0, 0}, kInfiniteDistance, LayerMask(~(1u << 9)), QueryTriggers::Collide, {"Near", "Zone", "Crate"}},
      {{0, 0, 0}, kInfiniteDistance, LayerMask::of(9), QueryTriggers::Collide, {"Far"}},
      {{0, 0, 0}, 5.0f, LayerMask::all(), QueryTriggers::Collide, {"Near"}},
      {{0, 0, 0}, 4.0f, LayerMask::all(), QueryTriggers::Collide, {}},
      {{5, 0, 0}, 7.0f, LayerMask::all(), QueryTriggers::Collide, {"Far"}},
      {{0, 3, 0}, kInfiniteDistance, LayerMask::all(), QueryTriggers::Collide, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(names(world3d().raycastAll(c.origin, {1, 0, 0}, c.maxDistance, c.mask, c.triggers)), c.expect);
    // With the same arguments, the single ray must agree with the front of the full list.
    auto first = world3d().raycast(c.origin, {1, 0, 0}, c.maxDistance, c.mask, c.triggers);
    EXPECT_EQ(first.has_value(), !c.expect.empty());
    // front() on an empty list is undefined, so both sides are checked first.
    if (first && !c.expect.empty()) {
      EXPECT_EQ(first->object()->name(), c.expect.front());
    }
  }
}

TEST_F(PhysicsQueryTest, SphereOverlapListsShapesOldestFirst) {
  // The sphere spans x = 4.5 to 10.5 and so takes in both boxes.
  EXPECT_EQ(names(world3d().overlapSphere({7.5f, 0, 0}, 3.0f)), (Names{"Near", "Far"}));
  EXPECT_EQ(names(world3d().overlapSphere({7.5f, 0, 0}, 3.0f, LayerMask::of(9))), (Names{"Far"}));
  // Spans 5.6 to 9.4, which just fits between the box faces at 5.5 and 9.5.
  EXPECT_EQ(names(world3d().overlapSphere({7.5f, 0, 0}, 1.9f)), (Names{}));
  EXPECT_EQ(names(world3d().overlapSphere({17.5f, 0, 0}, 2.5f)), (Names{"Zone", "Crate"}));
  EXPECT_EQ(names(world3d().overlapSphere({17.5f, 0, 0}, 2.5f, LayerMask::all(), QueryTriggers::Ignore)),
            (Names{"Crate"}));
  // A shape added this frame is seen at once; its order follows creation, not position.
  GameObject* late = world().createObject("Late");
  // x = 6 lies between Near and Far, so a list sorted by position would put Late second.
  late->setPosition({6, 0, 0});
  late->addComponent<SphereShape>();
  EXPECT_EQ(names(world3d().overlapSphere({7.5f, 0, 0}, 3.0f)), (Names{"Near", "Far", "Late"}));
}

TEST_F(PhysicsQueryTest, SphereSweepsStopAtTheFirstContactAndListStartOverlapsFirst) {
  auto hit = world3d().sphereCast({0, 0, 0}, 0.5f, {1, 0, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object()->name(), "Near");
  // The distance is how far the centre travels: the face at 4.5 less the radius 0.5. The contact
  // point stays on the face itself.
  EXPECT_NEAR(hit->distance, 4.0f, 0.02f);
  EXPECT_NEAR(hit->point.x, 4.5f, 0.02f);
  EXPECT_NEAR(glm::distance(hit->normal, Vec3(-1, 0, 0)), 0.0f, 0.02f);

  // From inside Near: the single sweep skips it, the full sweep lists it first at 0.
  auto first = world3d().sphereCast({5, 0, 0}, 0.5f, {1, 0, 0});
  ASSERT_TRUE(first);
  EXPECT_EQ(first->object()->name(), "Far");
  auto all = world3d().sphereCastAll({5, 0, 0}, 0.5f, {1, 0, 0}, 20.0f);
  EXPECT_EQ(names(all), (Names{"Near", "Far", "Zone", "Crate"}));
  EXPECT_EQ(all[0].distance, 0.0f);
  // A shape overlapped at the start reports a normal straight against the sweep direction.
  EXPECT_EQ(all[0].normal, Vec3(-1, 0, 0));
  // Far's face at 9.5, less the start at 5 and the radius 0.5.
  EXPECT_NEAR(all[1].distance, 4.0f, 0.02f);
  // The mask drops Far (layer 9) and the trigger option drops Zone.
  EXPECT_EQ(names(world3d().sphereCastAll({5, 0, 0}, 0.5f, {1, 0, 0}, 20.0f, LayerMask::of(0), QueryTriggers::Ignore)),
            (Names{"Near", "Crate"}));
  // The sphere's lowest point runs at y = 1.5, above the shapes' tops at 0.5.
  EXPECT_FALSE(world3d().sphereCast({0, 2, 0}, 0.5f, {1, 0, 0}));
}

// A designer's layer mask field, as game components declare them.
struct MaskHolder : Component {
  // Starts empty, so a mask that was never loaded cannot match the values expected below.
  LayerMask mask = LayerMask::none();
  static void reflect(Reflect<MaskHolder>& r) { r.field("mask", &MaskHolder::mask); }
};

TEST_F(PhysicsQueryTest, LayerMasksLoadFromNumbersAndLayerNames) {
  // Registered before loading, since the scenes name this type.
  registerComponent<MaskHolder>("MaskHolder");
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"name": "Bits", "components": [{"type": "MaskHolder", "fields": {"mask": 513}}]},
    {"name": "Names", "components": [{"type": "MaskHolder", "fields": {"mask": ["Enemy", "Player", 3]}}]},
    {"name": "All", "components": [{"type": "MaskHolder", "fields": {"mask": -1}}]}]})"));
  // 513 is 512 + 1, bits 9 and 0: a plain number is read as the bits themselves.
  EXPECT_EQ(comp<MaskHolder>("Bits")->mask, LayerMask((1u << 9) | 1u));
  // Inside a list a number is a layer, so 3 sets bit 3 rather than bits 0 and 1. The two names
  // resolve to layers 9 and 10.
  EXPECT_EQ(comp<MaskHolder>("Names")->mask, LayerMask::of(9) | LayerMask::of(10) | LayerMask::of(3));
  EXPECT_EQ(comp<MaskHolder>("All")->mask, LayerMask::all());
  // Emptied so that the error found below can only come from the load that follows.
  log->clear();
  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // loaded.
  std::ofstream(tmp / "bad.json") << R"({"objects": [{"name": "Bad", "components": [
    {"type": "MaskHolder", "fields": {"mask": ["Nowhere"]}}]}]})";
  EXPECT_FALSE(engine().scenes().loadNow((tmp / "bad.json").string()));
  EXPECT_TRUE(log->hasError("field \"mask\": layer \"Nowhere\" at index 0 is not a layer number 0..31 or a layer name"))
      << log->dump();
}

TEST_F(PhysicsQueryTest, DebugLinesOutlineEveryShape) {
  std::vector<DebugLine> lines;
  world3d().debugLines(lines);
  // A box has 12 edges, so three give 36; the sphere's lines come on top, hence "at least".
  EXPECT_GE(lines.size(), 12u * 3) << "at least the edges of the three boxes";
  bool nearCrate = false;
  // Crate spans 19.5 to 20.5; the limits leave 0.1 m of slack on each side.
  for (const auto& l : lines) nearCrate = nearCrate || (l.from.x > 19.4f && l.from.x < 20.6f);
  EXPECT_TRUE(nearCrate);
}

}  // namespace
}  // namespace ts::test

namespace ts::test {
namespace {

// A car-like body standing on a ground slab beside a wall: its own box on the body, a
// bumper shape on a child, a static sensor box on a grandchild; every ray that starts
// inside or passes through the car must see past all three.
class RayIgnoringTest : public PhysicsTest {
 protected:
  // Child positions add up along x: the car's box spans -1 to 1, the bumper 1.5 to 2.5 and the
  // sensor 2.5 to 3.5. The wall begins at 5.5, so a 3 m ray from the car's centre ends inside the
  // sensor.
  void SetUp() override {
    PhysicsTest::SetUp();
    ASSERT_TRUE(loadSceneText(R"({"objects": [
      {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxShape", "fields": {"size": [40, 1, 40]}}]},
      {"name": "Wall", "position": [6, 1, 0], "components": [{"type": "BoxShape", "fields": {"size": [1, 2, 10]}}]},
      {"name": "Car", "position": [0, 1, 0], "components": [
        {"type": "PhysicsBody", "fields": {"useGravity": false}}, {"type": "BoxShape", "fields": {"size": [2, 1, 4]}}],
       "children": [
        {"name": "Bumper", "position": [2, 0, 0], "components": [{"type": "BoxShape", "fields": {"size": [1, 1, 1]}}],
         "children": [{"name": "Sensor", "position": [1, 0, 0], "components": [{"type": "BoxShape"}]}]}]},
      {"name": "Other", "position": [-6, 1, 0], "components": [
        {"type": "PhysicsBody", "fields": {"useGravity": false}}, {"type": "BoxShape"}]}]})"));
    steps(1);
  }
};

TEST_F(RayIgnoringTest, SeesPastTheObjectAndEverythingUnderIt) {
  const GameObject& car = *obj("Car");
  struct Case {
    const char* what;
    Vec3 origin, direction;
    float distance;
    const char* expected;  // nullptr: no hit
  } cases[] = {
      {"down from the body onto the ground", {0, 1, 0}, {0, -1, 0}, 5, "Ground"},
      {"out through the bumper and sensor to the wall", {0, 1, 0}, {1, 0, 0}, 20, "Wall"},
      {"through the car from outside it", {-4, 1, 0}, {1, 0, 0}, 20, "Wall"},
      {"the other way, onto another body", {0, 1, 0}, {-1, 0, 0}, 20, "Other"},
      {"too short to reach anything but the car", {0, 1, 0}, {1, 0, 0}, 3.0f, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto hit = world3d().raycastIgnoring(car, c.origin, c.direction, c.distance);
    // The same answer as every hit, filtered by hand.
    const RayHit* first = nullptr;
    auto all = world3d().raycastAll(c.origin, c.direction, c.distance);
    // Hits come nearest first, so the first one outside the car is the answer. The sensor is a
    // grandchild, so isChildOf has to match at any depth for the wall to be found.
    for (const RayHit& h : all)
      if (h.object() != &car && !h.object()->isChildOf(&car)) {
        // Points into the list, which works because h is a reference and the list lives until the
        // end of this pass.
        first = &h;
        break;
      }
    if (!c.expected) {
      EXPECT_FALSE(hit);
      EXPECT_EQ(first, nullptr);
      // The checks below dereference both hits, so a case that expects none stops here.
      continue;
    }
    ASSERT_TRUE(hit);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(hit->object()->name(), c.expected);
    EXPECT_EQ(hit->object(), first->object());
    EXPECT_FLOAT_EQ(hit->distance, first->distance);
  }
  // Ignoring something else, the car is what a ray from outside hits first.
  auto plain = world3d().raycastIgnoring(*obj("Other"), {-4, 1, 0}, {1, 0, 0}, 20);
  ASSERT_TRUE(plain);
  // Other lies behind the start at x = -4, so the car's face at x = -1 is the first thing ahead.
  EXPECT_EQ(plain->object()->name(), "Car");
}

}  // namespace
}  // namespace ts::test
