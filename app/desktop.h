#pragma once
// The habits of a desktop game's window, on top of the presentation:
//   - the window's size, place and maximised state kept across runs (settings keys
//     "WindowWidth", "WindowHeight", "WindowX", "WindowY", "WindowMaximized"), and the
//     fullscreen switch of Alt+Enter or F11 kept as "Fullscreen";
//   - the window losing the focus pauses the game and its sound; getting it back resumes
//     them, unless the player paused (the pause menu is up);
//   - F12 saves a screenshot into the pictures folder, with a toast "Screenshot saved: <file>";
//   - F3 shows or hides the frame time and the draw calls in a corner;
//   - a gamepad unplugged during a level opens the pause menu (one plugged in is picked up
//     by the input system); controller mappings from a mappings file when one is there.
// Headless runs keep the keys (input scripts press F3 and F12); the window's habits need
// a window.

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/engine.h"

union SDL_Event;

namespace ts {

class Draw2D;
class Settings;
struct RenderOptions;

struct WindowState {
  static constexpr int kMinWidth = 640;
  static constexpr int kMinHeight = 360;
  static constexpr int kMaxSide = 16384;
  static constexpr int kMaxPlace = 65536;  // |x|, |y| beyond this are no real place

  bool sized = false;   // width, height were kept; else the window opens at the size asked for
  int width = 1280;
  int height = 720;
  bool placed = false;  // x, y were kept; else the window is centred
  int x = 0;
  int y = 0;
  bool maximized = false;

  // Reads the keys; a value of the wrong kind or out of range is a warning naming the file
  // and the key, and the default is used (a size or a place goes whole: both numbers).
  static WindowState load(const Settings& settings);
  void store(Settings& settings) const;
  // Into the renderer's options for the window about to open (only what was kept).
  void applyTo(RenderOptions& options) const;
};

// Where F12 screenshots go, in this order: $XDG_PICTURES_DIR, the folder
// `xdg-user-dir PICTURES` names (not when it is only the home folder, which is what it
// says when no pictures folder is set up), ~/Pictures, then the user data folder. A
// candidate counts when it is an existing folder.
struct PictureFolderPlaces {
  std::string xdgPicturesDir;  // the environment variable; "" unset
  std::string xdgUserDir;      // what `xdg-user-dir PICTURES` printed; "" none
  std::filesystem::path home;  // $HOME; "" unset
  std::filesystem::path dataDir;
};
std::filesystem::path pictureFolder(const PictureFolderPlaces& places);
// The places of this run (runs `xdg-user-dir PICTURES` directly, without a shell).
PictureFolderPlaces pictureFolderPlaces(const Engine& engine);
// A file in `folder` that does not exist yet: "titanshift-YYYYMMDD-HHMMSS.png" (local time),
// with "-2", "-3", ... before the extension when that is taken.
std::filesystem::path screenshotFile(const std::filesystem::path& folder, std::time_t when);

// Adds mappings from the first of `files` that exists; how many were added (0 when none
// was there or it could not be read, with a warning for the latter).
int loadControllerMappings(const std::vector<std::filesystem::path>& files);
// The player's own file in the user data folder, then the community file Debian's
// packages may bring.
std::vector<std::filesystem::path> controllerMappingFiles(const Engine& engine);

class DesktopHabits : public EngineSystem {
 public:
  explicit DesktopHabits(bool windowed) : windowed_(windowed) {}

  // Every SDL event of the window (the presentation's listener hands them on).
  void handleSdlEvent(Engine& engine, const SDL_Event& e);
  void onFrameBegin(Engine& engine) override;
  void onFrameEnd(Engine& engine) override;

  bool statsShown() const { return statsShown_; }
  void setStatsShown(bool on) { statsShown_ = on; }
  // The game stands paused because the window lost the focus.
  bool focusPaused() const { return focusPaused_; }
  // The F3 corner: frame time and draw calls.
  void drawStats(Engine& engine, Draw2D& d);
  // Saves a screenshot of the current frame into the pictures folder, with a toast; the
  // file written, or nullopt (an error line and a toast) when it failed.
  std::optional<std::filesystem::path> saveScreenshot(Engine& engine);
  // The text of the F3 corner, one line each.
  std::vector<std::string> statsLines(Engine& engine) const;

 private:
  void focusLost(Engine& engine);
  void focusGained(Engine& engine);
  void padRemoved(Engine& engine);
  void keepWindowState(Engine& engine);

  bool windowed_;
  bool overlayAttached_ = false;
  bool statsShown_ = false;
  bool focusPaused_ = false;
  float savedTimeScale_ = 1.0f;
  bool savedAudioPaused_ = false;
  bool screenshotDue_ = false;
  bool placementChanged_ = false;
  int lastFullscreen_ = -1;  // -1: not read yet
  double frameSeconds_ = 0.0;  // smoothed wall-clock time between frames
  double lastFrameClock_ = -1.0;
};

// Adds the habits after the presentation: the system, its window listener, the F3 corner,
// and the controller mappings (windowed runs).
DesktopHabits& installDesktopHabits(Engine& engine);

}  // namespace ts
