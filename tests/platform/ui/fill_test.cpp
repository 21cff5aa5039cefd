// Fill geometry of images: horizontal, vertical and radial fills cover more of the
// rectangle as the fraction grows, from the configured origin.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ui/ui.h"

namespace ts {
namespace {

const Vec4 kRect{100, 50, 200, 100};  // x, y, w, h in pixels
const Vec4 kUv{0, 0, 1, 1};

std::vector<Vertex2D> fill(FillMethod m, int origin, float amount, bool clockwise = true) {
  std::vector<Vertex2D> v;
  buildFilledRect(kRect, kUv, Color{}, m, origin, clockwise, amount, v);
  return v;
}

Vec4 bounds(const std::vector<Vertex2D>& v) {
  Vec2 lo(1e9f), hi(-1e9f);
  for (const auto& p : v) {
    lo = glm::min(lo, p.pos);
    hi = glm::max(hi, p.pos);
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

TEST(Fill, CoveredAreaGrowsWithTheFractionForEveryMethod) {
  const float full = kRect.z * kRect.w;
  for (FillMethod m : {FillMethod::Horizontal, FillMethod::Vertical, FillMethod::Radial360}) {
    for (int origin = 0; origin < (m == FillMethod::Radial360 ? 4 : 2); ++origin) {
      SCOPED_TRACE(std::string(enumName(m)) + " origin " + std::to_string(origin));
      EXPECT_TRUE(fill(m, origin, 0.0f).empty());
      float last = 0.0f;
      for (float f = 0.1f; f <= 1.0001f; f += 0.1f) {
        float a = trianglesArea(fill(m, origin, f));
        EXPECT_GT(a, last);
        last = a;
      }
      EXPECT_NEAR(last, full, 0.5f);
      EXPECT_NEAR(trianglesArea(fill(m, origin, 1.7f)), full, 0.5f);  // clamped
    }
  }
  // Straight fills are exactly proportional.
  EXPECT_NEAR(trianglesArea(fill(FillMethod::Horizontal, 0, 0.3f)), 0.3f * full, 1e-2f);
  EXPECT_NEAR(trianglesArea(fill(FillMethod::Vertical, 1, 0.6f)), 0.6f * full, 1e-2f);
}

TEST(Fill, StraightFillsStartAtTheirOrigin) {
  struct Case {
    FillMethod m;
    int origin;
    Vec4 expected;
  } cases[] = {
      {FillMethod::Horizontal, 0, {100, 50, 50, 100}},  // from the left
      {FillMethod::Horizontal, 1, {250, 50, 50, 100}},  // from the right
      {FillMethod::Vertical, 0, {100, 125, 200, 25}},   // from the bottom (screen y down)
      {FillMethod::Vertical, 1, {100, 50, 200, 25}},    // from the top
  };
  for (const Case& c : cases) {
    Vec4 b = bounds(fill(c.m, c.origin, 0.25f));
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(b[i], c.expected[i], 1e-3f) << enumName(c.m) << " " << c.origin;
  }
  // Texture coordinates are cut with the geometry, so the picture is not squeezed.
  auto v = fill(FillMethod::Horizontal, 0, 0.25f);
  float maxU = 0;
  for (auto& p : v) maxU = std::max(maxU, p.uv.x);
  EXPECT_NEAR(maxU, 0.25f, 1e-5f);
}

TEST(Fill, RadialFillSweepsFromItsOriginInTheChosenDirection) {
  // A quarter from the bottom, clockwise on the screen, is the lower-left quadrant; anti-
  // clockwise it is the lower-right one.
  Vec4 cw = bounds(fill(FillMethod::Radial360, 0, 0.25f, true));
  EXPECT_NEAR(cw.x, 100, 1e-3f);
  EXPECT_NEAR(cw.y, 100, 1e-3f);
  EXPECT_NEAR(cw.z, 100, 1e-3f);
  EXPECT_NEAR(cw.w, 50, 1e-3f);
  Vec4 ccw = bounds(fill(FillMethod::Radial360, 0, 0.25f, false));
  EXPECT_NEAR(ccw.x, 200, 1e-3f);
  EXPECT_NEAR(ccw.y, 100, 1e-3f);
  EXPECT_NEAR(trianglesArea(fill(FillMethod::Radial360, 0, 0.25f)), 0.25f * kRect.z * kRect.w, 0.5f);
  // From the top, a half clockwise covers the right half.
  Vec4 half = bounds(fill(FillMethod::Radial360, 2, 0.5f, true));
  EXPECT_NEAR(half.x, 200, 1e-3f);
  EXPECT_NEAR(half.z, 100, 1e-3f);
  EXPECT_NEAR(half.w, 100, 1e-3f);
}

}  // namespace
}  // namespace ts
