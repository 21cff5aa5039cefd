#pragma once
// Animation clips: keyframed local rotations, positions and scales of named joints (child
// objects found by path under the animated object), a root-motion track and timed events.
// Clips are data files (docs/ANIMATION.md) or the animations of model files
// ("models/hero#Walk"), loaded as assets by resource path.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/json.h"
#include "platform/core/math.h"
#include "platform/core/model_animation.h"
#include "platform/core/value.h"

namespace ts {

// Keys sorted by time (seconds from the clip's start); sampling clamps outside them.
// Between keys the value moves linearly, or with `step` holds until the next key.
struct Vec3Keys {
  std::vector<float> times;
  std::vector<Vec3> values;
  bool step = false;
  bool empty() const { return times.empty(); }
  // The value at `t` seconds.
  Vec3 sample(float t) const;
};

struct QuatKeys {
  std::vector<float> times;
  std::vector<Quat> values;  // neighbours on one hemisphere
  bool step = false;
  bool empty() const { return times.empty(); }
  // The rotation at `t` seconds (spherical interpolation between keys).
  Quat sample(float t) const;
};

struct JointTrack {
  std::string path;  // "Hips/Spine/Head", below the animated object
  QuatKeys rotations;
  Vec3Keys positions;
  Vec3Keys scales;   // model clips only; clip files animate no scale
};

// An operation called by name on the animated object's components, like a message.
struct AnimEvent {
  float time = 0.0f;  // seconds from the clip's start
  std::string op;
  Value arg;
};

struct AnimClip {
  std::string name;      // the slot that override sets replace; default: the file's name
  std::string file;      // for messages
  float duration = 1.0f; // seconds, > 0
  bool loop = true;
  std::vector<JointTrack> tracks;
  // Root displacement and turn since the clip's start, in the object's own axes at the start.
  Vec3Keys rootPositions;
  QuatKeys rootRotations;
  std::vector<AnimEvent> events;  // sorted by time

  bool hasRootMotion() const { return !rootPositions.empty() || !rootRotations.empty(); }
  // Root motion from clip time `from` to `to` (seconds, unbounded: a looping clip repeats
  // its cycle, a one-shot clip stops at its end). Position in the object's own axes at
  // `from`, rotation relative to the pose at `from`.
  void rootDelta(float from, float to, Vec3& deltaPosition, Quat& deltaRotation) const;
  // Local clip time for unbounded playback time `t` (seconds).
  float localTime(float t) const;
};

// Parses a clip document. Bad keys or tracks are warnings naming `file` and are skipped;
// nullptr (and `error`) only when the document is not a clip at all.
std::shared_ptr<AnimClip> parseAnimClip(const Json& doc, const std::string& file, std::string& error);
std::shared_ptr<AnimClip> loadAnimClipFile(const std::filesystem::path& file, std::string& error);
// A clip of one of a model file's animations: a track per animated node (paths from the
// model's root), looping unless the file says "loop": false in the animation's extras, with
// the even root motion of "root_motion" and the timed calls of "events" when the extras give
// them.
std::shared_ptr<AnimClip> makeModelClip(const ModelAnimation& animation, const std::string& file);

}  // namespace ts
