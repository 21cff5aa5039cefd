#pragma once
// A Draw2D that rasterises into RGBA pixels on the CPU: user-interface pictures without a
// GPU (tests, tools) that look the same as the renderer's overlay.

#include <cstdint>
#include <vector>

#include "platform/render/draw2d.h"

namespace ts {

class CpuDraw2D : public Draw2D {
 public:
  // A surface of w x h pixels filled with `clear`.
  CpuDraw2D(int w, int h, Color clear = {0.0f, 0.0f, 0.0f, 1.0f});

  Vec2 screenSize() const override;
  void drawTriangles(const Texture* texture, std::span<const Vertex2D> vertices) override;
  void pushClip(Vec4 rect) override;
  void popClip() override;

  int width() const { return w_; }
  int height() const { return h_; }
  // RGBA bytes, rows top first.
  const std::vector<uint8_t>& pixels() const { return rgba_; }
  std::vector<uint8_t>& pixels() { return rgba_; }
  Color pixel(int x, int y) const;

 private:
  int w_, h_;
  std::vector<uint8_t> rgba_;
  std::vector<Vec4> clips_;
};

}  // namespace ts
