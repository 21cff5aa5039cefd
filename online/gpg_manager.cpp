/*
 * Signs the player in when the game starts and passes scores and achievements to the games
 * service. An unlock made while signed out is written to the settings first, and LogIn's answer
 * sends the stored ones through UnlockAchievement again; an ID leaves the list only when the
 * service confirms it. Answers arrive through callbacks that may outlive the component, so these
 * hold a handle or the engine instead of a bare this. LeaderBoardScript works on the same service
 * but keeps no state of its own beyond the leaderboard ID.
 */
#include "online/gpg_manager.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/single.h"
#include "platform/core/world.h"
#include "platform/social/social.h"

namespace ts {

namespace {
Single<GPG_Manager> gManager{"GPG_Manager"};
}  // namespace

GPG_Manager* GPG_Manager::Instance() { return gManager.get(); }

GamesService& GPG_Manager::service() const { return gamesService(engine()); }

void GPG_Manager::onCreate() {
  if (!gManager.claimOrDestroy(this, "Already present a 'Leaderboard' objet in the scene. Destroying the new one.")) {
    // Remembered because onStart may still run on the rejected object, and it must not sign in a
    // second time.
    duplicate_ = true;
    return;
  }
  // Sets the service up now, outside any engine system's step, if the app did not.
  gamesService(engine());
  // Reached only by the instance that holds the slot, so a rejected duplicate is not kept across
  // scenes.
  engine().world().markSurviveSceneChange(&gameObject());
}

void GPG_Manager::onStart() {
  if (!duplicate_) LogIn();
}

void GPG_Manager::onDestroy() { gManager.release(this); }

void GPG_Manager::LogIn() {
  // The answer may come after this component is gone; the handle then reads null and the answer is
  // dropped.
  Ref<GPG_Manager> self(this);
  service().authenticate([self](bool ok) {
    GPG_Manager* m = self.get();
    if (!m) return;
    // Holds the last answer only. The calls below ask the service itself whether the player is
    // signed in.
    m->isLoggedIn = ok;
    Log::info(ok ? "GPG Login Sucess" : "GPG Login failed");
    if (ok) m->sendPendingAchievements();
  });
}

void GPG_Manager::ShowAllLeaderBoards() {
  if (service().isAuthenticated()) service().showLeaderboardUI();
  else Log::info("User not logged in...");
}

void GPG_Manager::ShowLeaderBoard(const std::string&) {
  if (!service().isAuthenticated()) Log::info("User not logged in...");
}

void GPG_Manager::AddScoreToLeaderBorad(const std::string& leaderboard_id, int64_t score) {
  // A score offered while signed out is dropped, not stored for later as achievements are.
  if (!service().isAuthenticated()) return;
  service().reportScore(score, leaderboard_id,
                        [](bool ok) { Log::info(ok ? "Update Score Success" : "Update Score Fail"); });
}

// Achievements the game credited while the player was not signed in would otherwise be
// lost for good: the game records them as done and never reports them again. They wait
// under this settings key (space-separated IDs) and go out after the next sign-in.
static constexpr const char* kPendingKey = "GPGPendingAchievements";

// Splits at single spaces and skips empty pieces: "A1  B2" with two spaces still gives A1 and B2.
// The last ID has no space after it, so the end of the text closes it.
static std::vector<std::string> pendingIds(Settings& s) {
  std::vector<std::string> out;
  std::string all = s.getString(kPendingKey);
  size_t pos = 0;
  while (pos < all.size()) {
    size_t end = all.find(' ', pos);
    if (end == std::string::npos) end = all.size();
    if (end > pos) out.push_back(all.substr(pos, end - pos));
    pos = end + 1;
  }
  return out;
}

// The reverse of pendingIds: A1 and B2 become "A1 B2". An empty list removes the key, and saving
// at once keeps the list if the game is closed before the next sign-in.
static void setPendingIds(Settings& s, const std::vector<std::string>& ids) {
  std::string all;
  for (const auto& id : ids) all += (all.empty() ? "" : " ") + id;
  if (all.empty()) s.remove(kPendingKey);
  else s.setString(kPendingKey, all);
  s.save();
}

void GPG_Manager::UnlockAchievement(const std::string& id) {
  // The callback below captures the engine and a copy of the ID, not this, so it can tidy the list
  // even after the component is destroyed. The engine must outlive the answer.
  Engine* e = &engine();
  // Remembered before the report goes out: its answer may come after the sign-in's.
  if (!service().isAuthenticated() && !id.empty() && id.find(' ') == std::string::npos) {
    // Only IDs without a space get here, since a space would split one ID into two when the list
    // is read back.
    auto ids = pendingIds(e->settings());
    // An ID already waiting is not added twice, so repeated unlocks while signed out keep one
    // entry.
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    setPendingIds(e->settings(), ids);
  }
  service().reportProgress(id, 100.0, [id, e](bool ok) {
    if (ok) Log::info("Acheivement ", id, " is unlocked");
    else Log::info("Acheivement ", id, " could not unlocked");
    if (!ok) return;
    // Read again here because other unlocks may have changed the list since the report went out.
    // Settings are written only if the ID was waiting.
    auto ids = pendingIds(e->settings());
    if (std::erase(ids, id) > 0) setPendingIds(e->settings(), ids);
  });
}

void GPG_Manager::sendPendingAchievements() {
  // Walks its own copy of the list, so an answer that removes an ID from the settings during the
  // loop does not disturb it. An ID whose report fails stays stored for the next sign-in.
  for (const auto& id : pendingIds(engine().settings())) UnlockAchievement(id);
}

void GPG_Manager::ShowAchievementsUI() { service().showAchievementsUI(); }

void GPG_Manager::IncrementAchievement(const std::string&, int) {}

void GPG_Manager::OnLogOut() {}

void GPG_Manager::reflect(Reflect<GPG_Manager>& r) {
  r.field("isLoggedIn", &GPG_Manager::isLoggedIn);
  r.op("LogIn", &GPG_Manager::LogIn);
  r.op("ShowAllLeaderBoards", &GPG_Manager::ShowAllLeaderBoards);
  r.op("ShowAchievementsUI", &GPG_Manager::ShowAchievementsUI);
  r.op("ShowLeaderBoard", &GPG_Manager::ShowLeaderBoard);
  r.op("OnLogOut", &GPG_Manager::OnLogOut);
}

// ---- LeaderBoardScript ----

void LeaderBoardScript::onStart() { startRoutine(LogInLater()); }

Routine LeaderBoardScript::LogInLater() {
  // Gives the scene two seconds before the first attempt; without a network at that moment no
  // attempt follows, and LogIn has to be called by hand.
  co_await WaitSeconds{2.0f};
  if (gamesService(engine()).networkReachable()) LogIn();
}

void LeaderBoardScript::LogIn() {
  gamesService(engine()).authenticate([](bool ok) { Log::info(ok ? "Login Sucess" : "Login failed"); });
}

void LeaderBoardScript::OnAddScoreToLeaderBorad() {
  GamesService& s = gamesService(engine());
  // Without a network or a sign-in the press does nothing, not even a log line.
  if (!s.networkReachable() || !s.isAuthenticated()) return;
  s.reportScore(100, leaderboard, [](bool ok) { Log::info(ok ? "Update Score Success" : "Update Score Fail"); });
}

void LeaderBoardScript::OnNextScene() { engine().scenes().loadScene(1); }

void LeaderBoardScript::OnNotificationScene() { engine().scenes().loadScene(3); }

void LeaderBoardScript::reflect(Reflect<LeaderBoardScript>& r) {
  r.field("leaderboard", &LeaderBoardScript::leaderboard);
  r.op("LogIn", &LeaderBoardScript::LogIn);
  r.op("OnAddScoreToLeaderBorad", &LeaderBoardScript::OnAddScoreToLeaderBorad);
  r.op("OnShowLeaderBoard", &LeaderBoardScript::OnShowLeaderBoard);
  r.op("OnLogOut", &LeaderBoardScript::OnLogOut);
  r.op("OnNextScene", &LeaderBoardScript::OnNextScene);
  r.op("OnNotificationScene", &LeaderBoardScript::OnNotificationScene);
}

}  // namespace ts
