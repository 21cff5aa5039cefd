#include "platform/ui/ui_system.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "platform/core/localization.h"
#include "platform/core/log.h"
#include "platform/core/script_events.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_kinds.h"

namespace ts {

namespace {

using namespace ui_detail;

struct Walk {
  Vec2 screen;
  float k;
  std::vector<UiDrawItem>* out;
  // Tints of button target graphics that sit on another object than their button.
  std::unordered_map<const Graphic*, Color> tints;
  // Objects visited so far, in drawing order.
  size_t visits = 0;
  // Modal panels up, in drawing order: the object, its first item and its visit number.
  struct Modal {
    GameObject* object;
    size_t firstItem;
    size_t visit;
    bool cameOn;  // its enable step has run
  };
  std::vector<Modal> modals;
  // Drawing a world-space canvas: nothing in it catches the pointer.
  bool world = false;
  // An object whose visit number is wanted (clickPath), and that number.
  const GameObject* probe = nullptr;
  size_t probeVisit = SIZE_MAX;
  // Buttons keyboard and pad navigation could reach, by the groups above them, with the
  // modal panel each lies inside (index into `modals`, -1 none). Null: not wanted.
  struct Nav {
    NavTarget target;
    int modal;
  };
  std::vector<Nav>* nav = nullptr;
  Vec2 screenSize{0.0f};
};

// Intersection of two screen rectangles (x, y, w, h); a negative width means no clip.
Vec4 intersectClip(Vec4 a, Vec4 b) {
  if (a.z < 0.0f) return b;
  if (b.z < 0.0f) return a;
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.z, b.x + b.z), y1 = std::min(a.y + a.w, b.y + b.w);
  // Clamped to zero because a negative width would read as no clip. Spans 0..100 and 150..200 give
  // 100 - 150 = -50, stored as 0, which hides everything.
  return Vec4(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

void collect(Walk& w, GameObject* o, const UiPlacement& pl, GroupState inherited, Vec4 clip) {
  if (o->isDestroyed() || !o->activeInHierarchy()) return;
  GroupState g = inherited;
  const auto& comps = o->components();
  uint8_t all = 0;
  int innerModal = -1;  // the modal panel this object lies inside
  for (size_t i = w.modals.size(); i-- > 0;)
    if (o->isChildOf(w.modals[i].object)) {
      innerModal = static_cast<int>(i);
      break;
    }
  for (const auto& c : comps) {
    uint8_t k = uiKind(c.get());
    all |= k;
    if ((k & kGroup) && !c->isDestroyed()) {
      auto* cg = static_cast<ControlGroup*>(c.get());
      if (cg->enabled() && cg->ignoreParentGroups) g = GroupState{};
    }
  }
  const size_t visit = w.visits++;
  if (o == w.probe) w.probeVisit = visit;
  if (all & kGroup) {
    bool modal = false, cameOn = false, navigable = true;
    for (const auto& c : comps) {
      if (!(uiKind(c.get()) & kGroup) || c->isDestroyed()) continue;
      auto* cg = static_cast<ControlGroup*>(c.get());
      if (!cg->enabled()) continue;
      g.alpha *= cg->alpha;
      g.interactable = g.interactable && cg->interactable;
      g.blocksInput = g.blocksInput && cg->blocksInput;
      navigable = navigable && cg->navigable;
      if (cg->modal) {
        modal = true;
        cameOn = cameOn || cg->cameOn();
      }
    }
    // A modal panel decides for itself whether navigation reaches it (a pause panel over a
    // HUD that navigation leaves alone).
    g.navigable = modal ? navigable : g.navigable && navigable;
    // A panel that lets the pointer through is not holding it either.
    if (modal && g.blocksInput) {
      w.modals.push_back({o, w.out->size(), visit, cameOn});
      innerModal = static_cast<int>(w.modals.size()) - 1;
    }
  }
  // Buttons tint their target graphic, which sits on their object or below it.
  Button* localButton = nullptr;
  if (all & kButton) {
    for (const auto& c : comps) {
      if (!(uiKind(c.get()) & kButton) || c->isDestroyed()) continue;
      auto* btn = static_cast<Button*>(c.get());
      if (!btn->isActiveAndEnabled()) continue;
      Graphic* tg = btn->graphic();
      if (!tg) continue;
      if (&tg->gameObject() == o && !localButton) localButton = btn;
      else w.tints[tg] = btn->tintFor(g.interactable);
    }
  }
  auto screenRectOf = [&](const UiPlacement& p) {
    UiRect r = p.canvasRect();
    Vec2 a = canvasToScreen(r.min, w.k, w.screen), b = canvasToScreen(r.max, w.k, w.screen);
    return Vec4(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
  };
  // A held button and everything on it draw a little smaller, about its centre.
  UiPlacement local = pl;
  Button* heldButton = nullptr;
  if (all & kButton) {
    for (const auto& c : comps) {
      if (!(uiKind(c.get()) & kButton) || c->isDestroyed()) continue;
      auto* btn = static_cast<Button*>(c.get());
      if (!btn->isActiveAndEnabled()) continue;
      if (w.nav && !w.world && btn->interactable && g.interactable && g.blocksInput && g.navigable &&
          g.alpha > 0.01f && local.scale.x != 0.0f && local.scale.y != 0.0f) {
        const Vec4 nr = intersectClip(clip, screenRectOf(pl));
        const bool onScreen = nr.z > 0.5f && nr.w > 0.5f && nr.x < w.screenSize.x && nr.y < w.screenSize.y &&
                              nr.x + nr.z > 0.0f && nr.y + nr.w > 0.0f;
        if (onScreen) w.nav->push_back({{btn, screenRectOf(pl), clip}, innerModal});
      }
      if (btn->pressed() && !heldButton) heldButton = btn;
    }
  }
  if (heldButton && heldButton->pressedScale > 0.0f && heldButton->pressedScale != 1.0f) {
    const float s = heldButton->pressedScale;
    const Vec2 c = local.rect.center();
    local.offset += local.scale * (c - c * s);
    local.scale *= s;
  }
  Vec4 rect = screenRectOf(local);
  if (all & kMask) {
    for (const auto& c : comps)
      if ((uiKind(c.get()) & kMask) && !c->isDestroyed() && c->enabled()) clip = intersectClip(clip, rect);
  }
  if (all & kGraphic) {
    float scale = w.k * (std::abs(local.scale.x) + std::abs(local.scale.y)) * 0.5f;
    bool scaled = local.scale.x != 0.0f && local.scale.y != 0.0f;
    for (const auto& c : comps) {
      if (!(uiKind(c.get()) & kGraphic)) continue;
      auto* gr = static_cast<Graphic*>(c.get());
      if (!gr->isActiveAndEnabled()) continue;
      UiDrawItem item;
      item.graphic = gr;
      item.screenRect = rect;
      if (localButton && localButton->graphic() == gr) {
        item.tint = localButton->tintFor(g.interactable);
      } else if (!w.tints.empty()) {
        auto t = w.tints.find(gr);
        if (t != w.tints.end()) item.tint = t->second;
      }
      item.tint.a *= g.alpha;
      item.scale = scale;
      item.hittable = gr->raycastTarget && g.blocksInput && scaled && !w.world;
      item.clip = clip;
      w.out->push_back(item);
    }
  }
  for (GameObject* ch : o->children()) collect(w, ch, childPlacement(local, *ch), g, clip);
}

std::vector<Canvas*> rootCanvases(const std::vector<Ref<Canvas>>& live) {
  std::vector<Canvas*> roots;
  for (const Ref<Canvas>& ref : live) {
    Canvas* c = ref.get();
    // Nested canvases are left out here, since the walk from their outermost canvas reaches them;
    // listing them would draw their widgets twice.
    if (c && c->isActiveAndEnabled() && rootCanvasOf(c->gameObject()) == c) roots.push_back(c);
  }
  // The sort must be stable: canvases with equal sortOrder keep the order in which they came on.
  std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
  return roots;
}

bool inside(Vec4 r, Vec2 p) { return p.x >= r.x && p.x <= r.x + r.z && p.y >= r.y && p.y <= r.y + r.w; }

}  // namespace

UiSystem::UiSystem(Engine& engine) : engine_(engine) {}
UiSystem::~UiSystem() = default;

Vec2 UiSystem::screenSize() const {
  if (screenOverride_.x > 0.0f && screenOverride_.y > 0.0f) return screenOverride_;
  return Screen::size(engine_);
}

void UiSystem::injectPointer(Vec2 position, bool held) {
  injected_ = true;
  queue_.emplace_back(position, held);
}

namespace {
void walkCanvases(Walk& w, const std::vector<Ref<Canvas>>& canvases) {
  const std::vector<Canvas*> roots = rootCanvases(canvases);
  // World-space canvases first, under the screen's, the farthest first; those out of view
  // are left out.
  struct InWorld {
    Canvas* canvas;
    float k, distance;
  };
  std::vector<InWorld> inWorld;
  for (Canvas* c : roots) {
    Vec2 centre;
    float k = 1.0f, d = 0.0f;
    if (c->worldSpace() && c->worldView(w.screen, centre, k, d)) inWorld.push_back({c, k, d});
  }
  std::stable_sort(inWorld.begin(), inWorld.end(), [](const InWorld& a, const InWorld& b) { return a.distance > b.distance; });
  w.world = true;
  for (const InWorld& c : inWorld) {
    w.k = c.k;
    UiPlacement pl = canvasRootPlacement(*c.canvas, w.screen);
    if (pl.valid) collect(w, &c.canvas->gameObject(), pl, GroupState{}, Vec4(0.0f, 0.0f, -1.0f, -1.0f));
  }
  w.world = false;
  for (Canvas* c : roots) {
    if (c->worldSpace()) continue;
    w.k = c->scaleFactor();
    GameObject& root = c->gameObject();
    UiPlacement pl = canvasRootPlacement(*c, w.screen);
    collect(w, &root, pl, GroupState{}, Vec4(0.0f, 0.0f, -1.0f, -1.0f));
  }
}
}  // namespace

std::vector<UiDrawItem> UiSystem::drawList() const { return itemsAndTargets(nullptr); }

std::vector<UiDrawItem> UiSystem::itemsAndTargets(std::vector<NavTarget>* targets) const {
  std::vector<UiDrawItem> items;
  items.reserve(lastItemCount_);
  std::vector<Walk::Nav> nav;
  Walk w{screenSize(), 1.0f, &items, {}};
  w.screenSize = w.screen;
  if (targets) w.nav = &nav;
  walkCanvases(w, canvases_);
  // Nothing drawn before the topmost modal panel catches the pointer.
  if (!w.modals.empty())
    for (size_t i = 0; i < w.modals.back().firstItem; ++i) items[i].hittable = false;
  lastItemCount_ = items.size();
  if (targets) {
    // Inside the topmost modal panel while one is up; else anywhere.
    const int top = static_cast<int>(w.modals.size()) - 1;
    for (const Walk::Nav& n : nav)
      if (n.modal == top) targets->push_back(n.target);
  }
  return items;
}

std::vector<NavTarget> UiSystem::navTargets() const {
  std::vector<NavTarget> targets;
  itemsAndTargets(&targets);
  return targets;
}

int navNeighbour(Vec4 from, const std::vector<NavTarget>& targets, NavDirection d) {
  const Vec2 dir = d == NavDirection::Left    ? Vec2(-1, 0)
                   : d == NavDirection::Right ? Vec2(1, 0)
                   : d == NavDirection::Up    ? Vec2(0, -1)
                                              : Vec2(0, 1);  // screen y grows downwards
  const bool horizontal = dir.y == 0.0f;
  const Vec2 c0(from.x + from.z * 0.5f, from.y + from.w * 0.5f);
  int best = -1;
  float bestScore = 0.0f, bestSide = 0.0f;
  for (size_t i = 0; i < targets.size(); ++i) {
    const Vec4 r = targets[i].screenRect;
    const Vec2 c(r.x + r.z * 0.5f, r.y + r.w * 0.5f);
    const float along = glm::dot(c - c0, dir);
    if (along < 1.0f) continue;  // not beyond the focus that way (the focus itself too)
    // Gap between the two rectangles across the direction (0 when they overlap), and the
    // distance of the centres across it (the tie-break).
    const float lo0 = horizontal ? from.y : from.x, hi0 = lo0 + (horizontal ? from.w : from.z);
    const float lo1 = horizontal ? r.y : r.x, hi1 = lo1 + (horizontal ? r.w : r.z);
    const float gap = std::max({0.0f, lo1 - hi0, lo0 - hi1});
    const float side = std::abs(horizontal ? c.y - c0.y : c.x - c0.x);
    // Buttons in line (their spans across the direction overlap) come before any others.
    const float score = along + 2.0f * gap + (gap > 0.0f ? 1e6f : 0.0f);
    if (best < 0 || score < bestScore - 0.5f || (std::abs(score - bestScore) <= 0.5f && side < bestSide)) {
      best = static_cast<int>(i);
      bestScore = score;
      bestSide = side;
    }
  }
  return best;
}

void UiSystem::setFocus(Button* button) {
  if (Button* old = focused_.get(); old && old != button) old->setFocused(false);
  focused_ = Ref<Button>(button);
  focusShown_ = button != nullptr;
  if (button) button->setFocused(true);
}

void UiSystem::hideFocus() {
  if (Button* b = focused_.get()) b->setFocused(false);
  focusShown_ = false;
}

void UiSystem::navigate(NavDirection d) {
  const std::vector<NavTarget> targets = navTargets();
  if (targets.empty()) {
    hideFocus();
    return;
  }
  auto at = std::find_if(targets.begin(), targets.end(), [&](const NavTarget& t) { return t.button == focused_.get(); });
  if (!focusShown_ || at == targets.end()) {
    // The first input only shows where the focus is.
    setFocus(at != targets.end() ? at->button : targets.front().button);
    return;
  }
  const int next = navNeighbour(at->screenRect, targets, d);
  if (next >= 0) setFocus(targets[static_cast<size_t>(next)].button);
}

bool UiSystem::submit() {
  Button* b = focused_.get();
  if (!focusShown_ || !b) {
    navigate(NavDirection::Down);  // shows the focus, moves nothing
    return false;
  }
  const std::vector<NavTarget> targets = navTargets();
  if (std::none_of(targets.begin(), targets.end(), [&](const NavTarget& t) { return t.button == b; })) {
    navigate(NavDirection::Down);
    return false;
  }
  return b->click();
}

void UiSystem::drawFocusRing(Draw2D& d, const NavTarget& t) const {
  if (!focusSpriteTried_) {
    focusSpriteTried_ = true;
    focusSprite_ = engine_.resources().load<Sprite>("ui/focus_ring");
  }
  if (!focusSprite_ || !focusSprite_->texture) return;
  const Button* b = t.button;
  Canvas* canvas = rootCanvasOf(b->gameObject());
  const float k = canvas ? canvas->scaleFactor() : 1.0f;
  // The sprite: 64 pixels, slice border 24, the line's centre 10 pixels in from its edge.
  // Drawn at 0.75 canvas units a sprite pixel, the line runs 3 units outside the button.
  const float px = 0.75f * k;
  const float out = 3.0f * k + 10.0f * px;
  const Vec4 r = t.screenRect;
  const Vec4 ring(r.x - out, r.y - out, r.z + 2.0f * out, r.w + 2.0f * out);
  std::vector<Vertex2D> tris;
  buildSlicedRect(ring, focusSprite_->uv(), focusSprite_->size(), Vec4(24.0f), px, kFocusRingColor, tris);
  // Clipped by the masks above the button, widened by the ring's own margin.
  const bool clipped = t.clip.z >= 0.0f;
  if (clipped) d.pushClip(Vec4(t.clip.x - out, t.clip.y - out, t.clip.z + 2.0f * out, t.clip.w + 2.0f * out));
  d.drawTriangles(focusSprite_->texture.get(), tris);
  if (clipped) d.popClip();
}

void UiSystem::updateNavigation(Engine& engine) {
  Input* in = engine.system<Input>();
  if (!in) return;
  // A focus on a button that went away (its panel closed) stops showing; the next input
  // starts again from the first button on screen.
  if (focusShown_) {
    Button* b = focused_.get();
    const std::vector<NavTarget> targets = navTargets();
    if (!b || std::none_of(targets.begin(), targets.end(), [&](const NavTarget& t) { return t.button == b; }))
      hideFocus();
  }
  Vec2 v(0.0f);
  if (in->hasAxis("Horizontal")) v.x = in->axisRaw("Horizontal");
  if (in->hasAxis("Vertical")) v.y = in->axisRaw("Vertical");
  auto held = [&](const char* name) { return in->hasButton(name) && in->button(name); };
  if (held("NavLeft")) v.x = -1.0f;
  if (held("NavRight")) v.x = 1.0f;
  if (held("NavUp")) v.y = 1.0f;
  if (held("NavDown")) v.y = -1.0f;
  int dir = -1;
  if (std::max(std::abs(v.x), std::abs(v.y)) >= 0.5f) {
    if (std::abs(v.x) >= std::abs(v.y)) dir = static_cast<int>(v.x > 0.0f ? NavDirection::Right : NavDirection::Left);
    else dir = static_cast<int>(v.y > 0.0f ? NavDirection::Up : NavDirection::Down);
  }
  if (dir != navHeld_) {
    navHeld_ = dir;
    navRepeatIn_ = kNavRepeatDelay;
    if (dir >= 0) navigate(static_cast<NavDirection>(dir));
  } else if (dir >= 0) {
    navRepeatIn_ -= engine.time().unscaledDeltaTime();
    if (navRepeatIn_ <= 0.0f) {
      navRepeatIn_ += kNavRepeatInterval;
      navigate(static_cast<NavDirection>(dir));
    }
  }
  if (in->hasButton("Submit") && in->buttonDown("Submit")) submit();
}

GameObject* UiSystem::modalPanelUp(const GameObject* except) const {
  std::vector<UiDrawItem> items;
  Walk w{screenSize(), 1.0f, &items, {}};
  walkCanvases(w, canvases_);
  for (auto it = w.modals.rbegin(); it != w.modals.rend(); ++it) {
    GameObject* o = it->object;
    if (!it->cameOn) continue;  // coming on in the same step as the one asking
    // A panel does not count against an object inside it or one that contains it. With no object
    // given, the topmost panel that has come on is returned.
    const bool related = except && (o == except || o->isChildOf(except) || except->isChildOf(o));
    if (!related) return o;
  }
  return nullptr;
}

GameObject* UiSystem::modalPanelAbove(const GameObject& object) const {
  std::vector<UiDrawItem> items;
  Walk w{screenSize(), 1.0f, &items, {}};
  w.probe = &object;
  walkCanvases(w, canvases_);
  if (w.modals.empty() || w.probeVisit == SIZE_MAX) return nullptr;
  // The last modal has the highest visit number, so one comparison is enough. An object visited
  // 4th is beneath a panel visited 9th, while the panel's own descendants have higher numbers and
  // pass.
  return w.probeVisit < w.modals.back().visit ? w.modals.back().object : nullptr;
}

Graphic* UiSystem::hitTest(Vec2 p) const {
  std::vector<UiDrawItem> items = drawList();
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    if (it->hittable && inside(it->screenRect, p) && (it->clip.z < 0.0f || inside(it->clip, p))) return it->graphic;
  return nullptr;
}

// Callers use the result without a null check, so hovered_ and pressed_ may hold only components
// that passed the cast in handlerAt.
PointerHandler* UiSystem::handlerOf(Component* c) const { return dynamic_cast<PointerHandler*>(c); }

Component* UiSystem::handlerAt(Vec2 p) const {
  Graphic* g = hitTest(p);
  if (!g) return nullptr;
  for (GameObject* o = &g->gameObject(); o; o = o->parent()) {
    for (const auto& c : o->components())
      if (!c->isDestroyed() && c->isActiveAndEnabled() && dynamic_cast<PointerHandler*>(c.get())) return c.get();
    if (o->getComponent<Canvas>() && rootCanvasOf(*o) == o->getComponent<Canvas>()) break;
  }
  return nullptr;
}

Dropdown* UiSystem::openDropdown() const {
  Dropdown* d = openDropdown_.get();
  return d && d->expanded() && d->isActiveAndEnabled() ? d : nullptr;
}

void UiSystem::draw(Draw2D& d) const {
  bool clipped = false;
  Vec4 current(0.0f, 0.0f, -1.0f, -1.0f);
  std::vector<NavTarget> targets;
  std::vector<UiDrawItem> items = itemsAndTargets(focusShown() ? &targets : nullptr);
  for (const UiDrawItem& item : items) {
    if (item.clip != current) {
      if (clipped) d.popClip();
      clipped = item.clip.z >= 0.0f;
      if (clipped) d.pushClip(item.clip);
      current = item.clip;
    }
    item.graphic->draw(d, item.screenRect, item.tint, item.scale);
  }
  if (clipped) d.popClip();
  // The focus outline, over the focused button (it is never beneath another panel).
  for (const NavTarget& t : targets)
    if (t.button == focused_.get()) drawFocusRing(d, t);
  // An open drop-down list draws over everything.
  if (Dropdown* dd = openDropdown()) {
    Canvas* canvas = rootCanvasOf(dd->gameObject());
    float k = canvas ? canvas->scaleFactor() : 1.0f;
    TextStyle style;
    Color textColor{0.1f, 0.1f, 0.1f, 1.0f};
    bool localize = true;
    if (Text* cap = dd->captionText.get()) {
      style = cap->style();
      textColor = cap->color;
      localize = cap->localize;
    }
    style.alignment = TextAnchor::MiddleLeft;
    style.wrap = false;
    for (int i = 0; i < static_cast<int>(dd->options.size()); ++i) {
      Vec4 r = dd->itemScreenRect(i);
      Color bg = i == dd->value ? Color{0.85f, 0.85f, 0.85f, 1.0f} : Color{1.0f, 1.0f, 1.0f, 1.0f};
      std::vector<Vertex2D> q;
      buildFilledRect(r, Vec4(0, 0, 1, 1), bg, FillMethod::Horizontal, 0, true, 1.0f, q);
      d.drawTriangles(nullptr, q);
      Vec4 tr(r.x + 8.0f * k, r.y, r.z - 16.0f * k, r.w);
      const std::string& option = dd->options[static_cast<size_t>(i)];
      drawText(d, localize ? Localization::tr(option) : option, style, tr, textColor, k);
    }
  }
}

void UiSystem::handlePointer(const PointerSample& s) {
  PointerEvent ev;
  ev.position = s.pos;
  ev.delta = s.pos - lastPos_;
  ev.held = s.held;
  lastPos_ = s.pos;
  // A player who takes the mouse (or touches the screen) sees no focus ring.
  if (focusShown_ && (s.pressed || glm::length(ev.delta) > 3.0f)) hideFocus();

  // An open drop-down list takes the next click: an option selects, anything else closes.
  if (Dropdown* dd = openDropdown()) {
    if (s.released) {
      int i = dd->itemAt(s.pos);
      Ref<Dropdown> keep(dd);
      if (i >= 0) dd->setValue(i);
      if (keep) keep->hide();
      pressed_.reset();
    }
    return;
  }

  // A finger hovers over nothing once lifted (a tapped button would stay lit otherwise).
  Component* hover = touchHover_ || s.held ? handlerAt(s.pos) : nullptr;
  if (Ref<Component>(hover) != hovered_) {
    if (Component* old = hovered_.get()) handlerOf(old)->onPointerExit(ev);
    hovered_ = Ref<Component>(hover);
    if (Component* now = hovered_.get()) handlerOf(now)->onPointerEnter(ev);
  }
  if (s.pressed) {
    pressPos_ = s.pos;
    pressed_ = hovered_;
    ev.pressPosition = pressPos_;
    if (Component* p = pressed_.get()) handlerOf(p)->onPointerDown(ev);
  }
  ev.pressPosition = pressPos_;
  if (s.held && !s.pressed && ev.delta != Vec2(0.0f))
    if (Component* p = pressed_.get()) handlerOf(p)->onDrag(ev);
  if (s.released) {
    Ref<Component> target = pressed_;
    pressed_.reset();
    if (Component* p = target.get()) {
      handlerOf(p)->onPointerUp(ev);
      // The handler under the pointer now (the up step may have changed the layout).
      if (target.get() && Ref<Component>(handlerAt(s.pos)) == target) handlerOf(target.get())->onPointerClick(ev);
    }
  }
}

void UiSystem::onFrameBegin(Engine& engine) {
  if (Localization::revision() != languageRevision_) {
    // A new language reads its font now, before its first label is laid out.
    languageRevision_ = Localization::revision();
    Fonts::get().prepareForLanguage(Localization::language());
  }
  if (!overlayAttached_) {
    if (Renderer* r = engine.system<Renderer>()) {
      r->addOverlay([this](Draw2D& d) { draw(d); });
      overlayAttached_ = true;
    }
  }
  if (injected_) {
    std::vector<std::pair<Vec2, bool>> events;
    events.swap(queue_);
    for (auto& [pos, held] : events) {
      PointerSample s{pos, held, held && !lastHeld_, !held && lastHeld_};
      lastHeld_ = held;
      handlePointer(s);
    }
    if (events.empty() && lastHeld_) {
      // A held pointer that stays put still counts as held this frame.
      handlePointer({lastPos_, true, false, false});
    }
    updateNavigation(engine);
    return;
  }
  if (Input* in = engine.system<Input>()) {
    if (!orderChecked_) {
      orderChecked_ = true;
      for (const auto& sys : engine.systems()) {
        if (sys.get() == in) break;
        if (sys.get() == this) {
          Log::warn("ui: installUi ran before installInput, so pointer events reach widgets a frame late");
          break;
        }
      }
    }
    PointerSample s{in->pointerPosition(), in->pointerHeld(), in->pointerPressed(), in->pointerReleased()};
    lastHeld_ = s.held;
    touchHover_ = !in->touchSeen();
    handlePointer(s);
    updateNavigation(engine);
  }
}

void UiSystem::canvasCameOn(Canvas& c) {
  std::erase_if(canvases_, [](const Ref<Canvas>& r) { return !r; });
  Ref<Canvas> ref(&c);
  // The duplicate check matters because installUi reports canvases that may already be listed. A
  // canvas switched off and on again goes to the end, above others of equal sortOrder.
  if (std::find(canvases_.begin(), canvases_.end(), ref) == canvases_.end()) canvases_.push_back(ref);
}

void UiSystem::canvasWentOff(Canvas& c) {
  Ref<Canvas> ref(&c);
  std::erase_if(canvases_, [&](const Ref<Canvas>& r) { return !r || r == ref; });
}

void UiSystem::onSceneUnload(Engine&) {
  hovered_.reset();
  pressed_.reset();
  focused_.reset();
  focusShown_ = false;
}

// Returns text only for a missing object or Button; a refused click logs a warning and returns an
// empty string. No hit test is made, so a button off the screen or under an ordinary graphic is
// still clicked.
std::string UiSystem::clickPath(Engine& engine, std::string_view path) {
  GameObject* o = engine.world().find(path);
  if (!o) return "click: no active object \"" + std::string(path) + "\"";
  Button* b = o->getComponent<Button>();
  if (!b) return "click: object \"" + std::string(path) + "\" has no Button";
  if (!groupStateOf(*o).blocksInput) {
    Log::warn("click: button \"", path, "\" is behind a control group that lets input through; not clicked");
    return "";
  }
  if (auto* ui = engine.system<UiSystem>())
    if (GameObject* panel = ui->modalPanelAbove(*o)) {
      Log::warn("click: button \"", path, "\" is beneath the modal panel \"", panel->path(), "\"; not clicked");
      return "";
    }
  if (!b->click()) Log::warn("click: button \"", path, "\" is not interactable; not clicked");
  return "";
}

UiSystem& installUi(Engine& engine) {
  if (auto* ui = engine.system<UiSystem>()) return *ui;
  ScriptEvents::setHandler("click", [](Engine& e, const Json& ev) -> std::string {
    auto it = ev.find("click");
    if (it == ev.end() || !it->is_string()) return "click: expected an object path text";
    return UiSystem::clickPath(e, it->get<std::string>());
  });
  // {"t": 1, "language": "zh"} switches the labels' language (checks of the Chinese screens).
  auto languageOf = [](const Json& ev) -> std::string {
    auto it = ev.find("language");
    const std::string code = it != ev.end() && it->is_string() ? it->get<std::string>() : "";
    return code == "en" || code == "zh" ? code : "";
  };
  ScriptEvents::setChecker("language", [languageOf](Engine&, const Json& ev) -> std::string {
    return languageOf(ev).empty() ? "language: expected \"en\" or \"zh\"" : "";
  });
  ScriptEvents::setHandler("language", [languageOf](Engine&, const Json& ev) -> std::string {
    const std::string code = languageOf(ev);
    if (code.empty()) return "language: expected \"en\" or \"zh\"";
    Localization::setLanguage(code);
    return "";
  });
  UiSystem& ui = engine.addSystem(std::make_unique<UiSystem>(engine));
  // Labels read their translations from this game's data folder.
  Localization::useResources(engine.resources());
  // Canvases already on (installed after a scene load).
  for (Canvas* c : engine.world().findAll<Canvas>()) ui.canvasCameOn(*c);
  return ui;
}

void registerUiComponents() {
  registerComponent<RectTransform>("RectTransform");
  registerComponent<Canvas>("Canvas");
  registerComponent<CanvasScaler>("CanvasScaler");
  registerComponent<Image>("Image");
  registerComponent<Panel>("Panel");
  registerComponent<Text>("Text");
  registerComponent<Button>("Button");
  registerComponent<ControlGroup>("ControlGroup");
  registerComponent<Dropdown>("Dropdown");
  registerComponent<RectMask>("RectMask");
  registerComponent<ScrollRect>("ScrollRect");
  // Leaves a sprite loader registered earlier in place.
  if (!Resources::hasLoader(typeid(Sprite))) {
    // Sprite fields name a picture file by resource path; the whole picture is the sprite.
    Resources::registerLoader<Sprite>(AssetLoaderInfo{
        {".png"}, [](const std::filesystem::path& file, std::string& error) -> std::shared_ptr<void> {
          auto tex = Texture::loadFile(file, error);
          if (!tex) return nullptr;
          return Sprite::fromTexture(tex);
        }});
  }
}

}  // namespace ts
