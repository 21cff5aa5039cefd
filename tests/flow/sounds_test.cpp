// The gameplay sounds are generated: the committed files must be what the generator makes,
// and they must load as clips.

#include <sys/wait.h>

#include <cstdlib>

#include "tests/flow/flow_fixture.h"

namespace ts::test {
namespace {

// Regenerates the sound effects with the Python script into a temporary directory, compares them
// byte for byte with the committed files, and loads the committed clips to check their lengths.
// runGenerator reports three outcomes: no python3, success, or a failure with its text. The ok
// flag is false in the first case too, so callers must look at pythonMissing before ok, and then
// skip instead of failing.
struct GeneratorRun {
  bool pythonMissing = false;
  bool ok = false;
  std::string failure;  // exit status and everything the generator printed
};

// Runs a generator script with python3, writing into `out`.
GeneratorRun runGenerator(const fs::path& script, const fs::path& out, const fs::path& outputFile) {
  GeneratorRun run;
  if (std::system("command -v python3 > /dev/null 2>&1") != 0) {
    run.pythonMissing = true;
    return run;
  }
  // The quotes keep paths with spaces in one piece. Standard error is redirected after standard
  // output, so both end up in outputFile.
  const std::string cmd =
      "python3 \"" + script.string() + "\" \"" + out.string() + "\" > \"" + outputFile.string() + "\" 2>&1";
  const int status = std::system(cmd.c_str());
  // std::system returns a wait status, not an exit code; on POSIX it is zero only for a normal
  // exit with code 0.
  run.ok = status == 0;
  if (!run.ok) {
    // -1 must be tested first: it means no process was started, so the W macros do not apply to
    // it.
    const std::string how = status == -1             ? "could not be started"
                            : WIFEXITED(status)      ? "exited with status " + std::to_string(WEXITSTATUS(status))
                            : WIFSIGNALED(status)    ? "was killed by signal " + std::to_string(WTERMSIG(status))
                                                     : "failed";
    // If the output file cannot be read, the message still says how the run ended.
    run.failure = script.filename().string() + " " + how + ":\n" + readFile(outputFile).value_or("");
  }
  return run;
}

class SoundsTest : public FlowTest {
 protected:
  // The data directory lies directly under the repository root, so its parent leads to tools as
  // well.
  const fs::path repo = fs::path(TS_SOURCE_DATA_DIR).parent_path();
};

TEST_F(SoundsTest, CommittedSoundsMatchTheGeneratorAndLoad) {
  const fs::path out = tmp / "sfx";
  const GeneratorRun run = runGenerator(repo / "tools" / "make_sfx.py", out, tmp / "make_sfx.out");
  if (run.pythonMissing) GTEST_SKIP() << "python3 is not available to run the generator";
  ASSERT_TRUE(run.ok) << run.failure;
  // Jingles and changes run their length; the combat sounds are short and punchy (the
  // blast, an enemy beaming in and the whirlwinds excepted), so that blows and shots in quick
  // succession do not smear into each other (the giant's heavy stomps ring a little longer).
  // The tornado's roar loops: long enough that the repeat is not heard.
  const struct {
    const char* name;
    float shortest, longest;  // seconds
  } sounds[] = {
      {"level_complete", 0.5f, 3.0f}, {"level_failed", 0.5f, 3.0f}, {"countdown_tick", 0.5f, 1.01f},
      {"change_ranger", 0.5f, 3.0f},  {"change_bulwark", 0.5f, 3.0f}, {"change_sabre", 0.5f, 3.0f},
      {"change_volt", 0.5f, 3.0f},    {"change_giant", 0.5f, 3.0f},   {"hit_punch", 0.05f, 0.5f},
      {"hit_kick", 0.05f, 0.5f},      {"hit_sword", 0.05f, 0.6f},     {"gun_shot", 0.05f, 0.5f},
      {"swing", 0.05f, 0.4f},         {"enemy_hit", 0.05f, 0.5f},     {"enemy_dead", 0.3f, 1.2f},
      {"special_blast", 0.8f, 2.5f},  {"footstep_l", 0.03f, 0.25f},   {"footstep_r", 0.03f, 0.25f},
      {"pickup_health", 0.1f, 0.8f},  {"rifle_shot", 0.05f, 0.5f},    {"heavy_shot", 0.05f, 0.6f},
      {"bullet_hit", 0.05f, 0.4f},    {"gun_fire", 0.05f, 0.4f},      {"enemy_spawn", 0.5f, 1.5f},
      {"tornado_throw", 0.5f, 1.5f},  {"tornado_loop", 3.0f, 6.0f},   {"type_click", 0.01f, 0.04f},
      {"footstep_giant_l", 0.2f, 0.6f}, {"footstep_giant_r", 0.2f, 0.6f}, {"hero_swap", 0.3f, 0.8f},
      {"coin_reward", 0.3f, 1.0f},
  };
  for (const auto& [name, shortest, longest] : sounds) {
    SCOPED_TRACE(name);
    const std::string file = std::string(name) + ".wav";
    auto made = readFile(out / file);
    auto committed = readFile(repo / "data" / "resources" / "sfx" / file);
    ASSERT_TRUE(made && committed);
    EXPECT_TRUE(*made == *committed) << "run tools/make_sfx.py and commit its output";
    auto clip = engine().resources().load<AudioClip>(std::string("sfx/") + name);
    ASSERT_TRUE(clip);
    EXPECT_GE(clip->length(), shortest);
    EXPECT_LE(clip->length(), longest);
  }
}

TEST_F(SoundsTest, ABrokenGeneratorIsReportedWithItsOwnError) {
  const fs::path broken = tmp / "broken_sfx.py";
  // Python prints a string given to SystemExit on standard error and exits with status 1, so
  // finding that text in the failure shows that standard error is captured too.
  std::ofstream(broken) << "import sys\nprint('writing sounds')\nraise SystemExit('the note table is empty')\n";
  const GeneratorRun run = runGenerator(broken, tmp / "sfx", tmp / "broken.out");
  if (run.pythonMissing) GTEST_SKIP() << "python3 is not available to run the generator";
  EXPECT_FALSE(run.ok);
  EXPECT_NE(run.failure.find("broken_sfx.py exited with status 1"), std::string::npos) << run.failure;
  EXPECT_NE(run.failure.find("the note table is empty"), std::string::npos) << run.failure;
}

}  // namespace
}  // namespace ts::test
