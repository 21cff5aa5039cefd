#pragma once
// Interactive widgets: pointer events, buttons, control groups and drop-down lists.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event_list.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace ts {

class Graphic;
class Text;

struct PointerEvent {
  Vec2 position{0.0f};       // pixels, origin top-left, y down
  Vec2 delta{0.0f};          // movement since the last event, pixels
  Vec2 pressPosition{0.0f};  // where the pointer went down
  bool held = false;
};

// Widgets that take the pointer. A component that derives from it and sits on an object
// with a RectTransform receives the events of the topmost raycast target graphic on its
// object or below it (the nearest handler up from the graphic gets them).
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void onPointerDown(const PointerEvent&) {}
  virtual void onPointerUp(const PointerEvent&) {}
  // Down and up on the same handler.
  virtual void onPointerClick(const PointerEvent&) {}
  // The pointer moved while held, after going down on this handler.
  virtual void onDrag(const PointerEvent&) {}
  virtual void onPointerEnter(const PointerEvent&) {}
  virtual void onPointerExit(const PointerEvent&) {}
};

// Opacity, interactability and input blocking for a whole subtree. Nested groups combine:
// opacities multiply, and a subtree is interactable (or blocks input) only when every
// group above it is, up to a group that ignores its parents.
class ControlGroup : public Component {
 public:
  float alpha = 1.0f;
  bool interactable = true;
  // false: the subtree's graphics do not catch the pointer (what is behind gets it).
  bool blocksInput = true;
  bool ignoreParentGroups = false;
  // false: keyboard and pad navigation leaves the subtree's buttons alone (the gameplay
  // HUD, whose buttons have their own keys). A modal panel's own groups decide for the
  // panel: the groups around it do not count.
  bool navigable = true;
  // A modal panel (pause menu, notice): while its object is up (and its subtree blocks
  // input), the pointer reaches nothing drawn beneath it, anywhere on the screen. A second
  // modal panel that comes on while one is up, outside it, is switched off again with a
  // warning: the panel that is up keeps the way back (its close button).
  bool modal = false;

  // Sets all three at once, as screens switch control sets.
  void set(float opacity, bool canInteract, bool blocks) {
    alpha = opacity;
    interactable = canInteract;
    blocksInput = blocks;
  }
  // Its enable step has run (and it was not refused): at a scene load, the modal panel
  // that comes on first is the one that stays.
  bool cameOn() const { return cameOn_; }
  void onEnable() override;
  void onDisable() override { cameOn_ = false; }
  static void reflect(Reflect<ControlGroup>& r);

 private:
  bool cameOn_ = false;
};

// What the control groups above an object (and on it) allow.
struct GroupState {
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksInput = true;
  bool navigable = true;
};
GroupState groupStateOf(const GameObject& object);

class Button : public Component, public PointerHandler {
 public:
  bool interactable = true;
  EventList onClick;
  // The graphic tinted by the button's state (default: the first on its object).
  Ref<Graphic> targetGraphic;
  Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
  // Pointer over it, or chosen by keyboard or pad. Tints multiply the graphic's colour, so
  // values above 1 brighten the game's mid-tone buttons (the result is clamped at white).
  Color highlightedColor{1.25f, 1.25f, 1.25f, 1.0f};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  // The button and everything on it are drawn this much smaller while held (1: no change).
  float pressedScale = 0.96f;

  // Own flag, enabled and on, and every control group above allows interaction.
  bool isInteractable() const;
  void setInteractable(bool on) { interactable = on; }
  // Runs the click listeners when interactable (what a pointer click does).
  // Returns whether they ran.
  bool click();
  bool pressed() const { return pressed_; }
  // The pointer is over it or keyboard / pad focus is on it (focus shown).
  bool highlighted() const { return hovered_ || focused_; }
  bool focused() const { return focused_; }
  // Set by the UiSystem as focus moves.
  void setFocused(bool on) { focused_ = on; }
  // Tint for the target graphic in the current state.
  Color currentTint() const;
  // The same when the control groups above allow interaction or not.
  Color tintFor(bool groupsInteractable) const;
  Graphic* graphic() const;

  void onPointerDown(const PointerEvent&) override;
  void onPointerUp(const PointerEvent&) override;
  void onPointerClick(const PointerEvent&) override;
  void onPointerEnter(const PointerEvent&) override;
  void onPointerExit(const PointerEvent&) override;
  void onDisable() override {
    pressed_ = false;
    hovered_ = false;
  }
  static void reflect(Reflect<Button>& r);

 private:
  bool pressed_ = false;
  bool hovered_ = false;
  bool focused_ = false;
};

// A drop-down list: a caption showing the selected option; a click opens the option list
// over everything, a click on an option selects it.
class Dropdown : public Component, public PointerHandler {
 public:
  std::vector<std::string> options;
  // Selected index.
  int value = 0;
  // Called with the new index (int) when the selection changes.
  EventList onValueChanged;
  // Label that shows the selected option (optional).
  Ref<Text> captionText;
  bool interactable = true;
  // Height of one option row of the open list, canvas units.
  float itemHeight = 30.0f;

  // Selects an option (clamped); runs onValueChanged when it changed.
  void setValue(int index);
  void setValueWithoutNotify(int index);
  bool isInteractable() const;
  bool expanded() const { return expanded_; }
  void show();
  void hide() { expanded_ = false; }
  // Screen rectangle (pixels) of option row `index` of the open list.
  Vec4 itemScreenRect(int index) const;
  // Option row under a screen point, -1 for none.
  int itemAt(Vec2 screenPos) const;

  void onStart() override { refreshCaption(); }
  void onDisable() override { expanded_ = false; }
  void onPointerClick(const PointerEvent&) override;
  static void reflect(Reflect<Dropdown>& r);

 private:
  void refreshCaption();
  bool expanded_ = false;
};

// Clips the drawing and the pointer of everything below its object to the object's
// rectangle (a scroll view's viewport). Nested masks intersect.
class RectMask : public Component {
 public:
  static void reflect(Reflect<RectMask>&) {}
};

// Drags its `content` (a child object with a RectTransform) inside this object's rectangle,
// along the enabled axes, keeping the content over the viewport (content smaller than the
// viewport stays at its top-left). Put it with a RectMask and a raycast-target Image on the
// viewport object; graphics of the content should not be raycast targets.
class ScrollRect : public Component, public PointerHandler {
 public:
  ObjectRef content;
  bool horizontal = false;
  bool vertical = true;
  // When the content holds a Text, its height follows the laid-out text each frame, so a
  // long notice scrolls to its last line.
  bool fitContentToText = true;

  // Moves the content by a screen-pixel delta (y down), then keeps it in bounds.
  void scrollBy(Vec2 screenDelta);
  // 0 at the top, 1 at the bottom (vertical); how far the content is scrolled.
  float verticalPosition() const;

  void onDrag(const PointerEvent& e) override;
  void onLateFrame() override;
  static void reflect(Reflect<ScrollRect>& r);

 private:
  void fitAndClamp();
};

}  // namespace ts
