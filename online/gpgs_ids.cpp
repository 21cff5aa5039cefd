/*
 * Reads the games-service IDs from JSON and keeps one set for the running engine. load fills the
 * named fields first, then resolves the achievement rows, which refer to those fields by name, so
 * the order matters. Bad entries cost a warning and become empty strings. get calls load again
 * when the engine's data folder changes.
 */
#include "online/gpgs_ids.h"

#include <map>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"

namespace ts {

namespace {
constexpr const char* kFile = "online/gpgs_ids";
}

GPGSIds GPGSIds::load(Resources& resources) {
  GPGSIds ids;
  auto doc = resources.loadJson(kFile);
  if (!doc || !doc->is_object()) {
    Log::error("games service IDs: \"", kFile, ".json\" is missing or not an object; no IDs configured");
    return ids;
  }
  const Json& d = *doc;
  // Ties each JSON name to its member, both for filling the members and for resolving rows. The
  // pointers lead into the local ids, so the map must not outlive this function.
  std::map<std::string, std::string*> fields = {
      {"leaderboard_high_xp", &ids.leaderboard_high_xp},
      {"achievement_welcome_reward", &ids.achievement_welcome_reward},
      {"achievement_good_player", &ids.achievement_good_player},
      {"achievement_broze_cup", &ids.achievement_broze_cup},
      {"achievement_silver_cup", &ids.achievement_silver_cup},
      {"achievement_gold_cup", &ids.achievement_gold_cup},
      {"achievement_best_challenger", &ids.achievement_best_challenger},
      {"achievement_bronze_medal", &ids.achievement_bronze_medal},
      {"achievement_silver_medal", &ids.achievement_silver_medal},
      {"achievement_intelligent_player", &ids.achievement_intelligent_player},
      {"achievement_gold_medal", &ids.achievement_gold_medal},
      {"achievement_no1_player", &ids.achievement_no1_player}};
  // Without an "ids" object every field is warned about in the loop below.
  const Json& idsJson = d.contains("ids") ? d["ids"] : Json::object();
  for (auto& [name, dst] : fields) {
    auto it = idsJson.find(name);
    if (it != idsJson.end() && it->is_string()) *dst = it->get<std::string>();
    else Log::warn("games service IDs: \"", kFile, ".json\", field \"ids.", name, "\" is missing; read as empty");
  }
  // Rows name the constants above ("achievement_good_player").
  auto idOf = [&](const Json& j, const std::string& where) -> std::string {
    // Gives the ID stored under that name, not the name itself. A known name whose ID is empty
    // returns empty without a second warning.
    if (j.is_string()) {
      auto f = fields.find(j.get<std::string>());
      if (f != fields.end()) return *f->second;
    }
    Log::warn("games service IDs: \"", kFile, ".json\", field \"", where, "\" names no known ID");
    return "";
  };
  if (d.contains("firstPlayAchievement")) ids.firstPlayAchievement = idOf(d["firstPlayAchievement"], "firstPlayAchievement");
  if (d.contains("levelAchievements") && d["levelAchievements"].is_array()) {
    const Json& rows = d["levelAchievements"];
    // A bad row still adds an empty entry, so the rows after it keep their index.
    for (size_t i = 0; i < rows.size(); ++i)
      ids.levelAchievements.push_back(idOf(rows[i], "levelAchievements[" + std::to_string(i) + "]"));
  }
  if (ids.levelAchievements.size() != 9)
    Log::warn("games service IDs: \"", kFile, ".json\", field \"levelAchievements\" should list 9 rows, has ",
              ids.levelAchievements.size());
  // Seven rows gain two empty ones at the end; eleven lose the last two.
  ids.levelAchievements.resize(9);
  return ids;
}

const GPGSIds& GPGSIds::get() {
  static GPGSIds ids;
  static std::string loadedFrom;
  static bool loaded = false;
  Engine* e = Engine::currentOrNull();
  const std::string root = e ? e->resources().dataRoot().string() : "";
  // Without an engine the last loaded set is returned, or an empty one. A failed load also counts
  // as loaded, so its error is logged once per data folder and not at each call.
  if (e && (!loaded || loadedFrom != root)) {
    ids = load(e->resources());
    loadedFrom = root;
    loaded = true;
  }
  return ids;
}

}  // namespace ts
