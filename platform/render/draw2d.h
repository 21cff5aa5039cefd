#pragma once
// Screen-space drawing for the user interface: textured, coloured triangles in pixels
// (origin top-left, y down), drawn after the 3D scene in submission order.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/core/math.h"

namespace ts {

class Texture;

struct Vertex2D {
  Vec2 pos;    // pixels, origin top-left, y down
  Vec2 uv;     // texture coordinates, (0,0) top-left of the texture
  Color color; // multiplied with the texture (white texture when none)
};

class Draw2D {
 public:
  virtual ~Draw2D() = default;
  // Size of the drawing surface in pixels.
  virtual Vec2 screenSize() const = 0;
  // Triangles (three vertices each); `texture` nullptr draws plain colour.
  virtual void drawTriangles(const Texture* texture, std::span<const Vertex2D> vertices) = 0;
  // Clips later drawing to a pixel rectangle (x, y, width, height) until popClip.
  virtual void pushClip(Vec4 rect) = 0;
  virtual void popClip() = 0;
  // A surface that only counts triangles (the headless renderer's): callers may give it
  // the number of triangles they would draw instead of building them.
  virtual bool countsOnly() const { return false; }
  virtual void countTriangles(int triangles) { (void)triangles; }

  // A quad with uv (0,0)-(1,1) unless given.
  void drawQuad(Vec4 rect, Color color, const Texture* texture = nullptr,
                Vec4 uv = Vec4(0.0f, 0.0f, 1.0f, 1.0f));
};

}  // namespace ts
