// Scene and template files (they share one format): parsed, then built into objects with
// every component type of the game registered and templates and models resolved from the
// game's data folder. A document that does not build must say so in error lines and build
// nothing; one that builds is then loaded as the scene, its objects created in the world.

#include "fuzz/fuzz_support.h"
#include "platform/core/scene_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ts;
  Engine& e = fuzz::engine();
  auto doc = SceneBuilder::parse(fuzz::text(data, size), "fuzz_scene.json");
  if (!doc) return 0;
  BuiltObjects out;
  std::vector<std::string> errors;
  const bool ok = SceneBuilder::buildDocument(e, *doc, "fuzz_scene.json", out, errors);
  if (!ok) {
    fuzz::check(!errors.empty(), "a document failed to build without an error line");
    fuzz::check(out.objects.empty() && out.roots.empty(), "a document that failed to build left objects");
    return 0;
  }
  out = {};
  const auto path = fuzz::writeScratch("fuzz_scene.json", data, size);
  (void)e.scenes().loadNow(path.string());
  return 0;
}
