#pragma once
// Delayed routines and named calls of every component. Serviced once per frame, after
// the frame steps.

#include <coroutine>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/routine.h"

namespace ts {

class Engine;
class Component;

struct RoutineEntry {
  uint64_t id = 0;
  HandleId host{};
  Component* hostPtr = nullptr;
  std::coroutine_handle<> root;
  std::coroutine_handle<> leaf;  // innermost frame waiting
  WaitKind wait = WaitKind::None;
  double until = 0.0;
  std::function<bool()> cond;
  int64_t lastRunFrame = -1;
  bool finished = false;
  bool stopped = false;
  bool running = false;
};

class Scheduler {
 public:
  explicit Scheduler(Engine& engine);
  ~Scheduler();

  RoutineHandle start(Component& host, Routine routine);
  void stop(RoutineHandle h);
  void stopAll(const Component& host);
  int routineCount(const Component& host) const;
  int routineCount() const;

  void invoke(Component& host, std::string_view op, float delay, float interval);
  void cancel(const Component& host, std::string_view op);  // "" cancels all of the host's
  bool pending(const Component& host, std::string_view op) const;

  // Resumes routines and runs named calls that came due.
  void runDue();
  // The host is being destroyed: drop its routines and calls.
  void forget(const Component& host);

  // Set while a routine body runs (for waits to find their entry).
  static RoutineEntry* running();

 private:
  void resume(RoutineEntry& e);
  void reap();

  Engine& engine_;
  std::vector<std::unique_ptr<RoutineEntry>> routines_;
  uint64_t nextId_ = 1;
  struct Call {
    HandleId host;
    std::string op;
    double at;
    float interval;  // <= 0: once
    bool cancelled;
  };
  std::vector<Call> calls_;
  bool inRun_ = false;
};

}  // namespace ts
