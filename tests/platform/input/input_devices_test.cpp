// Device events (SDL_Event structs built here, no window) -> virtual axes, buttons, keys
// and the pointer, stepped through a headless engine frame by frame.

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/core.h"
#include "platform/input/input.h"
#include "tests/support/test_engine.h"

namespace ts {
namespace {

// Zero-initialises the event and fills only the type, key code and repeat flag. The key is given
// by its SDL key code, not by a scancode, so a test that needs other fields must set them on the
// returned copy.
SDL_Event keyEvent(SDL_Keycode sym, bool down, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = sym;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

// The "which" field stays 0, so the event counts as a real mouse. A test that wants a click made
// from a finger sets it to SDL_TOUCH_MOUSEID afterwards.
SDL_Event mouseButton(uint8_t button, bool down, int x = 0, int y = 0) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// Position and relative motion are independent arguments. Nothing here checks that dx matches the
// change in x, so a test can tell which of the two the input reads.
SDL_Event mouseMotion(int x, int y, int dx, int dy) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  return e;
}

// The instance id is a free number, as no controller is opened. It matters only in that later
// events for the same pad, above all padRemoved(), must carry the same one.
SDL_Event padButton(int instance, SDL_GameControllerButton b, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.which = instance;
  e.cbutton.button = static_cast<uint8_t>(b);
  return e;
}

// The value is SDL's raw 16-bit reading from -32768 to 32767, before dead zone, scale or
// inversion. SDL's y axes grow downward.
SDL_Event padAxis(int instance, SDL_GameControllerAxis a, int16_t value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.which = instance;
  e.caxis.axis = static_cast<uint8_t>(a);
  e.caxis.value = value;
  return e;
}

// For a removal SDL puts the instance id in "which", the same id that button and axis events
// carry, so it can be matched to what that pad still holds.
SDL_Event padRemoved(int instance) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERDEVICEREMOVED;
  e.cdevice.which = instance;
  return e;
}

// Tests push hand-made events through send(), which only queues their effect, and then call step()
// to run the frame in which it shows. The input pointer refers to a system that belongs to the
// current engine, so a test that calls makeEngine() must install the input again and refresh it.
class InputTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    input = &installInput(engine());
  }
  void send(const SDL_Event& e) { input->onSdlEvent(e); }
  Input* input = nullptr;
};

TEST_F(InputTest, ButtonEdgesLastOneFrameAndSurviveAPressAndReleaseInOneFrame) {
  send(keyEvent(SDLK_SPACE, true));
  EXPECT_FALSE(input->button("Jump")) << "events wait for the next frame";
  step();
  EXPECT_TRUE(input->button("Jump"));
  EXPECT_TRUE(input->buttonDown("Jump"));
  EXPECT_FALSE(input->buttonUp("Jump"));
  EXPECT_TRUE(input->key(Key::Space));
  EXPECT_TRUE(input->keyDown(Key::Space));

  send(keyEvent(SDLK_SPACE, true, /*repeat*/ true));
  step();
  EXPECT_TRUE(input->button("Jump"));
  EXPECT_FALSE(input->buttonDown("Jump")) << "key repeat is not a new press";
  EXPECT_FALSE(input->keyDown(Key::Space));

  send(keyEvent(SDLK_SPACE, false));
  step();
  EXPECT_FALSE(input->button("Jump"));
  EXPECT_TRUE(input->buttonUp("Jump"));
  EXPECT_TRUE(input->keyUp(Key::Space));
  // A frame without new events is what ends the up edge; the button state itself stays false.
  step();
  EXPECT_FALSE(input->buttonUp("Jump"));
  EXPECT_FALSE(input->keyUp(Key::Space));

  // A tap shorter than a frame still shows both edges.
  send(keyEvent(SDLK_SPACE, true));
  send(keyEvent(SDLK_SPACE, false));
  step();
  // The state shows where the frame ended, released, while both edges are kept apart from it. Code
  // that polls only button() would miss this tap.
  EXPECT_FALSE(input->button("Jump"));
  EXPECT_TRUE(input->buttonDown("Jump"));
  EXPECT_TRUE(input->buttonUp("Jump"));
}

TEST_F(InputTest, DefaultMappingFeedsEveryVirtualButton) {
  struct Case {
    const char* button;
    SDL_Event down, up;
  };
  const Case cases[] = {
      {"Jump", keyEvent(SDLK_SPACE, true), keyEvent(SDLK_SPACE, false)},
      {"Jump", padButton(3, SDL_CONTROLLER_BUTTON_A, true), padButton(3, SDL_CONTROLLER_BUTTON_A, false)},
      {"Special", keyEvent(SDLK_f, true), keyEvent(SDLK_f, false)},
      {"Special", padButton(3, SDL_CONTROLLER_BUTTON_Y, true), padButton(3, SDL_CONTROLLER_BUTTON_Y, false)},
      {"FireBullets", keyEvent(SDLK_LCTRL, true), keyEvent(SDLK_LCTRL, false)},
      {"FireBullets", padButton(3, SDL_CONTROLLER_BUTTON_X, true), padButton(3, SDL_CONTROLLER_BUTTON_X, false)},
      {"Fire2", mouseButton(SDL_BUTTON_RIGHT, true), mouseButton(SDL_BUTTON_RIGHT, false)},
      {"Fire2", keyEvent(SDLK_LALT, true), keyEvent(SDLK_LALT, false)},
      {"Submit", keyEvent(SDLK_RETURN, true), keyEvent(SDLK_RETURN, false)},
      {"Cancel", keyEvent(SDLK_ESCAPE, true), keyEvent(SDLK_ESCAPE, false)},
      {"Cancel", keyEvent(SDLK_AC_BACK, true), keyEvent(SDLK_AC_BACK, false)},
      {"Cancel", padButton(3, SDL_CONTROLLER_BUTTON_B, true), padButton(3, SDL_CONTROLLER_BUTTON_B, false)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // Each row presses and releases in separate frames. The release has to land before the next
    // row, because names repeat: a "Jump" still held by the key would give no new down edge for
    // the pad.
    send(c.down);
    step();
    EXPECT_TRUE(input->button(c.button));
    EXPECT_TRUE(input->buttonDown(c.button));
    send(c.up);
    step();
    EXPECT_FALSE(input->button(c.button));
    EXPECT_TRUE(input->buttonUp(c.button));
  }
}

TEST_F(InputTest, ButtonStaysHeldWhileAnySourceHoldsIt) {
  send(keyEvent(SDLK_SPACE, true));
  // The key and the pad are counted as separate sources of "Jump". The up edge comes when the last
  // of them lets go, not at the first release.
  send(padButton(1, SDL_CONTROLLER_BUTTON_A, true));
  step();
  send(keyEvent(SDLK_SPACE, false));
  step();
  EXPECT_TRUE(input->button("Jump"));
  EXPECT_FALSE(input->buttonUp("Jump"));
  // Unplugging the controller releases what it held.
  send(padRemoved(1));
  step();
  EXPECT_FALSE(input->button("Jump"));
  EXPECT_TRUE(input->buttonUp("Jump"));
}

TEST_F(InputTest, KeyboardAxisRampsWithSensitivityReturnsWithGravityAndSnaps) {
  // Defaults: sensitivity 3/s and gravity 3/s; 1/60 s frames.
  send(keyEvent(SDLK_d, true));
  step();
  // One frame adds 3 / 60 = 0.05, while the raw value jumps to the target at once.
  EXPECT_NEAR(input->axis("Horizontal"), 0.05f, 1e-4f);
  EXPECT_EQ(input->axisRaw("Horizontal"), 1.0f);
  step(9);
  EXPECT_NEAR(input->axis("Horizontal"), 0.5f, 1e-4f);
  // 25 frames in all would make 1.25, so this also checks that the ramp stops at 1.
  step(15);
  EXPECT_EQ(input->axis("Horizontal"), 1.0f) << "clamped at the target";

  send(keyEvent(SDLK_d, false));
  // Gravity takes 10 * 0.05 off the full 1.0. The 0.5 left over is also the starting point for the
  // snap below.
  step(10);
  EXPECT_NEAR(input->axis("Horizontal"), 0.5f, 1e-4f);
  EXPECT_EQ(input->axisRaw("Horizontal"), 0.0f);

  // Pressing the other way from +0.5 snaps to 0 first.
  send(keyEvent(SDLK_LEFT, true));
  step();
  // Snapping drops the 0.5 to 0 before the first step of -0.05. Without it this frame would read
  // 0.45.
  EXPECT_NEAR(input->axis("Horizontal"), -0.05f, 1e-4f);
  EXPECT_EQ(input->axisRaw("Horizontal"), -1.0f);
  step(30);
  EXPECT_EQ(input->axis("Horizontal"), -1.0f);

  // Both ways at once cancel.
  send(keyEvent(SDLK_RIGHT, true));
  // Opposite keys make the target 0. From -1 the way back takes 20 frames at 0.05, so 40 are
  // ample, and the value rests on 0 exactly without swinging past it.
  step(40);
  EXPECT_EQ(input->axis("Horizontal"), 0.0f);
  EXPECT_EQ(input->axisRaw("Horizontal"), 0.0f);
}

TEST_F(InputTest, KeyboardAxisKeepsRespondingWhileGameTimeIsFrozen) {
  // With a time scale of 0 the scaled frame time is 0, so the ramp can only move on unscaled time:
  // 20 frames * 0.05 = 1.
  engine().time().setTimeScale(0.0f);
  send(keyEvent(SDLK_w, true));
  step(20);
  EXPECT_EQ(input->axis("Vertical"), 1.0f);
}

TEST_F(InputTest, GamepadSticksUseDeadZoneRescaleAndInvert) {
  struct Case {
    SDL_GameControllerAxis axis;
    // Raw stick reading. 5000 / 32767 is about 0.15, inside the dead zone, and gives 0. 0.595 lies
    // beyond it and is rescaled: (0.595 - 0.19) / (1 - 0.19) = 0.5, so the output starts from 0 at
    // the edge of the zone instead of jumping.
    int16_t value;
    const char* name;
    float expected;
  };
  // Dead zone 0.19; "Vertical" inverts the stick's downward y; "Mouse X" scales by 0.5.
  const Case cases[] = {
      {SDL_CONTROLLER_AXIS_LEFTX, 32767, "Horizontal", 1.0f},
      {SDL_CONTROLLER_AXIS_LEFTX, -32768, "Horizontal", -1.0f},
      {SDL_CONTROLLER_AXIS_LEFTX, 5000, "Horizontal", 0.0f},
      {SDL_CONTROLLER_AXIS_LEFTX, static_cast<int16_t>(32767 * 0.595f), "Horizontal", 0.5f},
      {SDL_CONTROLLER_AXIS_LEFTY, -32767, "Vertical", 1.0f},
      {SDL_CONTROLLER_AXIS_LEFTY, 32767, "Vertical", -1.0f},
      {SDL_CONTROLLER_AXIS_RIGHTX, 32767, "Mouse X", 0.5f},
      {SDL_CONTROLLER_AXIS_RIGHTY, 32767, "Mouse Y", -0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.value));
    send(padAxis(7, c.axis, c.value));
    step();
    // The tolerance covers the cut to a whole number in the 0.595 row. A full reading after a
    // single frame also shows that sticks are not ramped as keys are.
    EXPECT_NEAR(input->axis(c.name), c.expected, 2e-3f);
    EXPECT_NEAR(input->axisRaw(c.name), c.expected, 2e-3f);
    // Centres the stick so that the next row does not start with this one still deflected.
    send(padAxis(7, c.axis, 0));
    step();
    EXPECT_EQ(input->axis(c.name), 0.0f);
  }
  send(padAxis(7, SDL_CONTROLLER_AXIS_LEFTX, 32767));
  step();
  // No centring event comes before the removal, so the input itself must drop the last reading of
  // pad 7.
  send(padRemoved(7));
  step();
  EXPECT_EQ(input->axis("Horizontal"), 0.0f) << "an unplugged stick stops counting";
}

TEST_F(InputTest, MouseMotionAndButtonsDriveThePointerAndMouseAxes) {
  // Two motions in one frame add up, 30 + 10 = 40 and -20 - 10 = -30, while the position is simply
  // the later one. The Mouse axes therefore follow the relative fields: the position moved by 110
  // from the origin, not 40.
  send(mouseMotion(100, 200, 30, -20));
  send(mouseMotion(110, 190, 10, -10));
  step();
  EXPECT_EQ(input->pointerPosition(), Vec2(110, 190));
  EXPECT_NEAR(input->axis("Mouse X"), 4.0f, 1e-5f) << "40 px times 0.1";
  EXPECT_NEAR(input->axis("Mouse Y"), 3.0f, 1e-5f) << "moving up is positive";
  EXPECT_FALSE(input->pointerHeld());
  step();
  EXPECT_EQ(input->axis("Mouse X"), 0.0f) << "motion counts for its own frame only";
  EXPECT_EQ(input->pointerPosition(), Vec2(110, 190));

  // The click carries its own position, so the pointer lands on (640, 360) without a motion event
  // before it. The left button shows up twice, as the pointer and as Key::Mouse0.
  send(mouseButton(SDL_BUTTON_LEFT, true, 640, 360));
  step();
  EXPECT_TRUE(input->pointerHeld());
  EXPECT_TRUE(input->pointerPressed());
  EXPECT_TRUE(input->key(Key::Mouse0));
  EXPECT_EQ(input->pointerPosition(), Vec2(640, 360));
  step();
  EXPECT_TRUE(input->pointerHeld());
  EXPECT_FALSE(input->pointerPressed());
  send(mouseButton(SDL_BUTTON_LEFT, false, 650, 360));
  step();
  EXPECT_FALSE(input->pointerHeld());
  EXPECT_TRUE(input->pointerReleased());
  EXPECT_TRUE(input->keyUp(Key::Mouse0));
}

TEST_F(InputTest, OnlyFingersCountAsTouchNotMouseClicks) {
  send(mouseButton(SDL_BUTTON_LEFT, true, 10, 10));
  send(mouseButton(SDL_BUTTON_LEFT, false, 10, 10));
  send(mouseButton(SDL_BUTTON_RIGHT, true, 10, 10));
  step(2);
  EXPECT_FALSE(input->touchSeen()) << "a mouse is no touch screen";

  // SDL's mouse events made from a finger carry the touch id; they count, and land with
  // the next frame as every feed does.
  std::vector<Json> recorded;
  // The recorder is shared by the process and refers to a local vector, so it is taken off again
  // below, before the vector goes out of scope.
  ScriptEvents::setRecorder([&](const Json& e) { recorded.push_back(e); });
  SDL_Event fromFinger = mouseButton(SDL_BUTTON_LEFT, true, 300, 500);
  fromFinger.button.which = SDL_TOUCH_MOUSEID;
  send(fromFinger);
  // Recording ends before the next step, so the line must have been written when the event arrived
  // and not when the frame applied it.
  ScriptEvents::setRecorder(nullptr);
  EXPECT_FALSE(input->touchSeen());
  step();
  EXPECT_TRUE(input->touchSeen());
  EXPECT_TRUE(input->pointerPressed());
  EXPECT_EQ(recorded, std::vector<Json>{Json::parse(R"({"pointer":[300,500],"down":true,"touch":true})")})
      << "a replay of the recording sees the touch too";

  // A finger event alone (SDL's mouse emulation switched off) counts as well.
  makeEngine();
  // makeEngine() has replaced the engine that owned the old input. The new one starts with no
  // touch seen, so the lone finger event has to set the flag itself.
  input = &installInput(engine());
  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  send(finger);
  step();
  EXPECT_TRUE(input->touchSeen());
  EXPECT_FALSE(input->pointerHeld()) << "the press itself comes as the mouse event SDL makes";
}

TEST_F(InputTest, AxisReadsItsStrongestSource) {
  send(keyEvent(SDLK_d, true));
  step(30);
  // The reading with the larger magnitude wins and the sources are not added: 1.0 beats -0.4,
  // where a sum would give 0.6.
  input->setVirtualAxis("Horizontal", -0.4f);
  step();
  EXPECT_EQ(input->axis("Horizontal"), 1.0f);
  input->setVirtualAxis("Horizontal", -1.0f);
  send(keyEvent(SDLK_d, false));
  // In this frame the released key has only ramped down to about 0.95, so the virtual -1.0 is
  // already the stronger source.
  step();
  EXPECT_EQ(input->axis("Horizontal"), -1.0f);
  EXPECT_EQ(input->axisRaw("Horizontal"), -1.0f);
}

TEST_F(InputTest, LosingFocusReleasesHeldKeysAndThePointer) {
  send(keyEvent(SDLK_w, true));
  send(mouseButton(SDL_BUTTON_LEFT, true, 10, 10));
  step();
  // No key-up or mouse-up is sent. The focus event alone has to release what is held, and readers
  // see that as ordinary up edges rather than a silent reset.
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  send(e);
  step();
  EXPECT_FALSE(input->key(Key::W));
  EXPECT_TRUE(input->keyUp(Key::W));
  EXPECT_FALSE(input->pointerHeld());
  EXPECT_TRUE(input->pointerReleased());
}

// Reads the input in its frame step and remembers what it saw.
struct InputProbe : Component {
  std::function<void()> onFrameFn;
  void onFrame() override {
    // Calling an empty std::function throws, so a probe without a callback is simply skipped.
    if (onFrameFn) onFrameFn();
  }
};

TEST_F(InputTest, FeedsFromAnyPhaseApplyAtTheNextFrameForEveryReader) {
  // One probe feeds "Jump" from its frame step; probes before and after it in the frame
  // order must see the same states on the same frames.
  std::vector<std::pair<int64_t, bool>> before, after;
  // Created in this order so that the feeder's frame step falls between the two readers.
  auto* a = world().createObject("Before")->addComponent<InputProbe>();
  auto* feeder = world().createObject("Feeder")->addComponent<InputProbe>();
  auto* b = world().createObject("After")->addComponent<InputProbe>();
  a->onFrameFn = [&] { before.emplace_back(engine().time().frameCount(), input->buttonDown("Jump")); };
  b->onFrameFn = [&] { after.emplace_back(engine().time().frameCount(), input->buttonDown("Jump")); };
  feeder->onFrameFn = [&] {
    // If the feed applied at once, "After" would see the press in frame 3 and "Before" only in
    // frame 4. Held back to the next frame, both see it in frame 4.
    if (engine().time().frameCount() == 3) input->setVirtualButton("Jump", true);
  };
  step(6);
  ASSERT_EQ(before, after);
  int downs = 0;
  for (auto [frame, down] : before)
    if (down) {
      ++downs;
      EXPECT_EQ(frame, 4);
    }
  EXPECT_EQ(downs, 1);
  // The feed was not undone, so the button is still held long after its single down edge.
  EXPECT_TRUE(input->button("Jump"));
}

// A system that feeds the input from its own frame start.
struct FeedingSystem : EngineSystem {
  std::function<void(Engine&)> fn;
  void onFrameBegin(Engine& e) override { fn(e); }
};

TEST_F(InputTest, SystemOrderDoesNotChangeWhenFeedsLand) {
  // Input was installed first; one feeder runs before it (a fresh engine), one after.
  for (bool feederFirst : {false, true}) {
    SCOPED_TRACE(feederFirst ? "feeder before Input" : "feeder after Input");
    // A new engine per pass restarts the frame count, which the 3 and 4 below rely on. The
    // fixture's input belongs to the replaced engine, so the loop works with its own reference.
    makeEngine();
    auto feeder = std::make_unique<FeedingSystem>();
    // Looks the Input up when it runs, because in the first pass the feeder is added before an
    // Input exists.
    feeder->fn = [](Engine& e) {
      if (e.time().frameCount() == 3) {
        e.system<Input>()->setVirtualButton("Jump", true);
        e.system<Input>()->setVirtualAxis("Vertical", 1.0f);
      }
    };
    if (feederFirst) engine().addSystem(std::move(feeder));
    Input& in = installInput(engine());
    if (!feederFirst) engine().addSystem(std::move(feeder));
    std::vector<int64_t> downFrames, axisFrames;
    for (int f = 0; f < 6; ++f) {
      step();
      // Read after step(), so the frame count is that of the frame just run.
      if (in.buttonDown("Jump")) downFrames.push_back(engine().time().frameCount());
      if (in.axis("Vertical") == 1.0f) axisFrames.push_back(engine().time().frameCount());
    }
    EXPECT_EQ(downFrames, std::vector<int64_t>{4});
    // The axis keeps its last fed value in later frames, while the button's down edge lasts for
    // frame 4 alone.
    EXPECT_EQ(axisFrames, (std::vector<int64_t>{4, 5, 6}));
  }
}

TEST_F(InputTest, ReleasingAVirtualButtonLeavesOtherSourcesHolding) {
  input->setVirtualButton("FireBullets", true);
  step();
  EXPECT_TRUE(input->buttonDown("FireBullets"));
  // Withdraws only what the virtual source holds. Here it is the sole source, so the button goes
  // up; with J held further down, the same call changes nothing a reader can see.
  input->releaseVirtualButton("FireBullets");
  step();
  EXPECT_FALSE(input->button("FireBullets"));
  EXPECT_TRUE(input->buttonUp("FireBullets"));

  send(keyEvent(SDLK_j, true));
  input->setVirtualButton("FireBullets", true);
  step();
  input->releaseVirtualButton("FireBullets");
  step();
  EXPECT_TRUE(input->button("FireBullets")) << "the J key still holds it";
  EXPECT_FALSE(input->buttonUp("FireBullets"));
}

TEST_F(InputTest, VirtualOnlyNamesAreCreatedByFeedsAndUnknownNamesLogOnce) {
  EXPECT_FALSE(input->hasAxis("Steer"));
  // The name exists as soon as it is fed, but its value is read only after the next step.
  input->setVirtualAxis("Steer", 0.25f);
  EXPECT_TRUE(input->hasAxis("Steer"));
  input->setVirtualButton("Horn", true);
  step();
  EXPECT_EQ(input->axis("Steer"), 0.25f);
  EXPECT_TRUE(input->button("Horn"));

  // An unknown name reads as 0 or false and the test goes on. The axis() and axisRaw() calls share
  // a single logged error for "Nope".
  EXPECT_EQ(input->axis("Nope"), 0.0f);
  EXPECT_EQ(input->axisRaw("Nope"), 0.0f);
  EXPECT_FALSE(input->buttonDown("Nada"));
  EXPECT_EQ(log->count(LogLevel::Error, "unknown axis \"Nope\""), 1);
  EXPECT_EQ(log->count(LogLevel::Error, "unknown button \"Nada\""), 1);
}

TEST_F(InputTest, DeviceEventsAreRecordedAsReplayableScriptLines) {
  std::vector<Json> recorded;
  ScriptEvents::setRecorder([&](const Json& e) { recorded.push_back(e); });
  send(keyEvent(SDLK_w, true));
  send(keyEvent(SDLK_w, true, /*repeat*/ true));
  send(mouseButton(SDL_BUTTON_LEFT, true, 640, 360));
  send(mouseMotion(650, 355, 10, -5));
  send(padButton(2, SDL_CONTROLLER_BUTTON_B, true));
  send(padAxis(2, SDL_CONTROLLER_AXIS_LEFTX, 32767));
  send(padAxis(2, SDL_CONTROLLER_AXIS_LEFTX, 32767));  // unchanged: not recorded again
  ScriptEvents::setRecorder(nullptr);

  // Lines keep the order of the events. Pad input is stored by virtual name rather than by pad and
  // button, so one press of B, mapped to both "Cancel" and "Transform", gives two lines, and the
  // stick is stored as its processed value 1.0. The key repeat leaves no line.
  const std::vector<Json> expected = {
      Json::parse(R"({"key":"W","down":true})"),
      Json::parse(R"({"pointer":[640,360],"down":true})"),
      Json::parse(R"({"pointer":[650,355]})"),
      Json::parse(R"({"button":"Cancel","down":true})"),
      Json::parse(R"({"button":"Transform","down":true})"),
      Json::parse(R"({"axis":"Horizontal","value":1.0})"),
  };
  EXPECT_EQ(recorded, expected);

  // Every recorded line is accepted by the script handlers.
  for (const Json& e : recorded) {
    // A line's kind is the name of the field it carries. The recorded lines hold just one of the
    // four, so the order of these tests does not matter.
    std::string kind = e.contains("key") ? "key" : e.contains("pointer") ? "pointer" : e.contains("button") ? "button" : "axis";
    const ScriptEvents::Handler* h = ScriptEvents::handler(kind);
    ASSERT_NE(h, nullptr) << kind;
    EXPECT_EQ((*h)(engine(), e), "") << e.dump();
  }
}

}  // namespace
}  // namespace ts
