#pragma once
// The blood overlay: a red vignette at the screen's edges that flares when the player is
// hit and fades back over time, never below a floor that shows missing health.
//
// The two amounts are shared by the whole game (static): the player's health code
// raises `BloodAmount` on every hit and sets `MinBloodAmount` from the health it has
// lost; the overlay only fades and draws them. The overlay is a full-screen `Graphic`
// (stretch its RectTransform over the canvas) so it draws with the HUD and never
// catches taps.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/core.h"
#include "platform/render/texture.h"
#include "platform/ui/graphic.h"

namespace ts {

class BloodOverlay : public Graphic {
 public:
  // The current blood amount, 0..1: raised by hits, faded by the overlay towards the
  // minimum.
  static float BloodAmount;
  // The minimum blood amount, 0..1: the floor the fading stops at.
  static float MinBloodAmount;

  // ---- Designer fields ----
  // Blood amount lost per second of game time while above the minimum.
  float fadeSpeed = 0.5f;
  // Edge mask (white, alpha at the edges); null: fx/blood_vignette.
  std::shared_ptr<Texture> vignette;
  // Opacity of the vignette at an amount of 1 (the colour's alpha scales it too).
  float maxOpacity = 1.0f;

  BloodOverlay();

  // The amount shown now: the blood amount, never below the minimum, within 0..1.
  static float shownAmount();
  // Both amounts back to 0 (a new level, tests).
  static void resetAmounts();
  // Fades `BloodAmount` by `fadeSpeed` x `dt`, stopping at `MinBloodAmount`.
  static void fade(float fadeSpeed, float dt);

  void onFrame() override;
  void buildGeometry(Vec4 screenRect, Color tint, float scale, std::vector<Vertex2D>& out,
                     const Texture*& texture) override;
  static void reflect(Reflect<BloodOverlay>& r);

 private:
  std::shared_ptr<Texture> defaultVignette_;
  bool triedDefault_ = false;
};

// Registers BloodOverlay.
void registerBloodOverlayComponents();

}  // namespace ts
