#pragma once
// Input-script events: the timed events a replayed script (--input) feeds into the game,
// by kind ("axis", "button", "key", "click", "pointer", "native"). Modules register a
// handler for the kinds they serve, and may register a checker that looks at the names an
// event carries (an axis, a button, a key) before the run starts; the replayer reports a
// kind nobody serves once. Modules that see real device events report them here for
// --record.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/json.h"

namespace ts {

class Engine;

class ScriptEvents {
 public:
  // The event kinds a script line may carry (exactly one per line).
  static const std::vector<std::string>& kinds();
  // Handler for one kind; returns "" on success or an error text for the log.
  using Handler = std::function<std::string(Engine&, const Json& event)>;
  static void setHandler(std::string_view kind, Handler handler);
  // Forgets every handler and checker.
  static void clearHandlers();
  static const Handler* handler(std::string_view kind);

  // Checker for one kind, run on every event of a script before the run; returns "" when
  // the event names only things the game knows, or an error text naming the unknown one.
  using Checker = std::function<std::string(Engine&, const Json& event)>;
  static void setChecker(std::string_view kind, Checker checker);
  // "" for kinds without a checker.
  static std::string check(Engine& engine, std::string_view kind, const Json& event);

  // Recording: modules report events as they happen; the recorder (if any) writes them.
  using Recorder = std::function<void(const Json& event)>;
  static void setRecorder(Recorder recorder);
  static void record(const Json& event);
};

}  // namespace ts
