#pragma once
// What the playing bot reads of the game: the same things a player has on the screen and
// in mind (the objective and its marker, the clock, the hero and its health, the enemies in
// sight, the buttons that are up, the tutorial's message, the end of the level), as plain
// records. BotView is the narrow interface; SceneBotView reads it from the live scene.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace ts {

class Engine;

enum class BotForm { None, Robot, Car, Cat, Giant };
enum class BotWeapon { Fists, Gun, Sword };
enum class BotOutcome { Playing, Won, Lost };

const char* botFormName(BotForm f);

struct BotObjective {
  int number = 0;           // 1-based number of the objective on screen; 0 before the first
  int count = 0;            // objectives of the level
  int done = 0;             // objectives finished
  std::string instruction;  // the text at the top of the screen
  // Where to go: the objective's glowing marker, else the enemy area the minimap shows,
  // else the place the tutorial's message points at.
  std::optional<Vec3> marker;
  std::string markerName;
};

struct BotHero {
  bool present = false;     // a body is on (false during a change of form)
  Vec3 position{0.0f};
  float heading = 0.0f;     // yaw, degrees
  Vec3 forward{0.0f, 0.0f, 1.0f};
  BotForm form = BotForm::None;
  BotWeapon weapon = BotWeapon::Fists;
  bool aiming = false;      // the gun's over-the-shoulder aim is on (the crosshair shows)
  float health = 0.0f;
  float maxHealth = 0.0f;
  float speed = 0.0f;       // m/s over the ground
};

struct BotCamera {
  Vec3 position{0.0f};
  Vec3 forward{0.0f, 0.0f, 1.0f};
};

struct BotEnemy {
  std::string name;
  Vec3 position{0.0f};
  float distance = 0.0f;
  bool shooter = false;     // fights with a gun from range
};

struct BotButton {
  std::string name;         // the object's name ("TransformBtn", "GunBtn", "NextBtn")
  std::string path;         // its object path, for a click
};

struct BotEnd {
  BotOutcome outcome = BotOutcome::Playing;
  std::string reason;       // lost: "time", "health" or "area"
};

class BotView {
 public:
  virtual ~BotView() = default;
  // False outside a level (no level controller in the scene).
  virtual bool inLevel() const = 0;
  virtual int level() const = 0;
  virtual BotObjective objective() const = 0;
  // Seconds left on the level's clock; nullopt for a level without one.
  virtual std::optional<float> timeLeft() const = 0;
  virtual BotHero hero() const = 0;
  virtual BotCamera camera() const = 0;
  // Living enemies within `sightRange` of the hero with nothing solid between, nearest first.
  virtual std::vector<BotEnemy> visibleEnemies() const = 0;
  // Health packs in sight, nearest first.
  virtual std::vector<Vec3> visibleHealthPacks() const = 0;
  // The on-screen buttons that are up and can be pressed.
  virtual std::vector<BotButton> buttons() const = 0;
  // The tutorial's message on screen (its texts joined), "" when none is up.
  virtual std::string tutorialMessage() const = 0;
  virtual BotEnd end() const = 0;
  // A walking path over the street's navigation mesh, corners from near `from` to `to`;
  // empty when there is no way (or no mesh).
  virtual std::vector<Vec3> path(Vec3 from, Vec3 to) const = 0;

  float sightRange = 30.0f;  // metres
};

// The view over the scene that runs in `engine`.
std::unique_ptr<BotView> makeSceneBotView(Engine& engine);

}  // namespace ts
