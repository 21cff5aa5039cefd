#pragma once
// The engine: owns the world, time, scenes, scheduler and services, and runs frames.
//
// One frame (Engine::frame). This is the one list of the frame's phases; the docs and
// other headers name phases, they do not number them. Tested in
// tests/platform/core/lifecycle_test.cpp.
//   0. clocks           frame count, unscaled frame time, game frame time (unscaled x time
//                       scale), smoothed frame time, game time
//   1. platform events  systems' onFrameBegin: window events, devices, the input script,
//                       native messages
//   2. scene loads      loadScene requests from the last frame, and one stage of each
//                       background load
//   3. start steps      components enabled since the last frame, in enable order; starts
//                       that enable more components start them in this same phase
//   4. physics steps    while the fixed-step clock is behind game time, one step of
//                       fixedDeltaTime: components' onPhysicsStep, then systems'
//                       onPhysicsStep (simulation, then trigger and collision steps). None
//                       at time scale 0; at most maxStepsPerFrame a frame
//   5. frame steps      onFrame
//   6. routines         delayed routines and named calls that came due
//   7. animation        systems' onAnimate (clips, root motion, state hooks)
//   8. late frame steps onLateFrame (cameras follow what moved this frame)
//   9. render           systems' onRender
//  10. destruction      objects and components destroyed this frame or now due (their
//                       disable and destroy steps run here, last), then systems' onFrameEnd

#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/application.h"
#include "platform/core/project.h"
#include "platform/core/random.h"
#include "platform/core/resources.h"
#include "platform/core/scene_manager.h"
#include "platform/core/scheduler.h"
#include "platform/core/settings.h"
#include "platform/core/time.h"
#include "platform/core/world.h"

namespace ts {

class Engine;
struct TypeInfo;

// A service that takes part in the frame at fixed phases (physics world, renderer, input,
// audio...). Systems run in the order they were added.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void onFrameBegin(Engine&) {}
  virtual void onPhysicsStep(Engine&, float /*fixedDt*/) {}
  virtual void onAnimate(Engine&, float /*dt*/) {}
  virtual void onRender(Engine&) {}
  // After end-of-frame destruction.
  virtual void onFrameEnd(Engine&) {}
  // Before the objects of the old scene are destroyed by a scene load.
  virtual void onSceneUnload(Engine&) {}
};

struct EngineConfig {
  std::filesystem::path dataRoot;  // the game's data folder; empty: defaultDataRoot()
  std::filesystem::path dataDir;   // persistent data; empty: defaultDataDir()
  uint64_t seed = 1;
  std::string language;            // system language override; empty: from the locale
  bool headless = true;
  // Launch presets from the command line that game code reads ("level", "hero",
  // "channel", "adSdk", ...).
  Json launch = Json::object();
};

// Wall-clock cost of the frame's phases, summed since the last reset (for --bench).
struct FrameProfile {
  // Steps: the components' physics steps (game code); Physics: the systems' physics steps
  // (the simulation, its trigger and contact calls). FrameEnd: the systems' end-of-frame
  // steps (tools that watch the game, such as the bot).
  enum Phase { Events, Scenes, Starts, Steps, Physics, Frame, Routines, Animation, Late, Render, Destroy, FrameEnd, kCount };
  // What a component or system step is, in the detail below.
  enum Step { StartStep, PhysicsStep, FrameStep, LateStep, kSteps };
  enum Hook { BeginHook, PhysicsHook, AnimateHook, RenderHook, EndHook, kHooks };
  bool enabled = false;
  double seconds[kCount] = {};  // every profiled frame
  int64_t frames = 0;
  // The first profiled frame apart (it holds one-off work), and the frames after it.
  double firstFrame[kCount] = {};
  double afterFirst[kCount] = {};
  // The costliest frame after the first that loaded no scene, seconds, every phase but
  // FrameEnd, and its number (1: the first frame).
  double worstAfterLoad = 0;
  int64_t worstFrame = 0;
  double worstPhases[kCount] = {};  // that frame by phase
  int64_t loadFrames = 0;  // frames that activated a scene (the first one included)
  // Every `detailEvery`-th frame after the first times each component step and each
  // system hook on its own (seconds summed over those frames), by type and by system.
  int detailEvery = 8;
  int64_t detailFrames = 0;
  struct TypeCost {
    double seconds[kSteps] = {};
    int64_t calls[kSteps] = {};
  };
  std::unordered_map<const TypeInfo*, TypeCost> byType;
  std::vector<std::array<double, kHooks>> bySystem;  // in the engine's system order

  void reset() { *this = FrameProfile{enabled, detailEvery}; }
  static const char* name(int phase);
  static const char* stepName(int step);
  static const char* hookName(int hook);

  // ---- Kept by the engine ----
  bool detailNow = false;   // this frame is a detail frame
  bool sceneLoaded = false; // a scene was activated during this frame
  FrameProfile() = default;
  FrameProfile(bool on, int every) : enabled(on), detailEvery(every) {}
};

class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine of this process (the most recently made one still alive).
  static Engine& current();
  static Engine* currentOrNull();

  // Runs one frame of `unscaledDt` real seconds.
  void frame(float unscaledDt);
  void runFrames(int count, float unscaledDt = 1.0f / 60.0f);
  // Runs frames of `unscaledDt` until `seconds` of real (unscaled) time have passed.
  void runSeconds(float seconds, float unscaledDt = 1.0f / 60.0f);

  const EngineConfig& config() const { return config_; }
  World& world() { return *world_; }
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  SceneManager& scenes() { return *scenes_; }
  Scheduler& scheduler() { return *scheduler_; }
  Random& random() { return random_; }
  Settings& settings() { return *settings_; }
  Resources& resources() { return *resources_; }
  Application& application() { return application_; }
  const Project& project() const { return project_; }
  const std::filesystem::path& dataDir() const { return dataDir_; }
  FrameProfile& profile() { return profile_; }

  template <class T>
  T& addSystem(std::unique_ptr<T> system) {
    T& ref = *system;
    systems_.push_back(std::move(system));
    return ref;
  }
  template <class T>
  T* system() const {
    for (const auto& s : systems_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<EngineSystem>>& systems() const { return systems_; }

  // ---- Component phase lists (used by Component and World) ----
  void componentCameOn(Component& c);
  void componentWentOff(Component& c);
  // Components listed for one phase (kPhysicsPhase, kFramePhase or kLatePhase), for
  // benchmarks and tests.
  size_t phaseListLength(uint8_t phase) const;

 private:
  friend class SceneManager;
  void runStarts();
  template <class Fn>
  void walk(std::vector<Component*>& list, Fn&& fn);
  template <class Fn>
  void walkTimed(std::vector<Component*>& list, int step, Fn&& fn);
  template <class Fn>
  void eachSystem(int hook, Fn&& fn);
  void compact(std::vector<Component*>& list);

  EngineConfig config_;
  std::filesystem::path dataDir_;
  Project project_;
  Time time_;
  Random random_;
  Application application_;
  std::unique_ptr<Resources> resources_;
  std::unique_ptr<Settings> settings_;
  std::unique_ptr<World> world_;
  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<SceneManager> scenes_;
  std::vector<std::unique_ptr<EngineSystem>> systems_;
  FrameProfile profile_;
  Engine* previous_ = nullptr;

  std::vector<Component*> startQueue_;
  std::vector<Component*> physicsList_;
  std::vector<Component*> frameList_;
  std::vector<Component*> lateList_;
  bool listsDirty_ = false;
};

}  // namespace ts
