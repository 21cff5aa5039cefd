/*
 * Turns UTF-8 text into positioned glyphs, and glyphs into bitmaps packed in atlas textures.
 * layoutText decodes the string, asks the shared Fonts object for a face, glyph index and advance
 * per character, breaks the result into lines and then places them; it works from font metrics and
 * never touches the atlas. Drawing code later passes the placed glyphs to atlasGlyph, which
 * rasterises a glyph the first time it is wanted at a given pixel size. Font files are read when a
 * face is first needed, and glyph lookups and atlas entries are remembered for the life of the
 * process.
 */
#include "platform/ui/font.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/render/texture.h"

namespace ts {

namespace {

// Indexed by face number, 0 Latin and 1 CJK, in step with FontFace and kFaceEnv.
const char* kFacePaths[2] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"};
const char* kFaceEnv[2] = {"TITANSHIFT_FONT_LATIN", "TITANSHIFT_FONT_CJK"};

// The ranges also take in kana, Hangul syllables, CJK punctuation and full-width forms, so lines
// may break around those too.
bool isBreakableIdeograph(char32_t c) {
  // CJK scripts break between any two characters.
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// U+3000 is the ideographic space. Newline is absent because layoutText handles it as a line end,
// and the no-break space U+00A0 is absent, so it stays inside a word.
bool isSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }

}  // namespace

// Decoding never fails: a bad byte yields U+FFFD and reading resumes at the next byte. There are
// never more code points than bytes, so the reservation is enough.
std::u32string decodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the length: 110 (6) means two bytes, 1110 (14) three, 11110
    // (30) four. A stray continuation byte such as 0x80 matches none and gives 0.
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    // A sequence cut off by the end of the text is caught here too, which keeps the loop below
    // from reading past the end.
    if (len == 0 || i + static_cast<size_t>(len) > s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // The lead byte gives the top bits and each continuation byte adds six. E4 B8 AD starts as 4,
    // becomes 0x138, then 0x4E2D.
    char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      auto c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((c & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (c & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      // Skip just the lead byte, so the byte that broke the sequence is decoded in its own right:
      // E4 41 42 gives U+FFFD, A, B.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(len);
  }
  return out;
}

// ---- Fonts ----

struct Fonts::Face {
  // stb_truetype keeps a pointer into these bytes inside `info`, so they must stay in place as
  // long as the face is used.
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  float unitsPerEm = 1.0f;  // scale for an em of 1
  // In font units, with descent negative; lineMetrics scales them by unitsPerEm and the em size.
  int ascent = 0, descent = 0, lineGap = 0;
};

struct Fonts::Cache {
  // Keyed by (face, glyph, pixel size). atlasGlyph hands out references to the values, which
  // relies on std::map keeping its elements in place when others are inserted.
  std::map<std::tuple<int, int, int>, AtlasGlyph> glyphs;
  std::map<std::pair<int, char32_t>, int> glyphIndex;  // (face, cp) -> glyph (0 missing)
};

Fonts::Fonts() : cache_(std::make_unique<Cache>()) {}

Fonts::Face* Fonts::faceAt(int f) const {
  if (f < 0 || f > 1) return nullptr;
  // A face is read when something first asks for it: the CJK file is several megabytes and
  // an English run never needs it.
  std::call_once(faceLoaded_[f], [this, f] { faces_[f] = loadFace(f); });
  // A failed load also completes the once flag, so a missing file is tried and logged one time and
  // stays null afterwards.
  return faces_[f].get();
}

std::unique_ptr<Fonts::Face> Fonts::loadFace(int f) {
  const char* env = std::getenv(kFaceEnv[f]);
  // An environment variable that is set but empty counts as unset.
  std::string path = env && *env ? env : kFacePaths[f];
  auto bytes = readFileBytes(path);
  if (!bytes) {
    Log::warn("ui: font file \"", path, "\" not found; texts fall back to the other face");
    return nullptr;
  }
  auto face = std::make_unique<Face>();
  face->data = std::move(*bytes);
  // Index 0 picks the first font of a .ttc collection and also suits a plain .ttf. An empty file
  // takes the -1 path without reaching stb_truetype.
  int offset = face->data.empty() ? -1 : stbtt_GetFontOffsetForIndex(face->data.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&face->info, face->data.data(), offset)) {
    Log::warn("ui: font file \"", path, "\" could not be read");
    return nullptr;
  }
  face->unitsPerEm = stbtt_ScaleForMappingEmToPixels(&face->info, 1.0f);
  stbtt_GetFontVMetrics(&face->info, &face->ascent, &face->descent, &face->lineGap);
  return face;
}

void Fonts::prepareForLanguage(std::string_view language) {
  if (language == "zh") faceAt(1);
}

// Defined here because the unique_ptr members need Face and Cache to be complete types when they
// are destroyed.
Fonts::~Fonts() = default;

Fonts& Fonts::get() {
  static Fonts fonts;
  return fonts;
}

bool Fonts::hasFace(int f) const { return faceAt(f) != nullptr; }

// Misses are cached as glyph 0, so a character absent from one face is searched for there once.
// With Latin preferred, U+4E2D gives 0 in a face that lacks it and is then looked up in face 1.
bool Fonts::findGlyph(int preferredFace, char32_t cp, int& face, int& glyph) const {
  auto lookup = [&](int f) {
    if (!faceAt(f)) return 0;
    auto key = std::make_pair(f, cp);
    auto it = cache_->glyphIndex.find(key);
    if (it != cache_->glyphIndex.end()) return it->second;
    int g = stbtt_FindGlyphIndex(&faces_[f]->info, static_cast<int>(cp));
    cache_->glyphIndex[key] = g;
    return g;
  };
  int order[2] = {preferredFace, 1 - preferredFace};
  for (int f : order) {
    if (int g = lookup(f)) {
      face = f;
      glyph = g;
      return true;
    }
  }
  // Glyph 0 is the missing-glyph box. If neither face loaded, the face returned has no data and
  // advance() gives 0 for it.
  face = hasFace(preferredFace) ? preferredFace : 1 - preferredFace;
  glyph = 0;
  return false;
}

// The result is not rounded and no kerning is applied, so widths grow in proportion to the size.
float Fonts::advance(int face, int glyph, float size) const {
  if (!hasFace(face)) return 0.0f;
  int adv = 0, lsb = 0;
  stbtt_GetGlyphHMetrics(&faces_[face]->info, glyph, &adv, &lsb);
  return static_cast<float>(adv) * faces_[face]->unitsPerEm * size;
}

void Fonts::lineMetrics(int face, float size, float& ascent, float& descent, float& lineGap) const {
  if (!hasFace(face)) face = 1 - face;
  if (!hasFace(face)) {
    // With no font at all, lines still get a usable height: size 14 gives 11.2 above and 2.8 below
    // the baseline.
    ascent = size * 0.8f;
    descent = -size * 0.2f;
    lineGap = 0.0f;
    return;
  }
  const Face& f = *faces_[face];
  ascent = static_cast<float>(f.ascent) * f.unitsPerEm * size;
  descent = static_cast<float>(f.descent) * f.unitsPerEm * size;
  lineGap = static_cast<float>(f.lineGap) * f.unitsPerEm * size;
}

const Fonts::AtlasGlyph& Fonts::atlasGlyph(int face, int glyph, int pixelSize) {
  auto key = std::make_tuple(face, glyph, pixelSize);
  auto it = cache_->glyphs.find(key);
  if (it != cache_->glyphs.end()) return it->second;
  // The entry is stored before the early returns, so a blank, oversized or unavailable glyph is
  // remembered with page -1 and callers skip it.
  AtlasGlyph& out = cache_->glyphs[key];
  if (!hasFace(face) || pixelSize <= 0) return out;
  const Face& f = *faces_[face];
  float scale = f.unitsPerEm * static_cast<float>(pixelSize);
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBox(&f.info, glyph, scale, scale, &x0, &y0, &x1, &y1);
  int w = x1 - x0, h = y1 - y0;
  out.offset = Vec2(static_cast<float>(x0), static_cast<float>(y0));
  out.pixels = Vec2(static_cast<float>(w), static_cast<float>(h));
  if (w <= 0 || h <= 0) return out;  // blank glyph (space)
  // The extra 2 is a one-pixel gap on both sides, so the largest glyph that fits a page is 1022
  // pixels wide or high.
  if (w + 2 > kPageSize || h + 2 > kPageSize) return out;

  // Shelf packing with a one-pixel gap so that neighbours never bleed into each other.
  AtlasPage* pg = pages_.empty() ? nullptr : pages_.back().get();
  // This may change the page: when the row is full it opens a new shelf below. At shelfX 1000 a
  // 30-pixel glyph would need 1031 of 1024, so it moves to x = 1 under the tallest glyph of the
  // old shelf.
  auto fits = [&](AtlasPage& p) {
    if (p.shelfX + w + 1 > p.width) {
      p.shelfY += p.shelfH + 1;
      p.shelfX = 1;
      p.shelfH = 0;
    }
    return p.shelfY + h + 1 <= p.height;
  };
  // Just the newest page is tried. A fresh page needs no second check, since the size test above
  // guarantees room at (1, 1).
  if (!pg || !fits(*pg)) {
    // White with no coverage; glyphs write their coverage into the alpha.
    std::vector<uint8_t> clear(static_cast<size_t>(kPageSize * kPageSize * 4), 0);
    for (size_t i = 0; i < clear.size(); i += 4) clear[i] = clear[i + 1] = clear[i + 2] = 255;
    auto fresh = std::make_unique<AtlasPage>();
    fresh->width = fresh->height = kPageSize;
    fresh->texture = Texture::fromPixels(kPageSize, kPageSize, clear.data());
    fresh->texture->name = "ui glyph atlas " + std::to_string(pages_.size());
    pages_.push_back(std::move(fresh));
    pg = pages_.back().get();
  }
  std::vector<unsigned char> bitmap(static_cast<size_t>(w * h));
  stbtt_MakeGlyphBitmap(&f.info, bitmap.data(), w, h, w, scale, scale, glyph);
  std::vector<uint8_t> rgba(static_cast<size_t>(w * h * 4), 255);
  for (size_t i = 0; i < bitmap.size(); ++i) rgba[i * 4 + 3] = bitmap[i];
  int px = pg->shelfX, py = pg->shelfY;
  // Only this glyph's rectangle goes to the GPU with the next frame drawn.
  pg->texture->updateRegion(px, py, w, h, rgba.data());
  pg->shelfX += w + 1;
  pg->shelfH = std::max(pg->shelfH, h);
  out.page = static_cast<int>(pages_.size()) - 1;
  float W = static_cast<float>(pg->width), H = static_cast<float>(pg->height);
  out.uv = Vec4(px / W, py / H, (px + w) / W, (py + h) / H);
  return out;
}

// Repeats the size tests of atlasGlyph. The two must change together, or counted triangles will
// differ from drawn ones.
bool Fonts::glyphHasBitmap(int face, int glyph, int pixelSize) const {
  if (!hasFace(face) || pixelSize <= 0) return false;
  const Face& f = *faces_[face];
  const float scale = f.unitsPerEm * static_cast<float>(pixelSize);
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBox(&f.info, glyph, scale, scale, &x0, &y0, &x1, &y1);
  const int w = x1 - x0, h = y1 - y0;
  return w > 0 && h > 0 && w + 2 <= kPageSize && h + 2 <= kPageSize;
}

// ---- Layout ----

namespace {

struct Measured {
  int face, glyph;
  char32_t cp;
  float advance;
};

}  // namespace

// Works in three passes: measure the characters, split them into ranges, then place the ranges.
// Line height comes from the label's main face even where characters fall back to the other one.
TextLayout layoutText(std::string_view text, const TextStyle& style, Vec2 box) {
  Fonts& fonts = Fonts::get();
  int primary = style.face == FontFace::CJK ? 1 : 0;
  TextLayout out;
  float ascent = 0, descent = 0, gap = 0;
  fonts.lineMetrics(primary, style.size, ascent, descent, gap);
  // Descent is negative, so subtracting it adds its depth.
  out.lineHeight = (ascent - descent + gap) * style.lineSpacing;

  std::u32string cps = decodeUtf8(text);
  std::vector<Measured> chars;
  chars.reserve(cps.size());
  for (char32_t cp : cps) {
    // Dropping carriage returns makes CRLF count as one line end.
    if (cp == U'\r') continue;
    Measured m{primary, 0, cp, 0.0f};
    if (cp != U'\n') {
      fonts.findGlyph(primary, cp, m.face, m.glyph);
      m.advance = fonts.advance(m.face, m.glyph, style.size);
    }
    chars.push_back(m);
  }

  const bool wrap = style.wrap && box.x > 0.0f;
  // Lines as [begin, end) ranges of `chars`, trailing spaces dropped.
  std::vector<std::pair<size_t, size_t>> lines;
  size_t lineStart = 0;
  float width = 0.0f;
  size_t i = 0;
  // Reads lineStart, so it must run before lineStart moves on. A line of spaces trims to an empty
  // range but still counts as a line.
  auto endLine = [&](size_t end) {
    size_t e = end;
    while (e > lineStart && isSpace(chars[e - 1].cp)) --e;
    lines.emplace_back(lineStart, e);
  };
  while (i < chars.size()) {
    if (chars[i].cp == U'\n') {
      endLine(i);
      lineStart = ++i;
      width = 0.0f;
      continue;
    }
    // The next unbreakable run: a word, one space, or one ideograph.
    size_t j = i + 1;
    // For "ab 中c" the runs are "ab", the space, "中" and "c".
    if (!isSpace(chars[i].cp) && !isBreakableIdeograph(chars[i].cp))
      while (j < chars.size() && chars[j].cp != U'\n' && !isSpace(chars[j].cp) && !isBreakableIdeograph(chars[j].cp)) ++j;
    float runWidth = 0.0f;
    for (size_t k = i; k < j; ++k) runWidth += chars[k].advance;
    // A space never causes a break; it hangs past the edge and endLine trims it. The small
    // tolerance absorbs rounding, so text fits a box of exactly its own width.
    if (wrap && width + runWidth > box.x + 1e-3f && !isSpace(chars[i].cp)) {
      if (i > lineStart) {
        // Leading spaces of the new line are dropped with the break.
        endLine(i);
        lineStart = i;
        width = 0.0f;
      }
      if (runWidth > box.x + 1e-3f) {
        // A word longer than the box breaks between characters.
        for (size_t k = i; k < j; ++k) {
          // The k > lineStart test puts at least one character on a line, even in a box narrower
          // than a glyph. Four characters of 10 in a box of 25 become two lines of two.
          if (width + chars[k].advance > box.x + 1e-3f && k > lineStart) {
            endLine(k);
            lineStart = k;
            width = 0.0f;
          }
          width += chars[k].advance;
        }
        // width now holds the tail of the broken word, so the next run continues on that line.
        i = j;
        continue;
      }
    }
    width += runWidth;
    i = j;
  }
  // This runs even for empty text, so there is always a line and lines.size() - 1 below cannot
  // wrap around.
  endLine(chars.size());

  float blockH = out.lineHeight * static_cast<float>(lines.size() - 1) + (ascent - descent);
  int a = static_cast<int>(style.alignment);
  // TextAnchor lists its values row by row, so MiddleRight (5) gives column 2, row 1. Reordering
  // the enum would break this.
  int col = a % 3, row = a / 3;
  float top = row == 0 ? 0.0f : row == 1 ? (box.y - blockH) * 0.5f : box.y - blockH;
  float maxW = 0.0f;
  for (size_t l = 0; l < lines.size(); ++l) {
    // Summed over the trimmed range, so trailing spaces do not shift centred or right-aligned
    // lines.
    float w = 0.0f;
    for (size_t k = lines[l].first; k < lines[l].second; ++k) w += chars[k].advance;
    out.lineWidths.push_back(w);
    maxW = std::max(maxW, w);
    float x = col == 0 ? 0.0f : col == 1 ? (box.x - w) * 0.5f : box.x - w;
    float baseline = top + ascent + out.lineHeight * static_cast<float>(l);
    for (size_t k = lines[l].first; k < lines[l].second; ++k) {
      const Measured& m = chars[k];
      out.glyphs.push_back({m.face, m.glyph, m.cp, Vec2(x, baseline), m.advance, static_cast<int>(l)});
      x += m.advance;
    }
  }
  out.size = Vec2(maxW, blockH);
  return out;
}

// The size comes from line widths and block height, so the zero box has no effect on it. Trailing
// spaces are not counted.
Vec2 measureText(std::string_view text, const TextStyle& style) {
  TextStyle s = style;
  s.wrap = false;
  s.alignment = TextAnchor::UpperLeft;
  return layoutText(text, s, Vec2(0.0f)).size;
}

}  // namespace ts
