#pragma once
// The playing bot's hands: only what a player has. The virtual axes and buttons that the
// keyboard, the stick and the on-screen buttons feed, and clicks on on-screen buttons that
// are up. Feeds land in the next frame, as every device's do.

#include <string>
#include <string_view>
#include <vector>

namespace ts {

class Engine;

class BotHands {
 public:
  explicit BotHands(Engine& engine) : engine_(engine) {}
  // The stick: "Horizontal" and "Vertical", each -1..1.
  void move(float horizontal, float vertical);
  // The look: "Mouse X" and "Mouse Y" for the next frame (axis units, as a drag gives).
  void look(float x, float y);
  // Holds or lets go of a virtual button ("FireBullets", "Jump", ...).
  void hold(std::string_view button, bool held);
  bool holding(std::string_view button) const;
  // One press: down in the next frame, up in the one after.
  void tap(std::string_view button);
  // Clicks the on-screen button at `path` as a tap on it would; false when it is not there
  // or cannot be pressed (hidden, greyed out, beneath a panel).
  bool click(const std::string& path);
  // Lets go of every axis and button.
  void releaseAll();
  // Once a frame, before the next feeds: ends the taps of the last frame.
  void beginFrame();

 private:
  void setButton(const std::string& name, bool held);
  Engine& engine_;
  std::vector<std::string> held_;
  std::vector<std::string> tapped_;
  float h_ = 0.0f, v_ = 0.0f, lx_ = 0.0f, ly_ = 0.0f;
};

}  // namespace ts
