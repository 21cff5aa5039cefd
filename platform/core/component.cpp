/*
 * Ties a component to its engine. Switching it on or off keeps the engine's phase lists in step,
 * routines and named calls go to the scheduler, and operations are looked up in the type and
 * called with a converted argument. Nearly all of this goes through object_ and type_, which start
 * out null and must be set first.
 */
#include "platform/core/component.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace ts {

Component::Component() = default;
Component::~Component() = default;

Engine& Component::engine() const { return object_->engine(); }
const std::string& Component::typeName() const { return type_->name; }

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && object_ && object_->activeInHierarchy() && !object_->isDestroyed();
}

// With the object off in the hierarchy, or before onCreate ran, only the flag changes.
// liveEnabled_ keeps the hooks in pairs: onDisable runs only after a matching onEnable.
void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (!object_ || destroyed_ || !object_->activeInHierarchy()) return;
  if (on && created_ && !liveEnabled_) {
    // Set before the hook runs, so an onEnable that calls setEnabled(false) finds the component
    // live and gets its onDisable.
    liveEnabled_ = true;
    engine().componentCameOn(*this);
    onEnable();
  } else if (!on && liveEnabled_) {
    liveEnabled_ = false;
    engine().componentWentOff(*this);
    onDisable();
  }
}

RoutineHandle Component::startRoutine(Routine routine) { return engine().scheduler().start(*this, std::move(routine)); }
void Component::stopRoutine(RoutineHandle handle) { engine().scheduler().stop(handle); }
void Component::stopAllRoutines() { engine().scheduler().stopAll(*this); }

void Component::invoke(std::string_view op, float delaySeconds) {
  engine().scheduler().invoke(*this, op, delaySeconds, 0.0f);
}
void Component::invokeRepeating(std::string_view op, float delaySeconds, float intervalSeconds) {
  // An interval of 0 is what invoke passes for a single call, so a repeating one has to be above
  // it.
  if (intervalSeconds <= 0.0f) {
    Log::error("invokeRepeating \"", op, "\" on \"", object_->path(), "\": the interval must be above 0");
    return;
  }
  engine().scheduler().invoke(*this, op, delaySeconds, intervalSeconds);
}
void Component::cancelInvoke(std::string_view op) { engine().scheduler().cancel(*this, op); }
void Component::cancelInvoke() { engine().scheduler().cancel(*this, ""); }
bool Component::isInvoking(std::string_view op) const { return engine().scheduler().pending(*this, op); }
bool Component::isInvoking() const { return engine().scheduler().pending(*this, ""); }

namespace {
bool convertArg(const Value& in, ValueKind want, Value& out) {
  switch (want) {
    // An operation without a parameter accepts any value and drops it.
    case ValueKind::None: out = Value(); return true;
    case ValueKind::Bool: { bool b; if (!in.toBool(&b)) return false; out = Value(b); return true; }
    case ValueKind::Int: { int i; if (!in.toInt(&i)) return false; out = Value(i); return true; }
    case ValueKind::Float: { float f; if (!in.toFloat(&f)) return false; out = Value(f); return true; }
    case ValueKind::String: { std::string s; if (!in.toString(&s)) return false; out = Value(std::move(s)); return true; }
    case ValueKind::Object: { ObjectRef o; if (!in.toObject(&o)) return false; out = Value(o); return true; }
  }
  return false;
}
}  // namespace

// The component goes to op.call as a bare void pointer, so op must come from c's own type; nothing
// here checks that.
bool callOperationOn(Component& c, const OpInfo& op, std::string_view name, const Value& arg) {
  Value converted;
  if (!convertArg(arg, op.param, converted)) {
    Log::error("operation ", c.typeName(), ".", name, " on \"", c.gameObject().path(), "\" takes ",
               valueKindName(op.param), ", was given ", arg.describe());
    return false;
  }
  op.call(static_cast<void*>(&c), converted);
  return true;
}

bool Component::callOperation(std::string_view op, const Value& arg) {
  // The argument takes part in the lookup because one name may have several overloads.
  const OpInfo* info = type_->op(op, arg);
  if (!info) {
    // The lookup by name alone only picks the message: wrong argument or unknown operation.
    if (type_->op(op))
      Log::error("component ", typeName(), " on \"", object_->path(), "\": no overload of \"", op, "\" takes ",
                 arg.describe());
    else
      Log::error("component ", typeName(), " on \"", object_->path(), "\" has no operation \"", op, "\"");
    return false;
  }
  return callOperationOn(*this, *info, op, arg);
}

}  // namespace ts
