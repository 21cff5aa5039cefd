// The presentation set-up of a run (app/presentation.cpp) end to end on a headless engine:
// which renderer it installs, screenshots, and particle collisions against real physics.

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>

#include "app/presentation.h"
#include "app/samples.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "tests/support/test_engine.h"

namespace ts {
namespace {

// Keeps what particle collisions reported to its object.
struct ParticleHits : Component {
  // Appended in the order the messages arrive and never cleared, so front() is the first thing
  // struck and size() counts the messages of the whole run.
  std::vector<ObjectRef> hits;
  void onParticleCollision(ObjectRef other) { hits.push_back(other); }
  static void reflect(Reflect<ParticleHits>& r) { r.op("onParticleCollision", &ParticleHits::onParticleCollision); }
};

class RenderPresentationTest : public test::EngineTest {
 protected:
  // Component types are registered before the base fixture sets up and so before a test loads a
  // scene, since the JSON below names components by their registered strings.
  void SetUp() override {
    registerRenderComponents();
    registerPhysicsComponents();
    registerComponent<ParticleHits>("RenderTestParticleHits");
    EngineTest::SetUp();
  }
};

TEST_F(RenderPresentationTest, HeadlessRunsGetTheNullRendererAndNoScreenshot) {
  // Default options are headless with no screenshot path. That pair selects the Null backend,
  // which still reports a 1280 by 720 screen.
  PresentationOptions o;
  ASSERT_TRUE(installPresentation(engine(), o)) << log->dump();
  Renderer* r = engine().system<Renderer>();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->backend(), RenderBackendKind::Null);
  EXPECT_EQ(Screen::size(engine()), Vec2(1280, 720));
  step(2);
  EXPECT_TRUE(presentationKeepRunning(engine()));
  // With nothing drawn to read back, the call returns false and logs an error that names the file,
  // and the run itself carries on.
  EXPECT_FALSE(writeScreenshot(engine(), (tmp / "shot.png").string()));
  EXPECT_TRUE(log->hasError("shot.png")) << log->dump();
}

TEST_F(RenderPresentationTest, HeadlessScreenshotDrawsOnlyTheCapturedFrame) {
  PresentationOptions o;
  // The path has to be set before installPresentation: it is what turns a headless run from the
  // Null backend into the Offscreen one.
  o.screenshot = (tmp / "shot.png").string();
  ASSERT_TRUE(installPresentation(engine(), o)) << log->dump();
  Renderer* r = engine().system<Renderer>();
  ASSERT_EQ(r->backend(), RenderBackendKind::Offscreen);
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera", "fields": {"clearColor": [1, 0.5, 0]}}]},
    {"name": "Box", "position": [0, 0, 5], "components": [{"type": "MeshFilter", "fields": {"primitive": "Box"}},
                                                          {"type": "MeshRenderer"}]}]})"));
  // Plain steps draw nothing here, yet visibility is still worked out: zero draw calls beside one
  // visible renderer. The drawing is left to writeScreenshot below.
  step(5);
  EXPECT_EQ(r->stats().drawCalls, 0);
  EXPECT_EQ(r->stats().visibleRenderers, 1);
  ASSERT_TRUE(writeScreenshot(engine(), o.screenshot)) << log->dump();
  std::string error;
  auto png = Texture::loadFile(o.screenshot, error);
  ASSERT_TRUE(png) << error;
  EXPECT_EQ(png->size(), Vec2(1280, 720));
  // A pixel near the corner misses the box and shows the clear colour. The tolerance of 0.02 is
  // about five byte levels, enough for 0.5 being stored as 128/255, or 0.502.
  Color corner = png->pixel(2, 2);
  EXPECT_NEAR(corner.r, 1, 0.02f);
  EXPECT_NEAR(corner.g, 0.5f, 0.02f);
  // The centre of the 1280 by 720 picture, where the box straight ahead covers the view. The clear
  // colour has no blue at all, so blue above 0.3 must come from the box.
  Color middle = png->pixel(640, 360);
  EXPECT_GT(middle.b, 0.3f) << "the grey default material, not the orange sky";
}

// The engine's demo scene, as `titanshift --headless --scene CoreDemo --screenshot` draws it:
// its camera sees the turntable and its arm against the sky, with nothing to warn about.
TEST_F(RenderPresentationTest, TheCoreDemoSceneIsSeenThroughItsCamera) {
  registerSampleComponents();
  PresentationOptions o;
  o.screenshot = (tmp / "core.png").string();
  ASSERT_TRUE(installPresentation(engine(), o)) << log->dump();
  ASSERT_TRUE(engine().scenes().loadNow("CoreDemo")) << log->dump();
  step(120);  // two seconds: the arm has turned a quarter round, towards the camera
  ASSERT_TRUE(writeScreenshot(engine(), o.screenshot)) << log->dump();
  // Counted after the screenshot, so a warning from installing, loading, stepping or capturing
  // fails the test.
  EXPECT_EQ(log->count(LogLevel::Warning) + log->count(LogLevel::Error), 0) << log->dump();
  std::string error;
  auto png = Texture::loadFile(o.screenshot, error);
  ASSERT_TRUE(png) << error;
  Camera* cam = Camera::main(engine());
  ASSERT_TRUE(cam);
  // The picture has the screen's size, so screen points index its pixels directly. Coordinates are
  // truncated and not clamped, so pass only points the camera can see.
  auto pixelOf = [&](Vec3 world) {
    const Vec3 p = cam->worldToScreenPoint(world);
    return png->pixel(static_cast<int>(p.x), static_cast<int>(p.y));
  };
  const Color sky = png->pixel(640, 5);
  EXPECT_NEAR(sky.b, 0.9f, 0.03f) << "the camera's clear colour";
  const Color table = pixelOf({0, 0.98f, 4.2f});  // on the turntable's top
  EXPECT_GT(table.r, 0.6f);
  EXPECT_LT(table.b, 0.4f);
  // The position is read after the 120 steps, so the sample follows the arm to where it has
  // turned. The limits mirror the table's (blue high and red low), so one flat colour could not
  // satisfy both checks.
  const Color arm = pixelOf(world().find("Turntable/Arm")->position());
  EXPECT_GT(arm.b, 0.6f);
  EXPECT_LT(arm.r, 0.4f);
}

// The window runs on SDL's offscreen driver here (the test environment sets it), which
// behaves as a window that nobody looks at.
TEST_F(RenderPresentationTest, WindowedLoopPacesFramesAndQuitsWhenTheWindowCloses) {
  PresentationOptions o;
  o.headless = false;
  o.width = 320;
  o.height = 200;
  if (!installPresentation(engine(), o)) {
    GTEST_SKIP() << "no window possible here: " << log->dump();
  }
  Renderer* r = engine().system<Renderer>();
  ASSERT_EQ(r->backend(), RenderBackendKind::Window);
  EXPECT_EQ(Screen::size(engine()), Vec2(320, 200));
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"name": "Cam", "components": [{"type": "Camera"}]},
    {"name": "Box", "position": [0, 0, 5], "components": [{"type": "MeshFilter", "fields": {"primitive": "Box"}},
                                                          {"type": "MeshRenderer"}]}]})"));
  step();
  EXPECT_EQ(r->stats().drawCalls, 1) << "windows draw every frame";
  std::vector<Uint32> seen;
  addSdlEventListener(engine(), [&](const SDL_Event& e) { seen.push_back(e.type); });

  // A frame rate target makes the loop wait: six frames at 20 per second take at least
  // a quarter of a second (a lower bound only, so a slow machine cannot fail it).
  engine().application().targetFrameRate = 20;
  // Vertical sync is off so that the wait measured below comes from targetFrameRate and not from a
  // display's refresh.
  engine().application().vSyncCount = 0;
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < 6; ++i) {
    step();
    ASSERT_TRUE(presentationKeepRunning(engine()));
  }
  // Six frames of 50 ms make 0.3 s. The bound of 0.25 s is five of them, which leaves room for a
  // first frame that does not wait.
  EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 0.25);

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  // SDL copies the event into its queue, where it stays until the next step() polls it. That one
  // step must reach the listener, request the quit and close the window, after which
  // presentationKeepRunning turns false.
  SDL_PushEvent(&quit);
  step();
  EXPECT_NE(std::find(seen.begin(), seen.end(), static_cast<Uint32>(SDL_QUIT)), seen.end())
      << "listeners hear every event";
  EXPECT_TRUE(engine().application().quitRequested());
  EXPECT_FALSE(r->windowOpen());
  EXPECT_FALSE(presentationKeepRunning(engine()));
}

TEST_F(RenderPresentationTest, CollidingParticlesStopAtShapesAndTellBothSides) {
  ASSERT_TRUE(installPresentation(engine(), PresentationOptions{})) << log->dump();
  installPhysics(engine());
  // The wall is 0.2 thick and centred at z = 3, so its near face is at 2.9. With no spread,
  // particles at speed 10 get there after 0.29 s, well within the 60 steps. The Stream object sits
  // at x = 10, clear of a wall that reaches only from -2 to 2.
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"name": "Wall", "position": [0, 0, 3], "components": [{"type": "BoxShape", "fields": {"size": [4, 4, 0.2]}},
                                                           {"type": "RenderTestParticleHits"}]},
    {"name": "Gun", "components": [
      {"type": "ParticleEffect", "fields": {"emissionRate": 30, "speed": 10, "spread": 0, "lifetime": 2,
                                            "collide": true}},
      {"type": "RenderTestParticleHits"}]},
    {"name": "Stream", "position": [10, 0, 0], "components": [
      {"type": "ParticleEffect", "fields": {"emissionRate": 30, "speed": 10, "spread": 0, "lifetime": 2}}]}
  ]})"));
  auto* gun = world().find("Gun")->getComponent<ParticleEffect>();
  auto* gunHits = world().find("Gun")->getComponent<ParticleHits>();
  auto* wallHits = world().find("Wall")->getComponent<ParticleHits>();
  GameObject* wall = world().find("Wall");
  bool sawEvent = false;
  for (int i = 0; i < 60; ++i) {
    step();
    for (const Particle& p : gun->particles()) ASSERT_LE(p.position.z, 2.9f + 1e-3f) << "a particle went through";
    // A fresh list each frame, so events[0] belongs to this step. It is read only when the count
    // returned for the wall is above zero.
    std::vector<ParticleCollisionEvent> events;
    if (gun->collisionEvents(wall, events) > 0) {
      sawEvent = true;
      EXPECT_NEAR(events[0].intersection.z, 2.9f, 1e-3f);
      // The normal points out of the struck face, back towards the gun, hence -1 along z.
      EXPECT_NEAR(events[0].normal.z, -1, 1e-3f);
      EXPECT_EQ(events[0].other.get(), wall);
    }
  }
  EXPECT_TRUE(sawEvent);
  ASSERT_FALSE(gunHits->hits.empty());
  EXPECT_EQ(gunHits->hits.front().get(), wall);
  ASSERT_FALSE(wallHits->hits.empty());
  // The wall's own copy of the component hears of the hit too, and there the other object is the
  // gun.
  EXPECT_EQ(wallHits->hits.front().get(), &gun->gameObject());
  EXPECT_LE(gunHits->hits.size(), 60u) << "one message per frame and struck object";
  // Effects without `collide` pass through.
  float furthest = 0;
  // Starting from 0 means an effect with no live particles fails the check as well. Five metres is
  // well past the depth at which the gun's particles stop.
  for (const Particle& p : world().find("Stream")->getComponent<ParticleEffect>()->particles())
    furthest = std::max(furthest, p.position.z);
  EXPECT_GT(furthest, 5.0f);
}

}  // namespace
}  // namespace ts
