/*
 * Turns images and text labels into coloured, textured triangles and hands them to a Draw2D. An
 * image goes through Graphic::draw, which collects triangles from buildGeometry and submits them
 * as one batch. A label overrides draw: it takes the translated string, reuses or rebuilds its
 * cached layout, and passes that to drawTextLayout, which makes one batch per atlas page.
 * Rectangles arrive in screen pixels as x, y, width, height, while layouts are in canvas units,
 * and `scale` converts between them. Surfaces that just count triangles get a number and leave the
 * glyph atlas untouched.
 */
#include "platform/ui/graphic.h"

#include "platform/core/localization.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/core/object.h"
#include "platform/ui/rect_transform.h"

namespace ts {

namespace {

// Two triangles sharing the diagonal from p0 to p1, with uv0 belonging to p0 and uv1 to p1.
// Callers here pass the upper-left corner first.
void pushQuad(std::vector<Vertex2D>& out, Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, Color c) {
  Vertex2D a{p0, uv0, c}, b{{p1.x, p0.y}, {uv1.x, uv0.y}, c}, d{p1, uv1, c}, e{{p0.x, p1.y}, {uv0.x, uv1.y}, c};
  out.insert(out.end(), {a, b, d, a, d, e});
}

}  // namespace

// Alpha multiplies as well, so a half-transparent colour under a half-opaque group ends at 0.25.
Color tintColor(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// ---- Graphic ----

void Graphic::draw(Draw2D& d, Vec4 screenRect, Color tint, float scale) {
  // A null texture goes with plain coloured triangles. When buildGeometry adds nothing, as for a
  // fully transparent image, no draw call is made.
  std::vector<Vertex2D> tris;
  const Texture* tex = nullptr;
  buildGeometry(screenRect, tint, scale, tris, tex);
  if (!tris.empty()) d.drawTriangles(tex, tris);
}

void Graphic::reflect(Reflect<Graphic>& r) {
  r.field("color", &Graphic::color).field("raycastTarget", &Graphic::raycastTarget);
}

// ---- Image ----

void Image::setFillAmount(float f) { fillAmount = std::clamp(f, 0.0f, 1.0f); }

void Image::setNativeSize() {
  const auto& s = activeSprite();
  auto* rt = gameObject().getComponent<RectTransform>();
  // Without a sprite or a RectTransform the size stays as it was.
  if (!s || !rt) return;
  rt->setSize(s->size());
}

// The straight fills cut the rectangle and its texture coordinates by the same fraction, so the
// picture is uncovered rather than squeezed.
void buildFilledRect(Vec4 rect, Vec4 uv, Color color, FillMethod method, int origin, bool clockwise,
                     float amount, std::vector<Vertex2D>& out) {
  // fillAmount is a public member and can be set without setFillAmount, so it is clamped again
  // here.
  amount = std::clamp(amount, 0.0f, 1.0f);
  // Besides drawing nothing, this keeps the sweep that the radial branch divides by from being
  // zero.
  if (amount <= 0.0f) return;
  Vec2 p0(rect.x, rect.y), p1(rect.x + rect.z, rect.y + rect.w);
  Vec2 t0(uv.x, uv.y), t1(uv.z, uv.w);
  if (method == FillMethod::Horizontal) {
    if (origin == 1) {  // from the right
      // With x 0, width 100 and amount 0.25, the left edge moves to 75 and, for u from 0 to 1, its
      // u to 0.75.
      p0.x = p1.x - rect.z * amount;
      t0.x = t1.x - (uv.z - uv.x) * amount;
    } else {
      p1.x = p0.x + rect.z * amount;
      t1.x = t0.x + (uv.z - uv.x) * amount;
    }
    pushQuad(out, p0, p1, t0, t1, color);
    return;
  }
  if (method == FillMethod::Vertical) {
    if (origin == 1) {  // from the top (screen y grows downwards)
      p1.y = p0.y + rect.w * amount;
      t1.y = t0.y + (uv.w - uv.y) * amount;
    } else {
      p0.y = p1.y - rect.w * amount;
      t0.y = t1.y - (uv.w - uv.y) * amount;
    }
    pushQuad(out, p0, p1, t0, t1, color);
    return;
  }
  // Radial: a fan from the centre in a square space [-1, 1]^2 (y up) mapped onto the
  // rectangle, so a quarter fill is always one quadrant whatever the aspect.
  const float kPi = 3.14159265358979f;
  static const float kStart[4] = {-kPi / 2, 0.0f, kPi / 2, kPi};  // bottom, right, top, left
  float a0 = kStart[std::clamp(origin, 0, 3)];
  // Angles grow counter-clockwise because y points up in this space, hence the negative sweep for
  // clockwise.
  float sweep = amount * 2.0f * kPi * (clockwise ? -1.0f : 1.0f);
  // Stretches a direction until its larger component is 1, which puts it on the square's edge: 45
  // degrees gives (1, 1), the corner itself.
  auto boundary = [](float a) {
    Vec2 d(std::cos(a), std::sin(a));
    float t = 1.0f / std::max(std::abs(d.x), std::abs(d.y));
    return d * t;
  };
  // The same fractions place the vertex and pick its texture coordinate, so the picture stays
  // still while the fill moves over it.
  auto toScreen = [&](Vec2 s) -> Vertex2D {
    float fx = (s.x + 1.0f) * 0.5f, fy = (1.0f - s.y) * 0.5f;  // 0..1, y down
    return {{rect.x + rect.z * fx, rect.y + rect.w * fy}, {uv.x + (uv.z - uv.x) * fx, uv.y + (uv.w - uv.y) * fy}, color};
  };
  // Points along the boundary: the start, every corner passed, the end.
  std::vector<Vec2> pts{boundary(a0)};
  const float corners[4] = {kPi / 4, 3 * kPi / 4, 5 * kPi / 4, 7 * kPi / 4};
  std::vector<float> passed;
  // Start angles run from -pi/2 to pi and a sweep reaches a full turn either way, so corners from
  // neighbouring turns have to be tried as well.
  for (int turn = -2; turn <= 2; ++turn)
    for (float c : corners) {
      float a = c + static_cast<float>(turn) * 2.0f * kPi;
      // From the top, clockwise, amount 0.25: the sweep is -pi/2, so the corner at pi/4 lies at
      // 0.5 and is kept, while the one at 3pi/4 gives -0.5 and is dropped.
      float rel = (a - a0) / sweep;  // fraction of the sweep at which the corner lies
      if (rel > 0.0f && rel < 1.0f) passed.push_back(rel);
    }
  // The loops visit corners by angle, not in sweep order; unsorted points would make the fan fold
  // over itself.
  std::sort(passed.begin(), passed.end());
  for (float rel : passed) pts.push_back(boundary(a0 + sweep * rel));
  pts.push_back(boundary(a0 + sweep));
  Vertex2D centre = toScreen(Vec2(0.0f));
  // A quarter fill has three points and two triangles; a full turn has six points and five
  // triangles.
  for (size_t i = 0; i + 1 < pts.size(); ++i) out.insert(out.end(), {centre, toScreen(pts[i]), toScreen(pts[i + 1])});
}

// The absolute value makes winding irrelevant. Overlapping triangles count twice, and vertices
// left over after the last full triple are ignored.
float trianglesArea(const std::vector<Vertex2D>& tris) {
  float area = 0.0f;
  for (size_t i = 0; i + 2 < tris.size(); i += 3) {
    Vec2 a = tris[i].pos, b = tris[i + 1].pos, c = tris[i + 2].pos;
    area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
  }
  return area;
}

void buildSlicedRect(Vec4 rect, Vec4 uv, Vec2 size, Vec4 sliceBorder, float scale, Color c, std::vector<Vertex2D>& out) {
  // Borders keep their size in canvas units; when the rectangle is smaller than both
  // borders together they shrink in proportion.
  float l = sliceBorder.x * scale, b = sliceBorder.y * scale, r = sliceBorder.z * scale, t = sliceBorder.w * scale;
  // Left and right borders of 30 in a width of 40 both become 20, leaving no middle column. The
  // second test avoids dividing by zero.
  if (l + r > rect.z && l + r > 0.0f) {
    float k = rect.z / (l + r);
    l *= k;
    r *= k;
  }
  if (t + b > rect.w && t + b > 0.0f) {
    float k = rect.w / (t + b);
    t *= k;
    b *= k;
  }
  float xs[4] = {rect.x, rect.x + l, rect.x + rect.z - r, rect.x + rect.z};
  // y runs downwards, so the top border comes first here although sliceBorder stores bottom before
  // top.
  float ys[4] = {rect.y, rect.y + t, rect.y + rect.w - b, rect.y + rect.w};
  float du = uv.z - uv.x, dv = uv.w - uv.y;
  // These use the border in sprite pixels, not the scaled or shrunk one, so a squeezed corner
  // still shows its whole picture. A border of 8 on a sprite 32 wide cuts at a quarter of the u
  // range.
  float us[4] = {uv.x, uv.x + du * sliceBorder.x / size.x, uv.z - du * sliceBorder.z / size.x, uv.z};
  float vs[4] = {uv.y, uv.y + dv * sliceBorder.w / size.y, uv.w - dv * sliceBorder.y / size.y, uv.w};
  for (int yi = 0; yi < 3; ++yi)
    for (int xi = 0; xi < 3; ++xi) {
      // Empty columns and rows are left out; with no borders a single quad remains.
      if (xs[xi + 1] <= xs[xi] || ys[yi + 1] <= ys[yi]) continue;
      pushQuad(out, {xs[xi], ys[yi]}, {xs[xi + 1], ys[yi + 1]}, {us[xi], vs[yi]}, {us[xi + 1], vs[yi + 1]}, c);
    }
}

// An image without a sprite texture draws as a plain rectangle in its colour, still honouring the
// fill or slice type.
void Image::buildGeometry(Vec4 rect, Color tint, float scale, std::vector<Vertex2D>& out,
                          const Texture*& texture) {
  const auto& s = activeSprite();
  Vec4 uv(0.0f, 0.0f, 1.0f, 1.0f);
  texture = nullptr;
  if (s && s->texture) {
    texture = s->texture.get();
    uv = s->uv();
  }
  Color c = tintColor(color, tint);
  if (c.a <= 0.0f) return;
  switch (type) {
    case ImageType::Simple:
      pushQuad(out, {rect.x, rect.y}, {rect.x + rect.z, rect.y + rect.w}, {uv.x, uv.y}, {uv.z, uv.w}, c);
      break;
    case ImageType::Filled:
      buildFilledRect(rect, uv, c, fillMethod, fillOrigin, fillClockwise, fillAmount, out);
      break;
    case ImageType::Sliced:
      buildSlicedRect(rect, uv, s ? s->size() : Vec2(1.0f), sliceBorder, scale, c, out);
      break;
  }
}

void Image::reflect(Reflect<Image>& r) {
  r.base<Graphic>();
  r.field("sprite", &Image::sprite)
      .field("overrideSprite", &Image::overrideSprite)
      .field("type", &Image::type)
      .field("sliceBorder", &Image::sliceBorder)
      .field("fillMethod", &Image::fillMethod)
      .field("fillOrigin", &Image::fillOrigin)
      .field("fillClockwise", &Image::fillClockwise)
      .field("fillAmount", &Image::fillAmount);
}

// ---- Text ----

TextStyle Text::style() const {
  TextStyle s;
  s.face = font;
  // A negative font size becomes 0, which draw() treats as nothing to show.
  s.size = static_cast<float>(std::max(fontSize, 0));
  s.lineSpacing = lineSpacing;
  s.alignment = alignment;
  s.wrap = wrap;
  return s;
}

const std::string& Text::shownText() const {
  if (!localize) return text;
  // `text` is public and can change without setText, so the source string is compared as well as
  // the language revision. The reference returned lasts until the label's text or translation next
  // changes.
  if (shownRevision_ != Localization::revision() || shownSource_ != text) {
    shownSource_ = text;
    shown_ = Localization::tr(text);
    shownRevision_ = Localization::revision();
  }
  return shown_;
}

// Computed afresh on every call from the object's current placement; the layout cached by draw()
// is not used.
TextLayout Text::layout() const {
  UiPlacement pl = placementOf(gameObject());
  return layoutText(shownText(), style(), pl.rect.size());
}

Vec2 Text::preferredSize() const { return measureText(shownText(), style()); }

void Text::buildGeometry(Vec4, Color, float, std::vector<Vertex2D>&, const Texture*& texture) {
  // Glyphs may sit on several atlas pages; draw() batches them per page.
  texture = nullptr;
}

void Text::draw(Draw2D& d, Vec4 rect, Color tint, float scale) {
  Color c = tintColor(color, tint);
  if (text.empty() || fontSize <= 0 || scale <= 0.0f || c.a <= 0.0f) return;
  // Labels rarely change: keep the layout until the text (or the language), style or box does.
  const std::string& shown = shownText();
  TextStyle st = style();
  // Back to canvas units, so the layout is independent of scale: a rectangle 200 pixels wide at
  // scale 2 gives a box of 100. The early return above rules out a zero scale.
  Vec2 box = Vec2(rect.z, rect.w) / scale;
  // Position, colour and scale are not part of the comparison because they are applied when the
  // quads are made, so moving or fading a label keeps its layout.
  if (!cache_ || cache_->text != shown || cache_->box != box || cache_->style.face != st.face ||
      cache_->style.size != st.size || cache_->style.lineSpacing != st.lineSpacing ||
      cache_->style.alignment != st.alignment || cache_->style.wrap != st.wrap) {
    if (!cache_) cache_ = std::make_shared<LayoutCache>();
    cache_->text = shown;
    cache_->style = st;
    cache_->box = box;
    cache_->layout = layoutText(shown, st, box);
    // The old quad count belongs to the old layout; -1 can never equal a drawable pixel size, so
    // it is counted again.
    cache_->quadsPixelSize = -1;
  }
  if (d.countsOnly()) {
    // Headless: the number of glyph quads is all that is wanted.
    const int pixelSize = textPixelSize(st, scale);
    if (pixelSize < 1) return;
    if (cache_->quadsPixelSize != pixelSize) {
      cache_->quadsPixelSize = pixelSize;
      cache_->quads = textQuadCount(cache_->layout, pixelSize);
    }
    d.countTriangles(cache_->quads * 2);
    return;
  }
  drawTextLayout(d, cache_->layout, st, rect, c, scale);
}

// For text without a widget: it is shown as passed, untranslated, and laid out again on each call.
void drawText(Draw2D& d, std::string_view text, const TextStyle& style, Vec4 rect, Color c, float scale) {
  if (text.empty() || style.size <= 0.0f || scale <= 0.0f || c.a <= 0.0f) return;
  drawTextLayout(d, layoutText(text, style, Vec2(rect.z, rect.w) / scale), style, rect, c, scale);
}

int textPixelSize(const TextStyle& style, float scale) {
  // Large sizes snap to a few steps so that text under a scale animation reuses glyphs
  // instead of filling the atlas with one set per frame; quads scale the small rest.
  int pixelSize = static_cast<int>(std::lround(style.size * scale));
  if (pixelSize < 1) return 0;
  int step = pixelSize > 96 ? 8 : pixelSize > 48 ? 4 : pixelSize > 24 ? 2 : 1;
  // Rounds to the nearest step: 50 has step 4 and becomes 52, 101 has step 8 and becomes 104.
  // Sizes up to 24 keep their exact value.
  return (pixelSize + step / 2) / step * step;
}

// Counts the glyphs that drawTextLayout would turn into quads, without rasterising them.
int textQuadCount(const TextLayout& layout, int pixelSize) {
  const Fonts& fonts = Fonts::get();
  int n = 0;
  for (const PlacedGlyph& g : layout.glyphs) n += fonts.glyphHasBitmap(g.face, g.glyph, pixelSize) ? 1 : 0;
  return n;
}

void drawTextLayout(Draw2D& d, const TextLayout& lay, const TextStyle& style, Vec4 rect, Color c, float scale) {
  const int pixelSize = textPixelSize(style, scale);
  if (pixelSize < 1) return;
  if (d.countsOnly()) {
    d.countTriangles(textQuadCount(lay, pixelSize) * 2);
    return;
  }
  // Shrinks or stretches the stepped bitmap to the size asked for, such as 50 / 52 for a glyph
  // rasterised at 52.
  float ratio = style.size * scale / static_cast<float>(pixelSize);
  Fonts& fonts = Fonts::get();
  std::map<int, std::vector<Vertex2D>> batches;
  for (const PlacedGlyph& g : lay.glyphs) {
    const Fonts::AtlasGlyph& ag = fonts.atlasGlyph(g.face, g.glyph, pixelSize);
    // Spaces, glyphs too large for a page and glyphs of an unavailable face have no bitmap; the
    // pen positions already include their advance.
    if (ag.page < 0) continue;
    // Pen positions snap to whole pixels so glyphs stay crisp.
    Vec2 pen(std::round(rect.x + g.pen.x * scale), std::round(rect.y + g.pen.y * scale));
    Vec2 p0 = pen + ag.offset * ratio;
    Vec2 p1 = p0 + ag.pixels * ratio;
    pushQuad(batches[ag.page], p0, p1, {ag.uv.x, ag.uv.y}, {ag.uv.z, ag.uv.w}, c);
  }
  // Submitted after the loop, when the glyphs of this text are all in their pages. Batches go out
  // in page order, not reading order.
  for (auto& [page, tris] : batches) d.drawTriangles(fonts.page(page).texture.get(), tris);
}

void Text::reflect(Reflect<Text>& r) {
  r.base<Graphic>();
  r.field("text", &Text::text)
      .field("font", &Text::font)
      .field("fontSize", &Text::fontSize)
      .field("lineSpacing", &Text::lineSpacing)
      .field("alignment", &Text::alignment)
      .field("wrap", &Text::wrap)
      .field("localize", &Text::localize);
}

}  // namespace ts
