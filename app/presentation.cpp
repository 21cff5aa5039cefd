#include "app/presentation.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "app/desktop.h"
#include "platform/audio/audio.h"
#include "platform/core/core.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace ts {

namespace {

// Windowed runs: keeps the loop at the pace the display can show, whatever the buffer swap
// does. With vertical sync the swap waits for the display and this floor (a quarter above
// the refresh rate) stays out of its way; where the sync is not honoured, is off, or the
// window is minimised or hidden, the floor is what stops the loop from running flat out.
class FramePacer : public EngineSystem {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr double kFallbackRefreshHz = 60.0;
  static constexpr double kMinimisedHz = 20.0;

  // Sleeps until the next frame is due.
  void pace(Engine& engine) {
    const double hz = framesPerSecond(engine);
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / hz));
    const auto now = Clock::now();
    if (!started_) {
      // The first paced frame sets the clock; loading before it is no stall to make up.
      started_ = true;
      next_ = now;
      return;
    }
    next_ += period;
    if (next_ > now) std::this_thread::sleep_until(next_);
    else if (now - next_ > period * 2) next_ = now;  // after a stall, do not rush to catch up
  }

 private:
  double framesPerSecond(Engine& engine) const {
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    if (window && (SDL_GetWindowFlags(window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN))) return kMinimisedHz;
    const Application& app = engine.application();
    if (app.targetFrameRate > 0) return app.targetFrameRate;
    double refresh = kFallbackRefreshHz;
    SDL_DisplayMode mode;
    const int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0)
      refresh = mode.refresh_rate;
    return app.vSyncCount > 0 ? refresh * 1.25 : refresh;
  }

  bool started_ = false;
  Clock::time_point next_;
};

}  // namespace

bool installPresentation(Engine& engine, const PresentationOptions& options) {
  RenderOptions r;
  r.width = options.width;
  r.height = options.height;
  // Headless runs draw nothing unless a screenshot is wanted; then an offscreen GL context
  // draws the captured frame only.
  if (!options.headless) {
    r.backend = RenderBackendKind::Window;
    // The window opens where the player left it, at the size it had.
    WindowState::load(engine.settings()).applyTo(r);
  }
  else if (!options.screenshot.empty()) r.backend = RenderBackendKind::Offscreen;
  else r.backend = RenderBackendKind::Null;
  if (!installRender(engine, r)) return false;
  // Particle effects that collide ask the physics world, when the game has one.
  setParticleRaycast([](Engine& e, Vec3 from, Vec3 to, uint32_t mask) -> std::optional<ParticleRayHit> {
    PhysicsWorld* world = e.system<PhysicsWorld>();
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
  if (r.backend == RenderBackendKind::Window) engine.addSystem(std::make_unique<FramePacer>());
  return true;
}

bool windowPossible(std::string& why) {
  // The display libraries SDL tries in turn print their own complaints; the caller's one
  // line says what went wrong, so they are silenced while SDL looks.
  std::fflush(stderr);
  const int savedStderr = dup(STDERR_FILENO);
  const int devNull = open("/dev/null", O_WRONLY);
  if (savedStderr >= 0 && devNull >= 0) dup2(devNull, STDERR_FILENO);
  const bool up = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  std::fflush(stderr);
  if (savedStderr >= 0 && devNull >= 0) dup2(savedStderr, STDERR_FILENO);
  if (devNull >= 0) close(devNull);
  if (savedStderr >= 0) close(savedStderr);
  if (!up) {
    why = SDL_GetError();
    return false;
  }
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  // With no display SDL falls back to drivers that show nothing; "offscreen" still counts
  // when it is asked for by name (windowed runs in tests).
  if (driver == "dummy" || (driver == "offscreen" && !(asked && driver == asked))) {
    why = "no display; SDL found only its \"" + driver + "\" video driver";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return true;
}

bool presentationKeepRunning(Engine& engine) {
  Renderer* r = engine.system<Renderer>();
  if (!r || r->backend() != RenderBackendKind::Window) return true;
  if (!r->windowOpen()) return false;
  if (FramePacer* pacer = engine.system<FramePacer>()) pacer->pace(engine);
  return r->windowOpen();
}

bool writeScreenshot(Engine& engine, const std::string& file) {
  Renderer* r = engine.system<Renderer>();
  if (!r) {
    Log::error("screenshot \"", file, "\": no renderer installed");
    return false;
  }
  return r->captureToPng(engine, file);
}

}  // namespace ts
