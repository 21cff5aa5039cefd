// The local games service: sign-in timing and failure, kept scores and progress, the
// file they live in, and the in-game screens.

#include <fstream>

#include "platform/social/social.h"
#include "platform/ui/ui.h"
#include "tests/support/test_engine.h"

namespace ts::test {
namespace {

// Drives the local games service frame by frame and checks its answers, its saved file and its
// screens. Requests answer through callbacks in later frames, so tests store the answer in an
// optional and step until it is filled. Scores and progress live in games_service.json under the
// engine's data directory. installSocial reads that file, so a test that plants one must write it
// before installing.
class LocalGamesServiceTest : public EngineTest {
 protected:
  void SetUp() override {
    registerUiComponents();
    EngineTest::SetUp();
  }
  // Runs frames and collects the result of one request.
  std::optional<bool> wait(std::optional<bool>& slot, int frames = 3) {
    // Stops at the first answer. A slot that is already filled returns at once without stepping,
    // so callers reset it before reusing it.
    for (int i = 0; i < frames && !slot; ++i) step();
    return slot;
  }
};

TEST_F(LocalGamesServiceTest, SignInResultsArriveAfterTheDelay) {
  struct Case {
    bool fail, reachable, expect;
  } cases[] = {{false, true, true}, {true, true, false}, {false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.fail << c.reachable);
    // A fresh engine for each case, so a sign-in from the previous one cannot carry over.
    makeEngine();
    LocalGamesService& s = installSocial(engine(), {0.5f, c.fail, c.reachable});
    std::optional<bool> result;
    s.authenticate([&](bool ok) { result = ok; });
    // 20 steps must fall short of the 0.5 s delay and 40 must pass it, which holds for frame times
    // from 12.5 ms to just under 25 ms. Failures wait out the delay as well.
    step(20);
    EXPECT_FALSE(result) << "not within the same or the next frames";
    EXPECT_FALSE(s.isAuthenticated());
    step(20);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, c.expect);
    EXPECT_EQ(s.isAuthenticated(), c.expect);
  }
}

TEST_F(LocalGamesServiceTest, ReportsNeedASignedInPlayerAndAreKeptOnDisk) {
  LocalGamesService& s = installSocial(engine(), {0.0f});
  std::optional<bool> r;
  s.reportScore(10, "board", [&](bool ok) { r = ok; });
  EXPECT_FALSE(r) << "results never arrive inside the call";
  // Refused because nobody has signed in yet; the refusal still comes through the callback.
  EXPECT_EQ(wait(r), false);
  r.reset();
  s.reportProgress("ach", 100, [&](bool ok) { r = ok; });
  EXPECT_EQ(wait(r), false);

  s.authenticate({});
  step(2);
  ASSERT_TRUE(s.isAuthenticated());
  // 120 is below the best so far, yet its report succeeds. 5000000000 does not fit in 32 bits, so
  // a narrowed score would show up below.
  for (int64_t score : {int64_t{300}, int64_t{120}, int64_t{5000000000LL}}) {
    r.reset();
    s.reportScore(score, "board", [&](bool ok) { r = ok; });
    EXPECT_EQ(wait(r), true);
  }
  EXPECT_EQ(s.bestScore("board"), 5000000000LL) << "the best score is kept, 64-bit";
  r.reset();
  s.reportProgress("ach", 100.0, [&](bool ok) { r = ok; });
  EXPECT_EQ(wait(r), true);
  EXPECT_DOUBLE_EQ(s.progress("ach"), 100.0);

  // A new run reads the same file.
  const fs::path file = s.file();
  EXPECT_EQ(file, engine().dataDir() / "games_service.json");
  EngineConfig cfg;
  // The directory is taken from the old engine before makeEngine replaces it; the old service
  // reference is not used after that. The new service never signs in, so reading kept values needs
  // no player.
  cfg.dataDir = engine().dataDir();
  makeEngine(cfg);
  LocalGamesService& again = installSocial(engine(), {0.0f});
  EXPECT_EQ(again.bestScore("board"), 5000000000LL);
  EXPECT_DOUBLE_EQ(again.progress("ach"), 100.0);
}

TEST_F(LocalGamesServiceTest, ADamagedFileIsMovedAside) {
  fs::create_directories(engine().dataDir());
  // The temporary stream closes at the end of the statement, so the cut-off JSON is on disk before
  // the service reads it.
  std::ofstream(engine().dataDir() / "games_service.json") << "{\"leaderboards\": {";
  installSocial(engine(), {});
  EXPECT_TRUE(fs::exists(engine().dataDir() / "games_service.json.corrupt"));
  EXPECT_TRUE(log->hasWarning("games_service.json.corrupt"));
}

// Nesting far deeper than the service ever writes counts as damage: the file goes aside and
// the player starts with fresh entries.
TEST_F(LocalGamesServiceTest, ADeeplyNestedFileIsDamageToo) {
  fs::create_directories(engine().dataDir());
  const int depth = 100000;
  std::ofstream(engine().dataDir() / "games_service.json")
      << "{\"leaderboards\": {\"board\": 7}, \"achievements\": " << std::string(depth, '[') << std::string(depth, ']')
      << "}";
  LocalGamesService& s = installSocial(engine(), {0.0f});
  EXPECT_TRUE(fs::exists(engine().dataDir() / "games_service.json.corrupt"));
  EXPECT_TRUE(log->hasWarning("games_service.json\" is damaged (line 1, column ")) << log->dump();
  EXPECT_TRUE(log->hasWarning("nested deeper than 128 levels); moved aside"));
  // -1 means no score is known. The readable entry of 7 ahead of the damage is not salvaged.
  EXPECT_EQ(s.bestScore("board"), -1);
}

TEST_F(LocalGamesServiceTest, TheLeftoverOfAnInterruptedWriteIsCleared) {
  fs::create_directories(engine().dataDir());
  ASSERT_TRUE(writeFileAtomic(engine().dataDir() / "games_service.json", "{\"leaderboards\": {\"board\": 7}}"));
  // A partial temporary file beside a good one: it must be deleted, and the score of 7 must still
  // come from the real file.
  std::ofstream(engine().dataDir() / "games_service.json.tmp99") << "{\"leader";
  LocalGamesService& s = installSocial(engine(), {0.0f});
  EXPECT_FALSE(fs::exists(engine().dataDir() / "games_service.json.tmp99"));
  EXPECT_EQ(s.bestScore("board"), 7);
}

TEST_F(LocalGamesServiceTest, ScreensListTheLocalEntries) {
  LocalGamesService& s = installSocial(engine(), {0.0f});
  s.authenticate({});
  step(2);
  s.reportScore(4200, "high_xp", {});
  s.reportProgress("welcome", 100.0, {});
  s.reportProgress("medal", 40.0, {});
  // Lets the reports finish before a screen lists them.
  step(2);
  s.showLeaderboardUI();
  EXPECT_EQ(s.openScreen(), "Leaderboards");
  EXPECT_EQ(s.screenLines(), std::vector<std::string>{"high_xp: 4200"});
  GameObject* screen = s.screenObject();
  ASSERT_TRUE(screen);
  GameObject* line = screen->findChild("Panel/Line1");
  ASSERT_TRUE(line);
  ASSERT_TRUE(line->getComponent<Text>());
  EXPECT_EQ(line->getComponent<Text>()->text, "high_xp: 4200");
  // Opened while the leaderboard is still up, so its lines must replace the old ones. Progress of
  // 100 reads as unlocked and anything less here as a percentage.
  s.showAchievementsUI();
  EXPECT_EQ(s.screenLines(), (std::vector<std::string>{"welcome: unlocked", "medal: 40%"}));
  s.closeScreen();
  EXPECT_EQ(s.openScreen(), "");
}

}  // namespace
}  // namespace ts::test
