// Labels in the player's language: the zh table of the game's data folder, labels that
// follow a change of language at once, texts left as written, and damaged tables.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/core/localization.h"
#include "platform/render/texture.h"
#include "platform/ui/cpu_draw2d.h"
#include "tests/platform/ui/ui_fixture.h"

namespace ts::test {
namespace {

// Loads one label, switches the language through the static Localization calls and checks the
// outcome both as strings and as lit pixels. The language and the table belong to no fixture
// object, so they outlive a test and TearDown puts both back. Tests that need a table of their own
// write a zh.json under the temporary folder first and then switch to zh.
class Lang : public UiTest {
 protected:
  void TearDown() override {
    Localization::setLanguage("en");
    // Done before the base teardown, because it still asks the engine for its resources.
    Localization::useResources(engine().resources());
    UiTest::TearDown();
  }
  // One label, 600 x 80 in the middle, white on black, given its Text fields.
  void label(const std::string& fields) {
    // `fields` is JSON text spliced in as it stands. A failed ASSERT only leaves this helper, so
    // the calling test runs on.
    ASSERT_TRUE(loadCanvas("[" + widget("L", R"({"sizeDelta": [600, 80]})", R"({"type": "Text", "fields": )" + fields + "}") + "]"));
    step();
  }
  // Width in pixels of what the screen shows lit (the drawn glyphs).
  int inkWidth() {
    CpuDraw2D d(1280, 720);
    ui->draw(d);
    // The file name holds only the language, so a later call in the same language overwrites the
    // earlier picture.
    if (const char* dir = std::getenv("UI_TEST_SCREENSHOT")) writePng(std::string(dir) + "/lang_" + Localization::language() + ".png", d.width(), d.height(), d.pixels());
    // Both ends start outside the screen, so the first lit pixel sets both. With nothing lit the
    // result is -1 - 1280 + 1 = -1280, which fails any lower bound.
    int lo = d.width(), hi = -1;
    for (int y = 0; y < d.height(); ++y)
      for (int x = 0; x < d.width(); ++x)
        if (d.pixel(x, y).r > 0.5f) {
          lo = std::min(lo, x);
          hi = std::max(hi, x);
        }
    // Both end columns count: lit from 600 to 619 gives 20. Gaps between glyphs are included.
    return hi - lo + 1;
  }
  // A data folder whose zh table is `content`.
  void useTable(const std::string& content) {
    dataRoot = tmp / "data";
    std::filesystem::create_directories(dataRoot / "resources" / "lang");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // resources are pointed at it. A second call replaces the content.
    std::ofstream(dataRoot / "resources" / "lang" / "zh.json") << content;
    Localization::useResources(Resources(dataRoot));
  }
  // Set by useTable; kept so that a test can name or delete the table file.
  std::filesystem::path dataRoot;
};

TEST_F(Lang, SwitchingTheLanguageRelaysEveryLabelAtOnce) {
  label(R"({"text": "Resume", "fontSize": 40, "alignment": "MiddleCenter"})");
  Text* t = get<Text>("Canvas/L");
  const int english = inkWidth();
  // No frame is stepped between the switch and the checks, so a label that only caught up on the
  // next step would fail here.
  ASSERT_TRUE(Localization::setLanguage("zh"));
  EXPECT_EQ(t->text, "Resume") << "the label's own text is kept";
  EXPECT_EQ(t->shownText(), "继续");
  const int chinese = inkWidth();
  EXPECT_GT(chinese, 40);
  EXPECT_LT(chinese, english - 20) << "two Chinese glyphs are drawn, not the English layout";
  EXPECT_LT(t->preferredSize().x, 100.0f);
  ASSERT_TRUE(Localization::setLanguage("en"));
  EXPECT_EQ(inkWidth(), english);
}

TEST_F(Lang, TextsWithoutAnEntryOrMarkedAsWrittenStayAsTheyAre) {
  ASSERT_TRUE(Localization::setLanguage("zh"));
  EXPECT_GT(Localization::entryCount(), 20u);
  EXPECT_EQ(Localization::tr("Main menu"), "主菜单");
  const std::pair<const char*, const char*> cases[] = {
      {R"({"text": "Robo Ranger 3000"})", "Robo Ranger 3000"},  // no entry
      {R"({"text": "12:05"})", "12:05"},
      {R"({"text": "Resume", "localize": false})", "Resume"},   // to be shown word for word
      {R"({"text": "金币不足"})", "金币不足"},
  };
  // The language stays zh while each pass loads a new canvas.
  for (const auto& [fields, shown] : cases) {
    SCOPED_TRACE(fields);
    label(fields);
    EXPECT_EQ(get<Text>("Canvas/L")->shownText(), shown);
  }
  EXPECT_FALSE(Localization::setLanguage("fr"));
  EXPECT_TRUE(log->hasWarning("unknown language \"fr\"")) << log->dump();
  EXPECT_EQ(Localization::language(), "zh");
}

TEST_F(Lang, ComposedTextsTranslateTheirPattern) {
  useTable(R"({"{0} left": "还剩 {0} 个", "Coins: {0}": "金币：{0}"})");
  ASSERT_TRUE(Localization::setLanguage("zh"));
  // The pattern is looked up with its placeholder still in it, and "3" is put into the translation
  // afterwards.
  EXPECT_EQ(Localization::format("{0} left", {"3"}), "还剩 3 个");
  EXPECT_EQ(Localization::format("{1} of {0}", {"5", "2"}), "2 of 5") << "no entry: the English pattern";
  // The doubled opening brace comes out as one and starts no placeholder. {7} has no argument to
  // take and stays as written.
  EXPECT_EQ(Localization::format("{{0}} is {0}, {7} missing", {"x"}), "{0}} is x, {7} missing");
}

TEST_F(Lang, ADamagedTableIsAWarningNamingItAndEnglishStays) {
  const std::pair<const char*, const char*> cases[] = {
      {"{\"Resume\": \"继续\",", "is damaged"},
      {"[\"Resume\"]", "must be an object"},
  };
  for (const auto& [content, warning] : cases) {
    SCOPED_TRACE(content);
    // Both passes use the same file path, so a warning left from the first would satisfy the file
    // name check of the second.
    log->clear();
    useTable(content);
    // The switch succeeds even with a table that cannot be used; only the lookups fall back to the
    // English text.
    ASSERT_TRUE(Localization::setLanguage("zh"));
    EXPECT_TRUE(log->hasWarning(warning)) << log->dump();
    EXPECT_TRUE(log->hasWarning((dataRoot / "resources" / "lang" / "zh.json").string())) << "names the file";
    EXPECT_EQ(Localization::tr("Resume"), "Resume");
    Localization::setLanguage("en");
  }
  // One bad entry leaves the others working.
  useTable(R"({"Resume": "继续", "Retry": 7, "Close": ""})");
  ASSERT_TRUE(Localization::setLanguage("zh"));
  EXPECT_EQ(Localization::tr("Resume"), "继续");
  EXPECT_EQ(Localization::tr("Retry"), "Retry");
  EXPECT_EQ(Localization::tr("Close"), "Close") << "a blank translation would blank the label";
  EXPECT_TRUE(log->hasWarning("entry \"Retry\" must be a non-empty text")) << log->dump();
  // No table at all.
  Localization::setLanguage("en");
  // Neither folder has a zh table now: this one is deleted, and the test puts nothing in "other".
  std::filesystem::remove(dataRoot / "resources" / "lang" / "zh.json");
  Localization::useResources(Resources(tmp / "other"));
  ASSERT_TRUE(Localization::setLanguage("zh"));
  EXPECT_TRUE(log->hasWarning("no table")) << log->dump();
  EXPECT_EQ(Localization::tr("Resume"), "Resume");
}

}  // namespace
}  // namespace ts::test
