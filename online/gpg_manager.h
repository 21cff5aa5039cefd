#pragma once
// The game's door to the games service: signs in when it starts and wraps each call with
// a sign-in check and a log line. One per run; it survives scene changes, and a second
// one removes itself.

#include <cstdint>
#include <string>

#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace ts {

class GamesService;

class GPG_Manager : public Component {
 public:
  // The live instance; nullptr before one was made (or after it was destroyed).
  static GPG_Manager* Instance();

  bool isLoggedIn = false;  // result of the last sign-in

  bool IsUserLoggedIn() const { return isLoggedIn; }
  void LogIn();
  void ShowAllLeaderBoards();
  void ShowLeaderBoard(const std::string& leaderboard_id);
  // Reports `score` to a leaderboard when the service has the player signed in.
  void AddScoreToLeaderBorad(const std::string& leaderboard_id, int64_t score);
  // Reports 100 percent for the achievement (no sign-in check).
  void UnlockAchievement(const std::string& id);
  void ShowAchievementsUI();
  void IncrementAchievement(const std::string& id, int stepsToIncrement);
  void OnLogOut();

  void onCreate() override;
  void onStart() override;
  void onDestroy() override;
  static void reflect(Reflect<GPG_Manager>& r);

 private:
  GamesService& service() const;
  // Sends the unlocks that failed while the player was not signed in.
  void sendPendingAchievements();
  bool duplicate_ = false;
};

// A simpler, button-driven component with fixed behaviour.
class LeaderBoardScript : public Component {
 public:
  std::string leaderboard;  // leaderboard ID

  void LogIn();
  void OnAddScoreToLeaderBorad();
  void OnShowLeaderBoard() {}
  void OnLogOut() {}
  void OnNextScene();
  void OnNotificationScene();

  void onStart() override;
  static void reflect(Reflect<LeaderBoardScript>& r);

 private:
  Routine LogInLater();
};

// Marker component of the achievements screen; no fields and no behaviour.
class Achievements : public Component {};

}  // namespace ts
