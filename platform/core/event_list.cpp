/*
 * Runs the listeners of an event with one value. Configured listeners are resolved at each call,
 * from target object to component to named operation, and a broken link is logged and skipped;
 * functions added by code follow. Ids count up and are not reused, so removing an old id does
 * nothing.
 */
#include "platform/core/event_list.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace ts {

int EventList::addListener(std::function<void()> fn) {
  return addListener(std::function<void(const Value&)>([f = std::move(fn)](const Value&) { f(); }));
}

int EventList::addListener(std::function<void(const Value&)> fn) {
  int id = nextId_++;
  runtime_.emplace_back(id, std::move(fn));
  return id;
}

void EventList::removeListener(int id) {
  runtime_.erase(std::remove_if(runtime_.begin(), runtime_.end(), [id](const auto& p) { return p.first == id; }),
                 runtime_.end());
}

void EventList::removeRuntimeListeners() { runtime_.clear(); }

void EventList::invoke(const Value& arg) const {
  // Listeners may change the list (a click that removes its own listener): walk copies.
  auto configured = configured_;
  for (const Listener& l : configured) {
    GameObject* target = l.target.get();
    if (!target) {
      Log::error("event listener ", l.component, ".", l.op, ": its target object is gone");
      continue;
    }
    Component* c = target->getComponentByTypeName(l.component);
    if (!c) {
      Log::error("event listener: object \"", target->path(), "\" has no component ", l.component);
      continue;
    }
    // A configured argument wins: with 5 stored, invoke(2) passes 5; with none stored it passes 2.
    c->callOperation(l.op, l.arg.isNone() ? arg : l.arg);
  }
  // Copied only after the configured listeners ran, so functions they add or remove already count
  // in this call.
  auto runtime = runtime_;
  for (const auto& [id, fn] : runtime) fn(arg);
}

}  // namespace ts
