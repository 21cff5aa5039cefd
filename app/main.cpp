// titanshift: transforming robot heroes in a city.

#include <cstdio>
#include <malloc.h>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/desktop.h"
#include "app/input_script.h"
#include "app/loop.h"
#include "app/monkey.h"
#include "app/presentation.h"
#include "app/register_all.h"
#include "ads/ads.h"
#include "bot/bot.h"
#include "flow/game_settings.h"
#include "platform/anim/anim.h"
#include "platform/core/core.h"
#include "platform/interop/interop.h"
#include "platform/nav/nav.h"
#include "platform/physics/physics.h"

using namespace ts;

namespace {

// A start-up error: one console line, and the same line in the log file when there is one.
void startError(const std::string& text) {
  std::fprintf(stderr, "titanshift: %s\n", text.c_str());
  const bool console = Log::console();
  Log::setConsole(false);
  Log::error(text);
  Log::setConsole(console);
}

std::string windowError(const std::string& why) {
  return "cannot open the game window: " + why + " (run with --headless to play without a window)";
}

}  // namespace

int main(int argc, char** argv) {
  // The start reads and frees many large buffers (model files, their decoded arrays, JSON
  // texts). Kept in the heap rather than mapped and unmapped one by one, their pages are
  // faulted in once and used again by the next file.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
  mallopt(M_TOP_PAD, 16 << 20);
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto parsed = parseCommandLine(args, error);
  if (!parsed) {
    std::fprintf(stderr, "titanshift: %s\n", error.c_str());
    return 2;
  }
  LaunchOptions o = *parsed;
  if (o.help) {
    std::fputs(helpText().c_str(), stdout);
    return 0;
  }

  std::unique_ptr<FileLogSink> fileLog;
  if (!o.log.empty()) {
    fileLog = std::make_unique<FileLogSink>(o.log);
    if (!fileLog->ok()) {
      std::fprintf(stderr, "titanshift: cannot write the log file \"%s\"\n", o.log.c_str());
      return 2;
    }
    Log::addSink(fileLog.get());
  }

  // The game's data folder: $TITANSHIFT_DATA, beside the program, or where it was installed.
  const DataRootLookup data = findDataRoot(dataRootPlaces());
  if (!data.found) {
    startError(dataRootError(data));
    return 1;
  }

  // The input script is read and its lines checked before anything starts.
  std::vector<ScriptEvent> script;
  if (!o.input.empty()) {
    std::error_code ec;
    auto text = std::filesystem::is_directory(o.input, ec) ? std::nullopt : readFile(o.input);
    if (!text) {
      startError("cannot read the input script \"" + o.input + "\"" +
                 (std::filesystem::is_directory(o.input, ec) ? ": it is a folder" : ""));
      return 2;
    }
    auto events = parseInputScript(*text, o.input, error);
    if (!events) {
      startError(error);
      return 2;
    }
    script = std::move(*events);
  }

  // A windowed start with nowhere to show the window says so at once.
  if (!o.headless) {
    std::string why;
    if (!windowPossible(why)) {
      startError(windowError(why));
      return 1;
    }
  }

  registerAllComponents();

  EngineConfig config;
  config.headless = o.headless;
  config.seed = o.seed;
  config.language = o.language;
  config.dataRoot = *data.found;
  if (!o.dataDir.empty()) config.dataDir = o.dataDir;
  if (!o.channel.empty()) config.launch["channel"] = o.channel;
  config.launch["adSdk"] = o.adSdk;
  if (o.level) config.launch["level"] = *o.level;
  if (o.dev) config.launch["dev"] = true;
  if (o.hero) config.launch["hero"] = *o.hero;

  int code = 0;
  {
    Engine engine(config);
    // The script player goes first so that the devices it feeds see its events this frame.
    ScriptPlayer* player = nullptr;
    Bot* bot = nullptr;
    if (!script.empty()) player = &engine.addSystem(std::make_unique<ScriptPlayer>(std::move(script), o.input));
    Monkey* monkey = o.monkey ? &engine.addSystem(std::make_unique<Monkey>(*o.monkey)) : nullptr;
    PresentationOptions p;
    p.headless = o.headless;
    p.screenshot = o.screenshot;
    bool ready = false;
    if (o.headless) {
      ready = installPresentation(engine, p);
    } else {
      // A window that fails to open is one line on the console, not the renderer's story;
      // the log file still gets every line.
      LogCapture capture;
      const bool console = Log::console();
      Log::setConsole(false);
      ready = installPresentation(engine, p);
      if (ready) {
        Log::setConsole(console);
        for (const LogLine& l : capture.lines()) std::fprintf(stderr, "%c %s\n", logLevelLetter(l.level), l.text.c_str());
      } else {
        std::string why = "the renderer could not start";
        for (const LogLine& l : capture.lines())
          if (l.level == LogLevel::Error) {
            why = l.text;
            break;
          }
        std::fprintf(stderr, "titanshift: %s\n", windowError(why).c_str());
      }
    }
    Log::info("titanshift starting (data \"", engine.config().dataRoot.string(), "\", user data \"",
              engine.dataDir().string(), "\")");
    if (ready) {
      // Simulation services, then the ad layer, which makes its own objects before the
      // first scene loads.
      installPhysics(engine);
      installAnim(engine);
      installNav(engine);
      installInterop(engine, o.adSdk);
      installAds(engine);
      // F3, F12, the window's focus, place and size, gamepads coming and going.
      installDesktopHabits(engine);
      // The player's volumes, keys, window and language, before the first scene.
      applyStoredSettings(engine);
      if (o.bot) bot = &engine.addSystem(std::make_unique<Bot>(engine));
    }
    if (!ready) {
      code = 1;
    } else {
      ScriptRecorder recorder;
      if (!o.record.empty() && !recorder.open(o.record, engine)) {
        std::fprintf(stderr, "titanshift: cannot write the input record \"%s\"\n", o.record.c_str());
        code = 2;
      } else {
        std::string scene = o.scene;
        if (scene.empty() && !engine.project().scenes().empty()) scene = engine.project().scenes().front();
        if (scene.empty()) {
          Log::error("no scene to start: give --scene or list scenes in project.json");
          code = 1;
        } else if (std::string bad = player ? player->check(engine) : ""; !bad.empty()) {
          startError(bad);
          code = 2;
        } else if (!engine.scenes().loadNow(scene)) {
          code = 1;
        } else {
          code = runLoop(engine, o);
          if (o.hash) {
            const std::string hash = hashHex(stateHash(engine));
            std::printf("HASH %s\n", hash.c_str());
            std::fflush(stdout);
            Log::info("HASH ", hash);
          }
          if (bot) code = bot->finish(code);
          if (monkey) Log::info("monkey: ", monkey->clicks(), " button clicks");
          if (player) {
            player->reportUnplayed();
            if (player->failed() && code == 0) code = 1;
          }
        }
      }
    }
    Log::info("titanshift stopped (exit code ", code, ")");
  }
  if (fileLog) Log::removeSink(fileLog.get());
  return code;
}
