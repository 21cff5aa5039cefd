/*
 * Runs the interactive widgets: control groups, buttons, drop-down lists and scroll areas. Buttons
 * and drop-downs work out the state of the groups around them at the moment of use, so a changed
 * group takes effect without any notice. Pointer events set small flags, run listeners or move
 * content. Opening a list closes the one the UI system holds as open. Scrolling shifts the content
 * in canvas units, then clamps it by comparing screen rectangles.
 */
#include "platform/ui/controls.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace ts {

// ---- Control groups ----

void ControlGroup::reflect(Reflect<ControlGroup>& r) {
  r.field("alpha", &ControlGroup::alpha)
      .field("interactable", &ControlGroup::interactable)
      .field("blocksInput", &ControlGroup::blocksInput)
      .field("ignoreParentGroups", &ControlGroup::ignoreParentGroups)
      .field("navigable", &ControlGroup::navigable)
      .field("modal", &ControlGroup::modal);
}

void ControlGroup::onEnable() {
  // Only a panel on a canvas shows (a template copy is not on one until it is placed).
  auto* ui = modal && rootCanvasOf(gameObject()) ? engine().system<UiSystem>() : nullptr;
  // Two modal panels at once would both show, their texts over each other, and closing the
  // newer would not give back what the older was showing: the newer stays closed.
  if (GameObject* up = ui ? ui->modalPanelUp(&gameObject()) : nullptr) {
    Log::warn("ui: modal panel \"", gameObject().path(), "\" opened while \"", up->path(),
              "\" is up; it stays closed");
    // The early return leaves cameOn_ unset, so a refused panel does not count as one that came
    // on.
    gameObject().setActive(false);
    return;
  }
  cameOn_ = true;
}

// Walks from the object up to the root and folds in each enabled group: alpha 0.5 inside a group
// of 0.8 gives 0.4.
GroupState groupStateOf(const GameObject& object) {
  GroupState s;
  bool navigationDecided = false;  // a modal panel's groups decide for what is inside it
  for (const GameObject* o = &object; o; o = o->parent()) {
    // Both flags are gathered over all groups on this object and applied after the loop, so groups
    // sharing an object count in full whatever their order.
    bool stop = false, modal = false;
    for (ControlGroup* g : o->getComponents<ControlGroup>()) {
      // A disabled group adds nothing, not even its ignoreParentGroups or modal flag.
      if (!g->enabled()) continue;
      s.alpha *= g->alpha;
      s.interactable = s.interactable && g->interactable;
      s.blocksInput = s.blocksInput && g->blocksInput;
      if (!navigationDecided) s.navigable = s.navigable && g->navigable;
      stop = stop || g->ignoreParentGroups;
      modal = modal || g->modal;
    }
    // Only navigation stops at a modal panel; opacity, interaction and input blocking still
    // combine with the groups further up.
    navigationDecided = navigationDecided || modal;
    if (stop) break;
  }
  return s;
}

// ---- Button ----

bool Button::isInteractable() const {
  return interactable && isActiveAndEnabled() && groupStateOf(gameObject()).interactable;
}

bool Button::click() {
  if (!isInteractable()) return false;
  onClick.invoke();
  return true;
}

Graphic* Button::graphic() const {
  if (Graphic* g = targetGraphic.get()) return g;
  return gameObject().getComponent<Graphic>();
}

Color Button::currentTint() const { return tintFor(groupStateOf(gameObject()).interactable); }

// The order of the tests is the precedence: disabled beats pressed, and pressed beats highlighted.
// The group state is passed in, so a caller that already has it avoids another walk up the tree.
Color Button::tintFor(bool groupsInteractable) const {
  if (!interactable || !groupsInteractable || !isActiveAndEnabled()) return disabledColor;
  if (pressed_) return pressedColor;
  return highlighted() ? highlightedColor : normalColor;
}

// Decided once, at the press: a button that becomes interactable while the pointer is held does
// not turn pressed.
void Button::onPointerDown(const PointerEvent&) { pressed_ = isInteractable(); }
void Button::onPointerUp(const PointerEvent&) { pressed_ = false; }
void Button::onPointerEnter(const PointerEvent&) { hovered_ = true; }
void Button::onPointerExit(const PointerEvent&) {
  // Coming back with the pointer still held does not restore the pressed look, as only a new press
  // sets it.
  pressed_ = false;
  hovered_ = false;
}
// Going through click() checks interactability again, so a button disabled between press and
// release does not fire.
void Button::onPointerClick(const PointerEvent&) { click(); }

void Button::reflect(Reflect<Button>& r) {
  r.field("interactable", &Button::interactable)
      .field("onClick", &Button::onClick)
      .field("targetGraphic", &Button::targetGraphic)
      .field("normalColor", &Button::normalColor)
      .field("highlightedColor", &Button::highlightedColor)
      .field("pressedColor", &Button::pressedColor)
      .field("disabledColor", &Button::disabledColor)
      .field("pressedScale", &Button::pressedScale);
}

// ---- Dropdown ----

void Dropdown::setValueWithoutNotify(int index) {
  int n = static_cast<int>(options.size());
  // With three options, -1 becomes 0 and 7 becomes 2. The empty list is handled apart because
  // clamp needs an upper bound that is not below the lower one.
  value = n == 0 ? 0 : std::clamp(index, 0, n - 1);
  refreshCaption();
}

void Dropdown::setValue(int index) {
  int before = value;
  setValueWithoutNotify(index);
  // Compared after clamping: with the last option selected, asking for a larger index notifies
  // nobody.
  if (value != before) onValueChanged.invoke(Value(value));
}

bool Dropdown::isInteractable() const {
  return interactable && isActiveAndEnabled() && groupStateOf(gameObject()).interactable;
}

void Dropdown::show() {
  if (!isInteractable() || options.empty()) return;
  expanded_ = true;
  if (auto* ui = engine().system<UiSystem>()) {
    if (Dropdown* other = ui->openDropdown(); other && other != this) other->hide();
    ui->dropdownOpened(*this);
  }
}

void Dropdown::refreshCaption() {
  Text* caption = captionText.get();
  if (!caption) return;
  // `value` and `options` are public and can be changed directly, so the index is checked here and
  // a bad one blanks the caption.
  if (value >= 0 && value < static_cast<int>(options.size())) caption->text = options[static_cast<size_t>(value)];
  else caption->text.clear();
}

Vec4 Dropdown::itemScreenRect(int index) const {
  auto* rt = gameObject().getComponent<RectTransform>();
  if (!rt) return Vec4(0.0f);
  Vec4 r = rt->screenRect();
  Canvas* canvas = rootCanvasOf(gameObject());
  float h = itemHeight * (canvas ? canvas->scaleFactor() : 1.0f);
  // Rows hang from the control's bottom edge and share its width. For a control at y 100, 40 high,
  // with itemHeight 30 and scale 2, row 1 starts at 100 + 40 + 60 = 200 and is 60 high.
  return {r.x, r.y + r.w + h * static_cast<float>(index), r.z, h};
}

// Goes by geometry alone, whether or not the list is open.
int Dropdown::itemAt(Vec2 p) const {
  for (int i = 0; i < static_cast<int>(options.size()); ++i) {
    Vec4 r = itemScreenRect(i);
    // The bottom edge is excluded, so a point on the line between two rows belongs to the lower
    // one.
    if (p.x >= r.x && p.x <= r.x + r.z && p.y >= r.y && p.y < r.y + r.w) return i;
  }
  return -1;
}

void Dropdown::onPointerClick(const PointerEvent&) {
  if (expanded_) hide();
  else show();
}

void Dropdown::reflect(Reflect<Dropdown>& r) {
  r.field("options", &Dropdown::options)
      .field("value", &Dropdown::value)
      .field("onValueChanged", &Dropdown::onValueChanged)
      .field("captionText", &Dropdown::captionText)
      .field("interactable", &Dropdown::interactable)
      .field("itemHeight", &Dropdown::itemHeight);
}

}  // namespace ts

// ---- Scrolling ----

namespace ts {

namespace {
float canvasScaleOf(const GameObject& o) {
  Canvas* c = rootCanvasOf(o);
  const float k = c ? c->scaleFactor() : 1.0f;
  // Callers divide by this factor, so a zero or negative scale is replaced by 1.
  return k > 0.0f ? k : 1.0f;
}
}  // namespace

// Fits the text height first, because the limits below depend on how tall the content is.
void ScrollRect::fitAndClamp() {
  GameObject* c = content.get();
  RectTransform* view = gameObject().getComponent<RectTransform>();
  RectTransform* rt = c ? c->getComponent<RectTransform>() : nullptr;
  if (!view || !rt) return;
  if (fitContentToText) {
    if (Text* t = c->getComponent<Text>()) {
      // The laid-out text decides how tall the content is (its width is kept).
      const float h = layoutText(t->shownText(), t->style(), Vec2(rt->size().x, 0.0f)).size.y;
      // The half-unit tolerance keeps tiny layout differences from resizing the content every
      // frame.
      if (std::abs(rt->size().y - h) > 0.5f) rt->setSize(Vec2(rt->size().x, h));
    }
  }
  const float k = canvasScaleOf(gameObject());
  const Vec4 v = view->screenRect();
  const Vec4 r = rt->screenRect();
  // Screen pixels (y down) the content must move to stay over the viewport.
  Vec2 shift(0.0f);
  if (vertical) {
    // For a viewport at y 100, 200 high, and content 500 high, the content's top may lie from -200
    // to 100; at 130 it is shifted by -30. Shorter content has both limits at the viewport's top,
    // which pins it there.
    const float top = v.y, lowest = r.w <= v.w ? v.y : v.y + v.w - r.w;
    shift.y = std::clamp(r.y, lowest, top) - r.y;
  }
  if (horizontal) {
    const float left = v.x, leftmost = r.z <= v.z ? v.x : v.x + v.z - r.z;
    shift.x = std::clamp(r.x, leftmost, left) - r.x;
  }
  // Screen pixels become canvas units, and y changes sign because anchored positions grow upwards:
  // a shift of -30 at scale 2 adds 15.
  if (shift != Vec2(0.0f)) rt->anchoredPosition += Vec2(shift.x / k, -shift.y / k);
}

void ScrollRect::scrollBy(Vec2 screenDelta) {
  GameObject* c = content.get();
  RectTransform* rt = c ? c->getComponent<RectTransform>() : nullptr;
  if (!rt) return;
  const float k = canvasScaleOf(gameObject());
  rt->anchoredPosition += Vec2(horizontal ? screenDelta.x / k : 0.0f, vertical ? -screenDelta.y / k : 0.0f);
  fitAndClamp();
}

float ScrollRect::verticalPosition() const {
  GameObject* c = content.get();
  RectTransform* view = gameObject().getComponent<RectTransform>();
  RectTransform* rt = c ? c->getComponent<RectTransform>() : nullptr;
  if (!view || !rt) return 0.0f;
  const Vec4 v = view->screenRect(), r = rt->screenRect();
  // The distance the content can scroll. With 300 pixels of travel and the content's top 150 above
  // the viewport's, the result is 0.5; content that fits gives 0.
  const float travel = r.w - v.w;
  return travel > 0.0f ? std::clamp((v.y - r.y) / travel, 0.0f, 1.0f) : 0.0f;
}

void ScrollRect::onDrag(const PointerEvent& e) { scrollBy(e.delta); }

// Catches changes that come without a drag, such as new text or a resized viewport.
void ScrollRect::onLateFrame() { fitAndClamp(); }

void ScrollRect::reflect(Reflect<ScrollRect>& r) {
  r.field("content", &ScrollRect::content)
      .field("horizontal", &ScrollRect::horizontal)
      .field("vertical", &ScrollRect::vertical)
      .field("fitContentToText", &ScrollRect::fitContentToText);
}

}  // namespace ts
