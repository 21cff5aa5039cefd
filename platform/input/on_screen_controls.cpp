/*
 * On-screen widgets that turn pointer events into virtual axis and button values on the Input
 * system. The joystick and the button write as the event arrives; the touch pad adds up drags and
 * writes from onFrame. Each sets held_ only for a press made while interaction is allowed, and
 * later events rely on that flag. Disabling a widget in use returns its feed to rest, since a
 * virtual feed otherwise keeps its last value.
 */
#include "platform/input/on_screen_controls.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/input/button_shortcuts.h"
#include "platform/input/input.h"

namespace ts {

namespace {
Input* inputOf(const Component& c) { return c.engine().system<Input>(); }

// Presses count only where the control groups above allow interaction.
bool interactable(const Component& c) { return groupStateOf(c.gameObject()).interactable; }
}  // namespace

// ---- OnScreenJoystick ----

void OnScreenJoystick::onEnable() {
  // The resting place is taken once. A later enable keeps it, so a knob that was displaced in
  // between cannot make its new position the centre.
  if (restKnown_) return;
  if (auto* rt = gameObject().getComponent<RectTransform>()) {
    rest_ = rt->anchoredPosition;
    restKnown_ = true;
  }
}

void OnScreenJoystick::onDisable() { ForceRelease(); }

void OnScreenJoystick::onPointerDown(const PointerEvent& e) {
  if (!interactable(*this)) return;
  held_ = true;
  moveTo(e.position);
}

void OnScreenJoystick::onDrag(const PointerEvent& e) {
  if (held_) moveTo(e.position);
}

void OnScreenJoystick::onPointerUp(const PointerEvent&) { ForceRelease(); }

void OnScreenJoystick::ForceRelease() {
  held_ = false;
  if (auto* rt = gameObject().getComponent<RectTransform>(); rt && restKnown_) rt->anchoredPosition = rest_;
  // Zero is sent only if the last value fed was not zero, so releasing an idle stick leaves the
  // axes alone.
  if (value_ != Vec2(0.0f)) feed(Vec2(0.0f));
}

void OnScreenJoystick::moveTo(Vec2 screenPos) {
  auto* rt = gameObject().getComponent<RectTransform>();
  // The range is a divisor below, so zero must be turned away here.
  if (!rt || !restKnown_ || movementRange <= 0.0f) return;
  // The pointer relative to the knob's resting place: its offset from the knob as it is now
  // plus how far the knob already is from rest.
  Vec2 offset = rt->screenToLocal(screenPos) + (rt->anchoredPosition - rest_);
  // Done before measuring the length, so movement along the ignored direction does not use up the
  // range.
  if (axesToUse == JoystickAxes::OnlyHorizontal) offset.y = 0.0f;
  if (axesToUse == JoystickAxes::OnlyVertical) offset.x = 0.0f;
  float len = std::sqrt(offset.x * offset.x + offset.y * offset.y);
  // Shortens the offset but keeps its direction. With a range of 50, (60, 80) has length 100 and
  // becomes (30, 40), which feeds (0.6, 0.8).
  if (len > movementRange) offset *= movementRange / len;
  rt->anchoredPosition = rest_ + offset;
  feed(offset / movementRange);
}

void OnScreenJoystick::feed(Vec2 v) {
  value_ = v;
  Input* in = inputOf(*this);
  if (!in) return;
  if (axesToUse != JoystickAxes::OnlyVertical) in->setVirtualAxis(horizontalAxisName, v.x);
  if (axesToUse != JoystickAxes::OnlyHorizontal) in->setVirtualAxis(verticalAxisName, v.y);
}

void OnScreenJoystick::reflect(Reflect<OnScreenJoystick>& r) {
  r.field("movementRange", &OnScreenJoystick::movementRange)
      .field("axesToUse", &OnScreenJoystick::axesToUse)
      .field("horizontalAxisName", &OnScreenJoystick::horizontalAxisName)
      .field("verticalAxisName", &OnScreenJoystick::verticalAxisName);
  r.op("ForceRelease", &OnScreenJoystick::ForceRelease);
}

// ---- TouchPad ----

void TouchPad::onPointerDown(const PointerEvent&) {
  if (interactable(*this)) held_ = true;
}

void TouchPad::onDrag(const PointerEvent& e) {
  // Summed because several drags may arrive before the next onFrame. Pointer y grows downwards, so
  // it is negated to make up positive.
  if (held_) pending_ += Vec2(e.delta.x, -e.delta.y);
}

// pending_ is kept, so motion made just before the release is still reported.
void TouchPad::onPointerUp(const PointerEvent&) { held_ = false; }

void TouchPad::ForceRelease() {
  held_ = false;
  pending_ = Vec2(0.0f);
}

void TouchPad::onDisable() {
  // Clears the pending motion first, so that onFrame sends 0 and not a last movement.
  ForceRelease();
  onFrame();  // report the stop
}

void TouchPad::onFrame() {
  // Drags arrive before the frame steps; report them once, then 0 once.
  Vec2 v = pending_ * sensitivity;
  pending_ = Vec2(0.0f);
  bool moving = v != Vec2(0.0f);
  // With sensitivity 1, a single drag of 4 to the right writes 4 in one frame, 0 in the next and
  // then nothing, leaving the axis free for other feeders.
  if (!moving && !reportedMotion_) return;
  reportedMotion_ = moving;
  if (Input* in = inputOf(*this)) {
    in->setVirtualAxis(horizontalAxisName, v.x);
    in->setVirtualAxis(verticalAxisName, v.y);
  }
}

void TouchPad::reflect(Reflect<TouchPad>& r) {
  r.field("horizontalAxisName", &TouchPad::horizontalAxisName)
      .field("verticalAxisName", &TouchPad::verticalAxisName)
      .field("sensitivity", &TouchPad::sensitivity);
  r.op("ForceRelease", &TouchPad::ForceRelease);
}

// ---- OnScreenButton ----

void OnScreenButton::onPointerDown(const PointerEvent&) {
  if (!interactable(*this)) return;
  held_ = true;
  if (Input* in = inputOf(*this)) in->setVirtualButton(buttonName, true);
}

void OnScreenButton::onPointerUp(const PointerEvent&) {
  // The release of a press that was refused must not let go of a button that something else is
  // holding.
  if (!held_) return;
  held_ = false;
  if (Input* in = inputOf(*this)) in->setVirtualButton(buttonName, false);
}

void OnScreenButton::ForceRelease() {
  held_ = false;
  if (Input* in = inputOf(*this)) in->releaseVirtualButton(buttonName);
}

void OnScreenButton::onDisable() {
  // ForceRelease writes to Input even when this widget is not held, hence the check.
  if (held_) ForceRelease();
}

void OnScreenButton::reflect(Reflect<OnScreenButton>& r) {
  r.field("buttonName", &OnScreenButton::buttonName);
  r.op("ForceRelease", &OnScreenButton::ForceRelease);
}

void registerInputWidgetComponents() {
  registerComponent<OnScreenJoystick>("OnScreenJoystick");
  registerComponent<TouchPad>("TouchPad");
  registerComponent<OnScreenButton>("OnScreenButton");
  registerComponent<ButtonShortcut>("ButtonShortcut");
  registerComponent<KeyHint>("KeyHint");
}

}  // namespace ts
