#pragma once
// The games-service IDs of this build: configuration data in
// data/resources/online/gpgs_ids.json, read once on first use.

#include <string>
#include <vector>

namespace ts {

class Resources;

struct GPGSIds {
  std::string leaderboard_high_xp;
  std::string achievement_welcome_reward;
  std::string achievement_good_player;
  std::string achievement_broze_cup;
  std::string achievement_silver_cup;
  std::string achievement_gold_cup;
  std::string achievement_best_challenger;
  std::string achievement_bronze_medal;
  std::string achievement_silver_medal;
  std::string achievement_intelligent_player;
  std::string achievement_gold_medal;
  std::string achievement_no1_player;

  // The achievement the first played level unlocks.
  std::string firstPlayAchievement;
  // The achievement of each level-achievement row, in row order (9 rows).
  std::vector<std::string> levelAchievements;

  // The IDs of the current engine's data (loaded on first use; bad or missing entries are
  // warned about and read as empty).
  static const GPGSIds& get();
  // Reads the configuration from a data folder's resources.
  static GPGSIds load(Resources& resources);
};

}  // namespace ts
