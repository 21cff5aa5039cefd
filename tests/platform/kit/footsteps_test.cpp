// Footsteps: the ranger's walk clip calls LeftFoot / RightFoot on the placed model, and each
// call plays its own step sound over the object's AudioSource.

#include <gtest/gtest.h>

#include <string>

#include "platform/anim/anim.h"
#include "platform/audio/audio.h"
#include "platform/kit/footsteps.h"
#include "platform/render/render.h"
#include "tests/support/test_engine.h"

namespace ts {
namespace {

class FootstepsTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    registerRenderComponents();
    registerAnimComponents();
    registerAudioComponents();
    registerFootstepsComponents();
    installAnim(engine());
    installAudio(engine(), /*headless*/ true);
  }
};

// The KitDemo robot: the ranger model walking (Forward 0.5 is the walk clip alone), two
// landings a second.
TEST_F(FootstepsTest, TheWalkClipsLandingsPlayTheStepSounds) {
  ASSERT_TRUE(loadSceneText(R"({"objects": [{"name": "Robot", "model": "models/hero_ranger", "components": [
    {"type": "Animator", "fields": {"controller": "anim/ranger/ranger"}},
    {"type": "AudioSource", "fields": {"playOnStart": false}},
    {"type": "Footsteps", "fields": {"leftFootStep": "sfx/footstep_l", "rightFootStep": "sfx/footstep_r"}}]}]})"));
  GameObject* robot = world().find("Robot");
  auto* animator = robot->getComponent<Animator>();
  auto* source = robot->getComponent<AudioSource>();
  ASSERT_TRUE(animator && source);
  animator->setFloat("Forward", 0.5f);
  // Each step sound is shorter than the quarter second between landings: every start of
  // sound is one step.
  int steps = 0;
  bool was = false;
  for (int i = 0; i < 120; ++i) {
    step();
    const bool now = source->isPlaying();
    if (now && !was) ++steps;
    was = now;
  }
  EXPECT_GE(steps, 3) << log->dump();
  EXPECT_LE(steps, 5) << log->dump();
  EXPECT_EQ(log->count(LogLevel::Warning) + log->count(LogLevel::Error), 0) << log->dump();
}

TEST_F(FootstepsTest, EachFootPlaysItsOwnClipAndAMissingSourceIsOneWarning) {
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"name": "LeftOnly", "components": [{"type": "AudioSource", "fields": {"playOnStart": false}},
      {"type": "Footsteps", "fields": {"leftFootStep": "sfx/footstep_l"}}]},
    {"name": "RightOnly", "components": [{"type": "AudioSource", "fields": {"playOnStart": false}},
      {"type": "Footsteps", "fields": {"rightFootStep": "sfx/footstep_r"}}]},
    {"name": "Mute", "components": [
      {"type": "Footsteps", "fields": {"leftFootStep": "sfx/footstep_l", "rightFootStep": "sfx/footstep_r"}}]}]})"));
  step();
  struct Case {
    const char* object;
    const char* op;
    bool plays;
  } cases[] = {
      {"LeftOnly", "LeftFoot", true},   {"LeftOnly", "RightFoot", false},
      {"RightOnly", "RightFoot", true}, {"RightOnly", "LeftFoot", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.object) + " " + c.op);
    GameObject* o = world().find(c.object);
    o->getComponent<AudioSource>()->stop();
    ASSERT_TRUE(o->getComponent<Footsteps>()->callOperation(c.op));
    EXPECT_EQ(o->getComponent<AudioSource>()->isPlaying(), c.plays);
  }
  EXPECT_EQ(log->count(LogLevel::Warning, "Footsteps on \"Mute\": no AudioSource on the object"), 1) << log->dump();
  auto* mute = world().find("Mute")->getComponent<Footsteps>();
  EXPECT_TRUE(mute->callOperation("LeftFoot"));
  EXPECT_TRUE(mute->callOperation("RightFoot"));
  EXPECT_EQ(log->count(LogLevel::Warning), 1) << "a silent robot says so once, not at every step\n" << log->dump();
}

}  // namespace
}  // namespace ts
