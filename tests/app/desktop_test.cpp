// The desktop window's habits on a headless engine stepped frame by frame: the window
// state kept in settings.json, where screenshots go, the pause on focus loss and on an
// unplugged gamepad (through the level controller of the flow fixture), and the F3 corner.

#include <SDL.h>

#include <fstream>

#include "app/desktop.h"
#include "app/presentation.h"
#include "tests/flow/flow_fixture.h"

namespace ts::test {
namespace {

namespace fs = std::filesystem;

// A made-up SDL event that goes straight to the handler and not through SDL's queue. The `{}`
// zeroes the remaining fields, the window id among them.
SDL_Event windowEvent(Uint8 which) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = which;
  return e;
}

// ---- Window state ----

class WindowStateTest : public EngineTest {};

// Full round trip: `store` puts the state into the settings, `save` writes the file, `load` reads
// it back and `applyTo` hands it to the renderer's options.
TEST_F(WindowStateTest, KeptPlaceAndSizeComeBackInTheNextRun) {
  WindowState w;
  w.sized = true;
  w.width = 1600;
  w.height = 900;
  w.placed = true;
  w.x = -40;  // a display left of the main one
  w.y = 120;
  w.maximized = true;
  w.store(engine().settings());
  ASSERT_TRUE(engine().settings().save());

  // A second Settings object on the same file stands for the next run, so the values have to come
  // through the disk and not from the engine's own copy.
  Settings again(engine().settings().file());
  const WindowState back = WindowState::load(again);
  EXPECT_TRUE(back.sized);
  EXPECT_EQ(back.width, 1600);
  EXPECT_EQ(back.height, 900);
  EXPECT_TRUE(back.placed);
  EXPECT_EQ(back.x, -40);
  EXPECT_EQ(back.y, 120);
  EXPECT_TRUE(back.maximized);
  RenderOptions r;
  back.applyTo(r);
  EXPECT_EQ(r.width, 1600);
  EXPECT_TRUE(r.placed && r.maximized);
  EXPECT_EQ(log->count(LogLevel::Warning), 0) << log->dump();
}

TEST_F(WindowStateTest, BadValuesWarnByKeyAndKeepTheDefaults) {
  struct Case {
    const char* key;
    // Json lets one table hold numbers and text; the loop picks the setter by the type it finds.
    Json value;
    const char* otherKey;  // the other half of a size or a place, kept good
    Json otherValue;
  } cases[] = {
      {"WindowWidth", 100, "WindowHeight", 700},
      {"WindowHeight", 100000, "WindowWidth", 1000},
      {"WindowWidth", "wide", "WindowHeight", 700},
      {"WindowX", 9000000, "WindowY", 0},
      {"WindowMaximized", 3, nullptr, nullptr},
  };
  // Each case spoils one key. A size or a place counts only as a pair: WindowWidth 100 beside a
  // good WindowHeight 700 still leaves `sized` false and both measures at their defaults.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Settings& s = engine().settings();
    // Without this the keys of the case before would still be there and could warn or complete a
    // pair.
    s.removeAll();
    log->clear();
    if (c.value.is_string()) s.setString(c.key, c.value.get<std::string>());
    else s.setInt(c.key, c.value.get<int>());
    if (c.otherKey) s.setInt(c.otherKey, c.otherValue.get<int>());
    const WindowState w = WindowState::load(s);
    const WindowState def;
    EXPECT_FALSE(w.sized);
    EXPECT_EQ(w.width, def.width);
    EXPECT_EQ(w.height, def.height);
    EXPECT_FALSE(w.placed);
    EXPECT_FALSE(w.maximized);
    // The quotes are part of the search, so the warning must name the whole key.
    EXPECT_TRUE(log->hasWarning(std::string("\"") + c.key + "\"")) << log->dump();
    EXPECT_TRUE(log->hasWarning(s.file().string())) << "names the file";
  }
  // Nothing kept leaves the size the window was asked for.
  engine().settings().removeAll();
  // Neither the defaults nor a stored value: 320 x 200 survives only if `applyTo` leaves the
  // options alone when nothing was kept.
  RenderOptions asked;
  asked.width = 320;
  asked.height = 200;
  WindowState::load(engine().settings()).applyTo(asked);
  EXPECT_EQ(asked.width, 320);
  EXPECT_EQ(asked.height, 200);
  EXPECT_FALSE(asked.placed);
  // Half a place is no place, and says nothing (an older file may have only the size).
  log->clear();
  engine().settings().setInt("WindowX", 10);
  EXPECT_FALSE(WindowState::load(engine().settings()).placed);
  EXPECT_EQ(log->count(LogLevel::Warning), 0);
}

// ---- Where screenshots go ----

TEST(PictureFolderTest, FirstExistingFolderInOrder) {
  const fs::path root = makeTempDir("pictures");
  const fs::path home = root / "home", env = root / "env", xdg = root / "xdg", data = root / "data";
  for (const fs::path& p : {home, env, xdg, data}) fs::create_directories(p);
  struct Case {
    const char* name;
    std::string envDir, userDir;
    bool homePictures;
    fs::path expected;
  } cases[] = {
      {"the environment first", env.string(), xdg.string(), true, env},
      {"a missing environment folder is passed over", (root / "gone").string(), xdg.string(), true, xdg},
      {"xdg-user-dir's answer", "", xdg.string(), true, xdg},
      {"xdg-user-dir naming the home folder means none is set up", "", home.string(), true, home / "Pictures"},
      {"~/Pictures when it exists", "", "", true, home / "Pictures"},
      {"else the user data folder", "", "", false, data},
  };
  // The order tried is the environment's folder, the user-dir answer, Pictures under home, then
  // the data folder. An empty string stands for a source that gave no answer.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    // An earlier case may have made this folder, and the last case reaches the data folder only
    // when it is absent.
    fs::remove_all(home / "Pictures", ec);
    if (c.homePictures) fs::create_directories(home / "Pictures");
    EXPECT_EQ(pictureFolder({c.envDir, c.userDir, home, data}), c.expected);
  }
  fs::remove_all(root);
}

TEST(PictureFolderTest, ScreenshotNamesNeverOverwrite) {
  const fs::path root = makeTempDir("shotnames");
  // One fixed time for all three calls gives them the same stem, so only the numbered suffix can
  // keep the names apart.
  const std::time_t when = 1700000000;
  const fs::path first = screenshotFile(root, when);
  EXPECT_TRUE(first.filename().string().starts_with("titanshift-")) << first;
  EXPECT_EQ(first.extension(), ".png");
  // `screenshotFile` looks at what is on disk, so the file has to exist before the next name is
  // asked for. The temporary stream closes at the end of the statement.
  std::ofstream(first) << "x";
  const fs::path second = screenshotFile(root, when);
  EXPECT_EQ(second.filename().string(), first.stem().string() + "-2.png");
  std::ofstream(second) << "x";
  // With the plain name and "-2" both taken, the count goes on to 3.
  EXPECT_EQ(screenshotFile(root, when).filename().string(), first.stem().string() + "-3.png");
  fs::remove_all(root);
}

TEST(ControllerMappingsTest, FirstFileThereIsLoaded) {
  const fs::path root = makeTempDir("mappings");
  std::ofstream(root / "db.txt") << "# community mappings\n"
                                    "03000000de2800000112000001000000,Test Pad,a:b0,b:b1,x:b2,y:b3,leftx:a0,lefty:a1,platform:Linux,\n";
  // The missing path is passed over; the 1 comes from db.txt, which holds a comment line and one
  // mapping.
  EXPECT_EQ(loadControllerMappings({root / "missing.txt", root / "db.txt"}), 1);
  EXPECT_EQ(loadControllerMappings({root / "missing.txt"}), 0);
  fs::remove_all(root);
}

// ---- Focus, gamepads, F3 and F12 through the engine loop ----

class DesktopHabitsTest : public FlowTest {
 protected:
  // Each test calls this first, since `habits` is null until then. The default RenderOptions give
  // a renderer that makes no picture, which the F12 test below relies on. A failed ASSERT in here
  // leaves only this function, not the test that called it.
  void start() {
    registerAdsComponents();
    installInput(engine());
    installRender(engine(), RenderOptions{});
    installUi(engine());
    installAds(engine());
    habits = &installDesktopHabits(engine());
    ASSERT_TRUE(playLevel(2)) << log->dump();
  }
  DesktopHabits* habits = nullptr;
};

TEST_F(DesktopHabitsTest, FocusLossPausesTimeAndSoundUntilTheFocusComesBack) {
  start();
  step(10);
  // Read right before the event, with no frame in between, so any game time that passes during the
  // pause shows up.
  const double before = engine().time().time();
  habits->handleSdlEvent(engine(), windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  step(30);
  EXPECT_TRUE(habits->focusPaused());
  EXPECT_NEAR(engine().time().time(), before, 1e-6) << "game time stands while the window is away";
  EXPECT_TRUE(Audio::paused());
  EXPECT_FALSE(shown("Canvas/PauseMenu")) << "a focus pause needs no menu";
  habits->handleSdlEvent(engine(), windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));  // a second loss changes nothing
  // One gain ends the pause although two losses came before it: the pause is a state, not a count.
  habits->handleSdlEvent(engine(), windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
  step(30);
  EXPECT_FALSE(habits->focusPaused());
  // More than 0.4 s over 30 frames shows that time really runs again, with slack for the frame in
  // which it resumes.
  EXPECT_GT(engine().time().time(), before + 0.4f);
  EXPECT_EQ(engine().time().timeScale(), 1.0f);
  EXPECT_FALSE(Audio::paused());
}

TEST_F(DesktopHabitsTest, APauseThePlayerChoseOutlastsTheFocus) {
  start();
  step(5);
  controller()->PauseGame();
  controller()->ShowPause();
  step(2);
  habits->handleSdlEvent(engine(), windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  step(5);
  // The level was already paused when the focus went, so its return must not set the time scale
  // back to 1 or let the sound play.
  habits->handleSdlEvent(engine(), windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
  step(5);
  EXPECT_EQ(engine().time().timeScale(), 0.0f);
  EXPECT_TRUE(Audio::paused());
  EXPECT_TRUE(shown("Canvas/PauseMenu"));
}

TEST_F(DesktopHabitsTest, AnUnpluggedGamepadOpensThePauseMenuOnce) {
  start();
  step(5);
  SDL_Event e{};
  e.type = SDL_CONTROLLERDEVICEREMOVED;
  // No gamepad is opened in this test; the removal event alone has to bring up the menu.
  e.cdevice.which = 3;
  habits->handleSdlEvent(engine(), e);
  step(2);
  EXPECT_TRUE(shown("Canvas/PauseMenu"));
  EXPECT_EQ(engine().time().timeScale(), 0.0f);
  EXPECT_TRUE(Audio::paused());
  EXPECT_TRUE(log->hasInfo("gamepad unplugged: the game is paused"));
  // The menu's own Resume brings the level back.
  controller()->ResumeGame();
  controller()->HidePause();
  step(2);
  EXPECT_EQ(engine().time().timeScale(), 1.0f);
  // Once the level has ended an unplugged pad opens nothing over the end panel.
  GameManager::Instance().GameStatus = "Loose";
  controller()->OnLevelCheck(0);
  // Makes sure the level really counts as ended, the condition under which the same event must now
  // do nothing.
  ASSERT_TRUE(controller()->levelEnded());
  habits->handleSdlEvent(engine(), e);
  step(1);
  EXPECT_FALSE(shown("Canvas/PauseMenu"));
}

TEST_F(DesktopHabitsTest, F3SwitchesTheStatisticsCorner) {
  start();
  Input* in = engine().system<Input>();
  Renderer* r = engine().system<Renderer>();
  step(2);
  // The overlay already draws the level's own interface, so the corner is measured against this
  // count and not against zero.
  const int plain = r->stats().overlayTriangles;
  // The first press switches the corner on, the second off again.
  for (bool on : {true, false}) {
    SCOPED_TRACE(on);
    in->setKey(Key::F3, true);
    step(1);
    // The key goes up for a frame so that the next round is a fresh press and not the same one
    // still held.
    in->setKey(Key::F3, false);
    step(1);
    EXPECT_EQ(habits->statsShown(), on);
    if (on) EXPECT_GT(r->stats().overlayTriangles, plain + 20) << "the corner's box and text are drawn";
    else EXPECT_EQ(r->stats().overlayTriangles, plain);
  }
  // The corner is off again by now; its lines can be asked for all the same.
  const std::vector<std::string> lines = habits->statsLines(engine());
  ASSERT_GE(lines.size(), 2u);
  EXPECT_TRUE(lines[0].starts_with("frame ")) << lines[0];
  EXPECT_TRUE(lines[1].starts_with("draw calls ")) << lines[1];
}

TEST_F(DesktopHabitsTest, F12WithoutAPictureSaysSoInsteadOfClaimingAFile) {
  start();
  Input* in = engine().system<Input>();
  in->setKey(Key::F12, true);
  // The request must end in an error and without the "saved" message, because no file was written.
  step(2);
  EXPECT_TRUE(log->hasError("nothing is drawn in this run")) << log->dump();
  EXPECT_FALSE(log->hasInfo("Screenshot saved"));
}

// Does not build on DesktopHabitsTest, whose `start` installs a renderer without a picture; this
// test needs one that draws.
class ScreenshotKeyTest : public FlowTest {};

TEST_F(ScreenshotKeyTest, F12WritesIntoThePicturesFolderWithAToast) {
  registerAdsComponents();
  const fs::path pictures = tmp / "Pictures";
  fs::create_directories(pictures);
  // Sends the screenshot to the test's own folder, as the environment is asked before the other
  // picture folders. It has to be set before F12 is pressed.
  setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
  installInput(engine());
  PresentationOptions p;
  p.screenshot = (tmp / "end.png").string();  // offscreen drawing, as a headless run with --screenshot
  ASSERT_TRUE(installPresentation(engine(), p)) << log->dump();
  installAds(engine());
  installDesktopHabits(engine());
  ASSERT_TRUE(playLevel(2)) << log->dump();
  engine().system<Input>()->setKey(Key::F12, true);
  step(2);
  unsetenv("XDG_PICTURES_DIR");
  std::vector<fs::path> shots;
  for (const auto& f : fs::directory_iterator(pictures)) shots.push_back(f.path());
  // An ASSERT because `shots[0]` is read below; exactly one file also means that one press takes
  // one picture.
  ASSERT_EQ(shots.size(), 1u) << log->dump();
  // A size over 1000 bytes rules out an empty file or a bare header.
  EXPECT_GT(fs::file_size(shots[0]), 1000u);
  EXPECT_TRUE(log->hasInfo("Screenshot saved: " + shots[0].string())) << log->dump();
  // The toast is on the ad layer's overlay with the file's name.
  bool toast = false;
  // Looks through every Text in the world for the whole message. The toast gives the file name
  // only, while the log line above has the full path.
  for (Text* t : world().findAll<Text>())
    if (t->text == "Screenshot saved: " + shots[0].filename().string()) toast = true;
  EXPECT_TRUE(toast);
}

}  // namespace
}  // namespace ts::test
