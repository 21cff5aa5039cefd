// Where the program finds the game's data folder: $TITANSHIFT_DATA, beside an installed
// program, in a build tree, at the configured prefix; and the one line when it finds none.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/files.h"
#include "tests/support/test_engine.h"

namespace ts {
namespace {

namespace fs = std::filesystem;

// A folder counts as game data by holding project.json; its contents do not matter to the lookup,
// so an empty object will do.
void makeDataFolder(const fs::path& dir) {
  fs::create_directories(dir);
  std::ofstream(dir / "project.json") << "{}";
}

TEST(DataRootTest, EachPlaceIsFoundInItsTurn) {
  const fs::path root = test::makeTempDir("dataroot");
  const fs::path prefix = root / "opt" / "game";  // an installed tree anywhere
  // An installed program at <prefix>/bin finds its data at <prefix>/share/titanshift.
  makeDataFolder(prefix / "share" / "titanshift");
  makeDataFolder(root / "src" / "data");           // a build tree: src/build/app/titanshift
  makeDataFolder(root / "configured");
  makeDataFolder(root / "override");
  // Nothing lies near a program placed here, so the lookup has to move on to the later places.
  fs::create_directories(root / "empty");
  // Each row leaves later places valid where it can, so it checks the order as well as the place.
  // In the first row the override, the installed folder and the configured one all exist, and the
  // override must win. In the last, "gone" was never created, which leaves only the source tree.
  struct Case {
    const char* name;
    DataRootPlaces places;
    fs::path expected;
  } cases[] = {
      {"the environment wins", {(root / "override").string(), prefix / "bin" / "titanshift", root / "configured", {}},
       root / "override"},
      {"beside an installed program", {"", prefix / "bin" / "titanshift", root / "configured", {}},
       prefix / "share" / "titanshift"},
      {"a build tree", {"", root / "src" / "build" / "app" / "titanshift", root / "configured", {}}, root / "src" / "data"},
      {"the configured prefix", {"", root / "empty" / "bin" / "titanshift", root / "configured", {}}, root / "configured"},
      {"the source tree last", {"", root / "empty" / "bin" / "titanshift", root / "gone", root / "src" / "data"},
       root / "src" / "data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DataRootLookup found = findDataRoot(c.places);
    // Must hold before the result is dereferenced below.
    ASSERT_TRUE(found.found);
    // Paths compare by their text, so the lookup has to return a normalized one, with no ".." left
    // from climbing out of the program's folder.
    EXPECT_EQ(*found.found, c.expected.lexically_normal());
  }
  fs::remove_all(root);
}

TEST(DataRootTest, NothingFoundIsOneLineNamingEveryPlaceTried) {
  const fs::path root = test::makeTempDir("dataroot_missing");
  fs::create_directories(root / "usr" / "bin");
  // The program file itself is never created: its path alone gives the places to try.
  const DataRootLookup none = findDataRoot({"", root / "usr" / "bin" / "titanshift", root / "prefix" / "share" / "titanshift", {}});
  EXPECT_FALSE(none.found);
  const std::string line = dataRootError(none);
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_NE(line.find((root / "usr" / "share" / "titanshift").string()), std::string::npos) << line;
  EXPECT_NE(line.find((root / "prefix" / "share" / "titanshift").string()), std::string::npos) << line;
  // The variable is named even when it is unset, so the reader learns how to point to a folder.
  EXPECT_NE(line.find("TITANSHIFT_DATA"), std::string::npos) << line;

  // A wrong override is not quietly replaced by another folder.
  makeDataFolder(root / "usr" / "share" / "titanshift");
  const DataRootLookup wrong = findDataRoot({(root / "typo").string(), root / "usr" / "bin" / "titanshift", {}, {}});
  EXPECT_FALSE(wrong.found);
  // Only the override was looked at, although the folder beside the program is valid by now.
  ASSERT_EQ(wrong.looked.size(), 1u);
  EXPECT_NE(dataRootError(wrong).find("TITANSHIFT_DATA names \"" + (root / "typo").string() + "\""), std::string::npos)
      << dataRootError(wrong);
  // A folder without project.json is no data folder.
  fs::create_directories(root / "nofile");
  EXPECT_FALSE(findDataRoot({(root / "nofile").string(), {}, {}, {}}).found);
  fs::remove_all(root);
}

}  // namespace
}  // namespace ts
