/*
 * Ends, switches off, logs or puts back the object a component sits on, with the work hung on the
 * start, enable, visibility and frame hooks.
 */
#include "heroes/lifetime.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input.h"

namespace ts {

// time is read once here; changing it later does not move the destruction.
void DestroyItself::onStart() { engine().world().destroy(&gameObject(), time); }

void DestroyItself::reflect(Reflect<DestroyItself>& r) { r.field("time", &DestroyItself::time); }

// The string has to match the operation name registered in reflect below.
void DisableAfterTime::onEnable() { invoke("Disable", kDelay); }

void DisableAfterTime::Disable() { gameObject().setActive(false); }

void DisableAfterTime::reflect(Reflect<DisableAfterTime>& r) { r.op("Disable", &DisableAfterTime::Disable); }

void ActiveDeactive::onBecameVisible() { Log::info("Visible"); }

void ActiveDeactive::onBecameInvisible() { Log::info("Invisible"); }

void Reset::onStart() {
  startPos = gameObject().position();
  startRot = gameObject().rotation();
}

void Reset::onFrame() {
  Input* in = engine().system<Input>();
  // Acts when R is released, so holding the key does not pin the object.
  if (in && in->keyUp(Key::R)) gameObject().setPositionAndRotation(startPos, startRot);
}

}  // namespace ts
