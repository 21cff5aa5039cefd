#pragma once
// What makes a blow read on screen: a character carrying it beside its BaseBehaviour answers
// "RecieveDamage" with a white flash of its renderers, a shove away from the player's body,
// a hit sound and a short hit-stop of the game's time. A character that is dead (its
// BaseBehaviour says so) or a blow of no damage gets none of it.

#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"
#include "platform/physics/physics_world.h"

namespace ts {

class AudioClip;
class Material;
class MeshRendererBase;

class HitReaction : public Component {
 public:
  Color flashColor{1.0f, 0.97f, 0.92f, 1.0f};  // colour of every renderer below it during a flash
  float flashTime = 0.08f;                     // length of the flash, unscaled seconds
  float knockBack = 0.6f;                      // shove away from the player's body, metres
  float knockBackTime = 0.12f;                 // length of the shove, game seconds
  LayerMask wallMask = LayerMask::of(0);       // layers that stop a shove short
  std::shared_ptr<AudioClip> hitSound;         // played once on the object's AudioSource
  float hitStopScale = 0.05f;                  // the game's time scale during a hit-stop
  float hitStopTime = 0.05f;                   // length of the hit-stop, unscaled seconds; 0: none

  // How far a shove stays from a wall without a nav agent or capsule to tell, metres.
  static constexpr float kWallGap = 0.3f;
  // Height above the feet of the ray that looks for walls, metres.
  static constexpr float kWallRayHeight = 1.0f;

  // "RecieveDamage": flash, shove, sound and hit-stop for a damage above 0 while alive.
  void RecieveDamage(float DamageAmount);

  // A flash or hit-stop is running (for tests and tools).
  bool flashing() const { return !flashed_.empty(); }
  bool hitStopping() const { return hitStopOn_; }

  void onFrame() override;
  void onDisable() override;
  static void reflect(Reflect<HitReaction>& r);

 private:
  struct Flashed {
    Ref<MeshRendererBase> renderer;
    std::vector<std::shared_ptr<Material>> own;    // its materials before the flash
    std::vector<std::shared_ptr<Material>> flash;  // the flash copies it was given
  };

  void startFlash();
  void endFlash();
  void startKnockBack();
  void stepKnockBack();
  void startHitStop();
  void endHitStop();

  std::vector<Flashed> flashed_;
  double flashEnd_ = 0.0;  // unscaled time

  bool pushing_ = false;
  Vec3 pushDir_{0.0f};
  float pushDistance_ = 0.0f;  // metres, after the wall test
  float pushDone_ = 0.0f;      // share of the shove applied, 0..1
  double pushStart_ = 0.0;     // game time

  bool hitStopOn_ = false;
  float scaleBefore_ = 1.0f;  // the time scale the hit-stop found
  float scaleSet_ = 1.0f;     // the time scale it set
  double hitStopEnd_ = 0.0;   // unscaled time
};

}  // namespace ts
