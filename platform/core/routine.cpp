/*
 * Moves control between coroutines through a RoutineEntry, in which a wait records the coroutine
 * to resume and what it waits for. Awaiting another Routine hands it the same entry and transfers
 * control straight to it. When the inner one ends, FinalAwait transfers back to its parent; a
 * routine without a parent marks the entry finished.
 */
#include "platform/core/routine.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scheduler.h"

namespace ts {

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = o.release();
  }
  return *this;
}

Routine::~Routine() {
  if (h_) h_.destroy();
}

void Routine::SimpleAwait::await_suspend(Handle h) const noexcept {
  RoutineEntry* e = h.promise().entry;
  if (!e) return;
  e->leaf = h;
  e->wait = kind;
  const Time& t = Engine::current().time();
  switch (kind) {
    // Stored as a point in time: 0.5 seconds asked for at 10.0 gives 10.5.
    case WaitKind::GameTime: e->until = t.time() + amount; break;
    case WaitKind::Unscaled: e->until = t.unscaledTime() + amount; break;
    case WaitKind::Until: e->cond = cond; break;
    default: break;
  }
}

std::coroutine_handle<> Routine::ChildAwait::await_suspend(Handle parent) noexcept {
  child.promise().entry = parent.promise().entry;
  child.promise().continuation = parent;
  if (RoutineEntry* e = parent.promise().entry) {
    e->leaf = child;
    e->wait = WaitKind::Child;
  }
  return child;  // the inner routine starts at once
}

Routine::ChildAwait::~ChildAwait() {
  // The awaiter lives in the parent's frame, so destroying a waiting parent takes the inner
  // routine with it.
  if (child) child.destroy();
}

std::coroutine_handle<> Routine::FinalAwait::await_suspend(Handle h) noexcept {
  promise_type& p = h.promise();
  if (p.continuation) {
    if (p.entry) {
      p.entry->leaf = p.continuation;
      p.entry->wait = WaitKind::None;
    }
    return p.continuation;
  }
  if (p.entry) p.entry->finished = true;
  return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() noexcept {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::error("routine stopped by an error: ", e.what());
  } catch (...) {
    Log::error("routine stopped by an unknown error");
  }
  if (entry) entry->stopped = true;
}

}  // namespace ts
