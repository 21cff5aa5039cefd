/*
 * Stands in for an online games service by keeping scores and progress in one JSON document,
 * loaded at construction and written back whole whenever an entry improves. Requests settle their
 * outcome at once but queue the answer through post; onFrameBegin delivers it when its time has
 * come. Scores and progress are accepted only after a sign-in result has been delivered. The
 * screens are scene objects built from the same document, at most one at a time.
 */
#include "platform/social/local_games_service.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/core/resources.h"
#include "platform/core/world.h"

namespace ts {

namespace {
// Both sections exist from the start, so the const lookups in bestScore and progress can index
// them without checking.
Json freshData() {
  Json d = Json::object();
  d["player"] = "Local Player";
  d["leaderboards"] = Json::object();
  d["achievements"] = Json::object();
  return d;
}

// The panel of a service screen as a document, so that it is made from the user-interface
// toolkit's registered components without this module linking to it.
Json screenDocument(const std::string& title, const std::vector<std::string>& lines) {
  // Unless all four component types are registered, the screen is made of bare named objects
  // without components, so it still exists in runs without the user interface.
  const bool ui = TypeRegistry::get().find("Canvas") && TypeRegistry::get().find("Text") &&
                  TypeRegistry::get().find("Panel") && TypeRegistry::get().find("RectTransform");
  auto rect = [](Vec2 pos, Vec2 size) {
    return Json{{"type", "RectTransform"},
                {"fields", {{"anchoredPosition", {pos.x, pos.y}}, {"sizeDelta", {size.x, size.y}}}}};
  };
  auto label = [&](const std::string& name, const std::string& text, float y, int size) {
    Json o = {{"name", name}};
    if (ui)
      o["components"] = Json::array({rect({0, y}, {560, 36}),
                                     {{"type", "Text"},
                                      {"fields", {{"text", text}, {"fontSize", size}, {"alignment", "MiddleCenter"}}}}});
    return o;
  };
  Json children = Json::array();
  children.push_back(label("Title", title, 200, 30));
  float y = 150;
  if (lines.empty()) children.push_back(label("Line1", "No entries yet", y, 22));
  // Rows step down by 34 from 150, so the third line sits at 150 - 2 * 34 = 82.
  for (size_t i = 0; i < lines.size(); ++i, y -= 34)
    children.push_back(label("Line" + std::to_string(i + 1), lines[i], y, 22));
  Json panel = {{"name", "Panel"}, {"children", children}};
  if (ui)
    panel["components"] = Json::array({rect({0, 0}, {640, 480}),
                                       {{"type", "Panel"}, {"fields", {{"color", {0.05, 0.08, 0.15, 0.92}}}}}});
  Json root = {{"name", "GamesServiceScreen"}, {"children", Json::array({panel})}};
  if (ui)
    root["components"] = Json::array({{{"type", "RectTransform"}}, {{"type", "Canvas"}, {"fields", {{"sortOrder", 50}}}}});
  return Json{{"format", "titanshift-scene"}, {"version", 1}, {"objects", Json::array({root})}};
}
}  // namespace

LocalGamesService::LocalGamesService(Engine& engine, LocalGamesServiceOptions options)
    : engine_(engine), options_(std::move(options)), file_(engine.dataDir() / options_.fileName), data_(freshData()) {
  for (const auto& p : removeStaleTemporaries(file_))
    Log::info("games service: removed \"", p.string(), "\", left by a write that was cut short");
  // No file simply means nothing has been stored yet; the fresh data stands.
  if (!fs::exists(file_)) return;
  auto text = readFile(file_);
  std::string why = "cannot be read";
  std::optional<Json> loaded;
  if (text) loaded = parseJson(*text, &why);
  if (loaded && !loaded->is_object()) {
    why = "not a JSON object";
    loaded.reset();
  }
  if (!loaded) {
    // Keep the damaged file for a look instead of writing over it; the player starts afresh.
    fs::path aside = moveFileAside(file_);
    Log::warn("games service: \"", file_.string(), "\" is damaged (", why, "); moved aside as \"", aside.string(),
              "\"");
    return;
  }
  // Only these two sections are taken over, and only when they are objects; a section of another
  // kind leaves the empty one in place. Nothing else in the file is carried over.
  for (const char* k : {"leaderboards", "achievements"})
    if (loaded->contains(k) && (*loaded)[k].is_object()) data_[k] = (*loaded)[k];
}

// Queues a result for onFrameBegin, even with zero delay, so a callback never runs inside the
// request itself. Unscaled time keeps results coming while game time is slowed or paused. An empty
// callback queues nothing.
void LocalGamesService::post(double delay, Done done, bool result) {
  if (!done) return;
  pending_.push_back({engine_.time().unscaledTime() + delay, std::move(done), result});
}

void LocalGamesService::authenticate(Done done) {
  // Fixed at the time of the call: changing the options while the sign-in is pending does not
  // alter its outcome.
  const bool ok = !options_.failSignIn && options_.networkReachable;
  const float delay = std::max(0.0f, options_.signInDelay);
  // The state changes when the result is delivered, as with a remote service.
  post(delay, [this, ok, done = std::move(done)](bool) {
    // Runs even when the caller gave no callback, because this wrapper is itself non-empty and so
    // gets past the check in post.
    authenticated_ = ok;
    if (done) done(ok);
  }, ok);
}

bool LocalGamesService::store() {
  std::string err;
  if (writeFileAtomic(file_, data_.dump(2) + "\n", &err)) return true;
  Log::error("games service: cannot write \"", file_.string(), "\": ", err);
  return false;
}

void LocalGamesService::reportScore(int64_t score, std::string_view leaderboardId, Done done) {
  bool ok = authenticated_ && !leaderboardId.empty();
  if (ok) {
    Json& boards = data_["leaderboards"];
    std::string id(leaderboardId);
    // A missing, non-integer or lower entry is replaced. With 500 kept, reporting 300 writes
    // nothing and still succeeds.
    if (!boards.contains(id) || !boards[id].is_number_integer() || boards[id].get<int64_t>() < score) {
      boards[id] = score;
      ok = store();
    }
  }
  post(0.0, std::move(done), ok);
}

void LocalGamesService::reportProgress(std::string_view achievementId, double percent, Done done) {
  bool ok = authenticated_ && !achievementId.empty();
  if (ok) {
    Json& list = data_["achievements"];
    std::string id(achievementId);
    // Reports of 130 count as 100. Progress only rises: after 40, a report of 25 leaves 40 in
    // place.
    const double p = std::clamp(percent, 0.0, 100.0);
    if (!list.contains(id) || !list[id].is_number() || list[id].get<double>() < p) {
      list[id] = p;
      ok = store();
    }
  }
  post(0.0, std::move(done), ok);
}

int64_t LocalGamesService::bestScore(std::string_view leaderboardId) const {
  const Json& boards = data_["leaderboards"];
  auto it = boards.find(std::string(leaderboardId));
  // An entry that is not an integer counts as no score, as it does in reportScore.
  return it != boards.end() && it->is_number_integer() ? it->get<int64_t>() : -1;
}

double LocalGamesService::progress(std::string_view achievementId) const {
  const Json& list = data_["achievements"];
  auto it = list.find(std::string(achievementId));
  return it != list.end() && it->is_number() ? it->get<double>() : 0.0;
}

void LocalGamesService::showLeaderboardUI() {
  std::vector<std::string> lines;
  for (const auto& [id, v] : data_["leaderboards"].items())
    lines.push_back(id + ": " + std::to_string(v.is_number_integer() ? v.get<int64_t>() : 0));
  openPanel("Leaderboards", std::move(lines));
}

void LocalGamesService::showAchievementsUI() {
  std::vector<std::string> lines;
  for (const auto& [id, v] : data_["achievements"].items()) {
    const double p = v.is_number() ? v.get<double>() : 0.0;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f%%", p);
    // Unlocking is judged on the exact value, not on the rounded text.
    lines.push_back(id + (p >= 100.0 ? ": unlocked" : std::string(": ") + buf));
  }
  openPanel("Achievements", std::move(lines));
}

void LocalGamesService::openPanel(std::string title, std::vector<std::string> lines) {
  // Must come first: it removes the previous panel, and it also clears the title and lines that
  // are set next.
  closeScreen();
  screenTitle_ = std::move(title);
  screenLines_ = std::move(lines);
  Template tpl{"GamesServiceScreen", "games service screen", screenDocument(screenTitle_, screenLines_)};
  screen_ = engine_.world().instantiate(tpl);
  Log::info("games service: ", screenTitle_, " screen (", screenLines_.size(), " entries)");
}

void LocalGamesService::closeScreen() {
  if (GameObject* o = screen_.get()) engine_.world().destroy(o);
  screen_.reset();
  screenTitle_.clear();
  screenLines_.clear();
}

void LocalGamesService::onFrameBegin(Engine& engine) {
  if (pending_.empty()) return;
  const double now = engine.time().unscaledTime();
  // Callbacks may post more results: take the due ones out before running them.
  std::vector<Pending> due;
  for (auto it = pending_.begin(); it != pending_.end();) {
    // The small tolerance keeps rounding in the time sum from holding a result back for another
    // frame.
    if (it->due <= now + 1e-9) {
      due.push_back(std::move(*it));
      // Erasing in place keeps the order, so results due in the same frame run in the order they
      // were posted.
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  // Anything a callback posts lands in pending_, not in this list, and so waits for a later frame.
  for (Pending& p : due) p.done(p.result);
}

LocalGamesService& installSocial(Engine& engine, LocalGamesServiceOptions options) {
  if (auto* s = engine.system<LocalGamesService>()) {
    // Scores, sign-in state and file stay as they are. The file path was fixed in the constructor,
    // so a new fileName has no effect here.
    s->options() = std::move(options);
    return *s;
  }
  return engine.addSystem(std::make_unique<LocalGamesService>(engine, std::move(options)));
}

GamesService& gamesService(Engine& engine) {
  if (auto* s = engine.system<LocalGamesService>()) return *s;
  return installSocial(engine);
}

}  // namespace ts
