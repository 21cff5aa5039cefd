#include "app/loop.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include <cxxabi.h>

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

// Megabytes of the process's peak resident memory.
static double peakResidentMb() {
  rusage u{};
  if (getrusage(RUSAGE_SELF, &u) != 0) return -1;
  return static_cast<double>(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

static std::string demangled(const char* name) {
  int status = 0;
  char* d = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string out = status == 0 && d ? d : name;
  std::free(d);
  return out;
}

static void printBench(Engine& engine, double coldStartMs) {
  const FrameProfile& p = engine.profile();
  if (p.frames == 0) return;
  // The game's frame: every phase but the end-of-frame steps of tools that watch the game
  // (the bot's thinking), which are printed apart. The means are over the frames after the
  // first, which holds the one-off work of the start and is printed on its own.
  const int64_t after = p.frames - 1;
  const double perFrame = after > 0 ? 1e6 / static_cast<double>(after) : 0.0;
  auto gameFrame = [](const double* phases) {
    double total = 0;
    for (int i = 0; i < FrameProfile::kCount; ++i)
      if (i != FrameProfile::FrameEnd) total += phases[i];
    return total;
  };
  const double frame = gameFrame(p.afterFirst) * perFrame;
  const double physics = p.afterFirst[FrameProfile::Physics] * perFrame;
  const double render = p.afterFirst[FrameProfile::Render] * perFrame;
  // The engine's and the game's own work: everything but the simulation and drawing.
  const double logic = frame - physics - render;
  std::printf("bench: %lld frames (the first apart, %lld loading a scene, %lld timed in detail)\n",
              static_cast<long long>(p.frames), static_cast<long long>(p.loadFrames),
              static_cast<long long>(p.detailFrames));
  std::printf("bench: %-10s %12s %12s %12s\n", "phase", "first (us)", "mean (us)", "worst (us)");
  for (int i = 0; i < FrameProfile::kCount; ++i)
    std::printf("bench: %-10s %12.2f %12.2f %12.2f\n", FrameProfile::name(i), p.firstFrame[i] * 1e6,
                p.afterFirst[i] * perFrame, p.worstPhases[i] * 1e6);
  if (p.detailFrames > 0) {
    const double perDetail = 1e6 / static_cast<double>(p.detailFrames);
    const auto& systems = engine.systems();
    std::printf("bench: system costs, us per frame (mean of %lld detail frames):\n", static_cast<long long>(p.detailFrames));
    for (size_t i = 0; i < p.bySystem.size() && i < systems.size(); ++i) {
      const auto& h = p.bySystem[i];
      double sum = 0;
      for (double v : h) sum += v;
      std::printf("bench: system %-28s %9.2f  (", demangled(typeid(*systems[i]).name()).c_str(), sum * perDetail);
      for (int k = 0; k < FrameProfile::kHooks; ++k)
        std::printf("%s%s %.2f", k ? ", " : "", FrameProfile::hookName(k), h[static_cast<size_t>(k)] * perDetail);
      std::printf(")\n");
    }
    struct Row {
      double sum;
      const TypeInfo* type;
      const FrameProfile::TypeCost* cost;
    };
    std::vector<Row> order;
    for (const auto& [type, cost] : p.byType) {
      double sum = 0;
      for (double v : cost.seconds) sum += v;
      order.push_back({sum, type, &cost});
    }
    std::sort(order.begin(), order.end(), [](const Row& a, const Row& b) { return a.sum > b.sum; });
    std::printf("bench: component type costs, us per frame and calls per frame (detail frames), costliest first:\n");
    for (const auto& [sum, type, cost] : order) {
      std::printf("bench: type %-28s %9.2f  (", type ? type->name.c_str() : "?", sum * perDetail);
      bool first = true;
      for (int k = 0; k < FrameProfile::kSteps; ++k) {
        if (cost->calls[k] == 0) continue;
        std::printf("%s%s %.2f x%.1f", first ? "" : ", ", FrameProfile::stepName(k), cost->seconds[k] * perDetail,
                    static_cast<double>(cost->calls[k]) / static_cast<double>(p.detailFrames));
        first = false;
      }
      std::printf(")\n");
    }
  }
  // From the process's start to the end of the first frame of the starting scene.
  std::printf("FIGURE bench_cold_start_ms %.2f\n", coldStartMs);
  std::printf("FIGURE bench_first_frame_us %.2f\n", gameFrame(p.firstFrame) * 1e6);
  std::printf("FIGURE bench_frame_us %.2f\n", frame);
  std::printf("FIGURE bench_worst_frame_after_load_ms %.3f\n", p.worstAfterLoad * 1e3);
  std::printf("FIGURE bench_worst_frame_number %lld\n", static_cast<long long>(p.worstFrame));
  std::printf("FIGURE bench_frame_end_us %.2f\n", p.afterFirst[FrameProfile::FrameEnd] * perFrame);
  std::printf("FIGURE bench_physics_us %.2f\n", physics);
  std::printf("FIGURE bench_logic_us %.2f\n", logic);
  std::printf("FIGURE bench_render_us %.2f\n", render);
  if (physics > 0) {
    std::printf("FIGURE bench_frame_over_physics %.3f\n", frame / physics);
    std::printf("FIGURE bench_logic_over_physics %.3f\n", logic / physics);
  }
  std::printf("FIGURE bench_peak_rss_mb %.1f\n", peakResidentMb());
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
