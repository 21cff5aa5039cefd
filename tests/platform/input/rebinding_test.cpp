// The player's bindings: rebinding a button's keys, the shipped map kept for a reset, the key
// a rebinding screen waits for, and the look axes' scale, on a headless engine.

#include <SDL.h>
#include <gtest/gtest.h>

#include <limits>

#include "platform/core/core.h"
#include "platform/input/input.h"
#include "tests/support/test_engine.h"

namespace ts {
namespace {

// Changes bindings on a running engine, by button, by whole map and by axis scale, and checks what
// Input reports afterwards. Raw input goes in through setKey, setPointer or SDL events and is read
// after a step, whereas taking a held key away from its button shows without one. The map in use
// and the default map are separate, which is what makes a reset possible.
class RebindingTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    input = &installInput(engine());
  }
  // Holds the key for a frame; whether `button` went down.
  bool tap(Key k, const char* button) {
    input->setKey(k, true);
    step();
    bool down = input->buttonDown(button);
    // buttonDown is true for one frame only, so it is read before this release. The step that
    // follows takes the release in, and the next tap starts with the key up.
    input->setKey(k, false);
    step();
    return down;
  }
  Input* input = nullptr;
};

TEST_F(RebindingTest, ARebindingsNewKeyPressesTheButtonAndTheOldOneNoLonger) {
  const int revision = input->mapRevision();
  ASSERT_TRUE(input->rebindButton("Jump", {Key::K, Key::Mouse2}));
  EXPECT_GT(input->mapRevision(), revision);
  EXPECT_TRUE(tap(Key::K, "Jump"));
  EXPECT_TRUE(tap(Key::Mouse2, "Jump"));
  EXPECT_FALSE(tap(Key::Space, "Jump"));
  ASSERT_NE(input->defaultMap().button("Jump"), nullptr);
  EXPECT_EQ(input->defaultMap().button("Jump")->keys, std::vector<Key>{Key::Space}) << "the shipped map stays for a reset";
  EXPECT_EQ(input->map().button("Jump")->keys, (std::vector<Key>{Key::K, Key::Mouse2}));
  EXPECT_FALSE(input->rebindButton("NoSuchButton", {Key::K}));

  // A button held by a key it loses goes up at once.
  input->setKey(Key::K, true);
  step();
  ASSERT_TRUE(input->button("Jump"));
  input->rebindButton("Jump", {Key::Space});
  // No step comes between the rebinding and these checks: rebindButton itself has to end the hold
  // and raise the release edge.
  EXPECT_FALSE(input->button("Jump"));
  EXPECT_TRUE(input->buttonUp("Jump"));
  input->setKey(Key::K, false);

  input->setMap(input->defaultMap());
  EXPECT_TRUE(tap(Key::Space, "Jump"));
  EXPECT_FALSE(tap(Key::K, "Jump"));
}

TEST_F(RebindingTest, AGamepadRemapMovesPadButtonsAndSticks) {
  // Holds just two entries, each copied from the current binding with one field changed, so "Mouse
  // X" keeps its scale. setMap merges by name, which is why "Special" is still bound below.
  InputMap m;
  m.buttons.push_back(*input->map().button("Jump"));
  m.buttons.back().gamepadButtons = {SDL_CONTROLLER_BUTTON_B};
  m.axes.push_back(*input->map().axis("Mouse X"));
  m.axes.back().gamepadAxis = SDL_CONTROLLER_AXIS_LEFTX;
  input->setMap(m);
  SDL_Event e{};
  e.type = SDL_CONTROLLERBUTTONDOWN;
  e.cbutton.which = 1;
  e.cbutton.button = SDL_CONTROLLER_BUTTON_B;
  input->onSdlEvent(e);
  SDL_Event a{};
  a.type = SDL_CONTROLLERAXISMOTION;
  a.caxis.which = 1;
  a.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
  // The largest value a signed 16-bit stick axis can have, so full deflection reads as 1 * 0.5 =
  // 0.5.
  a.caxis.value = 32767;
  input->onSdlEvent(a);
  step();
  EXPECT_TRUE(input->button("Jump"));
  EXPECT_FLOAT_EQ(input->axis("Mouse X"), 0.5f) << "the left stick turns the view, at the axis's own scale";
  EXPECT_EQ(input->map().button("Special")->gamepadButtons, std::vector<int>{SDL_CONTROLLER_BUTTON_Y})
      << "names left out keep theirs";
}

TEST_F(RebindingTest, FirstKeyDownIsTheFirstKeyOfTheFrameOnly) {
  EXPECT_EQ(input->firstKeyDown(), Key::None);
  // E comes before Q in the alphabet, so getting Q shows that the order of arrival decides.
  input->setKey(Key::Q, true);
  input->setKey(Key::E, true);
  step();
  EXPECT_EQ(input->firstKeyDown(), Key::Q);
  step();
  EXPECT_EQ(input->firstKeyDown(), Key::None) << "a held key is not pressed again";
  input->setKey(Key::Q, false);
  step();
  EXPECT_EQ(input->firstKeyDown(), Key::None) << "a release is not a press";
}

TEST_F(RebindingTest, AxisScaleMultipliesEverySourceOfTheAxis) {
  EXPECT_FLOAT_EQ(input->axisScale("Mouse Y"), 1.0f);
  input->setAxisScale("Mouse X", 2.0f);
  input->setAxisScale("Mouse Y", -0.5f);
  // Gives the pointer a known start and lets a step use up that first move, so the next one
  // measures exactly 10 and 20 pixels.
  input->setPointer(Vec2(100, 100));
  step();
  input->setPointer(Vec2(110, 80));  // 10 right, 20 up
  step();
  EXPECT_FLOAT_EQ(input->axis("Mouse X"), 10 * 0.1f * 2.0f);
  EXPECT_FLOAT_EQ(input->axisRaw("Mouse X"), 10 * 0.1f * 2.0f);
  EXPECT_FLOAT_EQ(input->axis("Mouse Y"), 20 * 0.1f * -0.5f) << "a negative scale inverts";
  input->setVirtualAxis("Mouse X", 0.3f);  // the touch pad's feed
  step();
  // The pointer rests, so only the virtual feed counts: 0.3 * 2 = 0.6. It isn't set again, yet
  // still gives 0.3 after the next step, once the scale has fallen back to 1.
  EXPECT_FLOAT_EQ(input->axis("Mouse X"), 0.6f);
  input->setAxisScale("Mouse X", std::numeric_limits<float>::quiet_NaN());
  step();
  EXPECT_FLOAT_EQ(input->axis("Mouse X"), 0.3f) << "a scale that is not a number is 1";
  EXPECT_FLOAT_EQ(input->axis("Horizontal"), 0.0f);
}

}  // namespace
}  // namespace ts
