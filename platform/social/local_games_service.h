#pragma once
// The local games service: everything the real service would keep for the player lives in
// "games_service.json" in the data directory. Sign-in succeeds after a short delay (or
// fails, when asked to, for tests); scores and progress are kept per ID; the service
// screens are in-game panels that list the local entries.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/handle.h"
#include "platform/core/json.h"
#include "platform/social/games_service.h"

namespace ts {

struct LocalGamesServiceOptions {
  float signInDelay = 0.5f;   // real seconds from authenticate to its result
  bool failSignIn = false;    // sign-in reports failure (tests)
  bool networkReachable = true;
  std::string fileName = "games_service.json";  // in the engine's data directory
};

class LocalGamesService : public GamesService, public EngineSystem {
 public:
  LocalGamesService(Engine& engine, LocalGamesServiceOptions options);

  void authenticate(Done done) override;
  bool isAuthenticated() const override { return authenticated_; }
  void signOut() override { authenticated_ = false; }
  void reportScore(int64_t score, std::string_view leaderboardId, Done done) override;
  void reportProgress(std::string_view achievementId, double percent, Done done) override;
  void showLeaderboardUI() override;
  void showAchievementsUI() override;
  bool networkReachable() const override { return options_.networkReachable; }

  LocalGamesServiceOptions& options() { return options_; }
  // Best score kept for a board; -1 when none.
  int64_t bestScore(std::string_view leaderboardId) const;
  // Progress kept for an achievement, percent; 0 when none.
  double progress(std::string_view achievementId) const;
  const std::filesystem::path& file() const { return file_; }

  // The screen shown now ("" when none, else "Leaderboards" or "Achievements"), its lines,
  // and its panel object in the scene.
  const std::string& openScreen() const { return screenTitle_; }
  const std::vector<std::string>& screenLines() const { return screenLines_; }
  GameObject* screenObject() const { return screen_.get(); }
  void closeScreen();

  void onFrameBegin(Engine& engine) override;

 private:
  struct Pending {
    double due;  // unscaled time
    Done done;
    bool result;
  };
  void post(double delay, Done done, bool result);
  bool store();
  void openPanel(std::string title, std::vector<std::string> lines);

  Engine& engine_;
  LocalGamesServiceOptions options_;
  std::filesystem::path file_;
  Json data_;
  bool authenticated_ = false;
  std::vector<Pending> pending_;
  std::string screenTitle_;
  std::vector<std::string> screenLines_;
  ObjectRef screen_;
};

// Adds the local games service to the engine (replacing options if one is there).
LocalGamesService& installSocial(Engine& engine, LocalGamesServiceOptions options = {});
// The engine's games service; installs the local one with default options when none is.
GamesService& gamesService(Engine& engine);

}  // namespace ts
