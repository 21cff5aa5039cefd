// Animation clip files: parsed, then sampled the way the animator plays them, inside and
// outside the clip's time, with root motion across several loops.

#include <algorithm>
#include <cmath>

#include "fuzz/fuzz_support.h"
#include "platform/anim/clip.h"

// Bytes that are not JSON end the run quietly, but a clip that parseAnimClip refuses must leave a
// reason in `error`. Duration and event order are checked before any sampling. The sampled values
// are discarded, so the loop looks for faults inside the samplers, not for wrong poses.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ts;
  auto doc = parseJson(fuzz::text(data, size));
  if (!doc) return 0;
  std::string error;
  auto clip = parseAnimClip(*doc, "fuzz_clip.json", error);
  if (!clip) {
    fuzz::check(!error.empty(), "a clip was refused without a reason");
    return 0;
  }
  fuzz::check(std::isfinite(clip->duration) && clip->duration > 0, "a clip with a duration that is not positive");
  // Events that share a time pass; only a smaller time after a larger one fails.
  fuzz::check(std::is_sorted(clip->events.begin(), clip->events.end(),
                             [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; }),
              "clip events out of time order");
  const float d = clip->duration;
  // A 2 second clip is sampled at -1, 0, 0.74, 2, 5 and 1000000 seconds.
  for (float t : {-1.0f, 0.0f, d * 0.37f, d, d * 2.5f, 1e6f}) {
    const float local = clip->localTime(t);
    for (const JointTrack& tr : clip->tracks) {
      (void)tr.rotations.sample(local);
      (void)tr.positions.sample(local);
      (void)tr.scales.sample(local);
    }
    (void)clip->rootPositions.sample(local);
    (void)clip->rootRotations.sample(local);
    Vec3 dp;
    Quat dq;
    clip->rootDelta(0.0f, t, dp, dq);
  }
  return 0;
}
