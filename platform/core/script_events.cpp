/*
 * Keeps one process-wide table of handlers and checkers by event kind, plus a single recorder.
 * Modules register functions, and the replaying side fetches a handler or runs check; registering
 * a kind again replaces the earlier function. Kinds are not compared with kinds() here.
 */
#include "platform/core/script_events.h"

#include <map>

namespace ts {

namespace {
struct State {
  std::map<std::string, ScriptEvents::Handler, std::less<>> handlers;
  std::map<std::string, ScriptEvents::Checker, std::less<>> checkers;
  ScriptEvents::Recorder recorder;
};
State& state() {
  static State s;
  return s;
}
}  // namespace

const std::vector<std::string>& ScriptEvents::kinds() {
  static const std::vector<std::string> k = {"axis", "button", "key", "click", "pointer", "native", "language"};
  return k;
}

void ScriptEvents::setHandler(std::string_view kind, Handler handler) {
  state().handlers[std::string(kind)] = std::move(handler);
}
// The recorder stays in place. Pointers obtained from handler() are invalid after this.
void ScriptEvents::clearHandlers() {
  state().handlers.clear();
  state().checkers.clear();
}
const ScriptEvents::Handler* ScriptEvents::handler(std::string_view kind) {
  auto& h = state().handlers;
  auto it = h.find(kind);
  return it == h.end() ? nullptr : &it->second;
}
void ScriptEvents::setChecker(std::string_view kind, Checker checker) {
  state().checkers[std::string(kind)] = std::move(checker);
}
std::string ScriptEvents::check(Engine& engine, std::string_view kind, const Json& event) {
  auto& c = state().checkers;
  auto it = c.find(kind);
  // A missing checker and an empty one both count as "no objection".
  return it == c.end() || !it->second ? std::string() : it->second(engine, event);
}
void ScriptEvents::setRecorder(Recorder recorder) { state().recorder = std::move(recorder); }
void ScriptEvents::record(const Json& event) {
  if (state().recorder) state().recorder(event);
}

}  // namespace ts
