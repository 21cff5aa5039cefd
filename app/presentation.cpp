#include "app/presentation.h"

#include <SDL.h>

#include <chrono>
#include <thread>

#include "platform/audio/audio.h"
#include "platform/core/core.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace ts {

bool installPresentation(Engine& engine, const PresentationOptions& options) {
  RenderOptions r;
  r.width = options.width;
  r.height = options.height;
  // Headless runs draw nothing unless a screenshot is wanted; then an offscreen GL context
  // draws the captured frame only.
  if (!options.headless) r.backend = RenderBackendKind::Window;
  else if (!options.screenshot.empty()) r.backend = RenderBackendKind::Offscreen;
  else r.backend = RenderBackendKind::Null;
  if (!installRender(engine, r)) return false;
  // Particle effects that collide ask the physics world, when the game has one.
  setParticleRaycast([](Engine& e, Vec3 from, Vec3 to, uint32_t mask) -> std::optional<ParticleRayHit> {
    PhysicsWorld* world = physicsOrNull(e);
    const Vec3 d = to - from;
    const float len = glm::length(d);
    if (!world || len <= 0.0f) return std::nullopt;
    auto hit = world->raycast(from, d / len, len, LayerMask(mask), QueryTriggers::Ignore);
    if (!hit || !hit->object()) return std::nullopt;
    return ParticleRayHit{hit->point, hit->normal, hit->object()};
  });

  Input& input = installInput(engine);
  // The renderer owns the SDL event pump; device events reach the input system from it.
  addSdlEventListener(engine, [&input](const SDL_Event& e) { input.onSdlEvent(e); });
  installAudio(engine, options.headless);
  installUi(engine);
  return true;
}

bool presentationKeepRunning(Engine& engine) {
  Renderer* r = Renderer::of(engine);
  if (!r || r->backend() != RenderBackendKind::Window) return true;
  if (!r->windowOpen()) return false;
  // Frame pacing: vertical sync (applied by the renderer at each present) and, when set,
  // the target frame rate, which sleeps away the rest of the frame's time.
  using Clock = std::chrono::steady_clock;
  static Clock::time_point next = Clock::now();
  const int fps = engine.application().targetFrameRate;
  if (fps > 0) {
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
    next += period;
    const auto now = Clock::now();
    if (next > now) std::this_thread::sleep_until(next);
    else if (now - next > period * 4) next = now;  // after a stall, do not rush to catch up
  } else {
    next = Clock::now();
  }
  return r->windowOpen();
}

bool writeScreenshot(Engine& engine, const std::string& file) {
  Renderer* r = Renderer::of(engine);
  if (!r) {
    Log::error("screenshot \"", file, "\": no renderer installed");
    return false;
  }
  return r->captureToPng(engine, file);
}

}  // namespace ts
