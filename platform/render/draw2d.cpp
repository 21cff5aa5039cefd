/*
 * Splits a pixel rectangle into two triangles sharing the top-left to bottom-right diagonal,
 * submitted in one call; width and height become the far corner.
 */
#include "platform/render/draw2d.h"

namespace ts {

void Draw2D::drawQuad(Vec4 rect, Color color, const Texture* texture, Vec4 uv) {
  const float x0 = rect.x, y0 = rect.y, x1 = rect.x + rect.z, y1 = rect.y + rect.w;
  const Vertex2D v[6] = {
      {{x0, y0}, {uv.x, uv.y}, color}, {{x1, y0}, {uv.z, uv.y}, color}, {{x1, y1}, {uv.z, uv.w}, color},
      {{x0, y0}, {uv.x, uv.y}, color}, {{x1, y1}, {uv.z, uv.w}, color}, {{x0, y1}, {uv.x, uv.w}, color},
  };
  drawTriangles(texture, v);
}

}  // namespace ts
