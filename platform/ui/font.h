#pragma once
// Fonts and text layout. Glyph metrics come straight from the font files, so measuring,
// wrapping and hit tests are the same with and without a GPU; glyph bitmaps are
// rasterised into atlas pages only when text is drawn.
//
// Two faces: Latin (DejaVu Sans) and CJK (WenQuanYi Micro Hei). A label names its face;
// a character the face lacks is taken from the other face, so mixed texts work.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace ts {

class Texture;

enum class FontFace { Latin, CJK };
template <>
struct EnumNames<FontFace> {
  static constexpr std::pair<const char*, FontFace> members[] = {{"Latin", FontFace::Latin}, {"CJK", FontFace::CJK}};
};

// Nine anchor positions of a text block inside its rectangle.
enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight
};
template <>
struct EnumNames<TextAnchor> {
  static constexpr std::pair<const char*, TextAnchor> members[] = {
      {"UpperLeft", TextAnchor::UpperLeft},     {"UpperCenter", TextAnchor::UpperCenter},
      {"UpperRight", TextAnchor::UpperRight},   {"MiddleLeft", TextAnchor::MiddleLeft},
      {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
      {"LowerLeft", TextAnchor::LowerLeft},     {"LowerCenter", TextAnchor::LowerCenter},
      {"LowerRight", TextAnchor::LowerRight}};
};

// UTF-8 -> code points; a malformed byte becomes U+FFFD.
std::u32string decodeUtf8(std::string_view text);

struct TextStyle {
  FontFace face = FontFace::Latin;
  float size = 14.0f;         // em size, canvas units
  float lineSpacing = 1.0f;   // multiple of the face's line height
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;           // break lines at the rectangle's width
};

// One placed glyph of a laid-out text, in canvas units relative to the upper-left corner
// of the rectangle, y down; `pen` is the glyph origin on the baseline.
struct PlacedGlyph {
  int face = 0;            // 0 Latin, 1 CJK
  int glyph = 0;           // glyph index in that face
  char32_t codepoint = 0;
  Vec2 pen{0.0f};
  float advance = 0.0f;
  int line = 0;
};

struct TextLayout {
  std::vector<PlacedGlyph> glyphs;
  std::vector<float> lineWidths;
  float lineHeight = 0.0f;  // distance between baselines
  Vec2 size{0.0f};          // extent of the text block
  int lineCount() const { return static_cast<int>(lineWidths.size()); }
};

// Lays `text` out in a box of `box` canvas units (width 0 or wrap off: no wrapping).
TextLayout layoutText(std::string_view text, const TextStyle& style, Vec2 box);
// Size of the text block without a box (no wrapping but at newlines).
Vec2 measureText(std::string_view text, const TextStyle& style);

// The process's fonts.
class Fonts {
 public:
  static Fonts& get();
  // Reads the faces a language's texts need now (Chinese: the CJK face), so that the
  // first text shown in it does not wait for the font file.
  void prepareForLanguage(std::string_view language);
  // Whether the face's file was found and parsed (reading it on first ask).
  bool hasFace(int face) const;
  // Glyph for a code point: the preferred face first, then the other. False when neither
  // face has it (the preferred face's missing-glyph box is used then).
  bool findGlyph(int preferredFace, char32_t cp, int& face, int& glyph) const;
  // Horizontal advance of a glyph at an em size, in the same units as the size.
  float advance(int face, int glyph, float size) const;
  // Ascent, descent (negative) and line gap at an em size.
  void lineMetrics(int face, float size, float& ascent, float& descent, float& lineGap) const;

  // ---- Atlas ----
  struct AtlasGlyph {
    int page = -1;
    Vec4 uv{0.0f};         // u0, v0, u1, v1
    Vec2 offset{0.0f};     // bitmap top-left relative to the pen, pixels, y down
    Vec2 pixels{0.0f};     // bitmap size in pixels
  };
  struct AtlasPage {
    int width = 0, height = 0;
    // White with the glyph coverage in alpha; the pixels live in the texture, which sends
    // only the regions of new glyphs to the GPU.
    std::shared_ptr<Texture> texture;
    // Packing shelf.
    int shelfX = 1, shelfY = 1, shelfH = 0;
  };
  // The glyph rasterised at a pixel em size (rounded), packed into a page.
  const AtlasGlyph& atlasGlyph(int face, int glyph, int pixelSize);
  // Whether atlasGlyph would give the glyph a bitmap (not blank, not too large), without
  // rasterising it: what a surface that only counts triangles needs.
  bool glyphHasBitmap(int face, int glyph, int pixelSize) const;
  AtlasPage& page(int index) { return *pages_[static_cast<size_t>(index)]; }
  int pageCount() const { return static_cast<int>(pages_.size()); }
  static constexpr int kPageSize = 1024;

  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;
  ~Fonts();

 private:
  Fonts();
  struct Face;
  // The face, read from its file on first use; nullptr when it cannot be read.
  Face* faceAt(int face) const;
  static std::unique_ptr<Face> loadFace(int face);
  mutable std::unique_ptr<Face> faces_[2];
  mutable std::once_flag faceLoaded_[2];
  std::vector<std::unique_ptr<AtlasPage>> pages_;
  struct Cache;
  std::unique_ptr<Cache> cache_;
};

}  // namespace ts
