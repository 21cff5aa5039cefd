// Particle effects and trail ribbons, simulated in game time on a headless engine.

#include <gtest/gtest.h>

#include "platform/render/render.h"
#include "tests/support/test_engine.h"

namespace ts {
namespace {

// Runs particle effects and trails frame by frame and checks the points they hold, not pixels. The
// fixture makes an effect with round numbers, and each test then plays, stops or moves something,
// steps a number of frames and counts what is left. The counts rest on a step of 1/60 second and
// an emission rate of 60, which gives one particle a frame.
class RenderEffectsTest : public test::EngineTest {
 protected:
  void SetUp() override {
    registerRenderComponents();
    EngineTest::SetUp();
    ASSERT_TRUE(installRender(engine(), RenderOptions{}));
  }
  // The object stays inactive while the fields are set, so that an effect playing on enable starts
  // with these values rather than the defaults.
  ParticleEffect* addEffect(bool playOnAwake = false) {
    GameObject* o = world().createObject("Fx");
    o->setActive(false);
    auto* p = o->addComponent<ParticleEffect>();
    p->playOnAwake = playOnAwake;
    p->emissionRate = 60;
    p->lifetime = 0.5f;
    p->speed = 2;
    p->spread = 0;
    o->setActive(true);
    return p;
  }
};

TEST_F(RenderEffectsTest, ParticlesPlayStopAndDie) {
  ParticleEffect* p = addEffect();
  step(10);
  EXPECT_FALSE(p->isPlaying());
  EXPECT_TRUE(p->particles().empty());

  p->play();
  step(30);  // half a second at 60 per second
  EXPECT_TRUE(p->isPlaying());
  // The run lasts exactly one lifetime, so the oldest particle may or may not have died; hence the
  // margin of one.
  EXPECT_NEAR(static_cast<int>(p->particles().size()), 30, 1);
  // With no spread they fly along the object's +Z at `speed`; none outlives its lifetime.
  for (const Particle& q : p->particles()) {
    EXPECT_LT(q.age, 0.5f);
    EXPECT_NEAR(q.position.z, q.age * 2, 1e-3f);
    EXPECT_NEAR(q.position.x, 0, 1e-4f);
  }
  p->stop();
  EXPECT_TRUE(p->isPlaying()) << "living particles keep it playing";
  EXPECT_FALSE(p->isEmitting());
  // One frame more than the 30 that a 0.5 second lifetime lasts, enough for the newest particle to
  // die.
  step(31);
  EXPECT_TRUE(p->particles().empty());
  EXPECT_FALSE(p->isPlaying());

  // Colour over life runs from start to end.
  p->startColor = Color{1, 0, 0, 1};
  p->endColor = Color{0, 0, 1, 0};
  EXPECT_EQ(p->colorAt(0.5f), (Color{0.5f, 0, 0.5f, 0.5f}));
}

TEST_F(RenderEffectsTest, ParticleEmissionModes) {
  // At one particle a frame, looping ignores the 0.25 second duration and reaches 60 in 60 frames,
  // while a one shot stops at 0.25 * 60 = 15. A burst needs no duration.
  struct Case {
    const char* what;
    bool looping;
    float duration;
    int burst;
    float timeScale;
    int frames;
    int expected;  // particles alive afterwards (lifetime 10 s: none die)
  } cases[] = {
      {"looping keeps emitting", true, 0.25f, 0, 1, 60, 60},
      {"one shot stops after its duration", false, 0.25f, 0, 1, 60, 15},
      {"burst comes at once", false, 0.0f, 7, 1, 1, 7},
      {"time scale 0 freezes emission", true, 1, 0, 0, 60, 0},
  };
  for (const Case& c : cases) {
    ParticleEffect* p = addEffect();
    p->lifetime = 10;
    p->looping = c.looping;
    p->duration = c.duration;
    p->burst = c.burst;
    engine().time().setTimeScale(c.timeScale);
    p->play();
    step(c.frames);
    EXPECT_NEAR(static_cast<int>(p->particles().size()), c.expected, 1) << c.what;
    // Put back before the step below, so that the clean-up frame and the next case run at normal
    // speed.
    engine().time().setTimeScale(1);
    world().destroy(&p->gameObject());
    step();
  }
}

TEST_F(RenderEffectsTest, ParticleEffectPlaysOnEnableAndClearsOnDisable) {
  ParticleEffect* p = addEffect(true);
  step(5);
  EXPECT_TRUE(p->isEmitting());
  EXPECT_FALSE(p->particles().empty());
  p->gameObject().setActive(false);
  EXPECT_TRUE(p->particles().empty());
  EXPECT_FALSE(p->isPlaying());
  // Operations by name, as scene event lists call them.
  p->gameObject().setActive(true);
  EXPECT_TRUE(p->callOperation("Stop"));
  EXPECT_FALSE(p->isEmitting());
  EXPECT_TRUE(p->callOperation("Play"));
  EXPECT_TRUE(p->isEmitting());
}

TEST_F(RenderEffectsTest, TrailRecordsMovingNodeAndFades) {
  GameObject* blade = world().createObject("Blade");
  auto* trail = blade->addComponent<TrailRibbon>();
  // A lifetime of 15 frames, longer than the ten moves below, so no point has faded when they are
  // counted.
  trail->lifetime = 0.25f;
  trail->width = 0.4f;
  for (int i = 0; i < 10; ++i) {
    blade->setPosition(Vec3(0.1f * i, 0, 0));
    step();
  }
  ASSERT_GE(trail->points().size(), 10u);
  // The up vector reaches from the centre line to the edge, half the width: 0.4 / 2 = 0.2.
  EXPECT_NEAR(glm::length(trail->points().back().up), 0.2f, 1e-5f);
  Bounds b = trail->worldBounds();
  EXPECT_TRUE(b.valid);
  EXPECT_NEAR(b.max.x, 0.9f, 1e-4f);
  EXPECT_NEAR(b.max.y, 0.2f, 1e-4f);

  const size_t before = trail->points().size();
  step(3);  // standing still adds nothing
  EXPECT_LE(trail->points().size(), before);
  trail->setEmit(false);
  // Moves far past the old points, so that a point recorded while emission is off would show up as
  // x of 5 or more.
  for (int i = 0; i < 5; ++i) {
    blade->setPosition(Vec3(5.0f + i, 0, 0));
    step();
  }
  for (const TrailPoint& p : trail->points()) EXPECT_LT(p.position.x, 1.0f) << "no points while not emitting";
  step(20);
  EXPECT_TRUE(trail->points().empty()) << "every point fades after its lifetime";
}

}  // namespace
}  // namespace ts
