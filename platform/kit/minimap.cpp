#include "platform/kit/minimap.h"

#include <cmath>
#include <map>
#include <string>

namespace ts {

namespace {

// Heading of an object about the world's up axis, radians: 0 looks along +Z (north),
// positive turns towards +X (east).
float headingOf(const GameObject& o) {
  Vec3 f = o.forward();
  if (f.x * f.x + f.z * f.z < 1e-8f) return 0.0f;  // looking straight up or down
  return std::atan2(f.x, f.z);
}

// A quad of `size` pixels centred on `c`, turned clockwise on the screen by `angle`
// radians, with the sprite's texture rectangle.
void appendQuad(std::vector<Vertex2D>& out, Vec2 c, float size, float angle, Vec4 uv, Color color) {
  const float h = size * 0.5f;
  const float cs = std::cos(angle), sn = std::sin(angle);
  auto at = [&](float x, float y, float u, float v) {
    // Screen y points down, so this matrix turns clockwise as seen.
    return Vertex2D{Vec2(c.x + x * cs - y * sn, c.y + x * sn + y * cs), Vec2(u, v), color};
  };
  Vertex2D tl = at(-h, -h, uv.x, uv.y), tr = at(h, -h, uv.z, uv.y);
  Vertex2D bl = at(-h, h, uv.x, uv.w), br = at(h, h, uv.z, uv.w);
  out.insert(out.end(), {tl, tr, br, tl, br, bl});
}

Vec4 uvOf(const Sprite* s) { return s ? s->uv() : Vec4(0.0f, 0.0f, 1.0f, 1.0f); }
const Texture* textureOf(const Sprite* s) { return s ? s->texture.get() : nullptr; }

}  // namespace

// ---- MinimapMarker ----

void MinimapMarker::Remove() { engine().world().destroy(this); }

void MinimapMarker::reflect(Reflect<MinimapMarker>& r) {
  r.field("icon", &MinimapMarker::icon)
      .field("color", &MinimapMarker::color)
      .field("size", &MinimapMarker::size)
      .field("visible", &MinimapMarker::visible);
  r.op("Hide", &MinimapMarker::Hide)
      .op("Show", &MinimapMarker::Show)
      .op("SetVisible", &MinimapMarker::SetVisible)
      .op("Remove", &MinimapMarker::Remove);
}

// ---- MinimapWidget ----

MinimapWidget::MinimapWidget() {
  // The map is a picture, not a button: taps go through to the controls below it.
  raycastTarget = false;
}

GameObject* MinimapWidget::centreObject() {
  if (GameObject* t = target.get()) return t;
  if (GameObject* f = found_.get(); f && f->activeInHierarchy()) return f;
  found_ = ObjectRef(engine().world().findWithTag("Player"));
  return found_.get();
}

std::optional<Vec2> MinimapWidget::mapPoint(Vec3 world, Vec4 screenRect) {
  GameObject* centre = centreObject();
  if (!centre || range <= 0.0f) return std::nullopt;
  Vec3 d = world - centre->position();
  // Map units: x east (or the target's right), y north (or the target's forward).
  float mx = d.x, my = d.z;
  if (rotateWithTarget) {
    const float yaw = headingOf(*centre);
    const float cs = std::cos(yaw), sn = std::sin(yaw);
    mx = d.x * cs - d.z * sn;  // along the target's right (cos, -sin)
    my = d.x * sn + d.z * cs;  // along its forward (sin, cos)
  }
  const float rx = mx / range, ry = my / range;
  const bool inside = shape == MinimapShape::Round ? rx * rx + ry * ry <= 1.0f
                                                    : std::abs(rx) <= 1.0f && std::abs(ry) <= 1.0f;
  if (!inside) return std::nullopt;
  const float half = std::min(screenRect.z, screenRect.w) * 0.5f;
  const Vec2 c(screenRect.x + screenRect.z * 0.5f, screenRect.y + screenRect.w * 0.5f);
  return Vec2(c.x + rx * half, c.y - ry * half);
}

std::vector<MinimapPlacement> MinimapWidget::placements(Vec4 screenRect, float scale) {
  std::vector<MinimapPlacement> out;
  if (!centreObject()) return out;
  World& world = engine().world();
  if (world.structureVersion() != markersVersion_) {
    markersVersion_ = world.structureVersion();
    markers_.clear();
    for (MinimapMarker* m : world.findAll<MinimapMarker>(true)) markers_.emplace_back(m);
  }
  for (const Ref<MinimapMarker>& r : markers_) {
    MinimapMarker* m = r.get();
    if (!m || m->isDestroyed() || m->gameObject().isDestroyed()) continue;
    if (!m->visible || !m->isActiveAndEnabled()) continue;
    if (auto p = mapPoint(m->gameObject().position(), screenRect))
      out.push_back(MinimapPlacement{m, *p, m->size * scale});
  }
  return out;
}

std::shared_ptr<Sprite> MinimapWidget::builtIn(const char* path) {
  // Looked up once per widget: a missing file gives one error line, not one a frame.
  auto it = builtIns_.find(path);
  if (it != builtIns_.end()) return it->second;
  auto s = engine().resources().load<Sprite>(path);
  builtIns_[path] = s;
  return s;
}

void MinimapWidget::buildGeometry(Vec4 screenRect, Color tint, float /*scale*/, std::vector<Vertex2D>& out,
                                  const Texture*& texture) {
  std::shared_ptr<Sprite> bg = background;
  if (!bg) bg = builtIn(shape == MinimapShape::Round ? "ui/minimap_round" : "ui/minimap_square");
  // The background keeps its proportions: a square as large as the shorter side.
  const float side = std::min(screenRect.z, screenRect.w);
  const Vec2 c(screenRect.x + screenRect.z * 0.5f, screenRect.y + screenRect.w * 0.5f);
  appendQuad(out, c, side, 0.0f, uvOf(bg.get()), tintColor(color, tint));
  texture = textureOf(bg.get());
}

void MinimapWidget::draw(Draw2D& d, Vec4 screenRect, Color tint, float scale) {
  std::vector<Vertex2D> tris;
  const Texture* tex = nullptr;
  buildGeometry(screenRect, tint, scale, tris, tex);
  d.drawTriangles(tex, tris);

  GameObject* centre = centreObject();
  if (!centre) return;
  // The group's opacity (tint alpha) fades the icons with the map.
  const float fade = tint.a;
  auto dot = builtIn("ui/minimap_dot");
  // Markers sharing a texture go out in one batch.
  std::map<const Texture*, std::vector<Vertex2D>> batches;
  for (const MinimapPlacement& p : placements(screenRect, scale)) {
    const Sprite* s = p.marker->icon ? p.marker->icon.get() : dot.get();
    Color c = p.marker->color;
    c.a *= fade;
    appendQuad(batches[textureOf(s)], p.center, p.size, 0.0f, uvOf(s), c);
  }
  for (auto& [t, v] : batches) d.drawTriangles(t, v);

  if (targetIconSize > 0.0f) {
    std::shared_ptr<Sprite> arrow = targetIcon ? targetIcon : builtIn("ui/minimap_arrow");
    const Vec2 c(screenRect.x + screenRect.z * 0.5f, screenRect.y + screenRect.w * 0.5f);
    // Heading up while the map turns; otherwise the arrow turns instead.
    const float angle = rotateWithTarget ? 0.0f : headingOf(*centre);
    Color col = targetColor;
    col.a *= fade;
    std::vector<Vertex2D> a;
    appendQuad(a, c, targetIconSize * scale, angle, uvOf(arrow.get()), col);
    d.drawTriangles(textureOf(arrow.get()), a);
  }
}

void MinimapWidget::reflect(Reflect<MinimapWidget>& r) {
  r.base<Graphic>();
  r.field("target", &MinimapWidget::target)
      .field("range", &MinimapWidget::range)
      .field("shape", &MinimapWidget::shape)
      .field("rotateWithTarget", &MinimapWidget::rotateWithTarget)
      .field("background", &MinimapWidget::background)
      .field("targetIcon", &MinimapWidget::targetIcon)
      .field("targetColor", &MinimapWidget::targetColor)
      .field("targetIconSize", &MinimapWidget::targetIconSize);
}

void registerMinimapComponents() {
  registerComponent<MinimapMarker>("MinimapMarker");
  registerComponent<MinimapWidget>("MinimapWidget");
}

}  // namespace ts
