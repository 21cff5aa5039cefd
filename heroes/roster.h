#pragma once
// The hero roster of the gameplay scene. Every hero is there at once as scene objects
// that are switched on and off: a robot body with its camera rig and controls, and a
// transformed body (a vehicle or an animal) with its own camera and controls. Manager
// decides which hero is current, swaps to the next one, starts the timed change between
// the two bodies (Transformation) and the giant change, keeps the attack, special and
// transform buttons in step, and carries pose, velocity and health from the old body to
// the new one. LevelManager holds, per level, whether the giant may be used, and does
// the giant's health swap. Both are single components reached through Instance().

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflect.h"
#include "platform/render/texture.h"
#include "platform/ui/graphic.h"

namespace ts {

class Transformation;
class PlayerHealth;

// The form of the whole roster. A scene (SetEnum) may store any other number; every
// step that looks at the form then does nothing.
enum class TransformType : int32_t { Transformer = 0, Car = 1 };
template <>
struct EnumNames<TransformType> {
  static constexpr std::pair<const char*, TransformType> members[] = {{"Transformer", TransformType::Transformer},
                                                                      {"Car", TransformType::Car}};
};

// One hero: its scene objects, set in the scene.
struct PlayerStuff {
  std::string Name;                  // label in the scene; not read by the game
  bool status = false;               // the hero may be swapped to
  bool useSpecial = false;           // the special button is shown while it is current
  ObjectRef Player;                  // robot body
  ObjectRef Camera;                  // camera rig of the robot body
  ObjectRef PlayerControls;          // on-screen controls of the robot form
  ObjectRef TransformedObject;       // transformed body (physics body; animal controller if an animal)
  ObjectRef TransformedCamera;       // camera of the transformed body
  ObjectRef TransformedControls;     // on-screen controls of the transformed form
  ObjectRef TransformAnimation;      // not read by the game
  Ref<Transformation> TransformScript;  // the hero's change sequence
  std::shared_ptr<Sprite> Attack;    // attack-button icon while this hero is current
  static void reflect(Reflect<PlayerStuff>& r);
};

// The giant form. Player, Camera and PlayerControls are overwritten at every giant press
// with the current hero's robot body, camera rig and controls.
struct GiantStuff {
  std::string Name;                  // not read
  bool status = false;               // not read by the game
  bool useSpecial = false;           // show the giant's special button
  bool useSwapAttack = false;        // show the giant's swap-attack button
  ObjectRef Player;
  ObjectRef Camera;
  ObjectRef PlayerControls;
  ObjectRef TransformedObject;       // the giant body
  ObjectRef TransformedCamera;       // its camera
  ObjectRef TransformedControls;     // its controls
  ObjectRef TransformAnimation;      // not read
  Ref<Transformation> TransformScript;  // the giant's own sequence (IsMegaTransform set)
  std::shared_ptr<Sprite> Attack;    // not read
  ObjectRef SpecialButton;           // the giant's special-attack button
  ObjectRef SwapingAttack;           // the giant's swap-attack button
  static void reflect(Reflect<GiantStuff>& r);
};

class Manager : public Component {
 public:
  // ---- Designer fields ----
  std::vector<PlayerStuff> Players;  // swap order; entry 0 is the fallback hero
  GiantStuff Giant;
  TransformType CurrentType = TransformType::Transformer;  // form of every hero
  ObjectRef SpecialButton;           // the special-attack button
  Ref<Image> AttackButton;           // its sprite follows the current hero
  Ref<Image> TransformButton;        // its override sprite shows where the next press leads
  std::shared_ptr<Sprite> TransformedSpriteToCar;          // icon while in robot form
  std::shared_ptr<Sprite> TransformedSpriteToTransformer;  // icon while in transformed form

  // ---- Run-time state ----
  int PlayerIndex = 0;               // current hero, index into Players
  bool attack = false;               // attack button held (set by the combat controller, read by hit boxes)
  bool IsGiant = false;              // the giant body is the current body
  bool pullingObjects = false;       // the tornado holds pulled objects
  Vec3 velocity{0.0f};               // m/s, carried from the old transformed body on a swap

  // The roster of the scene (the first one created); nullptr when there is none.
  static Manager* Instance();

  // ---- Operations (buttons and scene bindings) ----
  // Makes the next available hero current, in the same form, where the old body was.
  void SwapPlayer();
  // Starts the change of form of the hero whose body is on.
  void DoTransform();
  // Starts the change into the giant, or back out of it.
  void DoGiantTransform();
  // Switches every hero's bodies of the current form off and the giant body on.
  void ActiveGiant();
  // Stores NextType into CurrentType as it is (0 robot, 1 transformed).
  void SetEnum(int NextType);
  // Shows the giant button in a level that uses the giant while some robot is on.
  void TransformerCheepa();
  // Switches the giant body and its camera off.
  void DeactiveGiant();

  // ---- Steps of the operations above ----
  // Every hero's bodies (and cameras) of the current form off; controls untouched.
  void DeactiveAllPlayer();
  // Hero Index's robot body and camera on.
  void ActiveTransformer(int Index);
  // Hero Index's transformed body and camera on.
  void ActiveTransformed(int Index);
  // `From` takes the world position and full rotation of `To`.
  static void UpdateTransform(GameObject& To, GameObject& From);
  // The first hero whose body of the current form is on (0 when none).
  int CheckActive() const;
  // -1 in robot form while some hero's robot is on, else 0.
  int CheckActiveCHeepa() const;
  // Hero Index, or nullptr when Index is not in the roster.
  PlayerStuff* hero(int Index);

  void onCreate() override;
  void onStart() override;
  // After every frame step, so that a tornado's flag written this frame holds the button
  // before the next press is read.
  void onLateFrame() override;
  void onDestroy() override;
  static void reflect(Reflect<Manager>& r);

 private:
  // One error line per broken entry of the roster; false when there is no hero at all.
  bool checkRoster();
  // Whether the giant's own objects are there; an error line otherwise.
  bool checkGiant();
  std::string where() const;  // "Manager on \"path\"" for error lines
};

// Per level: may the giant be used. The use*Robot flags are not read by the game.
struct LevelInfo {
  std::string LevelName;
  bool usesGiant = false;
  bool use1stRobot = false;
  bool use2ndRobot = false;
  bool use3rdRobot = false;
  bool use4thRobot = false;
  static void reflect(Reflect<LevelInfo>& r);
};

class LevelManager : public Component {
 public:
  // ---- Designer fields ----
  std::vector<LevelInfo> Levels;     // entry n - 1 belongs to level n
  Ref<Manager> Reference;            // the roster
  Ref<PlayerHealth> HealthReference; // the player's health component
  ObjectRef GiantTransform;          // the giant button
  ObjectRef SwapButton;              // not read by the game
  ObjectRef CarTransform;            // the transform button's object
  ObjectRef SwapAttack;              // not read by the game
  ObjectRef SpecialAttackGiant;      // the giant's special-attack control; hidden at start

  // ---- Run-time state of the giant's health swap ----
  float health = 0.0f;               // the hero's health when the giant form began
  float maxhealth = 0.0f;            // the hero's maximum health then

  // The configuration of the scene (the first one started); nullptr when there is none.
  static LevelManager* Instance();

  // Whether level `currentLevel` (1-based) lets the hero become the giant; false for a
  // level that has no entry in Levels.
  bool giveIsGiantUse(int currentLevel) const;
  // The giant's health swap: revert false when the giant form begins (health saved, 1000
  // given), true when it has ended (health and maximum given back).
  void UpdateInfoOnGiant(bool revert);
  // Reports one finished objective to the game state.
  void TaskComplete();

  void onStart() override;
  void onDestroy() override;
  static void reflect(Reflect<LevelManager>& r);

 private:
  std::string where() const;
};

// Health the giant gets while its form lasts, health points.
inline constexpr float kGiantHealth = 1000.0f;

}  // namespace ts
