#pragma once
// The weapon trail: a fading ribbon behind a blade or a fist while the game says so.
// The game only flips `emit` (on when a blow starts, off when it ends); the ribbon
// itself is the renderer's TrailRibbon on the tip node, whose points fade out after
// emission stops.

#include "platform/core/core.h"
#include "platform/render/effects.h"

namespace ts {

class WeaponTrail : public Component {
 public:
  // ---- Designer fields ----
  // Set by the game: the ribbon records the tip's path only while this is on.
  bool emit = false;
  // The node at the blade's tip that carries the TrailRibbon; null: this object. A tip
  // without a ribbon gets one with the fields below when the trail is created.
  ObjectRef tip;
  float lifetime = 0.25f;  // seconds a ribbon point lives
  float width = 0.4f;      // metres
  Color startColor{1.0f, 0.95f, 0.8f, 0.8f};
  Color endColor{1.0f, 0.6f, 0.2f, 0.0f};
  // Ribbon texture; null: fx/trail.
  std::shared_ptr<Texture> texture;

  // Same as writing `emit`, and passed on to the ribbon at once.
  void setEmit(bool on);
  // The ribbon this trail drives (nullptr when the tip is gone).
  TrailRibbon* ribbon() const;

  void onCreate() override;
  void onEnable() override;
  void onDisable() override;
  // Passed on in both steps: a flag set by an animation event (after the frame step)
  // still reaches the ribbon before it records this frame's point.
  void onFrame() override;
  void onLateFrame() override;

  static void reflect(Reflect<WeaponTrail>& r);

 private:
  void sync();
  Ref<TrailRibbon> ribbon_;
};

// Registers WeaponTrail.
void registerWeaponTrailComponents();

}  // namespace ts
