#pragma once
// The playing bot (titanshift --bot): an engine system that, after every frame, reads the
// level through a BotView as a player reads the screen, decides, and answers through
// BotHands as a player's fingers would. A small state machine: follow the tutorial's
// message, fight what it sees, fetch a health pack when hurt, go to the objective's marker
// along the navigation mesh (driving when it is far or the objective says so, as the giant
// when the objective asks for it), else look for the fight. It logs each change of mind
// ("BOT: goto marker Marker1") and one report line when the level ends or the run does:
//
//   BOT level=5 result=won reason=objectives seconds=41.2 health=62 objectives=3/3

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bot/bot_hands.h"
#include "bot/bot_rules.h"
#include "bot/bot_view.h"
#include "platform/core/engine.h"

namespace ts {

class Bot : public EngineSystem {
 public:
  // The process exit code of a run the bot did not win.
  static constexpr int kLostExitCode = 3;
  // Seconds the end panel stays up before the run ends.
  static constexpr double kEndLinger = 3.0;

  // `view` null: the view over the live scene.
  explicit Bot(Engine& engine, std::unique_ptr<BotView> view = nullptr);

  void onFrameEnd(Engine& engine) override;

  // The report line, written once (at the level's end, or here with reason=timeout when
  // the run ended first). Returns the exit code: `loopCode` when the game itself failed
  // (not 0 and not kLostExitCode), else 0 for a win and kLostExitCode otherwise.
  int finish(int loopCode);
  // The report line once written, "" before.
  const std::string& report() const { return report_; }
  // The latest change of mind ("goto marker Marker1", "fight Brawler2").
  const std::string& decision() const { return decision_; }
  BotView& view() { return *view_; }

 private:
  void think();
  void onEnded(const BotEnd& end);
  std::string reportLine(const std::string& result, const std::string& reason) const;
  void decide(const std::string& what);

  bool followTutorial(const std::string& message);
  void fight(const BotEnemy& target);
  void gunFight(const BotEnemy& target);
  void meleeFight(const BotEnemy& target);
  void goTo(Vec3 goal, float speed, bool mayDrive);
  void steerWalk(Vec3 toward, float speed);
  void steerDrive(float goalDistance);
  void standUp(const std::string& why);
  const std::vector<Vec3>& wayTo(Vec3 goal);
  void stopFighting();
  void watchProgress();

  bool hasButton(const std::string& name) const;
  const BotButton* button(const std::string& name) const;
  bool ready(double& last, double cooldown);  // true (and restarts) when `cooldown` has passed
  double now() const;

  Engine& engine_;
  std::unique_ptr<BotView> view_;
  BotHands hands_;

  // What this frame sees.
  BotHero hero_;
  BotCamera camera_;
  BotObjective objective_;
  std::vector<BotButton> buttons_;

  std::string decision_;
  std::string report_;
  int result_ = -1;            // exit code once the level ended
  double endedAt_ = -1.0;
  int levelSeen_ = 0;
  BotObjective lastObjective_;

  // Way finding.
  std::vector<Vec3> path_;
  Vec3 pathGoal_{1e9f};
  double pathAt_ = -1e9;
  std::optional<Vec3> lastMarker_;
  std::optional<Vec3> lastEnemyAt_;
  double lastEnemySeen_ = -1e9;

  // Presses and their pauses.
  double lastTransform_ = -1e9, lastGiant_ = -1e9, lastSwap_ = -1e9, lastWeapon_ = -1e9, lastAim_ = -1e9;
  double lastSpecial_ = -1e9, lastTutorialAct_ = -1e9, lookUntil_ = -1e9, shootersSeen_ = -1e9;
  double reverseUntil_ = -1e9, tutorialSeen_ = -1e9;
  std::string targetName_;     // the enemy fought last
  BotEnemy lastTarget_;        // where it was last seen
  double lastTargetSeen_ = -1e9;

  // Noticing trouble: hurt by what it does not see, going nowhere on foot or in the car.
  HurtWatch hurtWatch_{2.0};
  bool underFire_ = false;     // hurt lately with no one in sight to fight
  ProgressWatch walkWatch_{2.0, 0.5};
  ProgressWatch carWatch_{1.5, 1.0};
  float recoverySteer_ = 0.0f, recoveryThrottle_ = -1.0f;  // the car's way out when stuck
  bool pushing_ = false;       // the stick pushed the hero on this frame
  double unstickFrom_ = -1e9;  // backing off, side-stepping and passing by since then
  float unstickSide_ = 1.0f;   // the side it steps to: +1 right, -1 left
  int unstickTries_ = 0;       // stuck again at one place: each try steps further
  Vec3 unstickAt_{1e9f};       // where it got stuck last
  Vec3 unstickWay_{0.0f};      // the way it was going then
  Vec3 walkWay_{0.0f, 0.0f, 1.0f};  // the way the stick walks it (flat, unit)
  std::vector<double> carStuckAt_;
  double noDriveUntil_ = -1e9; // the car got stuck too often: on foot until then
  double waitSince_ = -1.0;    // standing on the marker since then
  std::optional<Vec3> exploreGoal_;  // the place it looks round at, with nothing else to go by
  double exploreSince_ = -1e9;
  int exploreTurn_ = 0;
  bool giantSought_ = false;   // changed form once to bring the giant's button up
};

}  // namespace ts
