#pragma once
// The tutorial, the level intro text and the special button's recharge: small pieces of
// the gameplay screen beside the level controller.
//
// - GameTutorial steps the player through instruction messages, one at a time; a scene
//   trigger or input watcher calls ShowInstruction(n) once the player did what message n
//   asks, and the last one reports the level's objective.
// - TutorialTrigger and TutorialInput are those callers: a trigger volume the hero walks
//   into, and a virtual button, axis or on-screen button the player uses.
// - AutoType types the level's introduction text into a label, letter by letter, then
//   hides its panel.
// - CountDown is the special button's recharge: a radial overlay that empties while the
//   button cannot be pressed. It also asks for the banner when it is created.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/reflect.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"

namespace ts {

class GameTutorial : public Component {
 public:
  // Pause between a message going and the next one coming, game seconds.
  static constexpr float kNextMessageDelay = 0.1f;

  // ---- Designer fields ----
  std::vector<ObjectRef> Instruction;  // the messages, in order
  ObjectRef MsgPanel;                  // frame behind the message on screen
  std::vector<ObjectRef> UI;           // shown for the whole tutorial (pointers, key hints)

  // ---- Run-time state ----
  bool nextMsg = false;  // a message is up and waits for its action
  int x = 0;             // 1-based number of the message up (or next)

  // ---- Operations ----
  // The player did what message `count` (1-based) asks. Ignored unless that message is
  // the one on screen.
  void ShowInstruction(int count);
  // The message on screen now (1-based), 0 when none is up.
  int messageUp() const { return nextMsg ? x : 0; }

  void onStart() override;
  static void reflect(Reflect<GameTutorial>& r);

 private:
  Routine NextMessage(int count);
  void showMessage(int count, bool on);
  void showUi(bool on);
  std::string where() const;
};

// A trigger volume of the tutorial: the hero's body (tagged "Player") entering it, or
// standing in it while message `step` is up, takes that step.
class TutorialTrigger : public Component {
 public:
  Ref<GameTutorial> tutorial;
  int step = 1;

  void onTriggerEnter(Collider& other, Collider& self) override;
  void onTriggerStay(Collider& other, Collider& self) override;
  static void reflect(Reflect<TutorialTrigger>& r);

 private:
  void touched(Collider& other);
};

// Watches the player's input for one tutorial step. Any of the three may be set; the step
// is taken by whichever comes first:
// - `buttonName`: that virtual button pressed this frame (key, gamepad or on-screen);
// - `axisName`: that axis at `threshold` or beyond, either way;
// - `clickOf`: a click of that on-screen button (it only clicks while it is shown and can
//   be pressed, so a transform counts only when the hero really changes).
// Nothing counts while game time stands still (the pause menu, the end of the level).
class TutorialInput : public Component {
 public:
  Ref<GameTutorial> tutorial;
  int step = 1;
  std::string buttonName;
  std::string axisName;
  float threshold = 0.5f;
  Ref<Button> clickOf;

  void onEnable() override;
  void onDisable() override;
  void onFrame() override;
  static void reflect(Reflect<TutorialInput>& r);

 private:
  void take();
  int clickListener_ = 0;
  Ref<Button> listenedTo_;
};

class AutoType : public Component {
 public:
  // Wait before the first letter, and after the last one before the panel goes, seconds.
  static constexpr float kStartDelay = 1.0f;
  static constexpr float kHoldAfterText = 2.5f;

  // ---- Designer fields ----
  float letterPause = 1.0f;          // game seconds after each typed character
  ObjectRef sound;                   // carries the AudioSource played for each character
  std::vector<std::string> Instruction;  // intro text per level: entry n - 1 for level n
  Ref<Text> insTructionText;         // receives the characters; its parent is the intro panel

  // ---- Run-time state ----
  std::string message;  // the text being typed

  void onStart() override;
  static void reflect(Reflect<AutoType>& r);

 private:
  Routine TypeText();
  void hidePanel();
  std::string where() const;
};

class CountDown : public Component {
 public:
  // Step used when `delay` is not a positive number of seconds.
  static constexpr float kDefaultDelay = 0.1f;

  // ---- Designer fields ----
  float delay = kDefaultDelay;  // game seconds between two steps of the overlay
  Ref<Image> FillImage;         // the recharge overlay (a filled image) on the button
  Ref<Button> SpecialButton;    // the special-attack button

  // ---- Run-time state ----
  float MaxTime = 0.0f;      // length of the running recharge, seconds
  float CurrentTime = 0.0f;  // recharged so far, seconds; 0 when idle

  // ---- Operations ----
  // Starts a recharge of `time` seconds; a recharge already running starts over.
  void StartTimer(float time);
  // A recharge is running: the button cannot be pressed.
  bool recharging() const { return running_; }

  void onCreate() override;
  void onEnable() override;
  static void reflect(Reflect<CountDown>& r);

 private:
  Routine Recharge();
  // One step of the overlay; true when the recharge is over.
  bool stepOnce();
  void finish();
  float stepLength();
  bool running_ = false;
  double nextStepAt_ = 0.0;  // game time of the next step
  RoutineHandle routine_{};
  bool delayReported_ = false;
};

}  // namespace ts
