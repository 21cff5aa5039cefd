#pragma once
// Delayed routines: C++20 coroutines hosted by a component.
//
//   Routine Blink(Light* l) {
//     for (;;) { l->toggle(); co_await WaitSeconds{0.5f}; }
//   }
//   startRoutine(Blink(light));
//
// A routine runs at once up to its first wait, then resumes in the frame's routine phase
// (after the frame steps) once its wait is over. It never resumes twice in one frame.
// A routine may co_await another Routine: the inner one runs to its end first.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>

namespace ts {

struct RoutineEntry;

// Waits this many seconds of game time (halted while the time scale is 0).
struct WaitSeconds {
  float seconds = 0.0f;
};
// Waits this many seconds of unscaled time (runs while game time is frozen).
struct WaitUnscaled {
  float seconds = 0.0f;
};
// Waits until the next frame's routine phase.
struct NextFrame {};
// Checks the condition once per frame in the routine phase; goes on when it holds.
struct WaitUntil {
  std::function<bool()> done;
};

enum class WaitKind { None, GameTime, Unscaled, Frame, Until, Child };

struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

class [[nodiscard]] Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct SimpleAwait {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Handle h) const noexcept;
    void await_resume() const noexcept {}
    WaitKind kind;
    double amount;  // seconds for time waits
    std::function<bool()> cond;
  };

  struct ChildAwait {
    Handle child;
    bool await_ready() const noexcept { return !child || child.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}
    ~ChildAwait();
  };

  struct FinalAwait {
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() const noexcept {}
  };

  struct promise_type {
    RoutineEntry* entry = nullptr;
    std::coroutine_handle<> continuation;  // the routine awaiting this one

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwait final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;

    SimpleAwait await_transform(WaitSeconds w) { return {WaitKind::GameTime, w.seconds, {}}; }
    SimpleAwait await_transform(WaitUnscaled w) { return {WaitKind::Unscaled, w.seconds, {}}; }
    SimpleAwait await_transform(NextFrame) { return {WaitKind::Frame, 0.0, {}}; }
    SimpleAwait await_transform(WaitUntil w) { return {WaitKind::Until, 0.0, std::move(w.done)}; }
    ChildAwait await_transform(Routine&& child) { return ChildAwait{child.release()}; }
  };

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.release()) {}
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  Handle release() {
    Handle h = h_;
    h_ = {};
    return h;
  }
  bool valid() const { return static_cast<bool>(h_); }

 private:
  Handle h_{};
};

}  // namespace ts
