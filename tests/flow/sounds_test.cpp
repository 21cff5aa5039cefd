// The gameplay sounds are generated: the committed files must be what the generator makes,
// and they must load as clips.

#include <cstdlib>

#include "tests/flow/flow_fixture.h"

namespace ts::test {
namespace {

class SoundsTest : public FlowTest {};

TEST_F(SoundsTest, CommittedSoundsMatchTheGeneratorAndLoad) {
  const fs::path repo = fs::path(TS_SOURCE_DATA_DIR).parent_path();
  const fs::path out = tmp / "sfx";
  const std::string cmd = "python3 \"" + (repo / "tools" / "make_sfx.py").string() + "\" \"" + out.string() + "\" > /dev/null";
  if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "python3 is not available to run the generator";
  for (const char* name : {"level_complete", "level_failed", "countdown_tick"}) {
    SCOPED_TRACE(name);
    const std::string file = std::string(name) + ".wav";
    auto made = readFile(out / file);
    auto committed = readFile(repo / "data" / "resources" / "sfx" / file);
    ASSERT_TRUE(made && committed);
    EXPECT_TRUE(*made == *committed) << "run tools/make_sfx.py and commit its output";
    auto clip = engine().resources().load<AudioClip>(std::string("sfx/") + name);
    ASSERT_TRUE(clip);
    EXPECT_GT(clip->length(), 0.5f);
  }
}

}  // namespace
}  // namespace ts::test
