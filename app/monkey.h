#pragma once
// The monkey (--monkey SEED): random but valid input for long unattended runs. Every few
// frames it presses or releases a virtual button, sets an axis, taps a key of the input map
// (and the menu keys), drags the pointer across the screen, or taps one of the buttons on
// screen that the pointer reaches now (menu buttons, the HUD's on-screen controls). It
// goes through the input-script handlers, the same paths a replayed script or the player's
// devices take. It never clicks a button that quits the game (nor the main menu's developer
// corner, whose sample scenes lead nowhere back; keyboard navigation may still reach them,
// and then it loads the menus again after a few seconds), so a run goes on until --seconds,
// --frames or Ctrl-C. The same seed gives the same presses.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace ts {

class Monkey : public EngineSystem {
 public:
  explicit Monkey(uint64_t seed);
  void onFrameBegin(Engine& engine) override;
  // Button clicks so far (for the end-of-run line).
  int64_t clicks() const { return clicks_; }

 private:
  struct Release {
    double at;  // run time, seconds
    std::string kind, name;
  };
  void send(Engine& engine, const Json& event);
  void act(Engine& engine, double now);
  bool clickButton(Engine& engine, double now);

  static constexpr double kStrandedSeconds = 5.0;  // run time in a sample scene before leaving it

  std::mt19937_64 rng_;
  double strandedSince_ = -1.0;  // run time the monkey came into a scene with no way back
  std::vector<Release> releases_;
  double nextAction_ = 0.0;  // run time of the next action, seconds
  bool pointerHeld_ = false;
  int64_t clicks_ = 0;
};

}  // namespace ts
