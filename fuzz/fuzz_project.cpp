// The project file (data/project.json): scenes, tags, layers, time settings and the
// sections other modules read, of which the input map is read here as the input module
// reads it.

#include <cmath>

#include "fuzz/fuzz_support.h"
#include "platform/core/project.h"
#include "platform/input/input_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ts;
  const auto path = fuzz::writeScratch("project.json", data, size);
  Project p;
  (void)p.load(path);
  fuzz::check(std::isfinite(p.fixedStep()) && p.fixedStep() > 0, "a fixed step that is not positive");
  fuzz::check(p.maxStepsPerFrame() > 0, "no physics steps per frame");
  for (const std::string& s : p.scenes()) (void)p.sceneIndex(s);
  for (int layer = 0; layer < 32; ++layer) (void)p.layerByName(p.layerName(layer));
  (void)p.layerName(-1);
  (void)p.layerName(32);
  (void)p.hasTag("Player");
  (void)InputMap::fromJson(p.section("input"), path.string());
  (void)p.section("physics");
  return 0;
}
