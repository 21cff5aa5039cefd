// GPG_Manager and LeaderBoardScript on the local games service: sign-in rules, score and
// achievement reports, the single instance and the configured IDs.

#include "online/online.h"
#include "platform/social/social.h"
#include "platform/ui/ui.h"
#include "tests/support/test_engine.h"

namespace ts::test {
namespace {

// Fixture for the sign-in tests. Each test installs the local service first and only then creates
// the component, because sign-in begins when the component starts; the service's first option is
// its sign-in delay in seconds.
class GpgManagerTest : public EngineTest {
 protected:
  void SetUp() override {
    registerUiComponents();
    registerOnlineComponents();
    EngineTest::SetUp();
  }
  LocalGamesService& useService(LocalGamesServiceOptions o) { return installSocial(engine(), o); }
  GPG_Manager* makeManager(const char* name = "Leaderboard") {
    return world().createObject(name)->addComponent<GPG_Manager>();
  }
};

TEST_F(GpgManagerTest, SignsInWhenStartedAndLogsTheOutcome) {
  struct Case {
    bool fail;
    const char* line;
  } cases[] = {{false, "GPG Login Sucess"}, {true, "GPG Login failed"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Each case gets an engine of its own, so the manager made here becomes the instance instead
    // of removing itself as a duplicate of the previous case's.
    makeEngine();
    // At 60 frames a second, 0.25 s is 15 frames: the check after 5 falls before the answer, the
    // one after 25 well past it.
    useService({0.25f, c.fail});
    GPG_Manager* m = makeManager();
    EXPECT_EQ(GPG_Manager::Instance(), m);
    step(5);
    EXPECT_FALSE(m->IsUserLoggedIn());
    step(20);
    EXPECT_TRUE(log->hasInfo(c.line));
    EXPECT_EQ(m->IsUserLoggedIn(), !c.fail);
  }
}

// Three rules apply before sign-in: a score is dropped silently, an unlock is refused but kept for
// later, and a request for a screen only logs.
TEST_F(GpgManagerTest, ReportsBeforeSignInFollowTheirOwnRules) {
  // A delay of 1 s is 60 frames: the first checks run at frame 4, the later ones at frame 74.
  LocalGamesService& s = useService({1.0f});
  GPG_Manager* m = makeManager();
  step();
  const std::string& board = GPGSIds::get().leaderboard_high_xp;
  m->AddScoreToLeaderBorad(board, 1500);
  m->UnlockAchievement("titanshift.achievement.good_player");
  m->ShowAllLeaderBoards();
  m->ShowLeaderBoard(board);
  step(3);
  EXPECT_EQ(s.bestScore(board), -1) << "nothing is sent";
  EXPECT_FALSE(log->hasInfo("Update Score")) << "and nothing logged";
  EXPECT_TRUE(log->hasInfo("Acheivement titanshift.achievement.good_player could not unlocked"));
  // One line from each of the two Show calls; the score and the unlock add none.
  EXPECT_EQ(log->count(LogLevel::Info, "User not logged in..."), 2);

  step(70);
  ASSERT_TRUE(m->IsUserLoggedIn());
  // The unlock refused before sign-in went out once sign-in came through.
  EXPECT_TRUE(log->hasInfo("Acheivement titanshift.achievement.good_player is unlocked"));
  // The stored list of waiting unlocks is removed once they have been sent.
  EXPECT_FALSE(engine().settings().has("GPGPendingAchievements"));
  m->AddScoreToLeaderBorad(board, 1500);
  m->UnlockAchievement("titanshift.achievement.bad_player");
  step(2);
  EXPECT_TRUE(log->hasInfo("Update Score Success"));
  EXPECT_TRUE(log->hasInfo("Acheivement titanshift.achievement.bad_player is unlocked"));
  EXPECT_EQ(s.bestScore(board), 1500);
  m->ShowAllLeaderBoards();
  EXPECT_EQ(s.openScreen(), "Leaderboards");
  m->ShowAchievementsUI();
  EXPECT_EQ(s.openScreen(), "Achievements");
}

TEST_F(GpgManagerTest, ASecondManagerRemovesItselfAndTheFirstSurvivesSceneChanges) {
  useService({0.0f});
  GPG_Manager* first = makeManager();
  ASSERT_TRUE(loadSceneText(R"({"objects": [{"name": "Again", "components": [{"type": "GPG_Manager"}]}]})"));
  step(2);
  EXPECT_TRUE(log->hasInfo("Already present a 'Leaderboard' objet in the scene. Destroying the new one."));
  EXPECT_EQ(GPG_Manager::Instance(), first);
  // The whole object goes, not just its component.
  EXPECT_EQ(world().find("Again"), nullptr);
  EXPECT_EQ(log->count(LogLevel::Info, "GPG Login Sucess"), 1) << "the removed one never signs in";
}

TEST_F(GpgManagerTest, ConfiguredIdsAreComplete) {
  const GPGSIds& ids = GPGSIds::get();
  EXPECT_FALSE(ids.leaderboard_high_xp.empty());
  EXPECT_FALSE(ids.firstPlayAchievement.empty());
  ASSERT_EQ(ids.levelAchievements.size(), 9u);
  for (const auto& id : ids.levelAchievements) EXPECT_FALSE(id.empty());
  EXPECT_EQ(log->count(LogLevel::Warning), 0) << log->dump();
}

TEST_F(GpgManagerTest, LeaderBoardScriptSignsInAfterTwoSecondsAndPostsAFixedScore) {
  LocalGamesService& s = useService({0.0f});
  auto* script = world().createObject("Board")->addComponent<LeaderBoardScript>();
  script->leaderboard = "board";
  // The service answers without delay, so the wait is the script's own: at 60 frames (1 s) it has
  // not signed in, at 130 (about 2.2 s) it has.
  step(60);
  EXPECT_FALSE(s.isAuthenticated());
  step(70);
  EXPECT_TRUE(log->hasInfo("Login Sucess"));
  script->OnAddScoreToLeaderBorad();
  step(2);
  // The call takes no score; the 100 comes from the script.
  EXPECT_EQ(s.bestScore("board"), 100);
  EXPECT_TRUE(log->hasInfo("Update Score Success"));
}

}  // namespace
}  // namespace ts::test
