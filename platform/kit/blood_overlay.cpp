#include "platform/kit/blood_overlay.h"

#include <algorithm>

namespace ts {

float BloodOverlay::BloodAmount = 0.0f;
float BloodOverlay::MinBloodAmount = 0.0f;

namespace {
// Frame in which the shared amount was last faded: with two overlays up (two canvases,
// a scene change in progress) the blood still fades at one speed.
int64_t lastFadeFrame = -1;
const Engine* lastFadeEngine = nullptr;
}  // namespace

BloodOverlay::BloodOverlay() {
  // A full-screen picture over the HUD must let taps through to the controls.
  raycastTarget = false;
  color = Color{0.55f, 0.0f, 0.0f, 1.0f};
}

float BloodOverlay::shownAmount() { return std::clamp(std::max(BloodAmount, MinBloodAmount), 0.0f, 1.0f); }

void BloodOverlay::resetAmounts() {
  BloodAmount = 0.0f;
  MinBloodAmount = 0.0f;
}

void BloodOverlay::fade(float speed, float dt) {
  BloodAmount = std::max(MinBloodAmount, BloodAmount - std::max(speed, 0.0f) * dt);
}

void BloodOverlay::onFrame() {
  Engine& e = engine();
  const int64_t frame = e.time().frameCount();
  if (frame == lastFadeFrame && &e == lastFadeEngine) return;
  lastFadeFrame = frame;
  lastFadeEngine = &e;
  fade(fadeSpeed, e.time().deltaTime());
}

void BloodOverlay::buildGeometry(Vec4 screenRect, Color tint, float /*scale*/, std::vector<Vertex2D>& out,
                                 const Texture*& texture) {
  const float amount = shownAmount();
  if (amount <= 0.0f) return;  // nothing to draw: no triangles, no fill cost
  if (!vignette && !triedDefault_) {
    triedDefault_ = true;  // one error line when the art is missing, not one a frame
    defaultVignette_ = engine().resources().load<Texture>("fx/blood_vignette");
  }
  const Texture* tex = vignette ? vignette.get() : defaultVignette_.get();
  if (!tex) return;
  Color c = tintColor(color, tint);
  c.a *= std::clamp(maxOpacity, 0.0f, 1.0f) * amount;
  const float x0 = screenRect.x, y0 = screenRect.y, x1 = x0 + screenRect.z, y1 = y0 + screenRect.w;
  Vertex2D tl{{x0, y0}, {0, 0}, c}, tr{{x1, y0}, {1, 0}, c}, bl{{x0, y1}, {0, 1}, c}, br{{x1, y1}, {1, 1}, c};
  out.insert(out.end(), {tl, tr, br, tl, br, bl});
  texture = tex;
}

void BloodOverlay::reflect(Reflect<BloodOverlay>& r) {
  r.base<Graphic>();
  r.field("fadeSpeed", &BloodOverlay::fadeSpeed)
      .field("vignette", &BloodOverlay::vignette)
      .field("maxOpacity", &BloodOverlay::maxOpacity);
}

void registerBloodOverlayComponents() { registerComponent<BloodOverlay>("BloodOverlay"); }

}  // namespace ts
