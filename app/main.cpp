// titanshift: transforming robot heroes in a city.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/input_script.h"
#include "app/loop.h"
#include "app/presentation.h"
#include "app/register_all.h"
#include "ads/ads.h"
#include "platform/anim/anim.h"
#include "platform/core/core.h"
#include "platform/interop/interop.h"
#include "platform/nav/nav.h"
#include "platform/physics/physics.h"

using namespace ts;

int main(int argc, char** argv) {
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

  // The input script is checked whole before anything starts.
  std::vector<ScriptEvent> script;
  if (!o.input.empty()) {
    auto text = readFile(o.input);
    if (!text) {
      std::fprintf(stderr, "titanshift: cannot read the input script \"%s\"\n", o.input.c_str());
      return 2;
    }
    auto events = parseInputScript(*text, o.input, error);
    if (!events) {
      std::fprintf(stderr, "titanshift: %s\n", error.c_str());
      return 2;
    }
    script = std::move(*events);
  }

  registerAllComponents();

  EngineConfig config;
  config.headless = o.headless;
  config.seed = o.seed;
  config.language = o.language;
  if (!o.dataDir.empty()) config.dataDir = o.dataDir;
  if (!o.channel.empty()) config.launch["channel"] = o.channel;
  config.launch["adSdk"] = o.adSdk;
  if (o.level) config.launch["level"] = *o.level;
  if (o.hero) config.launch["hero"] = *o.hero;

  int code = 0;
  {
    Engine engine(config);
    Log::info("titanshift starting (data \"", engine.config().dataRoot.string(), "\", user data \"",
              engine.dataDir().string(), "\")");
    // The script player goes first so that the devices it feeds see its events this frame.
    if (!script.empty()) engine.addSystem(std::make_unique<ScriptPlayer>(std::move(script), o.input));
    PresentationOptions p;
    p.headless = o.headless;
    p.screenshot = o.screenshot;
    bool ready = installPresentation(engine, p);
    if (ready) {
      // Simulation services, then the ad layer, which makes its own objects before the
      // first scene loads.
      installPhysics(engine);
      installAnim(engine);
      installNav(engine);
      installInterop(engine, o.adSdk);
      installAds(engine);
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
        } else if (!engine.scenes().loadNow(scene)) {
          code = 1;
        } else {
          code = runLoop(engine, o);
        }
      }
    }
    Log::info("titanshift stopped (exit code ", code, ")");
  }
  if (fileLog) Log::removeSink(fileLog.get());
  return code;
}
