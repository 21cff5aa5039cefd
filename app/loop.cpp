#include "app/loop.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/presentation.h"
#include "platform/core/core.h"

namespace ts {

namespace {

// Ctrl-C (SIGINT) or SIGTERM: the run ends after the frame in hand, the way a quit does, so
// that the settings are saved and everything is shut down in order. A second one stops the
// process at once, for a run that no longer reaches the end of a frame.
volatile std::sig_atomic_t stopSignal = 0;
extern "C" void onStopSignal(int sig) {
  stopSignal = sig;
  std::signal(sig, SIG_DFL);
}

// Taken while the program's statics are made, before main: the process's start as near as
// the program itself can see it (the loader's work before it is not counted).
const std::chrono::steady_clock::time_point processStart = std::chrono::steady_clock::now();
}  // namespace

static void printBench(Engine& engine, double coldStartMs) {
  const FrameProfile& p = engine.profile();
  if (p.frames == 0) return;
  const double perFrame = 1e6 / static_cast<double>(p.frames);
  // The game's frame: every phase but the end-of-frame steps of tools that watch the game
  // (the bot's thinking), which are printed apart.
  double total = 0;
  for (int i = 0; i < FrameProfile::kCount; ++i)
    if (i != FrameProfile::FrameEnd) total += p.seconds[i];
  const double physics = p.seconds[FrameProfile::Physics] * perFrame;
  const double logic = (p.seconds[FrameProfile::Starts] + p.seconds[FrameProfile::Frame] +
                        p.seconds[FrameProfile::Routines] + p.seconds[FrameProfile::Late]) * perFrame;
  const double frame = total * perFrame;
  const double other = frame - physics - logic;
  std::printf("bench: %lld frames\n", static_cast<long long>(p.frames));
  for (int i = 0; i < FrameProfile::kCount; ++i)
    std::printf("bench: %-10s %10.2f us/frame\n", FrameProfile::name(i), p.seconds[i] * perFrame);
  // From the process's start to the end of the first frame of the starting scene.
  std::printf("FIGURE bench_cold_start_ms %.2f\n", coldStartMs);
  std::printf("FIGURE bench_frame_us %.2f\n", frame);
  std::printf("FIGURE bench_frame_end_us %.2f\n", p.seconds[FrameProfile::FrameEnd] * perFrame);
  std::printf("FIGURE bench_physics_us %.2f\n", physics);
  std::printf("FIGURE bench_logic_us %.2f\n", logic);
  std::printf("FIGURE bench_other_us %.2f\n", other);
  if (physics > 0) {
    std::printf("FIGURE bench_frame_over_physics %.3f\n", frame / physics);
    std::printf("FIGURE bench_logic_over_physics %.3f\n", logic / physics);
    std::printf("FIGURE bench_other_over_physics %.3f\n", other / physics);
  }
}

int runLoop(Engine& engine, const LaunchOptions& o) {
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  int64_t frames = 0;
  double coldStartMs = 0;
  engine.profile().enabled = o.bench;
  if (o.headless && !o.frames && !o.seconds)
    Log::info("headless run with no --frames or --seconds: it runs until the game quits (Ctrl-C stops it)");
  // TITANSHIFT_HASH_FRAMES=1 logs the state hash after every frame ("HASH frame N ..."),
  // =types adds one line per component type: two runs that should agree show the first
  // frame, and the kind of component, where they part.
  const char* hashFrames = std::getenv("TITANSHIFT_HASH_FRAMES");
  const bool hashEachFrame = hashFrames && *hashFrames && std::string_view(hashFrames) != "0";
  const bool hashTypes = hashEachFrame && std::string_view(hashFrames) == "types";
  stopSignal = 0;
  std::signal(SIGINT, onStopSignal);
  std::signal(SIGTERM, onStopSignal);
  for (;;) {
    float dt = o.dt;
    if (!o.headless) {
      // Windowed runs follow the wall clock; a long stall counts as at most a tenth of a second.
      auto now = Clock::now();
      dt = std::clamp(std::chrono::duration<float>(now - last).count(), 0.0f, 0.1f);
      last = now;
    }
    engine.frame(dt);
    if (++frames == 1) coldStartMs = std::chrono::duration<double, std::milli>(Clock::now() - processStart).count();
    if (hashEachFrame) {
      Log::info("HASH frame ", frames, " ", hashHex(stateHash(engine)));
      if (hashTypes)
        for (const auto& [type, hash] : stateHashByComponentType(engine.world()))
          Log::info("HASH frame ", frames, " ", type, " ", hashHex(hash));
    }
    if (engine.application().quitRequested()) break;
    if (stopSignal) {
      Log::info("stopped by signal ", static_cast<int>(stopSignal), " (Ctrl-C or SIGTERM): ending the run");
      break;
    }
    if (o.frames && frames >= *o.frames) break;
    if (o.seconds && engine.time().unscaledTime() + 1e-6 >= *o.seconds) break;
    if (!presentationKeepRunning(engine)) break;
  }
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  if (o.bench) printBench(engine, coldStartMs);
  int code = engine.application().exitCode();
  if (!o.screenshot.empty() && !writeScreenshot(engine, o.screenshot) && code == 0) code = 1;
  if (engine.scenes().failedLoads() > 0 && code == 0) code = 1;
  return code;
}

}  // namespace ts
