#pragma once
// The games-service interface: the local player's sign-in, leaderboard scores,
// achievement progress and the service's own screens. Results arrive through completion
// callbacks on the main thread, never inside the call that asked for them.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace ts {

class GamesService {
 public:
  using Done = std::function<void(bool success)>;
  virtual ~GamesService() = default;

  // Signs the local player in; `done` gets the outcome a few frames later.
  virtual void authenticate(Done done) = 0;
  // The service's own view of the local player: signed in and not signed out since.
  virtual bool isAuthenticated() const = 0;
  virtual void signOut() = 0;
  // Reports a score to a leaderboard (the service keeps each board's best).
  virtual void reportScore(int64_t score, std::string_view leaderboardId, Done done) = 0;
  // Reports progress of an achievement, in percent (100 unlocks it).
  virtual void reportProgress(std::string_view achievementId, double percent, Done done) = 0;
  // Opens the service's leaderboard screen / achievement screen.
  virtual void showLeaderboardUI() = 0;
  virtual void showAchievementsUI() = 0;
  // Whether the device has any network reachability.
  virtual bool networkReachable() const = 0;
};

}  // namespace ts
