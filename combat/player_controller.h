#pragma once
// The player's combat on a robot body. PlayerController (on the body's root object, one per
// hero) turns the attack and special buttons into animation parameters, keeps the
// attack-type buttons and the sword in step with the type (fists and kicks, gun, sword),
// lays the hero's own attack and special clips over its graph, arms a special attack's hit
// box with a one-shot damage listener and sends "RecieveDamage" to the current target.
// The hero's animation clips call its footstep, sword, trail, effect and tornado
// operations by name. It also knocks loose the street props the body walks into.
//
// The blows themselves are dealt by the hit boxes (HitBoxDamage, under the body's first
// child, the rig's Hips), which the attack-state hooks (player_hooks.h) switch on while an
// attack animation plays. SwapppingBetweenAttacks is the fist/sword switch button and
// ShakeObject the camera rig's shaker.
//
// With the gun the hero can aim over the shoulder (GroundShootingMode, the aim-mode
// button): the camera rig hangs on an anchor behind the hero and the look camera
// (SmoothMouseLook) takes over from the chase camera, the crosshair and the look pad show,
// the hero turns with the camera, the upper body and arms are posed to aim, and a ray from
// the gun picks the Target that gunfire damages. Jump and transform buttons hide meanwhile.

#include <memory>
#include <optional>
#include <vector>

#include "combat/combat_types.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/core/reflect.h"
#include "platform/core/resources.h"
#include "platform/kit/weapon_trail.h"
#include "platform/physics/physics.h"
#include "platform/render/effects.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"

namespace ts {

class HitBoxDamage;
class ThirdPersonUserControl;

class PlayerController : public Component {
 public:
  // Slots of the melee and sword blows in the heroes' graphs (the states and clips of
  // those names).
  enum class AnimationNameAttack : int32_t { Melee1 = 0, Melee2 = 1, MeleeSpecial = 2, Sword1 = 3, Sword2 = 4, SwordSpecial = 5 };
  // Slots of the special attacks; entry n - 1 of SpecialAnimationOverrideController is
  // special number n.
  enum class AnimationName : int32_t {
    Special1 = 0, Special2, Special3, Special4, Special5, Special6, Special7, Special8, Special9, Special10
  };

  // One melee or sword blow of this hero.
  struct AnimationOverrideBaseAttack {
    AnimationNameAttack ClipName = AnimationNameAttack::Melee1;  // the graph's slot
    ColliderType Type = ColliderType::RightHand;                 // the hit box the blow uses
    std::shared_ptr<AnimClip> Clip;                              // this hero's clip for the slot
    float Damage = 0.0f;                                         // damage of the hit box during the blow
    static void reflect(Reflect<AnimationOverrideBaseAttack>& r);
  };
  // One special attack of this hero.
  struct AnimationOverride {
    AnimationName ClipName = AnimationName::Special1;
    ColliderType Type = ColliderType::RightHand;
    std::shared_ptr<AnimClip> Clip;
    float Damage = 0.0f;   // damage of the special hit
    TemplateRef Effect;    // spawned by ActivateEffect; may be empty
    static void reflect(Reflect<AnimationOverride>& r);
  };

  // ---- Designer fields ----
  AttackType Attack = AttackType::Melee;  // current attack type
  int EnemyLayer = 10;                    // the layer the hit boxes may damage (given to them by the hooks)
  TemplateRef throwableTornado;           // the thrown tornado
  ObjectRef spawnPoint;                   // where the thrown tornado appears
  Ref<ParticleEffect> muzzle;             // muzzle flash; may be empty
  ObjectRef gunMesh;                      // the gun: origin of the aim ray, along its second child's forward
  ObjectRef crossHair;                    // the crosshair (a HUD image, or an object in the world)
  Ref<ParticleEffect> bullets;            // the gun's bullet stream
  ObjectRef bulletSpawnPoint;             // aim node of the gun; its first child is reset when firing stops
  LayerMask layerMask = LayerMask::none();  // layers the aim ray can hit
  float fireRate = 5.0f;                  // bullets per second, set once at start
  float DamageShooting = 30.0f;           // damage sent to the target on every frame of gunfire
  ObjectRef fireButton;                   // the attack button (an OnScreenButton)
  ObjectRef touchPannal;                  // the look pad of the aim mode
  Ref<Button> fireModeBtn;                // the aim-mode button
  ObjectRef missileButton;                // shown in the aim mode only with the setting "bazokaActivated" = 1
  ObjectRef TransformBtn;                 // hidden while aiming
  ObjectRef jumpBtn;                      // hidden while aiming
  std::shared_ptr<Sprite> overRideSprite;  // the aim-mode button's icon while aiming
  ObjectRef playerUperBody;               // the upper-body bone (the rig's Spine)
  ObjectRef playerUperRightArm;           // the arm bones
  ObjectRef playerUperLeftArm;
  Vec3 uperBodyRotation{0.0f};            // local Euler angles (degrees) of the upper body while aiming; x follows the pitch
  Vec3 uperRightArmRotation{0.0f};        // local Euler angles (degrees) of the arms while aiming
  Vec3 uperLeftArmRotation{0.0f};
  ObjectRef dumyUperRotation;             // pitch node: carries the camera's pitch for the upper body
  std::vector<ObjectRef> disableControlles;  // controls switched on when the controller comes on
  std::shared_ptr<AnimOverrideSet> overrideController;  // the hero's clip overrides of the graph; may be empty
  std::vector<AnimationOverrideBaseAttack> BaseAttackAnimationOverrideController;
  Ref<AudioSource> Source;                // gun sound source
  std::shared_ptr<AudioClip> Clip;        // swing sound, played by the attack hooks
  std::shared_ptr<AudioClip> ShootSound;  // gun sound
  int maxSpecialState = 3;                // number of special attacks to choose from
  std::vector<AnimationOverride> SpecialAnimationOverrideController;
  // Run when a special attack starts (the HUD's recharge of the special button listens).
  EventList SpecialUsed;
  ObjectRef CharacterEffect;              // effects on the body, hidden when the controller comes on
  ObjectRef CharacterEffect2;
  Vec3 offset{0.0f};                      // metres from the hero's position where a special effect appears
  Ref<WeaponTrail> Trail;                 // trail of the blade or fist
  ObjectRef Sword;                        // the sword; may be empty
  ObjectRef mainCam;                      // the camera rig (ShakeObject, the chase camera, SmoothMouseLook)
  std::vector<ObjectRef> camTargetObject;  // entry 1: the camera anchor of the aim mode
  float camShakeBackSpeed = 5.0f;         // per second: how fast the aiming rig settles back after a shake
  std::shared_ptr<AudioClip> leftFootStep;
  std::shared_ptr<AudioClip> rightFootStep;
  ObjectRef SpinePosition;                // holster of the sword on the back
  ObjectRef HandPosition;                 // the sword hand

  // ---- Run-time state ----
  bool groundShooting = false;            // the gun is firing
  bool shootingMode = false;              // the gun's aim mode is on
  Ref<ThirdPersonUserControl> tpu;        // the movement input, found at start
  float orbitX = 0.0f;                    // camera yaw while aiming, degrees
  float orbitY = 0.0f;                    // camera pitch while aiming, degrees
  std::optional<RayHit> hit;              // the last aim ray's hit (none: it hit nothing)
  Ref<Animator> anime;                    // found at start on the own object
  Ref<AudioSource> myAudio;               // found at start: source of the footsteps
  std::vector<Ref<Collider>> HitBox;      // every shape under the body's first child
  std::vector<Ref<HitBoxDamage>> HitBoxDamageCache;  // every hit box under the same child
  ObjectRef Target;                       // where damage goes: the last object struck
  int chacheIndexforSpecial = 0;          // number (1-based) of the special attack in progress

  // ---- Operations ----
  // Sets the attack type (0 fists, 1 gun, 2 sword; other numbers keep it) and refreshes the buttons.
  void UpdateEnum(int drop);
  // The same with the selected index of a drop-down list.
  void UpdateEnum(const Dropdown& drop);
  // Shows the sword exactly while the type is Sword (fists or sword only).
  void WeaponSwitch();
  // Starts a special attack chosen at random from 1..maxSpecialState.
  void SpecialAttack();
  // Starts special attack Num (1-based).
  void SpecialAttack(int Num);
  // Takes every run-time listener off the hit box of the special in progress.
  void RemoveAllListenerForSpecial();
  // Logs "Damage<amount>" and sends "RecieveDamage" with it to Target.
  void GiveDamage(float Damage);
  // The same for a special hit ("Special Damage<amount>").
  void SpecialDamage(float Damage);
  // Index in HitBoxDamageCache of the first hit box of that type (0 when none).
  int GiveIndex(ColliderType Type) const;
  // Index in BaseAttackAnimationOverrideController of the blow named like the state (0 when none).
  int GiveIndex(const AnimStateInfo& Info) const;
  // Which buttons show for the attack type.
  void UpdateUIAccordingToType();
  // Toggles the gun's aim mode (entering and leaving, with the camera, HUD and pose).
  void GroundShootingMode();

  // ---- Called by the hero's clips (events) or the scene ----
  void ActivateEffect();
  void ActivateCharacterEffect();
  void ActivateCharacterEffect2();
  void LeftFoot();
  void RightFoot();
  void Hit() {}
  // Trail on; the game's time scale becomes `timeScale` (a slowed blow).
  void ShowTrail(float timeScale);
  // Trail off; the time scale back to 1.
  void HideTrail();
  void ChangeTimeScale(float value);
  // The sword goes to the back (fists) or the hand (sword).
  void MakeSwordInHand();
  // Throws the tornado forward from spawnPoint; it is destroyed 5 s later.
  void ThrowTornado();

  // Impulse given to a thrown tornado, N·s per unit of the hero's forward direction.
  static constexpr float kTornadoImpulse = 100.0f;
  static constexpr float kTornadoLifetime = 5.0f;  // seconds
  // Impulse given to a prop the body walks into, N·s, and its lifetime afterwards, seconds.
  static constexpr float kPropImpulse = 5.0f;
  static constexpr float kPropLifetime = 6.0f;
  // Reach of the aim ray, metres.
  static constexpr float kAimRange = 10000.0f;
  // Beyond this angle (degrees) between the camera's and the aim node's forward the aim node
  // straightens out.
  static constexpr float kAimMaxAngle = 80.0f;
  // Where the gun aims when the crosshair's line of sight meets nothing, metres from the camera.
  static constexpr float kCrosshairDepth = 100.0f;

  void onEnable() override;
  void onDisable() override;
  void onStart() override;
  void onFrame() override;
  void onPhysicsStep() override;
  void onLateFrame() override;
  void onCollisionEnter(const Collision& collision) override;
  static void reflect(Reflect<PlayerController>& r);

 private:
  void enterAimMode();
  void leaveAimMode();
  // Puts the HUD into the aim mode's look (true) or back (false); the mode itself stays.
  void showAimHud(bool on);
  // Switches the camera rig's chase camera (FollowCamera, or the orbit camera) on or off.
  void setChaseCamera(bool on);
  // The world point the crosshair marks.
  Vec3 crosshairPoint() const;
  void aimRay();
  void poseForAim();
  void releaseFireButton();
  int aimClickListener_ = 0;  // our listener on fireModeBtn's clicks (0: none)
  Quat restUpperBody_ = identityQuat();  // the upper body's pose before aiming
  void RetrieveAllCollider();
  void DisableAllCollider();
  void OverrideAnimation();
  // The hit box that special `Num` uses, or nullptr.
  HitBoxDamage* specialHitBox(int Num) const;
  // The "Special" key (and the giant's on-screen special) obeys the HUD's special button:
  // false while that button is there but cannot be pressed (its recharge runs).
  bool specialButtonAllows() const;
  void sendDamage(float Damage);
  // UpdateEnum by name with the object of a drop-down list.
  void updateEnumFromList(ObjectRef drop);
  std::string where() const;
};

template <>
struct EnumNames<PlayerController::AnimationNameAttack> {
  using N = PlayerController::AnimationNameAttack;
  static constexpr std::pair<const char*, N> members[] = {
      {"Melee1", N::Melee1}, {"Melee2", N::Melee2}, {"MeleeSpecial", N::MeleeSpecial},
      {"Sword1", N::Sword1}, {"Sword2", N::Sword2}, {"SwordSpecial", N::SwordSpecial}};
};
template <>
struct EnumNames<PlayerController::AnimationName> {
  using N = PlayerController::AnimationName;
  static constexpr std::pair<const char*, N> members[] = {
      {"Special1", N::Special1}, {"Special2", N::Special2}, {"Special3", N::Special3}, {"Special4", N::Special4},
      {"Special5", N::Special5}, {"Special6", N::Special6}, {"Special7", N::Special7}, {"Special8", N::Special8},
      {"Special9", N::Special9}, {"Special10", N::Special10}};
};

// The fist/sword switch button: swaps the attack type, plays the sword's draw or sheathe
// and changes the two buttons' icons.
class SwapppingBetweenAttacks : public Component {
 public:
  Ref<Image> ImageComp;               // icon of the switch button
  std::shared_ptr<Sprite> Punch;
  std::shared_ptr<Sprite> Sword;
  Ref<Image> ImageCompAttack;         // icon of the attack button
  std::shared_ptr<Sprite> PunchAttack;
  std::shared_ptr<Sprite> SwordAttack;
  Ref<PlayerController> Player;
  Ref<Animator> Anim;                 // the hero's animator

  // Sword -> fists, fists -> sword; the gun stays.
  void SwapPower();
  static void reflect(Reflect<SwapppingBetweenAttacks>& r);
};

// Shakes its object (the camera rig) for a while: every frame a random offset in the
// world's x and y, which add up.
class ShakeObject : public Component {
 public:
  float shakeTimer = 0.0f;   // seconds of shaking left
  float shakeAmount = 0.0f;  // metres, the largest offset of one frame

  // Shakes by up to `shakePower` metres a frame for `shakeDuration` seconds.
  void ShakeCamera(float shakePower, float shakeDuration);
  void onFrame() override;
  static void reflect(Reflect<ShakeObject>& r);
};

}  // namespace ts
