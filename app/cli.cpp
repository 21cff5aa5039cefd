/*
 * Turns the argument list into a LaunchOptions in one pass from left to right, and holds the help
 * text. Options are matched by exact spelling; one that takes a value gets it through the value
 * lambda, which also moves the loop index past it. The first bad option or value stops the pass:
 * error gets a message and nullopt comes back, so half-filled options are not returned. The one
 * rule that involves two options is checked after the loop.
 */
#include "app/cli.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ts {

// Matched by exact, case-sensitive comparison. The same names are written out in the help text and
// in the --channel error message, so a change to this list has to be made there too.
const std::vector<std::string> kChannels = {"NONE", "OPPO", "VIVO", "XIAOMI", "HUAWEI", "TOPON", "P_233", "P_4399"};

std::string helpText() {
  return R"(titanshift - transforming robot heroes in a city

Usage: titanshift [options]

Without options the game opens its window (a display is needed) and starts the "Menus"
scene.

Options:
  --headless           run with no window and no sound device, at a fixed frame time
  --scene NAME         start this scene (a name from data/scenes, or a path to a scene file)
  --level N            preset the level number (1-based) for the scene
  --hero N             preset the hero number (1-based) for the scene
  --frames N           stop after N frames
  --seconds T          stop after T seconds of run time
  --dt T               headless frame time in seconds (default 0.016667)
  --input FILE         replay a timed input script (JSON Lines)
  --record FILE        write the input events of this run as a script
  --log FILE           write every log line to FILE ("I text", "W text", "E text")
  --data-dir DIR       persistent data directory (save file, settings)
  --seed N             seed of all game randomness (default 1)
  --channel NAME       ad channel: NONE, OPPO, VIVO, XIAOMI, HUAWEI, TOPON, P_233, P_4399
                       (default: the build's ad settings, NONE as shipped)
  --ad-sdk none|sim    no native ad SDK, or the built-in simulated one
  --language NAME      system language the game sees (English, ChineseSimplified, ...)
  --screenshot FILE    write a PNG of the last frame
  --dev                show the developer panel in levels (objective done, lose, timer)
  --bench              print frame-cost figures at the end (and the time from the
                       process's start to the end of the first frame)
  --hash               print the state hash at the end, "HASH <16 hex digits>": a hash
                       over every object's pose, every component's fields, the clocks,
                       the randomness and the game's progress; the same seed and input
                       script give the same hash
  --bot                the playing bot plays the level (with --scene GamePlay --level N);
                       the run ends a few seconds after the level does, with a report
                       line "BOT level=N result=won|lost ...", exit code 0 when it won
                       and 3 when it lost or --seconds ran out first
  --monkey SEED        random but valid input from this seed: virtual buttons, axes, keys,
                       drags and clicks on the buttons on screen, through menus and levels
                       (never the exit button nor the developer corner); tools/soak runs it
  --help               show this text

Input scripts are checked whole before the run: unknown axis, button or key names are
exit code 2. A click on an object path that is not there when it comes due stops the
run with exit code 1.

Exit codes: 0 done, 1 the game failed (a scene did not load, the window could not open,
a script event could not be delivered), 2 bad options or input script, 3 the bot
did not win (--bot).
)";
}

namespace {
// from_chars skips no blanks and takes no leading plus, and the check on p demands that the whole
// text was used: "12" passes, "12x" stops at the x and fails. A number too large for T fails
// through ec.
template <class T>
bool parseNumber(const std::string& s, T& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}
// stod throws when there is no number or it is out of range, which the catch turns into false. It
// accepts "inf" and "nan", hence isfinite; "1.5s" fails because only 3 of its 4 characters were
// used.
bool parseDouble(const std::string& s, double& out) {
  try {
    size_t used = 0;
    out = std::stod(s, &used);
    return used == s.size() && std::isfinite(out);
  } catch (...) {
    return false;
  }
}
}  // namespace

// args must come without the program's name, since index 0 is already read as an option. error is
// written only on failure, and an option given twice keeps its last value.
std::optional<LaunchOptions> parseCommandLine(const std::vector<std::string>& args, std::string& error) {
  LaunchOptions o;
  auto value = [&](size_t& i, const std::string& opt) -> std::optional<std::string> {
    if (i + 1 >= args.size()) {
      error = "option " + opt + " needs a value";
      return std::nullopt;
    }
    // i is the loop's own index: with "--level" at 0 this returns args[1] and leaves i at 1, so
    // the loop goes on at 2.
    return args[++i];
  };
  for (size_t i = 0; i < args.size(); ++i) {
    // Bound before value() moves i, so a still names the option in the messages below.
    const std::string& a = args[i];
    if (a == "--headless") o.headless = true;
    else if (a == "--bench") o.bench = true;
    else if (a == "--dev") o.dev = true;
    else if (a == "--bot") o.bot = true;
    else if (a == "--hash") o.hash = true;
    else if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--scene" || a == "--input" || a == "--record" || a == "--log" || a == "--data-dir" ||
             a == "--screenshot" || a == "--language") {
      auto v = value(i, a);
      if (!v) return std::nullopt;
      // These fields are empty by default, so an empty value would look the same as an option left
      // out.
      if (v->empty()) {
        error = "option " + a + " needs a non-empty value";
        return std::nullopt;
      }
      if (a == "--scene") o.scene = *v;
      else if (a == "--input") o.input = *v;
      else if (a == "--record") o.record = *v;
      else if (a == "--log") o.log = *v;
      else if (a == "--data-dir") o.dataDir = *v;
      else if (a == "--screenshot") o.screenshot = *v;
      else o.language = *v;
    } else if (a == "--level" || a == "--hero") {
      auto v = value(i, a);
      if (!v) return std::nullopt;
      int n = 0;
      if (!parseNumber(*v, n) || n < 1) {
        error = "option " + a + " takes a whole number from 1 up, not \"" + *v + "\"";
        return std::nullopt;
      }
      (a == "--level" ? o.level : o.hero) = n;
    } else if (a == "--frames") {
      auto v = value(i, a);
      if (!v) return std::nullopt;
      int64_t n = 0;
      if (!parseNumber(*v, n) || n < 1) {
        error = "option --frames takes a whole number from 1 up, not \"" + *v + "\"";
        return std::nullopt;
      }
      o.frames = n;
    } else if (a == "--seconds" || a == "--dt") {
      auto v = value(i, a);
      if (!v) return std::nullopt;
      double d = 0;
      // The upper bound holds for --dt alone: 1.5 is refused there but accepted for --seconds.
      if (!parseDouble(*v, d) || d <= 0 || (a == "--dt" && d > 1.0)) {
        error = "option " + a + " takes a number of seconds above 0" + (a == "--dt" ? " and at most 1" : "") +
                ", not \"" + *v + "\"";
        return std::nullopt;
      }
      if (a == "--seconds") o.seconds = d;
      else o.dt = static_cast<float>(d);
    } else if (a == "--seed" || a == "--monkey") {
      auto v = value(i, a);
      if (!v) return std::nullopt;
      // Being unsigned, n makes from_chars refuse "-1" instead of wrapping it. For --monkey,
      // emplace() below fills the optional, so seed 0 still counts as given.
      uint64_t n = 0;
      if (!parseNumber(*v, n)) {
        error = "option " + a + " takes a whole number from 0 up, not \"" + *v + "\"";
        return std::nullopt;
      }
      (a == "--seed" ? o.seed : o.monkey.emplace()) = n;
    } else if (a == "--channel") {
      auto v = value(i, a);
      if (!v) return std::nullopt;
      if (std::find(kChannels.begin(), kChannels.end(), *v) == kChannels.end()) {
        error = "option --channel takes one of NONE, OPPO, VIVO, XIAOMI, HUAWEI, TOPON, P_233, P_4399, not \"" + *v + "\"";
        return std::nullopt;
      }
      o.channel = *v;
    } else if (a == "--ad-sdk") {
      auto v = value(i, a);
      if (!v) return std::nullopt;
      if (*v != "none" && *v != "sim") {
        error = "option --ad-sdk takes none or sim, not \"" + *v + "\"";
        return std::nullopt;
      }
      o.adSdk = *v;
    } else {
      // Stray words land here too, since there are no positional arguments.
      error = "unknown option \"" + a + "\" (titanshift --help lists the options)";
      return std::nullopt;
    }
  }
  // Checked after the loop so that the order of the two does not matter.
  if (o.frames && o.seconds) {
    error = "give --frames or --seconds, not both";
    return std::nullopt;
  }
  // help is only a flag at this point: the other arguments are still checked, so "--help --level
  // 0" is an error.
  return o;
}

}  // namespace ts
