#pragma once
// Replay of timed input scripts (--input) and recording of them (--record).
// A script is JSON Lines: one event per line, each with a time "t" in seconds of run time
// (the loop's clock, which runs on while the game's time scale is 0, so a script can
// press "resume" in a pause) and exactly one event kind.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/core.h"

namespace ts {

struct ScriptEvent {
  double t = 0.0;
  int line = 0;
  std::string kind;
  Json event;  // the whole line
};

// Reads a script through parseJson and checks the form of every line. nullopt with `error`
// ("input script \"FILE\" line N: ...") when a line is bad.
std::optional<std::vector<ScriptEvent>> parseInputScript(const std::string& text, const std::string& file,
                                                         std::string& error);

// Feeds script events to the handlers modules registered, at the start of each frame.
class ScriptPlayer : public EngineSystem {
 public:
  ScriptPlayer(std::vector<ScriptEvent> events, std::string file);
  // Before the run, with every module installed: the checkers' verdict on every event
  // (unknown axis, button or key names), "" when all pass, else "FILE line N: ...".
  std::string check(Engine& engine) const;
  // Plays the events that are due. A handler's error is an error line naming the script
  // line, and ends the run after this frame with exit code 1; no later event plays.
  void onFrameBegin(Engine& engine) override;
  bool finished() const { return next_ >= events_.size(); }
  bool failed() const { return failed_; }
  // A warning when the run ended before the script's last events came due.
  void reportUnplayed() const;

 private:
  std::vector<ScriptEvent> events_;
  std::string file_;
  size_t next_ = 0;
  bool failed_ = false;
  std::vector<std::string> warned_;
};

// Writes every event reported through ScriptEvents::record, stamped with the run time.
class ScriptRecorder {
 public:
  ScriptRecorder();
  // False when the file cannot be made.
  bool open(const std::string& file, Engine& engine);
  ~ScriptRecorder();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ts
