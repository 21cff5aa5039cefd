/*
 * Runs coroutine routines and delayed named calls on behalf of components. start takes over a
 * coroutine frame, stores it in a RoutineEntry and runs it up to its first wait; runDue then
 * resumes the entries whose wait is over and makes the calls that are due. Stopping, cancelling
 * and forgetting only set marks. reap frees marked entries, and is held back while inRun_ is set
 * so that runDue's indices and pointers stay valid.
 */
#include "platform/core/scheduler.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace ts {

namespace {
// Shared by all schedulers of the process; null while no routine body runs.
RoutineEntry* g_running = nullptr;
}

RoutineEntry* Scheduler::running() { return g_running; }

Scheduler::Scheduler(Engine& engine) : engine_(engine) {}

Scheduler::~Scheduler() {
  // A coroutine_handle does not free its frame, so frames still held are destroyed by hand.
  for (auto& e : routines_)
    if (e->root) e->root.destroy();
}

RoutineHandle Scheduler::start(Component& host, Routine routine) {
  auto h = routine.release();
  if (!h) return {};
  if (!host.gameObject().activeInHierarchy() || host.gameObject().isDestroyed()) {
    Log::error("routine not started: object \"", host.gameObject().path(), "\" is off");
    // release gave the frame to this function, so a refused start has to destroy it.
    h.destroy();
    return {};
  }
  auto entry = std::make_unique<RoutineEntry>();
  RoutineEntry* e = entry.get();
  e->id = nextId_++;
  e->host = host.handleId();
  e->hostPtr = &host;
  e->root = h;
  e->leaf = h;
  // Counts as having run this frame: a routine started in frame 10 is resumed by runDue in frame
  // 11 at the earliest.
  e->lastRunFrame = engine_.time().frameCount();
  h.promise().entry = e;
  routines_.push_back(std::move(entry));
  // A routine that ends before its first wait is reaped inside resume when no routine
  // phase is running, so the id is kept first.
  const RoutineHandle handle{e->id};
  resume(*e);
  return handle;
}

// Calls can nest, because a routine body may start another routine, hence the saved g_running. The
// wait is cleared first, so a body that sets no new one is due again next frame. Outside runDue
// the final reap may free `e`, so callers must not use it afterwards.
void Scheduler::resume(RoutineEntry& e) {
  RoutineEntry* prev = g_running;
  g_running = &e;
  e.running = true;
  e.wait = WaitKind::None;
  e.leaf.resume();
  e.running = false;
  g_running = prev;
  if (!inRun_) reap();
}

void Scheduler::stop(RoutineHandle h) {
  for (auto& e : routines_)
    if (e->id == h.id) e->stopped = true;
  if (!inRun_) reap();
}

void Scheduler::stopAll(const Component& host) {
  bool any = false;
  for (auto& e : routines_)
    if (e->hostPtr == &host && !e->finished) {
      e->stopped = true;
      any = true;
    }
  if (any && !inRun_) reap();
}

int Scheduler::routineCount(const Component& host) const {
  int n = 0;
  for (const auto& e : routines_)
    if (e->hostPtr == &host && !e->finished && !e->stopped) ++n;
  return n;
}

int Scheduler::routineCount() const {
  int n = 0;
  for (const auto& e : routines_)
    if (!e->finished && !e->stopped) ++n;
  return n;
}

void Scheduler::reap() {
  // Frames are destroyed only while no routine body is running on them.
  auto it = std::remove_if(routines_.begin(), routines_.end(), [](const std::unique_ptr<RoutineEntry>& e) {
    // A routine that stops itself is still executing on its frame; it stays until resume has
    // cleared `running` and a later reap collects it.
    if (e->running || !(e->finished || e->stopped)) return false;
    if (e->root) e->root.destroy();
    e->root = {};
    return true;
  });
  routines_.erase(it, routines_.end());
}

void Scheduler::invoke(Component& host, std::string_view op, float delay, float interval) {
  if (!host.typeInfo().op(op)) {
    Log::error("named call \"", op, "\": component ", host.typeName(), " on \"", host.gameObject().path(),
               "\" has no such operation");
    return;
  }
  // Due times are in game time. A call made at 10.0 with delay 2 and interval 0.5 falls due at
  // 12.0, 12.5, 13.0 and so on.
  calls_.push_back(Call{host.handleId(), std::string(op), engine_.time().time() + std::max(delay, 0.0f), interval, false});
}

void Scheduler::cancel(const Component& host, std::string_view op) {
  // Marked rather than erased, since an operation called from runDue's loop may cancel calls;
  // runDue erases them at its end.
  for (auto& c : calls_)
    if (c.host == host.handleId() && (op.empty() || c.op == op)) c.cancelled = true;
}

bool Scheduler::pending(const Component& host, std::string_view op) const {
  for (const auto& c : calls_)
    if (!c.cancelled && c.host == host.handleId() && (op.empty() || c.op == op)) return true;
  return false;
}

void Scheduler::forget(const Component& host) {
  for (auto& e : routines_)
    if (e->hostPtr == &host) {
      e->stopped = true;
      // The entry can outlive the host until the next reap. Without a pointer, it cannot match a
      // new component created at the same address.
      e->hostPtr = nullptr;
    }
  for (auto& c : calls_)
    if (c.host == host.handleId()) c.cancelled = true;
  if (!inRun_) reap();
}

void Scheduler::runDue() {
  const Time& t = engine_.time();
  const int64_t frame = t.frameCount();
  inRun_ = true;
  // Routines started while this runs wait for the next frame.
  const size_t n = routines_.size();
  for (size_t i = 0; i < n && i < routines_.size(); ++i) {
    RoutineEntry* e = routines_[i].get();
    if (e->finished || e->stopped || e->running) continue;
    if (!HandleTable::get(e->host)) {
      e->stopped = true;
      continue;
    }
    if (e->lastRunFrame == frame) continue;
    bool due = false;
    switch (e->wait) {
      // The small tolerance keeps rounding from delaying a wait by a frame: with `until` at 2.0, a
      // time of 1.99999999 is enough.
      case WaitKind::GameTime: due = t.time() + 1e-7 >= e->until; break;
      case WaitKind::Unscaled: due = t.unscaledTime() + 1e-7 >= e->until; break;
      case WaitKind::Frame: due = true; break;
      case WaitKind::Until: due = !e->cond || e->cond(); break;
      case WaitKind::None: due = true; break;
      case WaitKind::Child: due = false; break;  // the inner routine's own wait decides
    }
    if (!due) continue;
    e->lastRunFrame = frame;
    resume(*e);
  }
  // Named calls: each due call runs once per frame at most; a repeating one moves on by
  // its interval.
  const size_t m = calls_.size();
  for (size_t i = 0; i < m; ++i) {
    if (calls_[i].cancelled || calls_[i].at > t.time() + 1e-7) continue;
    Component* host = static_cast<Component*>(HandleTable::get(calls_[i].host));
    if (!host) {
      calls_[i].cancelled = true;
      continue;
    }
    // The name is copied and the entry updated before the call, because the operation may add
    // calls and reallocate calls_.
    std::string op = calls_[i].op;
    // Advances from the due time, not from now: due at 5.0 with interval 0.1 and run at 5.35, the
    // call is next due at 5.1, so missed turns are made up one per frame.
    if (calls_[i].interval > 0.0f) calls_[i].at += calls_[i].interval;
    else calls_[i].cancelled = true;
    host->callOperation(op);  // may add or cancel calls
  }
  calls_.erase(std::remove_if(calls_.begin(), calls_.end(), [](const Call& c) { return c.cancelled; }), calls_.end());
  inRun_ = false;
  reap();
}

}  // namespace ts
