#pragma once
// Drawn widgets: images (and panels, which are images used as backgrounds) and text
// labels. A graphic draws inside its object's RectTransform, in hierarchy order (later
// siblings on top), tinted by its colour and the opacity of the control groups above it.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"
#include "platform/core/resources.h"
#include "platform/render/draw2d.h"
#include "platform/render/texture.h"
#include "platform/ui/font.h"

namespace ts {

// Base of everything drawn. `raycastTarget` graphics catch the pointer for the widgets on
// their object and above it.
class Graphic : public Component {
 public:
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  bool raycastTarget = true;

  // Opacity of the colour (0..1), the value fades animate.
  float alpha() const { return color.a; }
  void setAlpha(float a) { color.a = a; }

  // Appends this graphic's triangles for a screen rectangle (pixels, x, y, w, h) with a
  // final tint (colour times button tint times group opacity); `scale` is canvas units
  // -> pixels for this graphic (canvas scale times object scales).
  virtual void buildGeometry(Vec4 screenRect, Color tint, float scale, std::vector<Vertex2D>& out,
                             const Texture*& texture) = 0;
  // Text labels draw in several batches (one per atlas page); images in one.
  virtual void draw(Draw2D& d, Vec4 screenRect, Color tint, float scale);

  static void reflect(Reflect<Graphic>& r);
};

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
template <>
struct EnumNames<ImageType> {
  static constexpr std::pair<const char*, ImageType> members[] = {
      {"Simple", ImageType::Simple}, {"Sliced", ImageType::Sliced}, {"Filled", ImageType::Filled}};
};
template <>
struct EnumNames<FillMethod> {
  static constexpr std::pair<const char*, FillMethod> members[] = {
      {"Horizontal", FillMethod::Horizontal}, {"Vertical", FillMethod::Vertical}, {"Radial360", FillMethod::Radial360}};
};

// Fill origins: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top; Radial360 0 bottom,
// 1 right, 2 top, 3 left.
class Image : public Graphic {
 public:
  std::shared_ptr<Sprite> sprite;
  // Shown instead of `sprite` while set (icons that follow a state).
  std::shared_ptr<Sprite> overrideSprite;
  ImageType type = ImageType::Simple;
  // Sliced: border widths in sprite pixels (left, bottom, right, top) kept unstretched.
  Vec4 sliceBorder{0.0f};
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  bool fillClockwise = true;
  // Filled: the fraction shown, 0..1.
  float fillAmount = 1.0f;

  // The sprite drawn now (the override when set).
  const std::shared_ptr<Sprite>& activeSprite() const { return overrideSprite ? overrideSprite : sprite; }
  // Sets the fill fraction, clamped to 0..1.
  void setFillAmount(float f);
  // Sizes the rectangle to the active sprite's pixel size (canvas units).
  void setNativeSize();

  void buildGeometry(Vec4 screenRect, Color tint, float scale, std::vector<Vertex2D>& out,
                     const Texture*& texture) override;
  static void reflect(Reflect<Image>& r);
};

// An image used as a background.
class Panel : public Image {
 public:
  static void reflect(Reflect<Panel>& r) { r.base<Image>(); }
};

// A text label: UTF-8, wrapped inside its rectangle, placed by its alignment.
class Text : public Graphic {
 public:
  std::string text;
  FontFace font = FontFace::Latin;
  int fontSize = 14;            // em size, canvas units
  float lineSpacing = 1.0f;     // multiple of the font's line height
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;
  // Shown in the player's language (Localization::tr); texts without an entry (numbers,
  // names) show as written. false for texts that must stay exactly as written.
  bool localize = true;

  void setText(std::string t) { text = std::move(t); }
  // What the label shows: the text, translated when `localize` is on. It follows a change
  // of language at once.
  const std::string& shownText() const;
  TextStyle style() const;
  // Layout in the label's current rectangle (canvas units, y down from its top-left).
  TextLayout layout() const;
  // Size the text would take without wrapping, canvas units.
  Vec2 preferredSize() const;

  void buildGeometry(Vec4 screenRect, Color tint, float scale, std::vector<Vertex2D>& out,
                     const Texture*& texture) override;
  void draw(Draw2D& d, Vec4 screenRect, Color tint, float scale) override;
  static void reflect(Reflect<Text>& r);

 private:
  struct LayoutCache {
    std::string text;
    TextStyle style;
    Vec2 box{0.0f};
    TextLayout layout;
    // Glyphs with a bitmap at `quadsPixelSize`, for surfaces that only count triangles.
    int quadsPixelSize = -1;
    int quads = 0;
  };
  std::shared_ptr<LayoutCache> cache_;
  mutable std::string shownSource_, shown_;
  mutable int shownRevision_ = -1;
};

// ---- Geometry helpers (shared with tests) ----

// Triangles of a filled rectangle: `rect` in pixels (x, y, w, h, y down), `uv` as
// (u0, v0, u1, v1) with v0 at the top.
void buildFilledRect(Vec4 rect, Vec4 uv, Color color, FillMethod method, int origin, bool clockwise,
                     float amount, std::vector<Vertex2D>& out);
// Triangles of a sliced picture: `size` is the sprite's pixel size, `sliceBorder` (left,
// bottom, right, top) in sprite pixels kept at `scale` pixels each.
void buildSlicedRect(Vec4 rect, Vec4 uv, Vec2 size, Vec4 sliceBorder, float scale, Color color,
                     std::vector<Vertex2D>& out);
// Area covered by triangles (pixels squared).
float trianglesArea(const std::vector<Vertex2D>& tris);
// Draws a text run inside a screen rectangle (pixels), `scale` canvas units -> pixels.
void drawText(Draw2D& d, std::string_view text, const TextStyle& style, Vec4 screenRect, Color color,
              float scale);
void drawTextLayout(Draw2D& d, const TextLayout& layout, const TextStyle& style, Vec4 screenRect, Color color,
                    float scale);
// The pixel size glyphs of a style are rasterised at for a canvas scale (0: too small to draw).
int textPixelSize(const TextStyle& style, float scale);
// Glyphs of a layout that draw a quad at a pixel size.
int textQuadCount(const TextLayout& layout, int pixelSize);
// Colour times tint.
Color tintColor(Color a, Color b);

}  // namespace ts
