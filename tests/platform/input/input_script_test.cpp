// Input-script events ("axis", "button", "key", "pointer") and the project's input map.

#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/core.h"
#include "platform/input/input.h"
#include "tests/support/test_engine.h"

namespace ts {
namespace {

// Drives Input by JSON event lines and checks what a game would then read, and also how an
// InputMap is built from project JSON. A handler or checker returns an empty string on success and
// otherwise the error text. The fixture tests pass lines straight to the handlers, step the engine
// and only then read axes, buttons, keys and pointer through the shared `input`. The InputMapTest
// cases need no engine: they parse a map, then compare its bindings and the warnings a LogCapture
// collected.
class InputScriptTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    input = &installInput(engine());
  }
  // An unregistered kind gives a non-empty text instead of a null dereference, so it fails both
  // the tests that expect "" and those that search for a particular error.
  std::string run(const char* kind, const char* line) {
    const ScriptEvents::Handler* h = ScriptEvents::handler(kind);
    if (!h) return "no handler";
    return (*h)(engine(), Json::parse(line));
  }
  Input* input = nullptr;
};

TEST_F(InputScriptTest, ValidEventsFeedTheInputFromTheNextFrame) {
  EXPECT_EQ(run("axis", R"({"t":1.0,"axis":"Vertical","value":1})"), "");
  EXPECT_EQ(run("button", R"({"t":1.2,"button":"Jump","down":true})"), "");
  EXPECT_EQ(run("key", R"({"t":2,"key":"Escape","down":true})"), "");
  EXPECT_EQ(run("pointer", R"({"t":2.5,"pointer":[640,360],"down":true})"), "");
  // The lines carry times from 1.0 to 2.5, yet one step shows them all: the handlers are called
  // directly here, so "t" delays nothing.
  step();
  EXPECT_EQ(input->axis("Vertical"), 1.0f) << "script axes are not smoothed";
  EXPECT_TRUE(input->buttonDown("Jump"));
  EXPECT_TRUE(input->keyDown(Key::Escape));
  EXPECT_TRUE(input->buttonDown("Cancel")) << "a scripted key feeds its buttons too";
  EXPECT_TRUE(input->pointerPressed());
  EXPECT_EQ(input->pointerPosition(), Vec2(640, 360));

  // A move without "down" keeps the pointer held and counts as mouse motion.
  EXPECT_EQ(run("pointer", R"({"t":2.6,"pointer":[660,350]})"), "");
  EXPECT_EQ(run("button", R"({"t":3,"button":"Jump","down":false})"), "");
  EXPECT_EQ(run("axis", R"({"t":3,"axis":"Vertical","value":0})"), "");
  step();
  EXPECT_TRUE(input->pointerHeld());
  // The pointer went from (640, 360) to (660, 350). At 0.1 per pixel that is 20 * 0.1 = 2 to the
  // right and, as screen y runs down, 10 * 0.1 = 1 upwards.
  EXPECT_NEAR(input->axis("Mouse X"), 2.0f, 1e-5f);
  EXPECT_NEAR(input->axis("Mouse Y"), 1.0f, 1e-5f);
  EXPECT_TRUE(input->buttonUp("Jump"));
  EXPECT_EQ(input->axis("Vertical"), 0.0f);
}

TEST_F(InputScriptTest, PointerLinesCountAsTouchOnlyWhenTheySaySo) {
  // The first line leaves "touch" out and the second sets it to false, so both ways of not being a
  // touch are covered before touchSeen() is read.
  EXPECT_EQ(run("pointer", R"({"t":1,"pointer":[640,360],"down":true})"), "");
  EXPECT_EQ(run("pointer", R"({"t":1,"pointer":[640,360],"down":false,"touch":false})"), "");
  step(2);
  EXPECT_FALSE(input->touchSeen());
  EXPECT_EQ(run("pointer", R"({"t":2,"pointer":[300,500],"down":true,"touch":true})"), "");
  step();
  EXPECT_TRUE(input->touchSeen());
  EXPECT_TRUE(input->pointerPressed());
}

TEST_F(InputScriptTest, BadEventsReturnClearErrorsAndChangeNothing) {
  struct Case {
    const char* kind;
    const char* line;
    const char* error;  // part of the expected text
  };
  // The expected lists of names are cut off after their first two entries, so names added at the
  // end don't break these cases, but a change in the order of the first two does. Numbers don't
  // pass for booleans: "down":1 is refused.
  const Case cases[] = {
      {"axis", R"({"t":1,"axis":"Sideways","value":1})", "unknown axis \"Sideways\" (axes: Horizontal, Vertical"},
      {"axis", R"({"t":1,"axis":"Vertical","value":"up"})", "needs \"value\": a number, got \"up\""},
      {"axis", R"({"t":1,"axis":"Vertical"})", "needs \"value\""},
      {"axis", R"({"t":1,"axis":3,"value":1})", "needs \"axis\""},
      {"button", R"({"t":1,"button":"Fly","down":true})", "unknown button \"Fly\" (buttons: Jump, Special"},
      {"button", R"({"t":1,"button":"Jump"})", "needs \"down\": true or false"},
      {"button", R"({"t":1,"button":"Jump","down":1})", "\"down\" must be true or false, got 1"},
      {"key", R"({"t":2,"key":"Esc","down":true})", "unknown key \"Esc\" (keys: A, B"},
      {"key", R"({"t":2,"key":"Escape","down":"yes"})", "\"down\" must be true or false"},
      {"pointer", R"({"t":2,"pointer":[640]})", "needs \"pointer\": [x, y] in pixels, got [640]"},
      {"pointer", R"({"t":2,"pointer":["a","b"]})", "needs \"pointer\": [x, y]"},
      {"pointer", R"({"t":2,"pointer":[1,2],"down":"no"})", "\"down\" must be true or false"},
      {"pointer", R"({"t":2,"pointer":[1,2],"down":true,"touch":1})", "\"touch\" must be true or false, got 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string err = run(c.kind, c.line);
    // A bad line that was accepted fails here too, because an empty err contains none of the
    // fragments.
    EXPECT_NE(err.find(c.error), std::string::npos) << err;
  }
  // State reaches the readers on a step, so without this one the checks below would pass even if a
  // bad line had left something behind.
  step();
  EXPECT_EQ(input->axis("Vertical"), 0.0f);
  EXPECT_FALSE(input->button("Jump"));
  EXPECT_FALSE(input->key(Key::Escape));
  EXPECT_FALSE(input->pointerHeld());
  // Two of the pointer cases have a good position, [1,2], next to a bad "down" or "touch". The
  // position has to stay at (0, 0), so a line must be checked whole before any of it is applied.
  EXPECT_EQ(input->pointerPosition(), Vec2(0, 0));
}

TEST_F(InputScriptTest, CheckersRefuseNamesTheProjectDoesNotKnowBeforeTheRun) {
  struct Case {
    const char* kind;
    const char* line;
    const char* error;  // "" when the line passes, else part of the expected text
  };
  // Names are matched with their case: "Vertical" passes and "vertical" doesn't.
  const Case cases[] = {
      {"axis", R"({"t":1,"axis":"Vertical","value":1})", ""},
      {"axis", R"({"t":1,"axis":"Mouse X","value":1})", ""},
      {"axis", R"({"t":1,"axis":"Sideways","value":1})", "unknown axis \"Sideways\" (axes: Horizontal, Vertical"},
      {"axis", R"({"t":1,"axis":"vertical","value":1})", "unknown axis \"vertical\""},
      {"button", R"({"t":1,"button":"Jump","down":true})", ""},
      {"button", R"({"t":1,"button":"Fly","down":true})", "unknown button \"Fly\" (buttons: Jump, Special"},
      {"key", R"({"t":1,"key":"LeftShift","down":true})", ""},
      {"key", R"({"t":1,"key":"Shift","down":true})", "unknown key \"Shift\" (keys: A, B"},
      {"click", R"({"t":1,"click":"Canvas/Nowhere"})", ""},  // objects come and go during the run
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string err = ScriptEvents::check(engine(), c.kind, Json::parse(c.line));
    // The empty text needs its own branch, since find("") succeeds at position 0 of any string and
    // would let every error through.
    if (*c.error == 0) EXPECT_EQ(err, "");
    else EXPECT_NE(err.find(c.error), std::string::npos) << err;
  }
  // A name that only a scene's widget makes at run time is not one of the project's: the
  // handler takes it then, the check before the run does not.
  input->setVirtualAxis("Steer", 0.5f);
  step();
  EXPECT_EQ(run("axis", R"({"t":1,"axis":"Steer","value":1})"), "");
  // This is the same line the handler has just accepted, so only the lookup of the name can make
  // the results differ.
  EXPECT_NE(ScriptEvents::check(engine(), "axis", Json::parse(R"({"t":1,"axis":"Steer","value":1})")).find("unknown axis"),
            std::string::npos);
}

TEST_F(InputScriptTest, HandlersWithoutAnInputSystemReportIt) {
  // `input` was set for the engine made in SetUp, so this test goes through run() and engine() and
  // leaves that pointer alone.
  makeEngine();  // a fresh engine with no Input installed
  for (const char* kind : {"axis", "button", "key", "pointer"}) {
    // The line has none of the fields its kind needs, so the missing system must be reported ahead
    // of any missing field.
    std::string err = run(kind, R"({"t":0})");
    EXPECT_NE(err.find("no input system"), std::string::npos) << kind << ": " << err;
  }
}

TEST(InputMapTest, TheProjectMapLoadsCleanlyWithEveryVirtualName) {
  // Must exist before the map is parsed, or the warnings counted below would be missed.
  LogCapture log;
  Project project;
  ASSERT_TRUE(project.load(defaultDataRoot() / "project.json"));
  InputMap map = InputMap::fromJson(project.section("input"), "project.json");
  EXPECT_EQ(log.count(LogLevel::Warning), 0) << log.dump();
  for (const char* a : {"Horizontal", "Vertical", "Mouse X", "Mouse Y"}) EXPECT_NE(map.axis(a), nullptr) << a;
  for (const char* b : {"Jump", "Special", "FireBullets", "Fire2", "Submit", "Cancel", "Transform", "Swap", "Giant", "Aim"})
    EXPECT_NE(map.button(b), nullptr) << b;
  // The hero's buttons: the key first (the HUD's hint shows it), and the pad buttons of the
  // form buttons free of the other game buttons.
  struct Case {
    const char* button;
    Key key;
    int pad;
  } cases[] = {{"Jump", Key::Space, SDL_CONTROLLER_BUTTON_A},          {"FireBullets", Key::J, SDL_CONTROLLER_BUTTON_X},
               {"Special", Key::F, SDL_CONTROLLER_BUTTON_Y},           {"Transform", Key::T, SDL_CONTROLLER_BUTTON_B},
               {"Swap", Key::Tab, SDL_CONTROLLER_BUTTON_LEFTSHOULDER}, {"Giant", Key::G, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
               {"Aim", Key::R, SDL_CONTROLLER_BUTTON_RIGHTSTICK}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    const ButtonBinding* b = map.button(c.button);
    ASSERT_NE(b, nullptr);
    // Stops the test before front() is called on an empty list, which is undefined behaviour.
    ASSERT_FALSE(b->keys.empty());
    EXPECT_EQ(b->keys.front(), c.key);
    // The whole list is compared, so a second pad button on one of these fails, while extra keys
    // after the first are allowed.
    EXPECT_EQ(b->gamepadButtons, std::vector<int>{c.pad});
  }
  // The three pad buttons ruled out are those of Swap, Giant and Transform in the table above; a
  // change there has to be repeated here.
  for (const char* other : {"Fire2", "Submit", "Aim"}) {
    for (int pad : map.button(other)->gamepadButtons)
      EXPECT_TRUE(pad != SDL_CONTROLLER_BUTTON_LEFTSHOULDER && pad != SDL_CONTROLLER_BUTTON_RIGHTSHOULDER && pad != SDL_CONTROLLER_BUTTON_B)
          << other << " shares a pad button with a form button";
  }
}

TEST(InputMapTest, BadDesignerEntriesWarnByFileEntryAndFieldAndFallBack) {
  LogCapture log;
  // Keeps the expected warnings off the console while the capture still receives them. The setting
  // outlives this test, so it is switched back on right after parsing.
  Log::setConsole(false);
  Json section = Json::parse(R"({
    "axes": {
      "Horizontal": {"negative": ["A", "Lefty"], "sensitivity": "fast", "gamepad": "leftz", "wobble": 1},
      "Throttle": {"positive": ["R"], "gravity": 0}
    },
    "buttons": {
      "Jump": {"keys": "Space", "gamepad": ["a", "zz"]},
      "Broken": 5
    }
  })");
  InputMap map = InputMap::fromJson(section, "my_project.json");
  Log::setConsole(true);
  struct Warning {
    const char* text;
  };
  const Warning expected[] = {
      {"\"my_project.json\": axes \"Horizontal\" field \"negative\": unknown key \"Lefty\""},
      {"axes \"Horizontal\" field \"sensitivity\": expected a number; keeping 3"},
      {"axes \"Horizontal\" field \"gamepad\": unknown gamepad axis \"leftz\""},
      {"axes \"Horizontal\" field \"wobble\": unknown field ignored"},
      {"buttons \"Jump\" field \"keys\": expected a list of key names"},
      {"buttons \"Jump\" field \"gamepad\": unknown gamepad button \"zz\""},
      {"buttons \"Broken\" must be an object"},
  };
  for (const auto& w : expected) EXPECT_TRUE(log.hasWarning(w.text)) << w.text << "\n" << log.dump();

  const AxisBinding* h = map.axis("Horizontal");
  ASSERT_NE(h, nullptr);
  // An unknown key drops only itself: ["A", "Lefty"] becomes {A}, not the built-in list.
  EXPECT_EQ(h->negative, std::vector<Key>{Key::A});
  EXPECT_EQ(h->positive, (std::vector<Key>{Key::D, Key::RightArrow})) << "fields not given keep the built-in value";
  EXPECT_EQ(h->sensitivity, 3.0f);
  EXPECT_GE(h->gamepadAxis, 0);
  const ButtonBinding* jump = map.button("Jump");
  ASSERT_NE(jump, nullptr);
  // This Space is the built-in binding, as the plain string was refused for not being a list.
  EXPECT_EQ(jump->keys, std::vector<Key>{Key::Space});
  // "a" is kept and "zz" dropped, which leaves one.
  EXPECT_EQ(jump->gamepadButtons.size(), 1u);
  EXPECT_EQ(map.button("Broken"), nullptr);
  // A name without a built-in entry creates a new axis, and its gravity of 0 is a valid value.
  ASSERT_NE(map.axis("Throttle"), nullptr);
}

// Installs no Input of its own, so that the test can add one built from its own map.
class InputCustomMapTest : public test::EngineTest {};

TEST_F(InputCustomMapTest, ANewAxisFromTheMapReadsItsKeys) {
  InputMap map = InputMap::fromJson(Json::parse(R"({"axes": {"Throttle": {"positive": ["R"], "sensitivity": 0, "gravity": 0}}})"),
                                    "test");
  Input& in = engine().addSystem(std::make_unique<Input>(map));
  in.setKey(Key::R, true);
  step();
  EXPECT_EQ(in.axis("Throttle"), 1.0f) << "sensitivity 0 means at once";
  in.setKey(Key::R, false);
  step();
  // Gravity 0 works like sensitivity 0: the axis is back at rest within one step, not stuck at 1.
  EXPECT_EQ(in.axis("Throttle"), 0.0f);
}

}  // namespace
}  // namespace ts
