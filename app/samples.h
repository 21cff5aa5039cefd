#pragma once
// Small components for the engine's demo scenes (data/scenes/CoreDemo.json): a spinner
// and a ticker that shows routines and named calls at work in a plain headless run.

#include "platform/core/core.h"

namespace ts {

// Turns its object about the world's up axis.
class SampleSpinner : public Component {
 public:
  float degreesPerSecond = 90.0f;
  void onFrame() override;
  static void reflect(Reflect<SampleSpinner>& r);
};

// Logs a line every `interval` seconds through a named call, and counts down with a
// routine, so that a headless run's log shows game time passing.
class SampleTicker : public Component {
 public:
  float interval = 1.0f;
  std::string label = "tick";
  int ticks = 0;
  void onStart() override;
  void Tick();
  static void reflect(Reflect<SampleTicker>& r);

 private:
  Routine countdown(int from);
};

// Loads the scene named by a button's constant argument (the start screen's buttons).
class SampleSceneLoader : public Component {
 public:
  void LoadScene(std::string name);
  static void reflect(Reflect<SampleSceneLoader>& r);
};

void registerSampleComponents();

}  // namespace ts
