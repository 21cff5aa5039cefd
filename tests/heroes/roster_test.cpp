// The hero roster through the real loop: the level start, the swap rules, what a swap
// carries from the old body to the new one, the transform press, the tornado's lock on the
// transform button, the special button, and broken scenes.

#include <cmath>

#include "tests/heroes/roster_scene.h"

namespace ts::test {
namespace {

// Angle between two rotations, degrees.
float angleDegrees(Quat a, Quat b) {
  // A dot of two unit quaternions is the cosine of half the angle between them, hence the
  // doubling: a dot of 0.5 gives 60, so 120 degrees. The absolute value is needed because q and -q
  // are the same rotation, and the cap at 1 keeps rounding from pushing acos into NaN.
  return glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(a, b)))));
}

// CurrentPlayer counts heroes from 1 and PlayerIndex from 0, so player 4 must come out as index 3.
TEST_F(RosterTest, LevelStartSwitchesOnTheChosenHerosRobotOnly) {
  struct Case {
    int currentPlayer;
    int index;
    bool special;
  } cases[] = {{1, 0, true}, {2, 1, false}, {4, 3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.currentPlayer);
    GameManager::Instance().CurrentPlayer = c.currentPlayer;
    ASSERT_TRUE(load());
    EXPECT_EQ(roster().PlayerIndex, c.index);
    // All four heroes are checked, not just the chosen one, so a body or camera wrongly left on
    // fails too.
    for (int i = 0; i < 4; ++i) {
      const std::string h = RosterScene::hero(i);
      EXPECT_EQ(on(h), i == c.index) << h;
      EXPECT_EQ(on(h + "Cam"), i == c.index) << h;
      EXPECT_FALSE(on(h + "Form")) << h;
      EXPECT_TRUE(on(h + "Controls")) << "controls are not the roster's to switch";
    }
    EXPECT_TRUE(log->hasInfo("i ============ " + std::to_string(c.index))) << log->dump();
    EXPECT_EQ(on("Canvas/Special"), c.special);
    EXPECT_FALSE(on("Canvas/Giant")) << "hidden at level start";
    EXPECT_FALSE(on("Canvas/GiantSpecial"));
    EXPECT_EQ(log->count(LogLevel::Error), 0) << log->dump();
    // The log outlives a reload; without this, the next case would search and count lines left by
    // this one.
    log->clear();
  }
}

// A swap looks at index + 1 and nothing further. With status {true, true, false, true} and hero 1
// playing, hero 2 is unavailable, so the result is 0 even though hero 3 is free; the next swap
// gives 1, and the one after is refused by hero 2 again and gives 0.
TEST_F(RosterTest, SwapGoesToTheNextAvailableHeroElseBackToTheFirst) {
  struct Case {
    const char* what;
    std::vector<bool> status;
    int from;
    std::vector<int> then;  // PlayerIndex after each swap
  } cases[] = {
      {"an unavailable hero sends the swap to hero 0, later ones are not tried", {true, true, false, true}, 1, {0, 1, 0}},
      {"from the last hero it wraps to hero 0", {true, true, true, true}, 3, {0, 1, 2, 3, 0}},
      {"hero 0's own status is never asked", {false, true, true, true}, 3, {0, 1, 2}},
      {"a roster of one swaps to itself", {true}, 0, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RosterScene scene;
    scene.status = c.status;
    scene.heroes = static_cast<int>(c.status.size());
    // The table holds indices, the game manager holds numbers from 1: starting from index 3 means
    // CurrentPlayer 4. It has to be set before the load, which picks the hero.
    GameManager::Instance().CurrentPlayer = c.from + 1;
    ASSERT_TRUE(load(scene));
    for (int expected : c.then) {
      roster().SwapPlayer();
      step(1, 0.02f);
      EXPECT_EQ(roster().PlayerIndex, expected);
      for (int i = 0; i < scene.heroes; ++i) EXPECT_EQ(on(RosterScene::hero(i)), i == expected) << "hero " << i;
    }
  }
}

TEST_F(RosterTest, SwapInRobotFormPutsTheNewRobotWhereTheOldOneStood) {
  ASSERT_TRUE(load());
  GameObject* old = any("Hero0");
  old->setPositionAndRotation(Vec3(3, 1, -7), eulerToQuat(Vec3(0, 70, 0)));
  step(1, 0.02f);
  // The pose is read back after a frame, so the comparison uses what the old body really had at
  // the swap and not the numbers written above.
  const Vec3 where = old->position();
  const Quat facing = old->rotation();
  // A value no swap would produce by itself, so that overwriting or clearing it shows up below.
  roster().velocity = Vec3(9, 9, 9);
  engine().time().setTimeScale(0.25f);
  roster().SwapPlayer();
  GameObject* next = any("Hero1");
  // No frame is stepped between the swap and these checks: pose, time scale, cameras and icon must
  // all be right when SwapPlayer returns.
  EXPECT_NEAR(glm::distance(next->position(), where), 0.0f, 1e-4f);
  // The limit is stricter than it looks. The float just below 1 already gives about 0.04 degrees,
  // so this passes only when the dot product rounds to 1 or more.
  EXPECT_LT(angleDegrees(next->rotation(), facing), 1e-3f);
  EXPECT_EQ(roster().velocity, Vec3(9, 9, 9)) << "robot form leaves the stored velocity alone";
  EXPECT_EQ(engine().time().timeScale(), 1.0f) << "a swap sets the time scale back to 1";
  EXPECT_FALSE(on("Hero0"));
  EXPECT_FALSE(on("Hero0Cam"));
  EXPECT_TRUE(on("Hero1Cam"));
  EXPECT_TRUE(log->hasInfo("i ============ 1"));
  EXPECT_FALSE(on("Canvas/Special")) << "hero 1 has no special attack";
  Image* attack = any("Canvas/Attack")->getComponent<Image>();
  // Two unset sprites would compare equal, so the icon must exist before the comparison means
  // anything.
  ASSERT_TRUE(attack->sprite);
  EXPECT_EQ(attack->sprite, roster().Players[1].Attack) << "the attack icon follows the hero";
  roster().SwapPlayer();
  EXPECT_EQ(attack->sprite, roster().Players[2].Attack);
}

TEST_F(RosterTest, SwapInTransformedFormCarriesPoseVelocityAndHealthToTheNewBody) {
  ASSERT_TRUE(load());
  GameManager::Instance().CurrentPlayer = 2;
  // The transformed state is put together by hand, without playing a change: index and form first,
  // then the bodies off, and last hero 1's transformed body on. The load had switched on a robot,
  // which is why Hero0 and its camera are turned off by name.
  roster().PlayerIndex = 1;
  roster().CurrentType = TransformType::Car;
  roster().DeactiveAllPlayer();
  any("Hero0")->setActive(false);
  any("Hero0Cam")->setActive(false);
  roster().ActiveTransformed(1);
  GameObject* old = any("Hero1Form");
  step(2, 0.02f);
  // Tilted on a kerb and moving: the new body takes the full rotation, not just the yaw.
  old->setPositionAndRotation(Vec3(-4, 1.5f, 12), eulerToQuat(Vec3(8, 135, -5)));
  old->getComponent<PhysicsBody>()->setVelocity(Vec3(6, 0, -3));
  step(1, 0.02f);
  const Vec3 where = old->position();
  const Quat facing = old->rotation();
  // Physics has run for a frame since the velocity was set, so the expected value is the one read
  // here, not (6, 0, -3).
  const Vec3 moving = old->getComponent<PhysicsBody>()->velocity();
  health().playerHealth = 140.0f;

  roster().SwapPlayer();
  GameObject* cat = any("Hero2Form");
  ASSERT_EQ(roster().PlayerIndex, 2);
  EXPECT_TRUE(cat->activeSelf());
  EXPECT_TRUE(on("Hero2FormCam"));
  EXPECT_FALSE(old->activeSelf());
  EXPECT_FALSE(on("Hero1FormCam"));
  EXPECT_NEAR(glm::distance(cat->position(), where), 0.0f, 1e-4f);
  EXPECT_LT(angleDegrees(cat->rotation(), facing), 1e-3f);
  EXPECT_EQ(roster().velocity, moving);
  EXPECT_EQ(cat->getComponent<PhysicsBody>()->velocity(), moving);
  EXPECT_EQ(cat->getComponent<AnimalController>()->life, 140.0f) << "the animal's life is the player's health";
  EXPECT_FALSE(on("Hero2")) << "robots stay off";
  step(1, 0.02f);
  // The body carried about 6 along x; the bound of 5 leaves room for one frame of slowing down but
  // fails if the new body starts from rest.
  EXPECT_GT(cat->getComponent<PhysicsBody>()->velocity().x, 5.0f) << "the new body goes on moving";

  // A transformed body without an animal controller keeps whatever it had.
  health().playerHealth = 10.0f;
  roster().SwapPlayer();
  EXPECT_TRUE(any("Hero3Form")->activeSelf());
  EXPECT_NEAR(glm::distance(any("Hero3Form")->position(), cat->position()), 0.0f, 1e-4f);
}

TEST_F(RosterTest, TransformPressChangesTheHeroWhoseBodyIsOn) {
  ASSERT_TRUE(load());
  // The index and the body on disagree: the body on is what changes.
  roster().PlayerIndex = 2;
  roster().DoTransform();
  EXPECT_TRUE(on("Hero0Change"));
  EXPECT_FALSE(on("Hero2Change"));
  // DoTransform hands the change object its six references, robot and transformed side alike. Each
  // must belong to hero 0, though PlayerIndex says 2.
  const Transformation& t = change("Hero0Change");
  EXPECT_EQ(t.TransformerPlayer.get(), any("Hero0"));
  EXPECT_EQ(t.TransformedPlayer.get(), any("Hero0Form"));
  EXPECT_EQ(t.TransformerCamera.get(), any("Hero0Cam"));
  EXPECT_EQ(t.TransformedCamera.get(), any("Hero0FormCam"));
  EXPECT_EQ(t.TransformerControls.get(), any("Hero0Controls"));
  EXPECT_EQ(t.TransformedControls.get(), any("Hero0FormControls"));
  // The change takes time: the transformed body and the new CurrentType are checked after 2.6
  // seconds of play, not right after the press.
  play(2.6f);
  EXPECT_TRUE(on("Hero0Form"));
  EXPECT_EQ(roster().CurrentType, TransformType::Car);
}

TEST_F(RosterTest, WhileTheTornadoHoldsObjectsTheTransformButtonCannotBePressed) {
  ASSERT_TRUE(load());
  Button* transform = any("Canvas/Transform")->getComponent<Button>();
  ASSERT_TRUE(transform->isInteractable());
  roster().pullingObjects = true;
  // The button follows the flag on the next frame, so a step is needed after each write to
  // pullingObjects.
  step(1, 0.02f);
  EXPECT_FALSE(transform->isInteractable());
  EXPECT_FALSE(transform->click());
  roster().pullingObjects = false;
  step(1, 0.02f);
  EXPECT_TRUE(transform->isInteractable()) << "within a frame of the tornado letting go";
}

TEST_F(RosterTest, SetEnumStoresAnyNumberAndUnknownFormsSwitchNothing) {
  ASSERT_TRUE(load());
  roster().SetEnum(1);
  EXPECT_EQ(roster().CurrentType, TransformType::Car);
  roster().SetEnum(7);
  EXPECT_EQ(static_cast<int>(roster().CurrentType), 7);
  roster().SwapPlayer();
  // The index moves on although no body does, so PlayerIndex is 1 while CheckActive still reports
  // hero 0.
  EXPECT_EQ(roster().PlayerIndex, 1);
  EXPECT_TRUE(on("Hero0")) << "a form that is neither switches no body";
  EXPECT_FALSE(on("Hero1"));
  EXPECT_EQ(roster().CheckActive(), 0);
}

TEST_F(RosterTest, TransformerCheepaShowsTheGiantButtonInGiantLevelsWhileARobotIsOn) {
  struct Case {
    int level;
    TransformType form;
    bool shown;
  } cases[] = {{4, TransformType::Transformer, true}, {2, TransformType::Transformer, false}, {4, TransformType::Car, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    GameManager::Instance().CurrentLevel = c.level;
    ASSERT_TRUE(load());
    roster().CurrentType = c.form;
    roster().TransformerCheepa();
    EXPECT_EQ(on("Canvas/Giant"), c.shown);
  }
  // Levels count from 1 against a list of four entries: 4 reads the last one, while 0 and 5 fall
  // outside on either side and must answer false.
  EXPECT_TRUE(levels().giveIsGiantUse(4));
  EXPECT_FALSE(levels().giveIsGiantUse(1)) << "level 1 reads the first entry";
  EXPECT_FALSE(levels().giveIsGiantUse(0));
  EXPECT_FALSE(levels().giveIsGiantUse(5)) << "a level with no entry does not use the giant";
}

// The special button asks the first player combat controller of the scene, by name: with
// two heroes carrying one, only the first one's special attack starts. Neither has a
// special attack set, so the one that answers says so with its own object's name.
TEST_F(RosterTest, TheSpecialButtonAsksTheFirstPlayerControllerOfTheScene) {
  ASSERT_TRUE(load());
  Button* special = any("Canvas/Special")->getComponent<Button>();
  ASSERT_TRUE(special->click()) << "no controller in the scene: nothing happens";
  EXPECT_EQ(log->count(LogLevel::Error), 0) << log->dump();
  ASSERT_NE(any("Hero0")->addComponent("PlayerController"), nullptr);
  ASSERT_NE(any("Hero1")->addComponent("PlayerController"), nullptr);
  // Both heroes are on, so hero 1's silence cannot be put down to an inactive object.
  any("Hero1")->setActive(true);
  step(1, 0.02f);
  special->click();
  special->click();
  int first = 0, second = 0;
  for (const LogLine& l : log->lines()) {
    if (l.level != LogLevel::Error) continue;
    first += l.text.starts_with("PlayerController on \"Hero0\": special attack");
    // This prefix stops at the object's name, so an error of another kind from hero 1's controller
    // would count as well.
    second += l.text.starts_with("PlayerController on \"Hero1\"");
  }
  EXPECT_EQ(first, 2) << log->dump();
  EXPECT_EQ(second, 0) << log->dump();
}

// Broken scenes: one error line naming the object and the field, and the game goes on.
TEST_F(RosterTest, BrokenConfigurationIsReportedOnceAndPlayGoesOn) {
  struct Case {
    const char* what;
    int currentPlayer, currentLevel;
    std::function<void(Json&)> edit;
    const char* error;
    int playing;  // hero whose robot is on afterwards; -1: the roster switches none
  } cases[] = {
      {"hero number past the roster", 7, 4, {}, "Manager on \"Roster\": hero number 7 (GameManager CurrentPlayer) is not in field \"Players\" (4 heroes); hero 1 plays", 0},
      {"hero number 0", 0, 4, {}, "hero number 0 (GameManager CurrentPlayer)", 0},
      {"level past the configuration", 1, 9, {}, "LevelManager on \"Config\": level 9 (GameManager CurrentLevel) has no entry in field \"Levels\" (4 entries)", 0},
      {"empty roster", 1, 4, [](Json& m) { m["Players"] = Json::array(); }, "Manager on \"Roster\": field \"Players\" is empty", -1},
      {"a hero without a camera", 1, 4, [](Json& m) { m["Players"][1].erase("Camera"); }, "Manager on \"Roster\": field \"Players[1].Camera\" is not set", 0},
      {"a hero without a change object", 1, 4, [](Json& m) { m["Players"][0].erase("TransformScript"); }, "field \"Players[0].TransformScript\" is not set", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameManager::Instance().CurrentPlayer = c.currentPlayer;
    GameManager::Instance().CurrentLevel = c.currentLevel;
    Json scene = RosterScene{}.build();
    // An empty function tests false, so the cases written with {} load the scene as built. The
    // others change this case's own copy of the JSON.
    if (c.edit)
      for (Json& o : scene["objects"])
        if (o["name"] == "Roster") c.edit(o["components"][0]["fields"]);
    ASSERT_TRUE(loadSceneText(scene.dump(), "roster_scene.json"));
    step(1, 0.02f);
    // The two counts work together: one error in total, and that one holds the expected text, so a
    // second complaint about the same fault fails.
    EXPECT_EQ(log->count(LogLevel::Error), 1) << log->dump();
    EXPECT_EQ(log->count(LogLevel::Error, c.error), 1) << log->dump();
    if (c.playing >= 0) {
      for (int i = 0; i < 4; ++i) EXPECT_EQ(on(RosterScene::hero(i)), i == c.playing) << "hero " << i;
    }
    // Every button still works without touching what is missing.
    roster().SwapPlayer();
    roster().DoTransform();
    roster().DoGiantTransform();
    // Changes started by the presses get time to run to their later steps, where a missing camera
    // or change object could still be reached. The second round then presses again from whatever
    // state that left.
    play(6.0f);
    roster().SwapPlayer();
    roster().DoTransform();
    play(3.0f);
    // Errors were counted before the presses, so lines logged since then are not judged; they are
    // dropped here to keep the next case's count at its own.
    log->clear();
  }
}

}  // namespace
}  // namespace ts::test
