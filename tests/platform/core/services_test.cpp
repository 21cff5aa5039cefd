// Settings, files, randomness, the log, application services and the project file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "tests/support/test_engine.h"

namespace ts {
namespace {

// Checks the engine's supporting services: saved settings and atomic file writes, random numbers,
// the log file, URL and language handling, the project file and resource lookup. Most tests use
// the engine and temporary folder of the shared fixture, while the random number test needs
// neither. The settings tests open a second Settings object on the same file to stand for a
// restart, so what they read back must have reached the disk.
class ServicesTest : public test::EngineTest {};

TEST_F(ServicesTest, SettingsKeepTypesAndSurviveARestart) {
  Settings& s = engine().settings();
  s.setInt("Curr1", 3);
  s.setFloat("Volume", 0.25f);
  s.setString("Name", "Blaze");
  EXPECT_EQ(s.getInt("Curr1"), 3);
  // The stored float is not converted: asking for "Volume" as an int gives the caller's default of
  // -1, not 0.
  EXPECT_EQ(s.getInt("Volume", -1), -1) << "a key of another type reads as the default";
  EXPECT_EQ(s.getString("Missing", "dflt"), "dflt");
  s.setInt("Gone", 1);
  s.remove("Gone");
  EXPECT_FALSE(s.has("Gone"));
  ASSERT_TRUE(s.save());
  auto file = s.file();
  // Nothing but the file itself is left in the folder (the temporary was renamed).
  int entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(file.parent_path())) ++entries;
  EXPECT_EQ(entries, 1);
  Settings again(file);
  EXPECT_EQ(again.getInt("Curr1"), 3);
  EXPECT_FLOAT_EQ(again.getFloat("Volume"), 0.25f);
  EXPECT_EQ(again.getString("Name"), "Blaze");
}

TEST_F(ServicesTest, DamagedSettingsAreMovedAsideNotLost) {
  // Nesting far past what any settings file holds must be refused, not followed down the
  // stack (a later save would write it out again).
  std::string deep;
  // Each level adds ten characters and one closing brace, so the text is 1,100,001 characters long
  // and 100000 objects deep.
  for (int i = 0; i < 100000; ++i) deep += "{\"Curr1\": ";
  deep += "3" + std::string(100000, '}');
  struct Case {
    const char* what;
    std::string text;
    const char* reason;
  } cases[] = {
      {"cut short", "{\"Curr1\": 3,", "not valid JSON"},
      {"not an object", "[3]", "not an object"},
      {"deep objects", deep, "nested deeper than"},
  };
  auto file = tmp / "damaged.json";
  // All cases share one path, so from the second round on a .corrupt file from the round before
  // already exists and has to be replaced by the new one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log->clear();
    std::ofstream(file) << c.text;
    Settings s(file);
    EXPECT_FALSE(s.has("Curr1"));
    EXPECT_EQ(s.getInt("Curr1", 7), 7) << "defaults";
    // Compared inside EXPECT_TRUE so that a failure does not print the whole text, which is over a
    // million characters in the deep case.
    EXPECT_TRUE(readFile(tmp / "damaged.json.corrupt") == c.text) << "kept whole for a look";
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(log->hasWarning("damaged.json.corrupt")) << log->dump();
    EXPECT_TRUE(log->hasWarning(c.reason));
    // After the damaged file is moved away, the same object must still accept values and save them
    // to the original path.
    s.setInt("Curr1", 1);
    EXPECT_TRUE(s.save());
    EXPECT_EQ(Settings(file).getInt("Curr1"), 1);
  }
}

TEST_F(ServicesTest, LeftoversOfInterruptedWritesAreClearedAtTheNextStart) {
  const auto dir = tmp / "prefs";
  auto file = dir / "settings.json";
  // The prefs folder has not been created at this point, so the write has to create it. The
  // streams below rely on that.
  ASSERT_TRUE(writeFileAtomic(file, "{\"Curr1\": 3}"));
  // What a write killed before its rename leaves, and names that only look alike.
  for (const char* name : {"settings.json.tmp4242", "settings.json.tmp", "settings.json.corrupt", "settings.jsonx.tmp1",
                           "other.json.tmp1"})
    std::ofstream(dir / name) << "{\"Cur";
  // Opening the settings does the clearing. Of the six files, settings.json.tmp4242 and
  // settings.json.tmp go. The .corrupt copy stays, and so do the temporaries that belong to
  // other.json and settings.jsonx.
  Settings s(file);
  EXPECT_EQ(s.getInt("Curr1"), 3);
  std::vector<std::string> left;
  for (auto& e : std::filesystem::directory_iterator(dir)) left.push_back(e.path().filename().string());
  // A directory iterator gives no fixed order, so the names are sorted before they are compared.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"other.json.tmp1", "settings.json", "settings.json.corrupt", "settings.jsonx.tmp1"}));
  EXPECT_TRUE(log->hasInfo("settings.json.tmp4242")) << log->dump();
}

TEST_F(ServicesTest, WholeFilesAreReadWithOrWithoutASize) {
  // A file of known size, bytes included; a file the system gives no size for (/proc); none.
  const std::string text(100000, 'x');
  ASSERT_TRUE(writeFileAtomic(tmp / "big.txt", text));
  EXPECT_EQ(*readFile(tmp / "big.txt"), text);
  EXPECT_EQ(readFileBytes(tmp / "big.txt")->size(), text.size());
  const auto status = readFile("/proc/self/status");
  ASSERT_TRUE(status);
  EXPECT_NE(status->find("VmRSS"), std::string::npos);
  EXPECT_FALSE(readFile(tmp / "missing.txt"));
}

TEST_F(ServicesTest, AtomicWriteReplacesWholeFilesAndReportsFailure) {
  auto file = tmp / "save.txt";
  ASSERT_TRUE(writeFileAtomic(file, "first"));
  ASSERT_TRUE(writeFileAtomic(file, "second, longer"));
  EXPECT_EQ(*readFile(file), "second, longer");
  std::string err;
  // A folder in the way cannot be replaced: the write fails and says why.
  std::filesystem::create_directories(tmp / "dir");
  EXPECT_FALSE(writeFileAtomic(tmp / "dir", "x", &err));
  EXPECT_FALSE(err.empty());
  EXPECT_TRUE(std::filesystem::is_directory(tmp / "dir"));
}

TEST_F(ServicesTest, AtomicWritesNeverOpenANameAlreadyThere) {
  // What a killed run whose process id comes round again may leave under a fixed temporary
  // name ("<name>.tmp<pid>"): a folder in the way, or a second name for another file, which
  // a write through it would change.
  const std::string suffix = ".tmp" + std::to_string(::getpid());
  auto other = tmp / "other.txt";
  std::ofstream(other) << "someone else's";
  std::filesystem::create_directories(tmp / ("folder.txt" + suffix));
  ASSERT_EQ(::link(other.c_str(), (tmp / ("hardlink.txt" + suffix)).c_str()), 0);
  std::filesystem::create_symlink(other, tmp / ("symlink.txt" + suffix));
  for (const char* name : {"folder.txt", "hardlink.txt", "symlink.txt"}) {
    SCOPED_TRACE(name);
    for (int i = 0; i < 2; ++i) {
      std::string err;
      ASSERT_TRUE(writeFileAtomic(tmp / name, "save " + std::to_string(i), &err)) << err;
      EXPECT_EQ(*readFile(tmp / name), "save " + std::to_string(i));
    }
    EXPECT_EQ(*readFile(other), "someone else's");
  }
  // Every write took a name of its own and left none behind: only the planted ones are there.
  int temporaries = 0;
  for (auto& e : std::filesystem::directory_iterator(tmp))
    temporaries += e.path().filename().string().find(".tmp") != std::string::npos;
  EXPECT_EQ(temporaries, 3);
}

TEST(RandomTest, SeededSequencesRepeatAndRangesHold) {
  // a and b share a seed and must agree on every draw. c has another seed and only has to differ
  // once in 100 draws, since single values may match by chance.
  Random a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    int x = a.range(0, 10);
    EXPECT_EQ(x, b.range(0, 10));
    if (x != c.range(0, 10)) differs = true;
    EXPECT_GE(x, 0);
    EXPECT_LT(x, 10);
  }
  EXPECT_TRUE(differs);
  bool sawLow = false, sawHigh = false;
  for (int i = 0; i < 2000; ++i) {
    // Whole-number ranges leave out the upper end, so range(3, 5) gives 3 or 4. The float range
    // below may return its upper end.
    int v = a.range(3, 5);
    sawLow |= v == 3;
    sawHigh |= v == 4;
    EXPECT_NE(v, 5);
    float f = a.range(-2.0f, 2.0f);
    EXPECT_GE(f, -2.0f);
    EXPECT_LE(f, 2.0f);
    // The small allowance covers rounding when the length of a point on the rim is computed.
    EXPECT_LE(glm::length(a.insideUnitCircle()), 1.0f + 1e-6f);
  }
  EXPECT_TRUE(sawLow && sawHigh);
  EXPECT_EQ(a.range(5, 5), 5) << "an empty range gives its minimum";
}

TEST_F(ServicesTest, LogFileLinesCarryTheirLevelLetter) {
  auto file = tmp / "log.txt";
  {
    // The inner block ends the sink's life, which closes the file before it is read. The log is
    // given a pointer to the sink, so the sink must be removed before the block ends.
    FileLogSink sink(file.string());
    ASSERT_TRUE(sink.ok());
    Log::addSink(&sink);
    Log::info("hello ", 3);
    Log::warn("careful");
    Log::error("broken");
    Log::removeSink(&sink);
  }
  EXPECT_EQ(*readFile(file), "I hello 3\nW careful\nE broken\n");
}

TEST_F(ServicesTest, OpenUrlRefusesOtherSchemesAndLanguageHasAnOverride) {
  Application& app = engine().application();
  EXPECT_TRUE(app.openURL("https://example.invalid/app?id=1"));
  EXPECT_FALSE(app.openURL("file:///etc/passwd"));
  EXPECT_FALSE(app.openURL("--help"));
  // Only the accepted address is recorded; the two refused ones leave no entry.
  EXPECT_EQ(app.openedUrls().size(), 1u);
  EXPECT_TRUE(log->hasWarning("open URL refused"));
  app.setLanguageOverride("ChineseSimplified");
  EXPECT_EQ(app.systemLanguage(), "ChineseSimplified");
  // The locale is mapped from its text alone, so the override set above does not matter here. "C"
  // names no language and falls back to English.
  EXPECT_EQ(languageFromLocale("zh_CN.UTF-8"), "ChineseSimplified");
  EXPECT_EQ(languageFromLocale("en_GB.UTF-8"), "English");
  EXPECT_EQ(languageFromLocale("C"), "English");
  EXPECT_FALSE(app.isAndroid());
}

TEST_F(ServicesTest, ProjectFileGivesScenesTagsLayersAndTime) {
  const Project& p = engine().project();
  EXPECT_EQ(p.sceneIndex("Menus"), 0);
  EXPECT_EQ(p.sceneIndex("GamePlay"), 1);
  EXPECT_EQ(p.sceneIndex("Nowhere"), -1);
  EXPECT_TRUE(p.hasTag("GameController"));
  EXPECT_EQ(p.layerName(10), "Player");
  EXPECT_EQ(p.layerByName("Enemy"), 9);
  EXPECT_FLOAT_EQ(engine().time().fixedDeltaTime(), 0.02f);
  // Two faults in one file: a text where a list belongs and a negative step. Both must be
  // reported, so loading cannot stop at the first.
  std::ofstream(tmp / "p.json") << R"({"scenes": "Menus", "time": {"fixedStep": -1}})";
  Project bad;
  EXPECT_FALSE(bad.load(tmp / "p.json"));
  EXPECT_TRUE(log->hasError("field \"scenes\""));
  EXPECT_TRUE(log->hasError("field \"time.fixedStep\""));
}

TEST_F(ServicesTest, ResourcesResolveInsideTheDataFolderOnly) {
  Resources& r = engine().resources();
  // A path that climbs out with ".." and an absolute path both give an empty result.
  EXPECT_FALSE(r.resolve("../project", {".json"}).has_value());
  EXPECT_FALSE(r.resolve("/etc/passwd", {}).has_value());
  // A missing template gives null and an error line, so callers have to check the pointer.
  EXPECT_EQ(r.loadTemplate("NoSuchTemplate"), nullptr);
  EXPECT_TRUE(log->hasError("template resource \"NoSuchTemplate\" not found"));
}

}  // namespace
}  // namespace ts
