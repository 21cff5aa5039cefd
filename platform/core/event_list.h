#pragma once
// Event lists: what a button click or another designer-wired event calls. Listeners
// configured in scene data (target object, component type, operation, constant argument)
// plus listeners added by code at run time.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/value.h"

namespace ts {

class EventList {
 public:
  struct Listener {
    ObjectRef target;
    std::string component;  // registered type name on the target
    std::string op;         // operation name on that component
    Value arg;              // constant argument; none passes invoke's own value
  };

  // Adds a run-time listener; returns an id for removeListener.
  int addListener(std::function<void()> fn);
  int addListener(std::function<void(const Value&)> fn);
  void removeListener(int id);
  // Removes every run-time listener; configured ones stay.
  void removeRuntimeListeners();
  // Configured listeners in order, then run-time ones in the order they were added.
  // A configured listener whose target is gone or lacks the component/operation logs an
  // error and the others still run.
  void invoke(const Value& arg = {}) const;

  std::vector<Listener>& configured() { return configured_; }
  const std::vector<Listener>& configured() const { return configured_; }
  int runtimeCount() const { return static_cast<int>(runtime_.size()); }

 private:
  std::vector<Listener> configured_;
  std::vector<std::pair<int, std::function<void(const Value&)>>> runtime_;
  int nextId_ = 1;
};

}  // namespace ts
