#pragma once
// The toolkit's engine system: pointer hit testing and event dispatch at the start of each
// frame, and drawing of every canvas through the renderer's overlay hook.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/handle.h"
#include "platform/render/draw2d.h"
#include "platform/ui/controls.h"

namespace ts {

class Graphic;
class Dropdown;
class Canvas;
struct Sprite;

// One graphic as it is drawn this frame.
struct UiDrawItem {
  Graphic* graphic = nullptr;
  Vec4 screenRect{0.0f};  // pixels, x, y, w, h, origin top-left
  Color tint{1.0f, 1.0f, 1.0f, 1.0f};
  float scale = 1.0f;     // canvas units -> pixels for this graphic
  // Raycast target, not behind a group that lets input through nor beneath a modal panel.
  bool hittable = false;
  Vec4 clip{0.0f, 0.0f, -1.0f, -1.0f};  // screen rectangle of the masks above; width < 0: none
};

// Directions of keyboard and pad navigation (screen directions).
enum class NavDirection { Left, Right, Up, Down };

// A button navigation may reach, with its screen rectangle (pixels, x, y, w, h).
struct NavTarget {
  Button* button = nullptr;
  Vec4 screenRect{0.0f};
  Vec4 clip{0.0f, 0.0f, -1.0f, -1.0f};
};

class UiSystem : public EngineSystem {
 public:
  explicit UiSystem(Engine& engine);
  ~UiSystem() override;

  // Screen size for layout, pixels (the renderer's, or the override).
  Vec2 screenSize() const;
  // Lays out for a fixed screen size (tests, tools); zero goes back to the renderer's.
  void setScreenSizeOverride(Vec2 size) { screenOverride_ = size; }

  // Feeds the pointer directly (tests, tools): pixel position and whether it is held.
  // Events queue and are handled in order at the next frame start, so a press and a
  // release between two frames still make a click. Once used, the toolkit stops reading
  // the Input system's pointer.
  void injectPointer(Vec2 position, bool held);

  // Every graphic in drawing order (canvases by sortOrder, then hierarchy order).
  std::vector<UiDrawItem> drawList() const;
  // Topmost graphic that catches the pointer at a screen position (nullptr: none).
  Graphic* hitTest(Vec2 screenPos) const;
  // The topmost modal panel on screen (the object of a modal ControlGroup), leaving out
  // `except` and the panels inside it or around it; nullptr when none is up.
  GameObject* modalPanelUp(const GameObject* except = nullptr) const;
  // The modal panel that `object` lies beneath (drawn before it and not inside it), which
  // keeps the pointer from it; nullptr when none.
  GameObject* modalPanelAbove(const GameObject& object) const;
  // The component that gets pointer events at a screen position.
  Component* handlerAt(Vec2 screenPos) const;
  // Draws every canvas.
  void draw(Draw2D& d) const;

  // Clicks the button on the object at `path` (World::find) as a pointer click would.
  // "" on success; an error text when the object or its button is missing. A button that
  // is not interactable, is behind a group that lets input through or lies beneath a
  // modal panel logs a warning and is not clicked.
  static std::string clickPath(Engine& engine, std::string_view path);

  // Canvases report when they come on and go off (drawing order among equal sortOrder).
  void canvasCameOn(Canvas& c);
  void canvasWentOff(Canvas& c);
  // The drop-down list whose options are open (one at a time), or nullptr.
  Dropdown* openDropdown() const;
  void dropdownOpened(Dropdown& d) { openDropdown_ = Ref<Dropdown>(&d); }

  // ---- Keyboard and pad navigation ----
  // The arrow keys, the left stick and the d-pad (the axes "Horizontal" / "Vertical" and
  // the buttons "NavLeft" / "NavRight" / "NavUp" / "NavDown", repeating while held) move a
  // focus between buttons; "Submit" clicks the focused one. The focus shows (highlighted
  // tint and an outline) from the first navigation input until the pointer is used again.
  // Buttons it may reach, in drawing order: interactable, on screen, not faded out, not
  // behind a group that lets input through; inside the topmost modal panel while one is
  // up, else those not beneath a modal panel and not under a group with `navigable` false.
  std::vector<NavTarget> navTargets() const;
  // The button the focus is on and whether it shows.
  Button* focusedButton() const { return focused_.get(); }
  bool focusShown() const { return focusShown_ && focused_.get(); }
  // One navigation input: the first one (or the first after the focused button went away)
  // shows the focus on the focused button, or the first reachable one; later ones move it
  // to the neighbour in that direction (it stays at the edge).
  void navigate(NavDirection d);
  // "Submit": clicks the focused button when its focus shows (else shows the focus as a
  // navigation input does). Returns whether a button was clicked.
  bool submit();
  // Puts the focus on a button and shows it (nullptr: no focus).
  void setFocus(Button* button);
  // Seconds a direction is held before it repeats, and between repeats (unscaled time).
  static constexpr float kNavRepeatDelay = 0.4f;
  static constexpr float kNavRepeatInterval = 0.15f;
  // The focus outline's colour (a warm gold that reads over every button colour).
  static constexpr Color kFocusRingColor{1.0f, 0.82f, 0.25f, 1.0f};

  void onFrameBegin(Engine& engine) override;
  void onSceneUnload(Engine&) override;

 private:
  struct PointerSample {
    Vec2 pos;
    bool held, pressed, released;
  };
  void handlePointer(const PointerSample& s);
  void updateNavigation(Engine& engine);
  void hideFocus();
  std::vector<UiDrawItem> itemsAndTargets(std::vector<NavTarget>* targets) const;
  void drawFocusRing(Draw2D& d, const NavTarget& t) const;
  PointerHandler* handlerOf(Component* c) const;

  Engine& engine_;
  Vec2 screenOverride_{0.0f};
  bool overlayAttached_ = false;
  bool injected_ = false;
  bool touchHover_ = true;  // false once the screen has been touched: no hover without a held finger
  bool orderChecked_ = false;
  std::vector<std::pair<Vec2, bool>> queue_;
  Vec2 lastPos_{0.0f};
  bool lastHeld_ = false;
  Vec2 pressPos_{0.0f};
  Ref<Component> hovered_;
  Ref<Component> pressed_;
  std::vector<Ref<Canvas>> canvases_;
  Ref<Dropdown> openDropdown_;
  Ref<Button> focused_;
  bool focusShown_ = false;
  int navHeld_ = -1;  // direction held (NavDirection), -1 none
  float navRepeatIn_ = 0.0f;
  mutable std::shared_ptr<Sprite> focusSprite_;
  mutable bool focusSpriteTried_ = false;
  mutable size_t lastItemCount_ = 0;
  int languageRevision_ = -1;
};

// The neighbour of `from` in a direction among `targets`: among the rectangles whose centre
// lies beyond `from`'s that way, the nearest one in line (overlapping it across the
// direction), else the nearest with a sideways gap counting twice; -1 for none.
int navNeighbour(Vec4 from, const std::vector<NavTarget>& targets, NavDirection d);

// Adds the UiSystem (once) and the "click" input-script handler.
UiSystem& installUi(Engine& engine);
void registerUiComponents();

}  // namespace ts
