/*
 * Rasterises triangle lists into an 8-bit RGBA buffer on the CPU. The constructor fills the buffer
 * with the clear colour, drawTriangles blends into it and pixel reads it back as floats. Clip
 * rectangles form a stack: pushClip stores each one already cut to its parent, so drawing consults
 * just the top entry and popClip restores the parent by removing it. A clip affects only triangles
 * drawn while it is on the stack, so a push and its pop must bracket the draw calls.
 */
#include "platform/ui/cpu_draw2d.h"

#include <algorithm>
#include <cmath>

#include "platform/render/texture.h"

namespace ts {

CpuDraw2D::CpuDraw2D(int w, int h, Color clear) : w_(w), h_(h), rgba_(static_cast<size_t>(w * h * 4)) {
  // The clamp comes before the cast so that out-of-range colours saturate instead of wrapping; 0.5
  // scales to 127.5 and rounds to 128.
  auto to8 = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  for (size_t i = 0; i < rgba_.size(); i += 4) {
    rgba_[i] = to8(clear.r);
    rgba_[i + 1] = to8(clear.g);
    rgba_[i + 2] = to8(clear.b);
    rgba_[i + 3] = to8(clear.a);
  }
}

Vec2 CpuDraw2D::screenSize() const { return Vec2(static_cast<float>(w_), static_cast<float>(h_)); }

void CpuDraw2D::pushClip(Vec4 rect) {
  if (!clips_.empty()) {
    // Nested clips intersect.
    Vec4 p = clips_.back();
    float x0 = std::max(p.x, rect.x), y0 = std::max(p.y, rect.y);
    float x1 = std::min(p.x + p.z, rect.x + rect.z), y1 = std::min(p.y + p.w, rect.y + rect.w);
    // Disjoint clips get a size of zero, not a negative one. A parent (0, 0, 100, 100) and a child
    // (50, 50, 100, 100) leave (50, 50, 50, 50).
    rect = Vec4(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
  }
  clips_.push_back(rect);
}

void CpuDraw2D::popClip() {
  if (!clips_.empty()) clips_.pop_back();
}

Color CpuDraw2D::pixel(int x, int y) const {
  // Precondition: x and y lie inside the surface; the index is not range-checked.
  size_t i = static_cast<size_t>((y * w_ + x) * 4);
  return {rgba_[i] / 255.0f, rgba_[i + 1] / 255.0f, rgba_[i + 2] / 255.0f, rgba_[i + 3] / 255.0f};
}

void CpuDraw2D::drawTriangles(const Texture* tex, std::span<const Vertex2D> v) {
  float cx0 = 0, cy0 = 0, cx1 = static_cast<float>(w_), cy1 = static_cast<float>(h_);
  if (!clips_.empty()) {
    Vec4 c = clips_.back();
    cx0 = std::max(cx0, c.x);
    cy0 = std::max(cy0, c.y);
    cx1 = std::min(cx1, c.x + c.z);
    cy1 = std::min(cy1, c.y + c.w);
  }
  const bool textured = tex && tex->width() > 0 && tex->height() > 0;
  for (size_t t = 0; t + 2 < v.size(); t += 3) {
    const Vertex2D &a = v[t], &b = v[t + 1], &c = v[t + 2];
    // Twice the signed area. Its sign follows the winding, and dividing the weights by it makes
    // them positive inside the triangle for either winding.
    float area = (b.pos.x - a.pos.x) * (c.pos.y - a.pos.y) - (c.pos.x - a.pos.x) * (b.pos.y - a.pos.y);
    if (std::abs(area) < 1e-8f) continue;
    // The triangle's bounding box cut to the clip and the surface; this also keeps the writes
    // below inside the buffer.
    int x0 = static_cast<int>(std::floor(std::max(cx0, std::min({a.pos.x, b.pos.x, c.pos.x}))));
    int x1 = static_cast<int>(std::ceil(std::min(cx1, std::max({a.pos.x, b.pos.x, c.pos.x}))));
    int y0 = static_cast<int>(std::floor(std::max(cy0, std::min({a.pos.y, b.pos.y, c.pos.y}))));
    int y1 = static_cast<int>(std::ceil(std::min(cy1, std::max({a.pos.y, b.pos.y, c.pos.y}))));
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        // Pixel centres decide coverage, as a GPU does.
        Vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
        float w0 = ((b.pos.x - p.x) * (c.pos.y - p.y) - (c.pos.x - p.x) * (b.pos.y - p.y)) / area;
        float w1 = ((c.pos.x - p.x) * (a.pos.y - p.y) - (a.pos.x - p.x) * (c.pos.y - p.y)) / area;
        float w2 = 1.0f - w0 - w1;
        if (w0 < 0.0f || w1 < 0.0f || w2 < 0.0f) continue;
        Color col{a.color.r * w0 + b.color.r * w1 + c.color.r * w2, a.color.g * w0 + b.color.g * w1 + c.color.g * w2,
                  a.color.b * w0 + b.color.b * w1 + c.color.b * w2, a.color.a * w0 + b.color.a * w1 + c.color.a * w2};
        if (textured) {
          Vec2 uv = a.uv * w0 + b.uv * w1 + c.uv * w2;
          // Nearest texel. The clamp is needed at the far edge: u = 1 on a texture 4 wide gives 4,
          // which becomes 3.
          int tx = std::clamp(static_cast<int>(uv.x * static_cast<float>(tex->width())), 0, tex->width() - 1);
          int ty = std::clamp(static_cast<int>(uv.y * static_cast<float>(tex->height())), 0, tex->height() - 1);
          const uint8_t* s = &tex->pixels()[static_cast<size_t>((ty * tex->width() + tx) * 4)];
          col.r *= s[0] / 255.0f;
          col.g *= s[1] / 255.0f;
          col.b *= s[2] / 255.0f;
          col.a *= s[3] / 255.0f;
        }
        float al = std::clamp(col.a, 0.0f, 1.0f);
        if (al <= 0.0f) continue;
        uint8_t* d = &rgba_[static_cast<size_t>((y * w_ + x) * 4)];
        // Source-over with straight alpha: white at alpha 0.25 over black gives 63.75, stored as
        // 64.
        auto blend = [al](uint8_t dst, float src) {
          float out = src * al + (dst / 255.0f) * (1.0f - al);
          return static_cast<uint8_t>(std::lround(std::clamp(out, 0.0f, 1.0f) * 255.0f));
        };
        d[0] = blend(d[0], col.r);
        d[1] = blend(d[1], col.g);
        d[2] = blend(d[2], col.b);
        d[3] = static_cast<uint8_t>(std::lround(std::clamp(al + (d[3] / 255.0f) * (1.0f - al), 0.0f, 1.0f) * 255.0f));
      }
  }
}

}  // namespace ts
