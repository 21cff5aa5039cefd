// The committed widget sprites are exactly what tools/ui_art.py writes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "tests/support/test_engine.h"

namespace ts::test {
namespace {

// Runs the sprite generator into a temporary directory and compares each listed sprite byte for
// byte with the committed one. A file that can't be opened reads as empty, so the fresh bytes are
// checked for emptiness first.
std::string bytesOf(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(UiArt, CommittedSpritesMatchTheGenerator) {
  std::filesystem::path root = std::filesystem::path(TS_SOURCE_DATA_DIR).parent_path();
  auto out = makeTempDir("ui_art");
  std::string cmd = "python3 \"" + (root / "tools" / "ui_art.py").string() + "\" \"" + out.string() + "\"";
  // Tried on its own so that a missing interpreter skips the test, while a failing script still
  // fails it.
  if (std::system("python3 -c pass") != 0) GTEST_SKIP() << "no python3";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  for (const char* name : {"panel_rounded.png", "button_rounded.png", "disc.png", "focus_ring.png"}) {
    std::string fresh = bytesOf(out / name);
    EXPECT_FALSE(fresh.empty()) << name;
    EXPECT_EQ(fresh, bytesOf(root / "data" / "resources" / "ui" / name)) << name << ": run tools/ui_art.py";
  }
  std::filesystem::remove_all(out);
}

}  // namespace
}  // namespace ts::test
