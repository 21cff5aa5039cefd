#pragma once
// The presentation side of a run: window or offscreen renderer, input devices, audio, UI.
// Headless runs get the null backends; the game code is the same either way.

#include <string>

namespace ts {

class Engine;

struct PresentationOptions {
  bool headless = true;
  std::string screenshot;  // PNG of the last frame, when not empty
  int width = 1280;
  int height = 720;
};

// Adds the presentation systems to the engine. False (with an error line) when a needed
// backend cannot start.
bool installPresentation(Engine& engine, const PresentationOptions& options);
// Windowed runs, before anything starts: whether a window can be shown here. False with
// `why` set when SDL's video cannot start or only finds a driver that shows nothing.
bool windowPossible(std::string& why);
// Windowed runs: sleeps until the next frame is due (the target frame rate, else a floor
// near the display's refresh rate that vertical sync normally stays ahead of; 20 frames a
// second while minimised) and tells whether the window is still open. Headless: always true.
bool presentationKeepRunning(Engine& engine);
// Writes the last rendered frame as a PNG. False (with an error line) on failure.
bool writeScreenshot(Engine& engine, const std::string& file);

}  // namespace ts
