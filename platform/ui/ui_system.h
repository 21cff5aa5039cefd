#pragma once
// The toolkit's engine system: pointer hit testing and event dispatch at the start of each
// frame, and drawing of every canvas through the renderer's overlay hook.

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

  void onFrameBegin(Engine& engine) override;
  void onSceneUnload(Engine&) override;

 private:
  struct PointerSample {
    Vec2 pos;
    bool held, pressed, released;
  };
  void handlePointer(const PointerSample& s);
  PointerHandler* handlerOf(Component* c) const;

  Engine& engine_;
  Vec2 screenOverride_{0.0f};
  bool overlayAttached_ = false;
  bool injected_ = false;
  bool orderChecked_ = false;
  std::vector<std::pair<Vec2, bool>> queue_;
  Vec2 lastPos_{0.0f};
  bool lastHeld_ = false;
  Vec2 pressPos_{0.0f};
  Ref<Component> hovered_;
  Ref<Component> pressed_;
  std::vector<Ref<Canvas>> canvases_;
  Ref<Dropdown> openDropdown_;
  mutable size_t lastItemCount_ = 0;
};

// Adds the UiSystem (once) and the "click" input-script handler.
UiSystem& installUi(Engine& engine);
void registerUiComponents();

}  // namespace ts
