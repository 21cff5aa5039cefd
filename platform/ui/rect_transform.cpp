/*
 * Works out where user-interface rectangles lie and converts between canvas units and screen
 * pixels. A query such as screenRect() goes through placementOf(), which climbs to the outermost
 * canvas, takes that canvas's root placement and applies childPlacement() once per level on the
 * way back down; the canvas's scaleFactor() then turns units into pixels. Placements are not
 * cached, so a result follows the current hierarchy but costs a walk up the parents. Corner
 * offsets loaded from JSON wait in pending fields until a method that needs the anchored position
 * or size folds them in.
 */
#include "platform/ui/rect_transform.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <unordered_map>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/render/components.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_kinds.h"
#include "platform/ui/ui_system.h"

namespace ts {

void Codec<OptionalVec2>::read(const Json& j, OptionalVec2& v, LoadContext& ctx) {
  if (j.is_null()) {
    v.set = false;
    return;
  }
  // Read into a temporary, so a failed read leaves v as it was.
  Vec2 p{0.0f};
  if (detail::readFloats(j, &p.x, 2, ctx, "[x, y]")) {
    v.set = true;
    v.value = p;
  }
}

Json Codec<OptionalVec2>::write(const OptionalVec2& v, SaveContext& ctx) {
  if (!v.set) return nullptr;
  return Codec<Vec2>::write(v.value, ctx);
}

// ---- RectTransform ----

Vec2 RectTransform::offsetMin() const {
  // A const getter may still change anchoredPosition and sizeDelta here, because loaded offsets
  // must be folded in before either is read.
  const_cast<RectTransform*>(this)->applyPendingOffsets();
  return anchoredPosition - sizeDelta * pivot;
}
Vec2 RectTransform::offsetMax() const {
  const_cast<RectTransform*>(this)->applyPendingOffsets();
  return anchoredPosition + sizeDelta * (Vec2(1.0f) - pivot);
}

void RectTransform::setOffsetMin(Vec2 v) {
  applyPendingOffsets();
  // Taken before sizeDelta changes, since offsetMax() is computed from it. With pivot 0.5,
  // position 0 and size 100 the corners are -50 and 50; setting the lower one to -70 gives size
  // 120 and position -70 + 60 = -10, so the upper corner stays at 50.
  Vec2 maxOff = offsetMax();
  sizeDelta = maxOff - v;
  anchoredPosition = v + sizeDelta * pivot;
}

void RectTransform::setOffsetMax(Vec2 v) {
  applyPendingOffsets();
  Vec2 minOff = offsetMin();
  sizeDelta = v - minOff;
  anchoredPosition = minOff + sizeDelta * pivot;
}

void RectTransform::setSize(Vec2 size) {
  applyPendingOffsets();
  // The anchored span is unknown without the parent, so the size is set for the parent
  // as it is laid out now.
  UiPlacement parent;
  if (GameObject* p = gameObject().parent()) parent = placementOf(*p);
  Vec2 span = parent.valid ? parent.rect.size() * (anchorMax - anchorMin) : Vec2(0.0f);
  // With anchors 0 and 1 in a parent 800 wide, a size of 300 stores -500. Without a valid parent
  // placement the span counts as zero and sizeDelta is the size itself. anchoredPosition is
  // untouched, so the rectangle grows about its pivot.
  sizeDelta = size - span;
}

UiRect RectTransform::rectIn(const UiRect& parent) const {
  const_cast<RectTransform*>(this)->applyPendingOffsets();
  Vec2 ps = parent.size();
  return {parent.min + ps * anchorMin + offsetMin(), parent.min + ps * anchorMax + offsetMax()};
}

UiRect RectTransform::canvasRect() const { return placementOf(gameObject()).canvasRect(); }

Vec4 RectTransform::screenRect() const {
  UiPlacement pl = placementOf(gameObject());
  if (!pl.valid) return Vec4(0.0f);
  Canvas* canvas = rootCanvasOf(gameObject());
  Vec2 screen = uiScreenSize(engine());
  // A valid placement implies a root canvas, so the pointer needs no check of its own.
  float k = canvas->scaleFactor();
  UiRect r = pl.canvasRect();
  Vec2 a = canvasToScreen(r.min, k, screen), b = canvasToScreen(r.max, k, screen);
  // The y flip makes the lower-left corner the one with the larger pixel y, and a negative scale
  // can swap corners too, hence min and abs.
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

// Gives zero when the object is not under a canvas, as the default placement has an empty
// rectangle.
Vec2 RectTransform::size() const {
  UiPlacement pl = placementOf(gameObject());
  return pl.rect.size();
}

bool RectTransform::containsScreenPoint(Vec2 screenPos) const {
  Vec4 r = screenRect();
  return screenPos.x >= r.x && screenPos.x <= r.x + r.z && screenPos.y >= r.y && screenPos.y <= r.y + r.w;
}

Vec2 RectTransform::screenToLocal(Vec2 screenPos) const {
  UiPlacement pl = placementOf(gameObject());
  Canvas* canvas = rootCanvasOf(gameObject());
  if (!pl.valid || !canvas) return Vec2(0.0f);
  Vec2 c = screenToCanvas(screenPos, canvas->scaleFactor(), uiScreenSize(engine()));
  Vec2 scale = pl.scale;
  if (scale.x == 0.0f || scale.y == 0.0f) return Vec2(0.0f);
  // Undoes the placement's map (p * scale + offset), which gives a point in the parent's space;
  // the pivot's position there is then subtracted.
  Vec2 local = (c - pl.offset) / scale;
  return local - (pl.rect.min + pl.rect.size() * pivot);
}

void RectTransform::applyPendingOffsets() {
  // Scene files may give corner offsets; they become the anchored position and size the
  // first time the rectangle is used (fields load in any order, pivot included).
  if (!pendingOffsetMin_.set && !pendingOffsetMax_.set) return;
  OptionalVec2 mn = pendingOffsetMin_, mx = pendingOffsetMax_;
  // Cleared before the setters run: they call applyPendingOffsets() themselves and would otherwise
  // recurse without end.
  pendingOffsetMin_.set = pendingOffsetMax_.set = false;
  if (mn.set) setOffsetMin(mn.value);
  if (mx.set) setOffsetMax(mx.value);
}

void RectTransform::onCreate() { applyPendingOffsets(); }

// The offset keys bind to the pending fields, so once folded in they are written as null and the
// anchored position and size carry the result.
void RectTransform::reflect(Reflect<RectTransform>& r) {
  r.field("anchorMin", &RectTransform::anchorMin)
      .field("anchorMax", &RectTransform::anchorMax)
      .field("pivot", &RectTransform::pivot)
      .field("anchoredPosition", &RectTransform::anchoredPosition)
      .field("sizeDelta", &RectTransform::sizeDelta)
      // Corner offsets, when given, override the anchored position and size.
      .field("offsetMin", &RectTransform::pendingOffsetMin_)
      .field("offsetMax", &RectTransform::pendingOffsetMax_);
}

// ---- Canvas and scaler ----

float canvasScaleFor(Vec2 screen, Vec2 reference, float match) {
  if (reference.x <= 0.0f || reference.y <= 0.0f || screen.x <= 0.0f || screen.y <= 0.0f) return 1.0f;
  float lw = std::log2(screen.x / reference.x);
  float lh = std::log2(screen.y / reference.y);
  // For a 1600x600 screen and an 800x600 reference, lw is 1 and lh is 0: match 0 gives 2, match 1
  // gives 1, and 0.5 gives about 1.41.
  return std::exp2(lw + (lh - lw) * match);
}

float CanvasScaler::scaleFor(Vec2 screen) const {
  if (uiScaleMode == UiScaleMode::ConstantPixelSize) return scaleFactor > 0.0f ? scaleFactor : 1.0f;
  return canvasScaleFor(screen, referenceResolution, matchWidthOrHeight);
}

void CanvasScaler::reflect(Reflect<CanvasScaler>& r) {
  r.field("uiScaleMode", &CanvasScaler::uiScaleMode)
      .field("referenceResolution", &CanvasScaler::referenceResolution)
      .field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
      .field("scaleFactor", &CanvasScaler::scaleFactor);
}

bool Canvas::worldView(Vec2 screen, Vec2& centre, float& pixelsPerUnit, float& distance) const {
  Camera* cam = Camera::current(engine());
  if (!cam || screen.y <= 0.0f) return false;
  const Vec3 at = gameObject().position();
  const GameObject& eye = cam->gameObject();
  distance = glm::dot(at - eye.position(), eye.forward());
  // Written as a negated comparison so that a NaN distance is rejected too. The 1e-4 floor keeps
  // the distance positive for the division below.
  if (!(distance >= std::max(cam->nearClip, 1e-4f)) || distance > cam->farClip) return false;
  const Vec4 clip = cam->projectionMatrix() * cam->viewMatrix() * Vec4(at, 1.0f);
  if (clip.w <= 1e-6f) return false;
  const Vec2 ndc = Vec2(clip) / clip.w;
  centre = Vec2((ndc.x + 1.0f) * 0.5f * screen.x, (1.0f - ndc.y) * 0.5f * screen.y);
  // The screen's height spans 2 d tan(fov / 2) metres at distance d.
  const float metresHigh = 2.0f * distance * std::tan(glm::radians(cam->fieldOfView) * 0.5f);
  // At 10 m with a 60 degree field of view the screen spans about 11.55 m; 720 pixels then give
  // 62.4 a metre, or 0.62 a unit at 0.01 m a unit.
  pixelsPerUnit = screen.y / metresHigh * std::max(metresPerUnit, 0.0f);
  return pixelsPerUnit > 0.0f && std::isfinite(pixelsPerUnit);
}

float Canvas::scaleFactor() const {
  if (worldSpace()) {
    Vec2 centre;
    float k = 1.0f, d = 0.0f;
    // worldView() can fail after writing k, so the fallback is an explicit 1.
    return worldView(uiScreenSize(engine()), centre, k, d) ? k : 1.0f;
  }
  auto* scaler = gameObject().getComponent<CanvasScaler>();
  if (!scaler) return 1.0f;
  return scaler->scaleFor(uiScreenSize(engine()));
}

Vec2 Canvas::size() const { return uiScreenSize(engine()) / scaleFactor(); }

void Canvas::onEnable() {
  // Without a UiSystem nothing is registered here; installUi() later picks up the canvases that
  // already exist.
  if (auto* ui = engine().system<UiSystem>()) ui->canvasCameOn(*this);
}

void Canvas::onDisable() {
  if (auto* ui = engine().system<UiSystem>()) ui->canvasWentOff(*this);
}

void Canvas::reflect(Reflect<Canvas>& r) {
  r.field("sortOrder", &Canvas::sortOrder)
      .field("renderMode", &Canvas::renderMode)
      .field("worldSize", &Canvas::worldSize)
      .field("metresPerUnit", &Canvas::metresPerUnit);
}

Vec2 uiScreenSize(Engine& engine) {
  if (auto* ui = engine.system<UiSystem>()) return ui->screenSize();
  return Vec2(1280.0f, 720.0f);
}

// ---- Placement ----

namespace ui_detail {

// Tests each type once and remembers the flags by its dynamic type. The casts also match derived
// classes, and one type may carry several flags. c must not be null, as typeid would throw.
uint8_t uiKind(Component* c) {
  static std::unordered_map<const std::type_info*, uint8_t> cache;
  const std::type_info* t = &typeid(*c);
  auto it = cache.find(t);
  if (it != cache.end()) return it->second;
  uint8_t k = kOther;
  if (dynamic_cast<Graphic*>(c)) k |= kGraphic;
  if (dynamic_cast<Button*>(c)) k |= kButton;
  if (dynamic_cast<ControlGroup*>(c)) k |= kGroup;
  if (dynamic_cast<RectTransform*>(c)) k |= kRect;
  if (dynamic_cast<RectMask*>(c)) k |= kMask;
  cache.emplace(t, k);
  return k;
}

RectTransform* rectOf(const GameObject& o) {
  // The kRect flag comes from a dynamic_cast, which is what makes the static_cast valid. Destroyed
  // components can still be in the list and are skipped.
  for (const auto& c : o.components())
    if (!c->isDestroyed() && (uiKind(c.get()) & kRect)) return static_cast<RectTransform*>(c.get());
  return nullptr;
}

}  // namespace ui_detail

// Scales, then flips y: (10, 20) at scale 2 on a screen 600 high becomes (20, 560).
// screenToCanvas() is the inverse and needs a nonzero scale.
Vec2 canvasToScreen(Vec2 p, float scale, Vec2 screen) { return {p.x * scale, screen.y - p.y * scale}; }
Vec2 screenToCanvas(Vec2 p, float scale, Vec2 screen) { return {p.x / scale, (screen.y - p.y) / scale}; }

// The root's rectangle comes from the canvas alone; a RectTransform or local scale on the canvas
// object plays no part. The result stays invalid when a world-space canvas is out of view.
UiPlacement canvasRootPlacement(const Canvas& canvas, Vec2 screen) {
  UiPlacement pl;
  if (canvas.worldSpace()) {
    // Centred where the object shows on the screen, in the canvas units of that distance.
    Vec2 centre(0.0f);
    float k = 1.0f, d = 0.0f;
    if (!canvas.worldView(screen, centre, k, d)) return pl;
    const Vec2 c = screenToCanvas(centre, k, screen);
    pl.rect = {c - canvas.worldSize * 0.5f, c + canvas.worldSize * 0.5f};
    pl.valid = true;
    return pl;
  }
  pl.rect = {Vec2(0.0f), screen / canvas.scaleFactor()};
  pl.valid = true;
  return pl;
}

UiPlacement childPlacement(const UiPlacement& parent, const GameObject& child) {
  auto* rt = ui_detail::rectOf(child);
  if (!rt) {
    // A plain object inside a canvas passes its parent's rectangle on.
    return parent;
  }
  UiPlacement pl;
  pl.valid = parent.valid;
  // The child's rectangle is expressed in the parent's own space, which is the parent's
  // rectangle after the parent's scale about its pivot: fold that scale into the map.
  pl.rect = rt->rectIn(parent.rect);
  Vec2 s = Vec2(child.localScale());
  Vec2 pivotPt = pl.rect.min + pl.rect.size() * rt->pivot;
  // p -> parent.map(pivot + (p - pivot) * s)
  pl.scale = parent.scale * s;
  // Keeps the pivot fixed while scaling. Under an unscaled parent, a pivot at 100 with s = 2 gives
  // offset -100, so 100 maps to 100 and 150 to 200.
  pl.offset = parent.offset + parent.scale * (pivotPt - pivotPt * s);
  // The rectangle itself stays in the parent's space; canvasRect() maps it with the
  // object's own scale folded in, so its canvas rectangle is scaled about the pivot.
  return pl;
}

Canvas* rootCanvasOf(const GameObject& object) {
  Canvas* found = nullptr;
  // Climbs to the top without stopping, so a nested canvas gives way to the outermost one.
  for (const GameObject* o = &object; o; o = o->parent())
    if (auto* c = o->getComponent<Canvas>()) found = c;
  return found;
}

UiPlacement placementOf(const GameObject& object) {
  // Path from the root canvas down to the object.
  std::vector<const GameObject*> chain;
  const GameObject* root = nullptr;
  for (const GameObject* o = &object; o; o = o->parent()) {
    chain.push_back(o);
    // Overwritten on the way up to pick the same outermost canvas as rootCanvasOf(), so that
    // placements and scale factors agree. Objects above it are dropped from the chain below.
    if (o->getComponent<Canvas>()) root = o;
  }
  if (!root) return {};
  while (chain.back() != root) chain.pop_back();
  UiPlacement pl = canvasRootPlacement(*root->getComponent<Canvas>(), uiScreenSize(object.engine()));
  // Starts one past the root, whose placement is already in pl; for the canvas object itself the
  // loop does not run.
  for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) pl = childPlacement(pl, **it);
  return pl;
}

}  // namespace ts
