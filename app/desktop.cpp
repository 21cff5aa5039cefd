/*
 * Keeps the window's placement in the settings, picks the screenshot folder and file name, loads
 * controller mappings, and runs a system that reacts to SDL events and keys. Focus changes and an
 * unplugged gamepad act at once. Moves, size changes and F12 only set flags, which onFrameEnd
 * works off once the frame is done. installDesktopHabits looks up the renderer to decide whether
 * there are window events to listen to, so the renderer has to be in the engine before it is
 * called.
 */
#include "app/desktop.h"

#include <SDL.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "ads/vorn_global.h"
#include "flow/kiv_game_controller.h"
#include "platform/audio/audio.h"
#include "platform/core/core.h"
#include "platform/input/input.h"
#include "platform/render/render.h"
#include "platform/ui/font.h"
#include "platform/ui/graphic.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawnp so that the child
// gets the game's own environment.
extern char** environ;

namespace ts {

namespace fs = std::filesystem;

namespace {

// A whole number kept under `key`; nullopt when absent, with a warning when it is not one.
std::optional<int> wholeNumber(const Settings& s, std::string_view key) {
  if (!s.has(key)) return std::nullopt;
  // INT_MIN stands for "no int here" and is therefore not returned as a value itself.
  const int i = s.getInt(key, INT_MIN);
  if (i != INT_MIN) return i;
  // A whole number kept as a float still counts: 1280.0 gives 1280, while 1280.5 ends in the
  // warning. The 1e9 limit keeps the cast within int, where a larger value would be undefined
  // behaviour.
  const float f = s.getFloat(key, std::nanf(""));
  if (!std::isnan(f) && f == std::floor(f) && std::fabs(f) < 1e9f) return static_cast<int>(f);
  Log::warn("settings \"", s.file().string(), "\": \"", key, "\" is not a whole number; using the default");
  return std::nullopt;
}

void warnRange(const Settings& s, std::string_view key, int v, int lo, int hi) {
  Log::warn("settings \"", s.file().string(), "\": \"", key, "\" is ", v, ", outside ", lo, "..", hi,
            "; using the default");
}

// Real time from a clock that does not jump when the system time is set. Its starting point is
// arbitrary, so only differences between two calls mean something.
double wallSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The level controller of the gameplay scene, when one is running.
Kiv_GameController* levelController(Engine& engine) {
  GameObject* o = engine.world().findWithTag("GameController");
  return o ? o->getComponent<Kiv_GameController>() : nullptr;
}

// What a program prints on its standard output, run directly (no shell); "" when it
// cannot start or fails.
std::string programOutput(const char* program, const char* arg) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // In the child, standard output becomes the pipe's write end, the read end is closed, and error
  // messages go to /dev/null instead of the game's terminal.
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  char* argv[] = {const_cast<char*>(program), const_cast<char*>(arg), nullptr};
  pid_t pid = 0;
  // Searches PATH for the program. The result is an error number, not errno; when it is not 0
  // there is no child, so waitpid must be skipped.
  const int spawned = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent has to drop its own write end before reading: read reports the end only when no
  // write end is open, so the loop below would otherwise wait forever.
  close(pipeFds[1]);
  std::string out;
  if (spawned == 0) {
    // The size test comes before each append, so out can pass the 8192 limit by up to 511 bytes
    // (8191 + 512 = 8703).
    char buf[512];
    ssize_t n = 0;
    while ((n = read(pipeFds[0], buf, sizeof buf)) > 0 && out.size() < 8192) out.append(buf, static_cast<size_t>(n));
  }
  // Closed before the wait: a child that still writes after the limit meets a broken pipe instead
  // of blocking on a full one, which would hang waitpid.
  close(pipeFds[0]);
  if (spawned != 0) return "";
  int status = 0;
  // Also reaps the child, so that no zombie process stays behind.
  waitpid(pid, &status, 0);
  // Output of a child that was killed or returned an error is thrown away whole. Line ends are
  // trimmed below because the caller uses the text as a path.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "";
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

bool isFolder(const fs::path& p) {
  // The error_code overload does not throw on file system errors; a path that cannot be examined
  // counts as no folder.
  std::error_code ec;
  return !p.empty() && fs::is_directory(p, ec);
}

}  // namespace

// ---- Window state ----

WindowState WindowState::load(const Settings& s) {
  WindowState w;
  auto width = wholeNumber(s, "WindowWidth");
  auto height = wholeNumber(s, "WindowHeight");
  // Both numbers or neither: 1280 x 300 warns about the height and drops the width as well,
  // leaving sized false.
  if (width && height) {
    if (*width < kMinWidth || *width > kMaxSide) warnRange(s, "WindowWidth", *width, kMinWidth, kMaxSide);
    else if (*height < kMinHeight || *height > kMaxSide) warnRange(s, "WindowHeight", *height, kMinHeight, kMaxSide);
    else {
      w.sized = true;
      w.width = *width;
      w.height = *height;
    }
  }
  auto x = wholeNumber(s, "WindowX");
  auto y = wholeNumber(s, "WindowY");
  if (x && y) {
    // Places may be negative, as on a monitor left of the main one. wholeNumber does not return
    // INT_MIN, so std::abs cannot overflow.
    if (std::abs(*x) > kMaxPlace) warnRange(s, "WindowX", *x, -kMaxPlace, kMaxPlace);
    else if (std::abs(*y) > kMaxPlace) warnRange(s, "WindowY", *y, -kMaxPlace, kMaxPlace);
    else {
      w.placed = true;
      w.x = *x;
      w.y = *y;
    }
  }
  if (auto m = wholeNumber(s, "WindowMaximized")) {
    if (*m == 0 || *m == 1) w.maximized = *m == 1;
    else warnRange(s, "WindowMaximized", *m, 0, 1);
  }
  return w;
}

// A size or place that was not kept leaves its keys untouched, so defaults are not written as if
// the player had chosen them.
void WindowState::store(Settings& s) const {
  if (sized) {
    s.setInt("WindowWidth", width);
    s.setInt("WindowHeight", height);
  }
  if (placed) {
    s.setInt("WindowX", x);
    s.setInt("WindowY", y);
  }
  s.setInt("WindowMaximized", maximized ? 1 : 0);
}

void WindowState::applyTo(RenderOptions& o) const {
  if (sized) {
    o.width = width;
    o.height = height;
  }
  // x and y are copied even when nothing was kept; placed tells whether they count.
  o.placed = placed;
  o.x = x;
  o.y = y;
  o.maximized = maximized;
}

// ---- Screenshot folder ----

fs::path pictureFolder(const PictureFolderPlaces& p) {
  if (!p.xdgPicturesDir.empty() && isFolder(p.xdgPicturesDir)) return p.xdgPicturesDir;
  if (!p.xdgUserDir.empty() && isFolder(p.xdgUserDir)) {
    std::error_code ec;
    // Compares the folders themselves, not their spelling, so a trailing slash or a symbolic link
    // to the home folder is still recognised as home.
    const bool isHome = !p.home.empty() && fs::equivalent(p.xdgUserDir, p.home, ec);
    if (!isHome) return p.xdgUserDir;
  }
  if (!p.home.empty() && isFolder(p.home / "Pictures")) return p.home / "Pictures";
  // The last resort is returned without checking that it exists.
  return p.dataDir;
}

PictureFolderPlaces pictureFolderPlaces(const Engine& engine) {
  PictureFolderPlaces p;
  if (const char* v = std::getenv("XDG_PICTURES_DIR"); v && *v) p.xdgPicturesDir = v;
  if (const char* v = std::getenv("HOME"); v && *v) p.home = v;
  // The program is started only when the variable is unset. The call waits for it to finish.
  if (p.xdgPicturesDir.empty()) p.xdgUserDir = programOutput("xdg-user-dir", "PICTURES");
  p.dataDir = engine.dataDir();
  return p;
}

fs::path screenshotFile(const fs::path& folder, std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = std::string("titanshift-") + stamp;
  std::error_code ec;
  fs::path file = folder / (base + ".png");
  // The stamp counts whole seconds, so a second picture within the same second gets "-2" and a
  // third "-3".
  for (int n = 2; fs::exists(file, ec); ++n) file = folder / (base + "-" + std::to_string(n) + ".png");
  return file;
}

// ---- Controller mappings ----

int loadControllerMappings(const std::vector<fs::path>& files) {
  for (const fs::path& f : files) {
    std::error_code ec;
    if (!fs::is_regular_file(f, ec)) continue;
    const int n = SDL_GameControllerAddMappingsFromFile(f.string().c_str());
    if (n < 0) {
      Log::warn("Input: the controller mappings \"", f.string(), "\" could not be read: ", SDL_GetError());
      // The first file that exists decides, even when it cannot be read; later ones are not tried.
      return 0;
    }
    Log::info("Input: ", n, " controller mappings from \"", f.string(), "\"");
    return n;
  }
  return 0;
}

std::vector<fs::path> controllerMappingFiles(const Engine& engine) {
  // Order is priority: as only one file is loaded, the player's own replaces the shared ones
  // instead of adding to them.
  return {engine.dataDir() / "gamecontrollerdb.txt", "/usr/share/sdl-jstest/gamecontrollerdb.txt",
          "/usr/share/games/gamecontrollerdb/gamecontrollerdb.txt"};
}

// ---- The habits ----

void DesktopHabits::handleSdlEvent(Engine& engine, const SDL_Event& e) {
  switch (e.type) {
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST: focusLost(engine); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: focusGained(engine); break;
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        // Dragging sends many of these events; the flag lets keepWindowState handle them once, at
        // the end of the frame.
        case SDL_WINDOWEVENT_RESTORED: placementChanged_ = true; break;
        default: break;
      }
      return;
    case SDL_CONTROLLERDEVICEREMOVED: padRemoved(engine); return;
    default: return;
  }
}

void DesktopHabits::focusLost(Engine& engine) {
  // A second loss without a gain between would save the paused state (scale 0, sound off) as the
  // one to go back to, and the game would stay frozen.
  if (focusPaused_) return;
  focusPaused_ = true;
  savedTimeScale_ = engine.time().timeScale();
  savedAudioPaused_ = Audio::paused();
  engine.time().setTimeScale(0.0f);
  Audio::setPaused(true);
  Log::info("window lost the focus: the game is paused");
}

void DesktopHabits::focusGained(Engine& engine) {
  if (!focusPaused_) return;
  // Cleared before the pause menu check, so the next loss of focus saves the state afresh even
  // when this call returns early with time and sound still paused.
  focusPaused_ = false;
  // A pause the player chose (or that a gamepad's unplugging opened) stays until the pause
  // menu's Resume.
  if (Kiv_GameController* gc = levelController(engine); gc && gc->pauseMenuShown()) {
    Log::info("window has the focus again: the pause menu stays");
    return;
  }
  engine.time().setTimeScale(savedTimeScale_);
  Audio::setPaused(savedAudioPaused_);
  Log::info("window has the focus again: the game goes on");
}

void DesktopHabits::padRemoved(Engine& engine) {
  // Null outside a level, where unplugging does nothing.
  Kiv_GameController* gc = levelController(engine);
  if (gc && gc->PauseFromDevice()) Log::info("gamepad unplugged: the game is paused");
}

void DesktopHabits::onFrameBegin(Engine& engine) {
  // The corner goes on top of everything: the user interface adds its overlay in its own
  // first frame step, which runs before this one.
  if (!overlayAttached_) {
    overlayAttached_ = true;
    // Added once and kept: drawStats itself returns at once while the corner is hidden. The lambda
    // refers to this object and the engine, so both must outlive the overlay.
    addOverlay(engine, [&engine, this](Draw2D& d) { drawStats(engine, d); });
  }
  const double now = wallSeconds();
  if (lastFrameClock_ >= 0.0) {
    const double dt = now - lastFrameClock_;
    // The first interval is taken whole, later ones weigh a tenth: an average of 16 ms followed by
    // a 26 ms frame becomes 14.4 + 2.6 = 17 ms.
    frameSeconds_ = frameSeconds_ <= 0.0 ? dt : frameSeconds_ * 0.9 + dt * 0.1;
  }
  lastFrameClock_ = now;
  Input* in = engine.system<Input>();
  if (!in) return;
  if (in->keyDown(Key::F3)) statsShown_ = !statsShown_;
  if (in->keyDown(Key::F12)) screenshotDue_ = true;
}

void DesktopHabits::onFrameEnd(Engine& engine) {
  if (screenshotDue_) {
    // At the end of the frame, so the picture shows the frame the key was pressed in.
    screenshotDue_ = false;
    saveScreenshot(engine);
  }
  if (windowed_) keepWindowState(engine);
}

void DesktopHabits::keepWindowState(Engine& engine) {
  Renderer* r = engine.system<Renderer>();
  if (!r) return;
  const int fullscreen = r->fullscreen() ? 1 : 0;
  // The first reading is only remembered, so the mode the run started in is not written, just a
  // later switch.
  if (lastFullscreen_ >= 0 && fullscreen != lastFullscreen_) engine.settings().setInt("Fullscreen", fullscreen);
  lastFullscreen_ = fullscreen;
  if (!placementChanged_) return;
  // Cleared before the fullscreen check, so changes that arrive during fullscreen are dropped and
  // not stored afterwards.
  placementChanged_ = false;
  int x = 0, y = 0, w = 0, h = 0;
  bool maximized = false;
  // A fullscreen window's size is the display's: the window keeps the size it had.
  if (fullscreen || !r->windowPlacement(x, y, w, h, maximized)) return;
  // Starts from what is stored: while maximised only that flag changes, and the last normal size
  // and place survive.
  WindowState state = WindowState::load(engine.settings());
  state.maximized = maximized;
  if (!maximized) {
    state.sized = true;
    // Clamped to the range load accepts: a window 500 wide is kept as 640, whereas 500 would be
    // refused on the next start.
    state.width = std::clamp(w, WindowState::kMinWidth, WindowState::kMaxSide);
    state.height = std::clamp(h, WindowState::kMinHeight, WindowState::kMaxSide);
    state.placed = true;
    state.x = x;
    state.y = y;
  }
  state.store(engine.settings());
}

std::optional<fs::path> DesktopHabits::saveScreenshot(Engine& engine) {
  Renderer* r = engine.system<Renderer>();
  // Worked out before the renderer check so that the error line can name the file.
  const fs::path folder = pictureFolder(pictureFolderPlaces(engine));
  const fs::path file = screenshotFile(folder, std::time(nullptr));
  if (!r || !r->hasGl()) {
    Log::error("screenshot \"", file.string(), "\": nothing is drawn in this run (no window)");
    VornGlobal::ShowToast("Screenshot failed");
    return std::nullopt;
  }
  if (!r->captureToPng(engine, file.string())) {
    VornGlobal::ShowToast("Screenshot failed");
    return std::nullopt;
  }
  Log::info("Screenshot saved: ", file.string());
  // Shown after the capture, so this toast is not in its own picture. It gives the bare file name;
  // the log has the full path.
  VornGlobal::ShowToast("Screenshot saved: " + file.filename().string());
  return file;
}

std::vector<std::string> DesktopHabits::statsLines(Engine& engine) const {
  char line[128];
  std::vector<std::string> out;
  const double ms = frameSeconds_ * 1000.0;
  // frameSeconds_ is 0 until two frames have begun; the test then shows 0 fps instead of dividing
  // by zero.
  std::snprintf(line, sizeof line, "frame %.2f ms (%.0f fps)", ms, ms > 0.0 ? 1000.0 / ms : 0.0);
  out.emplace_back(line);
  if (Renderer* r = engine.system<Renderer>()) {
    const RenderStats& s = r->stats();
    const int total = s.drawCalls + s.shadowDrawCalls + s.depthDrawCalls + s.overlayDrawCalls;
    std::snprintf(line, sizeof line, "draw calls %d", total);
    out.emplace_back(line);
    std::snprintf(line, sizeof line, "scene %d  shadows %d  depth %d  2D %d", s.drawCalls, s.shadowDrawCalls,
                  s.depthDrawCalls, s.overlayDrawCalls);
    out.emplace_back(line);
    std::snprintf(line, sizeof line, "triangles %d", s.triangles + s.shadowTriangles + s.depthTriangles);
    out.emplace_back(line);
  }
  return out;
}

void DesktopHabits::drawStats(Engine& engine, Draw2D& d) {
  if (!statsShown_) return;
  const Vec2 screen = Screen::size(engine);
  // Sizes below are for a screen 720 high: 1440 gives a scale of 2, and smaller screens stay at 1
  // to keep the text readable.
  const float scale = std::max(1.0f, screen.y / 720.0f);
  TextStyle style;
  style.size = 18.0f;
  style.wrap = false;
  const std::vector<std::string> lines = statsLines(engine);
  const float lineH = 24.0f * scale;
  // x, y, width, height. The height is 24 per line plus 6 of margin above and below: four lines
  // give 108, or 216 at scale 2.
  const Vec4 box(8.0f * scale, 8.0f * scale, 330.0f * scale, (12.0f + lineH / scale * static_cast<float>(lines.size())) * scale);
  d.drawQuad(box, Color(0.05f, 0.06f, 0.09f, 0.78f));
  for (size_t i = 0; i < lines.size(); ++i) {
    const Vec4 rect(box.x + 10.0f * scale, box.y + 6.0f * scale + lineH * static_cast<float>(i), box.z - 20.0f * scale, lineH);
    drawText(d, lines[i], style, rect, i == 0 ? Color(1.0f, 0.85f, 0.3f, 1.0f) : Color(0.92f, 0.95f, 1.0f, 1.0f), scale);
  }
}

DesktopHabits& installDesktopHabits(Engine& engine) {
  // A repeated call returns the existing system, so the listener is not added twice and events are
  // not handled double.
  if (DesktopHabits* h = engine.system<DesktopHabits>()) return *h;
  Renderer* r = engine.system<Renderer>();
  const bool windowed = r && r->backend() == RenderBackendKind::Window;
  DesktopHabits& habits = engine.addSystem(std::make_unique<DesktopHabits>(windowed));
  if (windowed) {
    // The engine owns habits, and the listener keeps only a reference to it.
    addSdlEventListener(engine, [&engine, &habits](const SDL_Event& e) { habits.handleSdlEvent(engine, e); });
    loadControllerMappings(controllerMappingFiles(engine));
  }
  return habits;
}

}  // namespace ts
