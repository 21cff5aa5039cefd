/*
 * Turns a JSON Lines text into events sorted by time, plays them against the engine's unscaled
 * clock and writes reported events back out in the same form. Parsing checks only the shape of a
 * line; whether its names exist is asked later of the ScriptEvents checkers, through
 * ScriptPlayer::check, which has to run before the first frame to be of use. Player and recorder
 * meet in ScriptEvents::record, so a replayed run can itself be recorded.
 */
#include "app/input_script.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace ts {

namespace {
// Returns "" for a well-formed event, else the reason. The caller must have found `kind` as a
// member of `j`: the pointer and native branches look it up without testing for it.
std::string checkEvent(const std::string& kind, const Json& j) {
  auto str = [&](const char* k) { return j.contains(k) && j[k].is_string(); };
  auto boolean = [&](const char* k) { return j.contains(k) && j[k].is_boolean(); };
  auto num = [&](const char* k) { return j.contains(k) && j[k].is_number(); };
  // Catches misspelled optional members: a pointer event with "dwon" is refused instead of playing
  // without its press.
  auto allowed = [&](std::initializer_list<const char*> keys) -> std::string {
    for (const auto& item : j.items()) {
      const std::string& k = item.key();
      if (k == "t") continue;
      if (std::find_if(keys.begin(), keys.end(), [&](const char* a) { return k == a; }) == keys.end())
        return "unexpected member \"" + k + "\" in a \"" + kind + "\" event";
    }
    return "";
  };
  if (kind == "axis") {
    if (!str("axis") || !num("value")) return "an axis event needs \"axis\" (text) and \"value\" (number)";
    return allowed({"axis", "value"});
  }
  if (kind == "button") {
    if (!str("button") || !boolean("down")) return "a button event needs \"button\" (text) and \"down\" (true/false)";
    return allowed({"button", "down"});
  }
  if (kind == "key") {
    if (!str("key") || !boolean("down")) return "a key event needs \"key\" (text) and \"down\" (true/false)";
    return allowed({"key", "down"});
  }
  if (kind == "click") {
    if (!str("click")) return "a click event needs \"click\": the widget's object path";
    return allowed({"click"});
  }
  if (kind == "pointer") {
    const Json& p = j["pointer"];
    if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
      return "a pointer event needs \"pointer\": [x, y] in pixels";
    // "down" is optional here, so a pointer event may carry a position alone.
    if (j.contains("down") && !boolean("down")) return "\"down\" must be true or false";
    return allowed({"pointer", "down"});
  }
  if (kind == "native") {
    const Json& n = j["native"];
    if (!n.is_object() || !n.contains("object") || !n["object"].is_string() || !n.contains("handler") ||
        !n["handler"].is_string())
      return "a native event needs \"native\": {\"object\", \"handler\", \"payload\"}";
    if (n.contains("payload") && !n["payload"].is_string()) return "a native event's \"payload\" must be a text";
    return allowed({"native"});
  }
  if (kind == "language") {
    if (!str("language")) return "a language event needs \"language\": \"en\" or \"zh\"";
    return allowed({"language"});
  }
  // A kind that ScriptEvents::kinds() lists but that has no branch above ends here, so a new kind
  // needs its form added too.
  return "unknown event kind";
}
}  // namespace

std::optional<std::vector<ScriptEvent>> parseInputScript(const std::string& text, const std::string& file,
                                                         std::string& error) {
  std::vector<ScriptEvent> out;
  std::istringstream in(text);
  std::string line;
  int n = 0;
  auto bad = [&](const std::string& why) {
    error = "input script \"" + file + "\" line " + std::to_string(n) + ": " + why;
    return std::nullopt;
  };
  while (std::getline(in, line)) {
    // Counted before blank lines are skipped, so that messages give the line number an editor
    // shows.
    ++n;
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    std::string why;
    std::optional<Json> parsed = parseJson(line, &why);
    if (!parsed) {
      // The reader places the fault as "line 1, column C" of this one line.
      if (why.starts_with("line 1, ")) why = why.substr(8);
      return bad("not valid JSON: " + why);
    }
    Json j = std::move(*parsed);
    if (!j.is_object()) return bad("each line must be a JSON object");
    // The type test comes before get<double>(), which would throw on a text.
    if (!j.contains("t") || !j["t"].is_number() || j["t"].get<double>() < 0)
      return bad("needs \"t\": a time in seconds from 0 up");
    std::string kind;
    // Goes on after the first match to catch a second kind: a line with both "key" and "click" is
    // refused.
    for (const auto& k : ScriptEvents::kinds()) {
      if (!j.contains(k)) continue;
      if (!kind.empty()) return bad("holds both \"" + kind + "\" and \"" + k + "\"; one event per line");
      kind = k;
    }
    if (kind.empty()) {
      std::string list;
      for (const auto& k : ScriptEvents::kinds()) list += (list.empty() ? "" : ", ") + k;
      return bad("names no event kind (one of: " + list + ")");
    }
    if (std::string why = checkEvent(kind, j); !why.empty()) return bad(why);
    // Braced initialisers run left to right, so "t" is read before `j` is moved away.
    out.push_back({j["t"].get<double>(), n, kind, std::move(j)});
  }
  // Lines may stand in any order in the file. Stability keeps file order for equal times, so a
  // press and release both at t 1 play as written.
  std::stable_sort(out.begin(), out.end(), [](const ScriptEvent& a, const ScriptEvent& b) { return a.t < b.t; });
  return out;
}

ScriptPlayer::ScriptPlayer(std::vector<ScriptEvent> events, std::string file)
    : events_(std::move(events)), file_(std::move(file)) {}

// Leaves next_ alone, so playback still starts at the first event. Reports the earliest fault by
// time, which need not be the first in the file.
std::string ScriptPlayer::check(Engine& engine) const {
  for (const ScriptEvent& e : events_) {
    std::string err = ScriptEvents::check(engine, e.kind, e.event);
    if (!err.empty()) return "input script \"" + file_ + "\" line " + std::to_string(e.line) + ": " + err;
  }
  return "";
}

void ScriptPlayer::onFrameBegin(Engine& engine) {
  const double now = engine.time().unscaledTime();
  // The small slack absorbs rounding in the summed clock: an event at 0.5 plays when the clock
  // reads 0.4999995. All events due play in this one frame, unless one fails.
  while (!failed_ && next_ < events_.size() && events_[next_].t <= now + 1e-6) {
    // Advanced before the handler runs, so a skipped or failed event is not tried again.
    const ScriptEvent& e = events_[next_++];
    const ScriptEvents::Handler* h = ScriptEvents::handler(e.kind);
    // An unsupported kind is passed over with one warning per kind and does not fail the run.
    if (!h) {
      if (std::find(warned_.begin(), warned_.end(), e.kind) == warned_.end()) {
        warned_.push_back(e.kind);
        Log::warn("input script \"", file_, "\": \"", e.kind, "\" events are not supported by this build (first at line ",
                  e.line, ")");
      }
      continue;
    }
    // Reported ahead of the handler, so an event that the handler refuses is recorded as well.
    ScriptEvents::record(e.event);
    std::string err = (*h)(engine, e.event);
    if (!err.empty()) {
      // An event that cannot be delivered (a click on an object that is not there) would
      // let every later check of the script pass on a run that never did what it says.
      Log::error("input script \"", file_, "\" line ", e.line, ": ", err, "; the run stops (exit code 1)");
      engine.application().quit(1);
      failed_ = true;
    }
  }
}

void ScriptPlayer::reportUnplayed() const {
  // After a failure the error has already been logged, and the events left over are its
  // consequence.
  if (next_ >= events_.size() || failed_) return;
  Log::warn("input script \"", file_, "\": ", events_.size() - next_, " event(s) not played, the run ended first (first at line ",
            events_[next_].line, ", t ", events_[next_].t, ")");
}

struct ScriptRecorder::Impl {
  FILE* f = nullptr;
  Engine* engine = nullptr;
};

ScriptRecorder::ScriptRecorder() = default;

bool ScriptRecorder::open(const std::string& file, Engine& engine) {
  impl_ = std::make_unique<Impl>();
  impl_->f = std::fopen(file.c_str(), "w");
  if (!impl_->f) return false;
  impl_->engine = &engine;
  Impl* impl = impl_.get();
  // The callback holds a bare pointer to Impl, so it must be unregistered before Impl goes; the
  // engine must outlive the recorder too.
  ScriptEvents::setRecorder([impl](const Json& event) {
    Json line = Json::object();
    // Rounded to a tenth of a millisecond: 1.23456 becomes 1.2346.
    line["t"] = std::round(impl->engine->time().unscaledTime() * 1e4) / 1e4;
    // A replayed event brings its script's "t"; dropping it keeps the time at which it really
    // played.
    for (const auto& [k, v] : event.items())
      if (k != "t") line[k] = v;
    std::fprintf(impl->f, "%s\n", line.dump().c_str());
    // Flushed per event, so a run that dies midway still leaves the lines written so far.
    std::fflush(impl->f);
  });
  return true;
}

ScriptRecorder::~ScriptRecorder() {
  if (impl_ && impl_->f) {
    // Unregistered first, so that no event can reach a closed file. After a failed open, `f` is
    // null and both steps are skipped.
    ScriptEvents::setRecorder(nullptr);
    std::fclose(impl_->f);
  }
}

}  // namespace ts
