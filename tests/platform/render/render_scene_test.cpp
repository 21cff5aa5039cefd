// Cameras, visibility steps and the overlay hook, on a headless engine with the null
// renderer, stepped frame by frame.

#include <gtest/gtest.h>

#include "platform/render/render.h"
#include "tests/support/test_engine.h"

namespace ts {
namespace {

// Writes what the visibility steps told it.
struct VisibilityLog : Component {
  // Steps only append here, so a test that wants the events of one change must clear the list
  // first.
  std::vector<std::string> events;
  void onBecameVisible() override { events.push_back("visible"); }
  void onBecameInvisible() override { events.push_back("invisible"); }
};

class RenderSceneTest : public test::EngineTest {
 protected:
  // The component types are registered before the base SetUp, and the renderer is installed after
  // it. The ASSERT stops a test from running without a renderer.
  void SetUp() override {
    registerRenderComponents();
    registerComponent<VisibilityLog>("RenderTestVisibilityLog");
    EngineTest::SetUp();
    ASSERT_TRUE(installRender(engine(), RenderOptions{}));
  }
  Camera* addCamera(const std::string& name, float depth, Vec3 pos = Vec3(0), std::string tag = "Untagged") {
    GameObject* o = world().createObject(name);
    o->setTag(std::move(tag));
    o->setPosition(pos);
    auto* c = o->addComponent<Camera>();
    c->depth = depth;
    return c;
  }
  GameObject* addBox(const std::string& name, Vec3 pos) {
    GameObject* o = world().createObject(name);
    o->setPosition(pos);
    o->addComponent<MeshFilter>()->primitive = PrimitiveType::Box;
    o->addComponent<MeshRenderer>();
    return o;
  }
};

// The steps are cumulative: each change acts on the state the last one left. Depths start at -1, 5
// and 1. No frame is stepped in between, so both lookups must answer from the cameras' present
// state.
TEST_F(RenderSceneTest, DrawingCameraIsTheEnabledOneOfHighestDepth) {
  EXPECT_EQ(Camera::current(engine()), nullptr);
  EXPECT_EQ(Camera::main(engine()), nullptr);
  Camera* low = addCamera("Low", -1);
  Camera* high = addCamera("High", 5);
  Camera* mid = addCamera("Main", 1, Vec3(0), "MainCamera");
  struct Step {
    const char* what;
    std::function<void()> change;
    Camera* current;
    // Found by tag and not by depth: in the last step "Low" draws at depth 10 while the tagged
    // camera, at depth 1, is still the main one. A tagged camera that is off gives null.
    Camera* main;
  } steps[] = {
      {"all on", [] {}, high, mid},
      {"highest disabled", [&] { high->setEnabled(false); }, mid, mid},
      {"main camera's object off", [&] { mid->gameObject().setActive(false); }, low, nullptr},
      {"main camera back, its component off", [&] { mid->gameObject().setActive(true); mid->setEnabled(false); },
       low, nullptr},
      {"depth raised at run time", [&] { mid->setEnabled(true); low->depth = 10; }, low, mid},
  };
  for (const Step& s : steps) {
    s.change();
    EXPECT_EQ(Camera::current(engine()), s.current) << s.what;
    EXPECT_EQ(Camera::main(engine()), s.main) << s.what;
  }
}

TEST_F(RenderSceneTest, CameraProjectsAndUnprojectsScreenPoints) {
  Camera* cam = addCamera("Cam", 0, Vec3(0, 1, -10));
  EXPECT_EQ(Screen::size(engine()), Vec2(1280, 720));
  Vec3 centre = cam->worldToScreenPoint(Vec3(0, 1, 0));
  EXPECT_NEAR(centre.x, 640, 1e-2f);
  EXPECT_NEAR(centre.y, 360, 1e-2f);
  // The z result is the distance ahead of the camera: from z = -10 to z = 0 is 10.
  EXPECT_NEAR(centre.z, 10, 1e-4f);
  // +X is right and +Y up on screen (pixel y grows downwards).
  Vec3 rightUp = cam->worldToScreenPoint(Vec3(1, 2, 0));
  EXPECT_GT(rightUp.x, 640);
  EXPECT_LT(rightUp.y, 360);
  // The ray through that pixel passes through the point again.
  Ray ray = cam->screenPointToRay(Vec2(rightUp));
  // Solves the ray for the plane z = 0, where the projected point lies, so it holds wherever along
  // the line the ray starts.
  Vec3 onPlane = ray.at((0 - ray.origin.z) / ray.direction.z);
  EXPECT_NEAR(onPlane.x, 1, 1e-3f);
  EXPECT_NEAR(onPlane.y, 2, 1e-3f);
  // A wider field of view makes the same point land nearer the centre.
  cam->fieldOfView = 90;
  // At 90 degrees the half height 10 m ahead is 10 * tan 45 = 10 m, or 360 pixels, so 1 m to the
  // right lands at x = 640 + 36 = 676.
  EXPECT_LT(cam->worldToScreenPoint(Vec3(1, 2, 0)).x, rightUp.x);
}

TEST_F(RenderSceneTest, VisibilityStepsFollowTheViewOfEnabledCameras) {
  addCamera("Cam", 0);  // at the origin looking along +Z
  GameObject* box = addBox("Box", Vec3(0, 0, 10));
  auto* seen = box->addComponent<VisibilityLog>();
  auto* r = box->getComponent<MeshRenderer>();
  // Hands over the events since the last call and empties the log, so each check sees only its own
  // steps.
  auto events = [&] {
    auto e = seen->events;
    seen->events.clear();
    return e;
  };
  using V = std::vector<std::string>;
  step();
  EXPECT_EQ(events(), V{"visible"});
  EXPECT_TRUE(r->isVisible());
  step(3);
  EXPECT_EQ(events(), V{}) << "the step fires on changes only";

  // Moves build on each other, and each flips the visibility once. For the edge case, half the
  // view's width 10 m ahead is 10 * 16/9 * tan 30 = 10.26. The box's centre at 10.71 is outside,
  // but its left face at about 10.21 is inside, so a test of the centre alone would fail.
  struct Move {
    const char* what;
    std::function<void()> change;
    V expected;
  } moves[] = {
      {"behind the camera", [&] { box->setPosition(Vec3(0, 0, -10)); }, {"invisible"}},
      {"in front again", [&] { box->setPosition(Vec3(0, 0, 10)); }, {"visible"}},
      {"far off to the side", [&] { box->setPosition(Vec3(100, 0, 10)); }, {"invisible"}},
      {"edge just inside the view", [&] { box->setPosition(Vec3(10 * 16.0f / 9 * 0.57735f + 0.45f, 0, 10)); },
       {"visible"}},
      {"beyond the far plane", [&] { box->setPosition(Vec3(0, 0, 1200)); }, {"invisible"}},
      {"back in view", [&] { box->setPosition(Vec3(0, 0, 10)); }, {"visible"}},
      {"renderer switched off", [&] { r->setEnabled(false); }, {"invisible"}},
      {"renderer on", [&] { r->setEnabled(true); }, {"visible"}},
      {"only camera off", [&] { world().find("Cam")->getComponent<Camera>()->setEnabled(false); }, {"invisible"}},
      {"a second camera that sees it", [&] { addCamera("Other", -5, Vec3(0, 0, 20))->gameObject().setEulerAngles(Vec3(0, 180, 0)); },
       {"visible"}},
  };
  for (const Move& m : moves) {
    m.change();
    // One step is enough for a change to be noticed, and it must give exactly one event.
    step();
    EXPECT_EQ(events(), m.expected) << m.what;
  }
}

// Renderers keep their world bounds between frames; whatever moves the box without
// touching the renderer's own object, or changes its mesh, must still move the bounds.
TEST_F(RenderSceneTest, KeptBoundsFollowParentsReparentingAndMeshChanges) {
  addCamera("Cam", 0);  // at the origin looking along +Z
  GameObject* holder = world().createObject("Holder");
  holder->setPosition(Vec3(0, 0, 10));
  GameObject* other = world().createObject("Other");
  other->setPosition(Vec3(0, 0, -50));
  GameObject* box = addBox("Box", Vec3(0, 0, 10));
  // Keeps the box's place in the world, so it sits at the holder's own origin and goes wherever
  // the holder goes.
  box->setParent(holder);
  auto* seen = box->addComponent<VisibilityLog>();
  auto* r = box->getComponent<MeshRenderer>();
  // A slab 80 m wide: seen from the origin even when its centre is far off to the side.
  MeshData wide;
  // The last corner has z = 1 and the others -1, which gives the bounds a depth: 40, 1 and 1
  // either side of the centre.
  wide.positions = {{-40, -1, -1}, {40, -1, -1}, {40, 1, -1}, {-40, 1, 1}};
  wide.indices = {0, 1, 2, 0, 2, 3};
  // Shared because several changes below hand it out again; this reference keeps it alive when a
  // filter drops it or is destroyed.
  auto slab = std::make_shared<Mesh>(std::move(wide), "slab");
  using V = std::vector<std::string>;
  step();
  EXPECT_EQ(seen->events, V{"visible"});

  // Order matters here too. Passing false to setParent keeps the local position (0, 0, 0), so the
  // box jumps to z = -50 with its new parent. Later it stands at (30, 0, 20), where the view
  // reaches about 20.5 to the side: the box is out, while the slab spans -10 to 70 and is in. The
  // plane starts at x = 25, within the 25.7 seen at its far edge, z = 25.
  struct Change {
    const char* what;
    std::function<void()> change;
    V expected;
  } changes[] = {
      {"parent moved behind the camera", [&] { holder->setPosition(Vec3(0, 0, -10)); }, {"invisible"}},
      {"parent back in front", [&] { holder->setPosition(Vec3(0, 0, 10)); }, {"visible"}},
      {"parent turned half round about the camera", [&] { holder->rotateAround(Vec3(0), kUp, 180); }, {"invisible"}},
      {"parent turned back", [&] { holder->rotateAround(Vec3(0), kUp, 180); }, {"visible"}},
      {"moved under a parent behind the camera", [&] { box->setParent(other, false); }, {"invisible"}},
      {"that parent moved in front", [&] { other->setPosition(Vec3(0, 0, 20)); }, {"visible"}},
      {"far off to the side", [&] { box->setLocalPosition(Vec3(30, 0, 0)); }, {"invisible"}},
      {"its filter given the wide slab", [&] { box->getComponent<MeshFilter>()->setMesh(slab); }, {"visible"}},
      {"back to the box", [&] { box->getComponent<MeshFilter>()->setMesh(nullptr); }, {"invisible"}},
      {"the box made a plane 10 m square, its near corner in view",
       [&] { box->getComponent<MeshFilter>()->primitive = PrimitiveType::Plane; }, {"visible"}},
      {"a new grandparent's scale carries it off",
       [&] {
         // Made at the world origin, so the scale triples the box's x from 30 to 90. The plane
         // then spans 75 to 105, out of view, but the slab spans -30 to 210 and is seen again.
         GameObject* top = world().createObject("Top");
         other->setParent(top);
         top->setLocalScale(Vec3(3, 1, 1));
       },
       {"invisible"}},
      {"the slab again", [&] { box->getComponent<MeshFilter>()->setMesh(slab); }, {"visible"}},
      {"filter destroyed: nothing to draw", [&] { world().destroy(box->getComponent<MeshFilter>()); }, {"invisible"}},
      {"a new filter", [&] { box->addComponent<MeshFilter>()->setMesh(slab); }, {"visible"}},
  };
  for (const Change& c : changes) {
    seen->events.clear();
    c.change();
    step();
    EXPECT_EQ(seen->events, c.expected) << c.what;
    // The kept box is the one worked out afresh.
    auto mesh = r->drawnMesh();
    const Bounds kept = r->worldBounds();
    // Bounds are valid exactly when there is a mesh to draw; with the filter destroyed there is
    // none, and the comparison below would have nothing to read.
    ASSERT_EQ(kept.valid, mesh != nullptr) << c.what;
    if (!mesh) continue;
    const Bounds fresh = mesh->bounds().transformed(box->localToWorld());
    // Adds the distances between the two pairs of corners, so an error in either one shows.
    EXPECT_LT(glm::length(kept.min - fresh.min) + glm::length(kept.max - fresh.max), 1e-4f) << c.what;
  }
}

TEST_F(RenderSceneTest, VisibilityOfDestroyedAndLateObjects) {
  addCamera("Cam", 0);
  // Made off, switched on later: it becomes visible then, not before.
  GameObject* later = addBox("Later", Vec3(0, 0, 5));
  // Switched off before the first step, so no frame ever sees the box active.
  later->setActive(false);
  auto* seen = later->addComponent<VisibilityLog>();
  step(2);
  EXPECT_TRUE(seen->events.empty());
  later->setActive(true);
  step();
  EXPECT_EQ(seen->events, std::vector<std::string>{"visible"});
  // A destroyed renderer leaves the renderer's list and no step reaches a freed object.
  world().destroy(later);
  step(2);
  // Compares addresses only; the destroyed object is never read through the pointer.
  for (Drawable* d : engine().system<Renderer>()->drawables()) EXPECT_NE(&d->gameObject(), later);
  EXPECT_EQ(engine().system<Renderer>()->stats().visibleRenderers, 0);
}

TEST_F(RenderSceneTest, OverlaysRunEveryFrameWithoutGl) {
  Renderer* r = engine().system<Renderer>();
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->hasGl());
  int calls = 0;
  Vec2 size{0};
  // The callback writes to this test's locals by reference, so frames may run it only while they
  // exist.
  addOverlay(engine(), [&](Draw2D& d) {
    ++calls;
    size = d.screenSize();
    d.pushClip(Vec4(0, 0, 10, 10));
    d.drawQuad(Vec4(1, 2, 3, 4), Color{1, 0, 0, 1});
    d.popClip();
  });
  step(3);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(size, Vec2(1280, 720));
  // Two triangles are one quad: the count is for one frame, not summed over the three. The quad
  // lies within the clip, so nothing is cut from it.
  EXPECT_EQ(r->stats().overlayTriangles, 2);
  // Without a GL context a capture must return false and log the reason.
  EXPECT_FALSE(r->captureToPng(engine(), (tmp / "none.png").string()));
  EXPECT_TRUE(log->hasError("no OpenGL context")) << log->dump();
}

}  // namespace
}  // namespace ts
