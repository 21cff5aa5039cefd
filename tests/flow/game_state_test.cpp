// GameManager: initial state, objective and defeat reports, and forwarding to the level
// controller found by its tag.

#include "tests/flow/flow_fixture.h"

namespace ts::test {
namespace {

// Drives the GameManager singleton, first with no level loaded and then with the fixture scene,
// and reads the results from its fields, the captured log and the state hash. FlowTest calls
// freshRun before and after each test, so every test starts without an instance or a live save
// record. With a level loaded, the reports reach the scene's Kiv_GameController, and the outcome
// is read from there and from the canvas. The hash test compares each hash with the one before it,
// so its steps depend on their order.
class GameStateTest : public FlowTest {};

TEST_F(GameStateTest, AFreshInstanceHoldsTheInitialValues) {
  GameManager& gm = GameManager::Instance();
  EXPECT_EQ(&gm, &GameManager::Instance());
  EXPECT_FALSE(gm.Initialized);
  EXPECT_EQ(gm.CurrentLevel, 1);
  EXPECT_EQ(gm.CurrentPlayer, 1);
  EXPECT_EQ(gm.Objectives, 0);
  EXPECT_EQ(gm.SessionStatus, 0);
  EXPECT_EQ(gm.GameStatus, "");
  EXPECT_FALSE(gm.isTransforming);
  EXPECT_FALSE(GameManager::gameStarted);
}

TEST_F(GameStateTest, OutsideAGameplaySceneReportsOnlyChangeTheState) {
  GameManager& gm = GameManager::Instance();
  gm.Objectives = 2;
  // Three reports for two objectives: 2 goes to 1, then to 0, and the third stays at 0 instead of
  // reaching -1.
  for (int expected : {1, 0, 0}) {
    gm.TaskComplete();
    EXPECT_EQ(gm.Objectives, expected);
  }
  gm.GameLoose(1);
  EXPECT_EQ(gm.GameStatus, "Loose");
  gm.PauseTimer();
  gm.SwitchPlayer(0, true);
  EXPECT_EQ(log->count(LogLevel::Error), 0) << log->dump();
  gm.GameLoose(1);
  EXPECT_EQ(log->count(LogLevel::Warning, "Game loose being called multiple times !"), 1);
}

TEST_F(GameStateTest, ASecondDefeatOnlyWarns) {
  Kiv_GameController* c = playLevel(2);
  ASSERT_TRUE(c);
  GameManager::Instance().GameLoose(1);
  GameManager::Instance().GameLoose(1);
  EXPECT_EQ(log->count(LogLevel::Warning, "Game loose being called multiple times !"), 1);
  EXPECT_EQ(text("Canvas/LevelFailed/Reason/ReasonText"), "You were defeated");
  play(3.0f);
  EXPECT_TRUE(shown("Canvas/LevelFailed"));
  EXPECT_EQ(engine().time().timeScale(), 0.0f);
  EXPECT_EQ(SaveData::Instance->Coins, 0) << "a loss credits nothing";
}

TEST_F(GameStateTest, DemoButtonsForwardToTheGameState) {
  ASSERT_TRUE(playLevel(1));
  GameObject* demo = world().createObject("Demo");
  auto* d = demo->addComponent<KivDemo>();
  d->PauseTimer();
  EXPECT_TRUE(controller()->TimerPaused);
  d->ResumeTimer();
  EXPECT_FALSE(controller()->TimerPaused);
  d->SwitchPlayer(1);
  EXPECT_EQ(controller()->currentPlayer, 1);
  EXPECT_FALSE(shown("Hero1"));
  EXPECT_TRUE(shown("Hero2"));
  // Runs the operation by name with an integer argument, as a button's onClick data in a scene
  // names it.
  EXPECT_TRUE(demo->getComponent<KivDemo>()->callOperation("GameLoose", 0));
  EXPECT_EQ(GameManager::Instance().GameStatus, "Loose");
}

// The game state and the progress record live outside the world; the state hash must see
// them change all the same.
TEST_F(GameStateTest, TheStateHashCoversTheGameStateAndTheProgressRecord) {
  const uint64_t base = stateHash(engine());
  GameManager::Instance().Objectives = 3;
  const uint64_t objectives = stateHash(engine());
  EXPECT_NE(objectives, base) << "GameManager's objectives";
  // A default record must change the hash by its mere presence, before any coins are credited.
  SaveData::Instance.set(std::make_shared<SaveData>());
  const uint64_t record = stateHash(engine());
  EXPECT_NE(record, objectives) << "a live progress record";
  SaveData::Instance->creditCoins(50);
  EXPECT_NE(stateHash(engine()), record) << "the record's coins";
}

}  // namespace
}  // namespace ts::test
