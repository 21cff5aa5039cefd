#include "platform/core/engine.h"

#include <algorithm>
#include <cassert>
#include <iterator>

#include "platform/core/files.h"
#include "platform/core/log.h"

namespace ts {

namespace {
Engine* g_current = nullptr;
using Clock = std::chrono::steady_clock;
}  // namespace

const char* FrameProfile::name(int phase) {
  static const char* kNames[] = {"events", "scenes", "starts", "steps", "physics", "frame", "routines", "animation", "late", "render", "destroy", "frame end"};
  return phase >= 0 && phase < kCount ? kNames[phase] : "?";
}

const char* FrameProfile::stepName(int step) {
  static const char* kNames[] = {"start", "physics", "frame", "late"};
  return step >= 0 && step < kSteps ? kNames[step] : "?";
}

const char* FrameProfile::hookName(int hook) {
  static const char* kNames[] = {"begin", "physics", "animate", "render", "end"};
  return hook >= 0 && hook < kHooks ? kNames[hook] : "?";
}

Engine& Engine::current() {
  assert(g_current && "no engine alive");
  return *g_current;
}
Engine* Engine::currentOrNull() { return g_current; }

Engine::Engine(EngineConfig config) : config_(std::move(config)) {
  previous_ = g_current;
  g_current = this;
  if (config_.dataRoot.empty()) config_.dataRoot = defaultDataRoot();
  dataDir_ = config_.dataDir.empty() ? defaultDataDir() : config_.dataDir;
  std::error_code ec;
  std::filesystem::create_directories(dataDir_, ec);
  if (ec) Log::error("data directory \"", dataDir_.string(), "\" cannot be made: ", ec.message());
  project_.load(config_.dataRoot / "project.json");
  time_.setFixedDeltaTime(project_.fixedStep());
  time_.setMaxStepsPerFrame(project_.maxStepsPerFrame());
  random_.setSeed(config_.seed);
  if (!config_.language.empty()) application_.setLanguageOverride(config_.language);
  application_.setUrlLaunching(!config_.headless);
  resources_ = std::make_unique<Resources>(config_.dataRoot);
  settings_ = std::make_unique<Settings>(dataDir_ / "settings.json");
  scheduler_ = std::make_unique<Scheduler>(*this);
  world_ = std::make_unique<World>(*this);
  scenes_ = std::make_unique<SceneManager>(*this);
}

Engine::~Engine() {
  Engine* saved = g_current;
  g_current = this;
  // Objects go first (their destruction steps may still talk to systems), then systems.
  world_.reset();
  systems_.clear();
  scenes_.reset();
  scheduler_.reset();
  settings_->save();
  g_current = saved == this ? previous_ : saved;
}

// ---- Phase lists ----
// Lists hold raw pointers; a component leaving a list nulls its slot and the list is
// compacted after its walk, so removal during a walk is safe and order is kept.

static constexpr int kPhysicsList = 0, kFrameList = 1, kLateList = 2;

void Engine::componentCameOn(Component& c) {
  if (!c.started_ && c.startSlot_ < 0) {
    c.startSlot_ = static_cast<int>(startQueue_.size());
    startQueue_.push_back(&c);
  }
  auto add = [&](std::vector<Component*>& list, int which, bool wants) {
    if (!wants || c.slot_[which] >= 0) return;
    c.slot_[which] = static_cast<int>(list.size());
    list.push_back(&c);
  };
  const uint8_t phases = c.type_->phases;
  add(physicsList_, kPhysicsList, phases & kPhysicsPhase);
  add(frameList_, kFrameList, phases & kFramePhase);
  add(lateList_, kLateList, phases & kLatePhase);
}

void Engine::componentWentOff(Component& c) {
  std::vector<Component*>* lists[3] = {&physicsList_, &frameList_, &lateList_};
  for (int i = 0; i < 3; ++i) {
    if (c.slot_[i] < 0) continue;
    (*lists[i])[static_cast<size_t>(c.slot_[i])] = nullptr;
    c.slot_[i] = -1;
    listsDirty_ = true;
  }
  // By its slot, not a search: a scene unloaded before its first frame takes every one of
  // its components off the queue, and a search made that quadratic.
  if (c.startSlot_ >= 0) {
    startQueue_[static_cast<size_t>(c.startSlot_)] = nullptr;
    c.startSlot_ = -1;
  }
}

void Engine::compact(std::vector<Component*>& list) {
  const int which = &list == &physicsList_ ? kPhysicsList : &list == &frameList_ ? kFrameList : kLateList;
  size_t out = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    Component* c = list[i];
    if (!c) continue;
    c->slot_[which] = static_cast<int>(out);
    list[out++] = c;
  }
  list.resize(out);
}

template <class Fn>
void Engine::walk(std::vector<Component*>& list, Fn&& fn) {
  // Components that come on during the walk were appended: they wait for the next frame.
  const size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    // Nothing steps before its start step (a component enabled mid-frame starts next frame).
    if (!c || !c->started_) continue;
    fn(c);
  }
  if (listsDirty_) {
    compact(physicsList_);
    compact(frameList_);
    compact(lateList_);
    listsDirty_ = false;
  }
}

// The same walk, timing each step by its component's type (detail frames of --bench).
template <class Fn>
void Engine::walkTimed(std::vector<Component*>& list, int step, Fn&& fn) {
  auto mark = Clock::now();
  walk(list, [&](Component* c) {
    fn(c);
    const auto now = Clock::now();
    FrameProfile::TypeCost& cost = profile_.byType[c->type_];
    cost.seconds[step] += std::chrono::duration<double>(now - mark).count();
    ++cost.calls[step];
    mark = now;
  });
}

template <class Fn>
void Engine::eachSystem(int hook, Fn&& fn) {
  if (!profile_.detailNow) {
    for (auto& s : systems_) fn(*s);
    return;
  }
  if (profile_.bySystem.size() < systems_.size()) profile_.bySystem.resize(systems_.size(), {});
  for (size_t i = 0; i < systems_.size(); ++i) {
    const auto t0 = Clock::now();
    fn(*systems_[i]);
    profile_.bySystem[i][static_cast<size_t>(hook)] += std::chrono::duration<double>(Clock::now() - t0).count();
  }
}

void Engine::runStarts() {
  // Starts may enable more components; they start in this same phase.
  // The queue is walked in place (a start may add to it, which can move it: hence indices),
  // in rounds of what was queued when the round began.
  size_t next = 0;
  for (int round = 0; round < 16 && next < startQueue_.size(); ++round) {
    for (const size_t end = startQueue_.size(); next < end; ++next) {
      Component* c = startQueue_[next];
      if (!c) continue;
      startQueue_[next] = nullptr;
      c->startSlot_ = -1;
      if (c->started_ || !c->isActiveAndEnabled()) continue;
      c->started_ = true;
      if (profile_.detailNow) {
        const auto t0 = Clock::now();
        c->onStart();
        FrameProfile::TypeCost& cost = profile_.byType[c->type_];
        cost.seconds[FrameProfile::StartStep] += std::chrono::duration<double>(Clock::now() - t0).count();
        ++cost.calls[FrameProfile::StartStep];
      } else {
        c->onStart();
      }
    }
  }
  // What is still queued after the last round starts in the next frame.
  startQueue_.erase(startQueue_.begin(), startQueue_.begin() + static_cast<std::ptrdiff_t>(next));
  for (size_t i = 0; i < startQueue_.size(); ++i)
    if (startQueue_[i]) startQueue_[i]->startSlot_ = static_cast<int>(i);
}

// ---- The frame ----

void Engine::frame(float unscaledDt) {
  Engine* saved = g_current;
  g_current = this;
  const bool prof = profile_.enabled;
  double spent[FrameProfile::kCount] = {};
  Clock::time_point mark = prof ? Clock::now() : Clock::time_point{};
  auto lap = [&](int phase) {
    if (!prof) return;
    auto now = Clock::now();
    spent[phase] += std::chrono::duration<double>(now - mark).count();
    mark = now;
  };
  // Detail frames time every step on its own; the first frame is left out of them, as
  // its one-off work would swamp the per-type means.
  profile_.detailNow = prof && profile_.frames > 0 && profile_.detailEvery > 0 &&
                       profile_.frames % profile_.detailEvery == 0;
  profile_.sceneLoaded = false;
  const bool detail = profile_.detailNow;
  if (detail) ++profile_.detailFrames;

  // 0. Clocks.
  time_.beginFrame(unscaledDt);

  // 1. Platform events: devices, the input script, native messages.
  eachSystem(FrameProfile::BeginHook, [&](EngineSystem& s) { s.onFrameBegin(*this); });
  lap(FrameProfile::Events);

  // 2. Scene loads that came due.
  scenes_->processPending();
  lap(FrameProfile::Scenes);

  // 3. Start steps of components enabled since the last frame.
  runStarts();
  lap(FrameProfile::Starts);

  // 4. Physics steps: fixed steps of game time, none while the time scale is 0.
  while (time_.nextPhysicsStep()) {
    time_.setInPhysics(true);
    if (detail) walkTimed(physicsList_, FrameProfile::PhysicsStep, [](Component* c) { c->onPhysicsStep(); });
    else walk(physicsList_, [](Component* c) { c->onPhysicsStep(); });
    lap(FrameProfile::Steps);
    eachSystem(FrameProfile::PhysicsHook, [&](EngineSystem& s) { s.onPhysicsStep(*this, time_.fixedDeltaTime()); });
    time_.setInPhysics(false);
    lap(FrameProfile::Physics);
  }

  // 5. Frame steps.
  if (detail) walkTimed(frameList_, FrameProfile::FrameStep, [](Component* c) { c->onFrame(); });
  else walk(frameList_, [](Component* c) { c->onFrame(); });
  lap(FrameProfile::Frame);

  // 6. Delayed routines and named calls that came due.
  scheduler_->runDue();
  lap(FrameProfile::Routines);

  // 7. Animation: clips, root motion, state hooks.
  eachSystem(FrameProfile::AnimateHook, [&](EngineSystem& s) { s.onAnimate(*this, time_.deltaTime()); });
  lap(FrameProfile::Animation);

  // 8. Late frame steps (cameras follow what moved this frame).
  if (detail) walkTimed(lateList_, FrameProfile::LateStep, [](Component* c) { c->onLateFrame(); });
  else walk(lateList_, [](Component* c) { c->onLateFrame(); });
  lap(FrameProfile::Late);

  // 9. Rendering.
  eachSystem(FrameProfile::RenderHook, [&](EngineSystem& s) { s.onRender(*this); });
  lap(FrameProfile::Render);

  // 10. End-of-frame destruction: last, so nothing is freed while a step may still use it.
  world_->flushDestroyed();
  lap(FrameProfile::Destroy);
  eachSystem(FrameProfile::EndHook, [&](EngineSystem& s) { s.onFrameEnd(*this); });
  lap(FrameProfile::FrameEnd);
  if (prof) {
    double total = 0;
    for (int i = 0; i < FrameProfile::kCount; ++i) {
      profile_.seconds[i] += spent[i];
      (profile_.frames == 0 ? profile_.firstFrame : profile_.afterFirst)[i] += spent[i];
      if (i != FrameProfile::FrameEnd) total += spent[i];
    }
    const bool loaded = profile_.frames == 0 || profile_.sceneLoaded;
    if (loaded) ++profile_.loadFrames;
    else if (total > profile_.worstAfterLoad) {
      profile_.worstAfterLoad = total;
      profile_.worstFrame = profile_.frames + 1;
      std::copy(std::begin(spent), std::end(spent), std::begin(profile_.worstPhases));
    }
    ++profile_.frames;
  }
  profile_.detailNow = false;
  g_current = saved ? saved : this;
}

size_t Engine::phaseListLength(uint8_t phase) const {
  if (phase == kPhysicsPhase) return physicsList_.size();
  if (phase == kFramePhase) return frameList_.size();
  if (phase == kLatePhase) return lateList_.size();
  return 0;
}

void Engine::runFrames(int count, float unscaledDt) {
  for (int i = 0; i < count; ++i) frame(unscaledDt);
}

void Engine::runSeconds(float seconds, float unscaledDt) {
  const double end = time_.unscaledTime() + seconds - 1e-6;
  while (time_.unscaledTime() < end) frame(unscaledDt);
}

}  // namespace ts
