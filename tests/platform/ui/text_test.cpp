// Text measurement, wrapping and alignment with the real fonts (no GPU needed).

#include <gtest/gtest.h>

#include "platform/render/renderer.h"
#include "tests/platform/ui/ui_fixture.h"

namespace ts {
namespace {

// Checks text decoding, measuring, wrapping and alignment against the real fonts, then compares
// the triangle count of a headless frame with what a drawing surface receives. The layout tests
// pass a style and a box to layoutText and inspect the glyphs, line widths and block size it
// returns. Expected values are mostly relations, such as double the size giving double the width,
// so they depend little on exact font metrics. Only the last test needs an engine and a scene.
TextStyle style(float size, TextAnchor a = TextAnchor::UpperLeft, FontFace f = FontFace::Latin) {
  TextStyle s;
  s.size = size;
  s.alignment = a;
  s.face = f;
  return s;
}

// Rebuilds one laid-out line from the glyphs carrying its index. A character outside ASCII becomes
// a single question mark, so the length of the result is the number of glyphs, not of UTF-8 bytes.
std::string lineText(const TextLayout& l, int line) {
  std::u32string s;
  for (const auto& g : l.glyphs)
    if (g.line == line) s.push_back(g.codepoint);
  std::string out;
  for (char32_t c : s) {
    if (c < 0x80) out.push_back(static_cast<char>(c));
    else out += "?";
  }
  return out;
}

TEST(Text, Utf8DecodesAndMarksBrokenBytes) {
  // Covers sequences of one, two, three and four bytes. For example E9 87 91 carries the bits 9,
  // 07 and 11 in hex, which join to 0x91D1.
  EXPECT_EQ(decodeUtf8("A\xC3\xA9\xE9\x87\x91\xF0\x9F\x98\x80"), (std::u32string{U'A', 0xE9, 0x91D1, 0x1F600}));
  // The literal is split because b is a hex digit and would otherwise be read as part of the
  // escape. The cut-off sequence E9 87 yields one replacement mark per byte, not one for the pair.
  EXPECT_EQ(decodeUtf8("a\xFF" "b\xE9\x87"), (std::u32string{U'a', 0xFFFD, U'b', 0xFFFD, 0xFFFD}));
}

TEST(Text, MeasuresWithTheFontsAndScalesWithSize) {
  // Face 0 is the Latin font and face 1 the CJK one; the measurements mean nothing unless both
  // have loaded.
  ASSERT_TRUE(Fonts::get().hasFace(0));
  ASSERT_TRUE(Fonts::get().hasFace(1));
  Vec2 a = measureText("Hello", style(20));
  Vec2 b = measureText("Hello", style(40));
  EXPECT_GT(a.x, 30.0f);
  EXPECT_LT(a.x, 80.0f);
  // Width must scale exactly with size, so advances may not be rounded to whole pixels.
  EXPECT_NEAR(b.x, 2 * a.x, 1e-3f);
  EXPECT_NEAR(b.y, 2 * a.y, 1e-3f);
  EXPECT_GT(measureText("Hello world", style(20)).x, a.x);
  // Two lines are one line height taller.
  TextLayout two = layoutText("a\nb", style(20), Vec2(0));
  EXPECT_EQ(two.lineCount(), 2);
  EXPECT_NEAR(two.size.y - measureText("a", style(20)).y, two.lineHeight, 1e-3f);
  TextStyle spaced = style(20);
  spaced.lineSpacing = 2.0f;
  // lineSpacing multiplies the line height, so 2 doubles the distance between lines.
  EXPECT_NEAR(layoutText("a\nb", spaced, Vec2(0)).lineHeight, 2 * two.lineHeight, 1e-3f);
}

TEST(Text, ChineseComesFromTheCjkFaceEvenInALatinLabel) {
  TextLayout l = layoutText("Coins: 金币不足", style(30), Vec2(0));
  // Six characters of "Coins:", one space and four ideographs: the space has a glyph entry too.
  ASSERT_EQ(l.glyphs.size(), 11u);
  for (const auto& g : l.glyphs) {
    EXPECT_NE(g.glyph, 0) << "missing glyph for U+" << std::hex << static_cast<int>(g.codepoint);
    // The style asks for the Latin face, yet the face is chosen per character: ideographs, which
    // start at U+4E00, must come from face 1 and the rest from face 0.
    EXPECT_EQ(g.face, g.codepoint >= 0x4E00 ? 1 : 0);
  }
  // Ideographs are about one em wide.
  EXPECT_NEAR(l.glyphs.back().advance, 30.0f, 3.0f);
}

TEST(Text, WrapsAtSpacesInsideTheWidth) {
  const float width = 120.0f;
  TextLayout l = layoutText("the quick brown fox jumps over the lazy dog", style(20), Vec2(width, 500));
  ASSERT_GT(l.lineCount(), 2);
  for (int i = 0; i < l.lineCount(); ++i) {
    EXPECT_LE(l.lineWidths[static_cast<size_t>(i)], width + 1e-3f);
    std::string s = lineText(l, i);
    EXPECT_FALSE(s.empty());
    // The space at which a line breaks belongs to neither line, so no line may begin or end with
    // one.
    EXPECT_NE(s.front(), ' ') << s;
    EXPECT_NE(s.back(), ' ') << s;
  }
  EXPECT_EQ(lineText(l, 0), "the quick");
  // Without wrapping it stays on one line.
  TextStyle nowrap = style(20);
  nowrap.wrap = false;
  EXPECT_EQ(layoutText("the quick brown fox", nowrap, Vec2(width, 500)).lineCount(), 1);
}

TEST(Text, BreaksChineseBetweenCharactersAndLongWordsWhereTheyMust) {
  // An ideograph is about 20 wide at this size, so three fit into 65 and the eight characters need
  // at least three lines, with no space to break at.
  TextLayout cjk = layoutText("金币不足金币不足", style(20, TextAnchor::UpperLeft, FontFace::CJK), Vec2(65, 200));
  EXPECT_GE(cjk.lineCount(), 3);
  for (float w : cjk.lineWidths) EXPECT_LE(w, 65.0f + 1e-3f);
  TextLayout longWord = layoutText("abcdefghijklmnopqrstuvwxyz", style(20), Vec2(60, 200));
  EXPECT_GE(longWord.lineCount(), 4);
  size_t total = 0;
  for (int i = 0; i < longWord.lineCount(); ++i) total += lineText(longWord, i).size();
  // lineText gives one character per glyph, so the sum would differ from 26 if a break dropped or
  // repeated a letter.
  EXPECT_EQ(total, 26u);  // nothing lost
}

TEST(Text, AlignmentPlacesTheBlockInTheBox) {
  const Vec2 box(300, 100);
  struct Case {
    TextAnchor a;
    // With text 20 wide in the box of 300, the free width is 280, so a fraction of 0.5 puts the
    // left edge at 140.
    float x, y;  // expected block origin as fractions of the free space
  } cases[] = {{TextAnchor::UpperLeft, 0, 0},    {TextAnchor::MiddleCenter, 0.5f, 0.5f},
               {TextAnchor::LowerRight, 1, 1},   {TextAnchor::UpperRight, 1, 0},
               {TextAnchor::LowerLeft, 0, 1},    {TextAnchor::MiddleLeft, 0, 0.5f}};
  for (const Case& c : cases) {
    TextLayout l = layoutText("Hi", style(20, c.a), box);
    float ascent = 0, descent = 0, gap = 0;
    Fonts::get().lineMetrics(0, 20, ascent, descent, gap);
    float freeX = box.x - l.lineWidths[0], freeY = box.y - l.size.y;
    EXPECT_NEAR(l.glyphs[0].pen.x, c.x * freeX, 1e-3f) << enumName(c.a);
    // The pen sits on the baseline, so the ascent is subtracted to get the top of the block.
    EXPECT_NEAR(l.glyphs[0].pen.y - ascent, c.y * freeY, 1e-3f) << enumName(c.a);
  }
}

// A surface that draws (takes every vertex) and keeps count of the triangles.
struct TriangleTally : Draw2D {
  int triangles = 0;
  Vec2 screenSize() const override { return {1280, 720}; }
  // Three vertices make a triangle. The count adds up over calls, so each comparison below starts
  // with a new tally.
  void drawTriangles(const Texture*, std::span<const Vertex2D> v) override { triangles += static_cast<int>(v.size() / 3); }
  void pushClip(Vec4) override {}
  void popClip() override {}
};

// Headless frames count glyph quads without building them; the count must be what a
// surface that draws gets, whatever the text holds (spaces, newlines, Chinese, glyphs
// neither face has, sizes that snap to the atlas's steps, a scaled canvas).
using TextDrawTest = test::UiTest;

TEST_F(TextDrawTest, HeadlessTriangleCountsAreTheQuadsADrawnFrameGets) {
  ASSERT_TRUE(installRender(engine(), RenderOptions{}));
  using test::widget;
  // Builds a label stretched over the whole canvas. The text is pasted into JSON unescaped, so
  // callers write JSON escapes with a doubled backslash; extra must begin with a comma.
  auto label = [](const std::string& name, const std::string& text, int size, const std::string& extra = "") {
    return widget(name, R"({"anchorMin": [0, 0], "anchorMax": [1, 1]})",
                  R"({"type": "Text", "fields": {"text": ")" + text + R"(", "fontSize": )" + std::to_string(size) +
                      extra + "}}");
  };
  ASSERT_TRUE(loadCanvas("[" + label("Plain", "Hello, world  and more", 18) + ", " +
                             label("Lines", "two\\nlines", 22) + ", " +
                             label("Chinese", "\\u4e2d\\u6587 mixed \\u6587\\u5b57", 30, R"(, "font": "CJK")") + ", " +
                             label("Nowhere", "\\ud83d\\ude00 \\ufffd", 16) + ", " + label("Large", "Big", 131) + ", " +
                             label("Spaces", "   ", 20) + ", " +
                             widget("Box", R"({"sizeDelta": [40, 40]})", R"({"type": "Image"})") + "]",
                         R"({"uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1000, 600]})"));
  Renderer* r = engine().system<Renderer>();
  for (const char* language : {"en", "zh"}) {
    Localization::setLanguage(language);
    // The renderer's figures come from the last frame, so one has to run after the language change
    // before they are compared.
    step();
    TriangleTally drawn;
    ui->draw(drawn);
    // A quad is two triangles, so this asks for more than 30 quads; without it two empty counts
    // would agree and pass.
    EXPECT_GT(drawn.triangles, 2 * 30) << language;
    EXPECT_EQ(r->stats().overlayTriangles, drawn.triangles) << language;
  }
  // The language is static state that outlives this engine, so it is put back for later tests.
  Localization::setLanguage("en");
}

}  // namespace
}  // namespace ts
