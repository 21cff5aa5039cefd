#pragma once
// On-screen controls (library ts_input_widgets): a joystick, a touch pad and buttons that
// feed the Input system's virtual axes and buttons from the user-interface toolkit's
// pointer events. Each sits on a user-interface object with a RectTransform and a graphic
// that catches the pointer (an Image). A control group above that is not interactable
// makes them ignore presses.

#include <string>

#include "platform/core/component.h"
#include "platform/core/reflect.h"
#include "platform/ui/ui.h"

namespace ts {

enum class JoystickAxes { Both, OnlyHorizontal, OnlyVertical };
template <>
struct EnumNames<JoystickAxes> {
  static constexpr std::pair<const char*, JoystickAxes> members[] = {
      {"Both", JoystickAxes::Both}, {"OnlyHorizontal", JoystickAxes::OnlyHorizontal}, {"OnlyVertical", JoystickAxes::OnlyVertical}};
};

// The knob of a thumb stick. Dragging moves the knob up to `movementRange` canvas units
// from where it rests and feeds the offset / movementRange (-1..1, y up) into two axes;
// letting go springs it back and zeroes them.
class OnScreenJoystick : public Component, public PointerHandler {
 public:
  float movementRange = 100.0f;  // canvas units
  JoystickAxes axesToUse = JoystickAxes::Both;
  std::string horizontalAxisName = "Horizontal";
  std::string verticalAxisName = "Vertical";

  // Current knob offset as axis values (-1..1 each, within the unit circle).
  Vec2 value() const { return value_; }
  // Springs back as if let go.
  void ForceRelease();

  void onEnable() override;
  void onDisable() override;
  void onPointerDown(const PointerEvent& e) override;
  void onDrag(const PointerEvent& e) override;
  void onPointerUp(const PointerEvent& e) override;
  static void reflect(Reflect<OnScreenJoystick>& r);

 private:
  void moveTo(Vec2 screenPos);
  void feed(Vec2 v);
  bool restKnown_ = false;
  bool held_ = false;
  Vec2 rest_{0.0f};   // anchored position at rest
  Vec2 value_{0.0f};
};

// A drag area for looking around. Each frame it reports how far the pointer was dragged
// over it since the last frame, in pixels times `sensitivity` (right and up positive), and
// 0 in frames without a drag.
class TouchPad : public Component, public PointerHandler {
 public:
  std::string horizontalAxisName = "Mouse X";
  std::string verticalAxisName = "Mouse Y";
  float sensitivity = 0.1f;  // axis units per pixel

  void ForceRelease();

  void onDisable() override;
  void onFrame() override;
  void onPointerDown(const PointerEvent& e) override;
  void onDrag(const PointerEvent& e) override;
  void onPointerUp(const PointerEvent& e) override;
  static void reflect(Reflect<TouchPad>& r);

 private:
  bool held_ = false;
  Vec2 pending_{0.0f};  // pixels dragged since the last report, y up
  bool reportedMotion_ = false;
};

// A button that holds a named virtual button while the pointer is down on it.
class OnScreenButton : public Component, public PointerHandler {
 public:
  std::string buttonName = "Jump";

  bool held() const { return held_; }
  // Puts the button into the released state now (for game code that hides a control while
  // it is held); the pointer's later release does nothing more.
  void ForceRelease();

  void onDisable() override;
  void onPointerDown(const PointerEvent& e) override;
  void onPointerUp(const PointerEvent& e) override;
  static void reflect(Reflect<OnScreenButton>& r);

 private:
  bool held_ = false;
};

// Registers OnScreenJoystick, TouchPad, OnScreenButton, and ButtonShortcut and KeyHint
// (platform/input/button_shortcuts.h).
void registerInputWidgetComponents();

}  // namespace ts
