/*
 * Builds animation clips from two sources, clip JSON and a model's own animations, and samples
 * them over time. Both routes fill the same AnimClip: key tracks by joint path, root keys and
 * events in time order. The samplers search the key times by halving, so those must ascend, and
 * hold the first or last value outside the key range. localTime folds an unbounded time into the
 * clip, while rootDelta takes the unfolded interval so that motion across a loop's seam is kept. A
 * bad member in clip JSON costs a warning and is skipped or defaulted; the rest of the clip still
 * loads.
 */
#include "platform/anim/clip.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/files.h"
#include "platform/core/log.h"

namespace ts {

namespace {

// Index of the last key at or before t (keys non-empty, t inside the key range).
size_t keyBefore(const std::vector<float>& times, float t) {
  // upper_bound finds the first key later than t, so of several keys sharing the time t the last
  // one is chosen. With keys at 0, 1, 1 and 2, t = 1 gives index 2.
  auto it = std::upper_bound(times.begin(), times.end(), t);
  return static_cast<size_t>(std::max<std::ptrdiff_t>(0, (it - times.begin()) - 1));
}

std::string where(const std::string& file, const std::string& member) {
  return "animation clip \"" + file + "\", " + member;
}

// Reads [[t, x, y, z], ...] into times and values; bad keys are skipped with a warning.
bool readKeys(const Json& j, const std::string& file, const std::string& member,
              std::vector<float>& times, std::vector<Vec3>& values) {
  if (!j.is_array()) {
    Log::warn(where(file, member), ": expected a list of [time, x, y, z] keys; ignored");
    return false;
  }
  for (size_t i = 0; i < j.size(); ++i) {
    const Json& k = j[i];
    bool ok = k.is_array() && k.size() == 4;
    for (size_t c = 0; ok && c < 4; ++c) ok = k[c].is_number();
    if (!ok) {
      Log::warn(where(file, member), " key ", i, ": expected [time, x, y, z]; key skipped");
      continue;
    }
    float t = k[0].get<float>();
    // Equal times pass, which lets a track jump: the blend runs up to the first of the two keys
    // and goes on from the second. Only a step backwards is refused, since it would break the
    // search in keyBefore.
    if (!times.empty() && t < times.back()) {
      Log::warn(where(file, member), " key ", i, ": time ", t, " comes before the previous key; key skipped");
      continue;
    }
    times.push_back(t);
    values.emplace_back(k[1].get<float>(), k[2].get<float>(), k[3].get<float>());
  }
  return true;
}

void readPositions(const Json& j, const std::string& file, const std::string& member, Vec3Keys& out) {
  readKeys(j, file, member, out.times, out.values);
}

// Keys are written as Euler angles and converted here. The sign pass must run from front to back,
// because each key is compared with a neighbour that may itself just have been flipped; q and -q
// are the same rotation, so no pose changes.
void readRotations(const Json& j, const std::string& file, const std::string& member, QuatKeys& out) {
  std::vector<Vec3> euler;
  readKeys(j, file, member, out.times, euler);
  out.values.clear();
  for (Vec3 e : euler) out.values.push_back(eulerToQuat(e));
  // Neighbouring keys on the same hemisphere, so that interpolation takes the short way.
  for (size_t i = 1; i < out.values.size(); ++i)
    if (glm::dot(out.values[i - 1], out.values[i]) < 0.0f) out.values[i] = -out.values[i];
}

Value readArg(const Json& j) {
  if (j.is_boolean()) return Value(j.get<bool>());
  // Integers are tested before numbers in general, as is_number also accepts them: 3 arrives as an
  // int, 3.0 as a float. Null, lists and objects give an empty Value.
  if (j.is_number_integer()) return Value(j.get<int>());
  if (j.is_number()) return Value(j.get<float>());
  if (j.is_string()) return Value(j.get<std::string>());
  return Value();
}

}  // namespace

// Needs one value for each key time. The two end checks leave t strictly inside the range, so key
// i + 1 exists. With keys 0 s = 0 and 2 s = 4, t = 0.5 gives a = 0.25 and the value 1; a step
// track would still return 0.
Vec3 Vec3Keys::sample(float t) const {
  if (times.empty()) return Vec3(0.0f);
  if (t <= times.front()) return values.front();
  if (t >= times.back()) return values.back();
  size_t i = keyBefore(times, t);
  if (step) return values[i];
  float span = times[i + 1] - times[i];
  float a = span > 0.0f ? (t - times[i]) / span : 0.0f;
  return glm::mix(values[i], values[i + 1], a);
}

Quat QuatKeys::sample(float t) const {
  // No keys means no turn, so rootDelta also works for a clip that has root positions but no root
  // rotations.
  if (times.empty()) return identityQuat();
  if (t <= times.front()) return values.front();
  if (t >= times.back()) return values.back();
  size_t i = keyBefore(times, t);
  if (step) return values[i];
  float span = times[i + 1] - times[i];
  float a = span > 0.0f ? (t - times[i]) / span : 0.0f;
  // Keys lie on one hemisphere, so this takes the short way round (and falls back to a
  // linear blend for keys too close to tell apart).
  return glm::normalize(glm::slerp(values[i], values[i + 1], a));
}

float AnimClip::localTime(float t) const {
  if (!loop) return std::clamp(t, 0.0f, duration);
  // fmod keeps the sign of t, hence the shift below: with a duration of 2, -0.5 becomes 1.5. A
  // looping clip at exactly its duration reads as 0, while a clip that does not loop stays on its
  // end.
  float r = std::fmod(t, duration);
  return r < 0.0f ? r + duration : r;
}

void AnimClip::rootDelta(float from, float to, Vec3& deltaPosition, Quat& deltaRotation) const {
  deltaPosition = Vec3(0.0f);
  deltaRotation = identityQuat();
  if (!hasRootMotion() || to <= from) return;
  if (!loop) {
    from = std::clamp(from, 0.0f, duration);
    to = std::clamp(to, 0.0f, duration);
  }
  // Walk the interval one cycle piece at a time; each piece is measured in the frame of
  // its own start and chained onto the pieces before it.
  float t = from;
  // Bounds the work when the interval spans a great many cycles of a very short clip; motion past
  // the limit is not added.
  int guard = 0;
  while (t < to && guard++ < 1000) {
    // floor rather than truncation, so that times below zero also land in the cycle that contains
    // them.
    float cycleStart = loop ? std::floor(t / duration) * duration : 0.0f;
    float a = t - cycleStart;
    float b = std::min(to - cycleStart, duration);
    if (b <= a) {  // at the very end of a cycle: step into the next one
      t = cycleStart + duration;
      if (!loop) break;
      continue;
    }
    Quat qa = rootRotations.sample(a);
    Quat qb = rootRotations.sample(b);
    Quat inv = glm::inverse(qa);
    // Undoing the heading at the start of the piece makes the displacement relative to it. The
    // position must be added before deltaRotation takes in this piece's turn, since the piece
    // began under the heading reached so far.
    Vec3 local = inv * (rootPositions.sample(b) - rootPositions.sample(a));
    deltaPosition += deltaRotation * local;
    deltaRotation = glm::normalize(deltaRotation * (inv * qb));
    t = cycleStart + b;
    if (!loop) break;
  }
}

// Returns null and sets `error` only when the document is not an object. The members may come in
// any order, as none of the branches depends on another.
std::shared_ptr<AnimClip> parseAnimClip(const Json& doc, const std::string& file, std::string& error) {
  if (!doc.is_object()) {
    error = "a clip file holds one JSON object";
    return nullptr;
  }
  auto clip = std::make_shared<AnimClip>();
  clip->file = file;
  clip->name = std::filesystem::path(file).stem().string();
  for (const auto& [key, v] : doc.items()) {
    if (key == "name") {
      if (v.is_string()) clip->name = v.get<std::string>();
      else Log::warn(where(file, "name"), ": expected a text; the file's name is used");
    } else if (key == "duration") {
      // Above 0 and within a float: a duration too large to hold would make every time 0.
      const double d = v.is_number() ? v.get<double>() : 0.0;
      // The last test catches a positive double so small that it becomes 0 as a float; the
      // duration is a divisor in localTime and rootDelta.
      if (d > 0.0 && d <= std::numeric_limits<float>::max() && static_cast<float>(d) > 0.0f)
        clip->duration = static_cast<float>(d);
      else Log::warn(where(file, "duration"), ": expected a number of seconds above 0; 1 is used");
    } else if (key == "loop") {
      if (v.is_boolean()) clip->loop = v.get<bool>();
      else Log::warn(where(file, "loop"), ": expected true or false; true is used");
    } else if (key == "joints") {
      if (!v.is_object()) {
        Log::warn(where(file, "joints"), ": expected an object of joint paths; no joints animated");
        continue;
      }
      for (const auto& [path, track] : v.items()) {
        JointTrack jt;
        jt.path = path;
        if (!track.is_object()) {
          Log::warn(where(file, "joints \"" + path + "\""), ": expected {\"rotation\": [...], \"position\": [...]}; skipped");
          continue;
        }
        for (const auto& [tk, tv] : track.items()) {
          if (tk == "rotation") readRotations(tv, file, "joints \"" + path + "\" rotation", jt.rotations);
          else if (tk == "position") readPositions(tv, file, "joints \"" + path + "\" position", jt.positions);
          else Log::warn(where(file, "joints \"" + path + "\""), ": unknown member \"", tk, "\" ignored");
        }
        // A track whose keys were all skipped is still added, with empty key lists.
        clip->tracks.push_back(std::move(jt));
      }
    } else if (key == "root") {
      if (!v.is_object()) {
        Log::warn(where(file, "root"), ": expected {\"position\": [...], \"rotation\": [...]}; no root motion");
        continue;
      }
      for (const auto& [rk, rv] : v.items()) {
        if (rk == "position") readPositions(rv, file, "root position", clip->rootPositions);
        else if (rk == "rotation") readRotations(rv, file, "root rotation", clip->rootRotations);
        else Log::warn(where(file, "root"), ": unknown member \"", rk, "\" ignored");
      }
    } else if (key == "events") {
      if (!v.is_array()) {
        Log::warn(where(file, "events"), ": expected a list of {\"time\", \"op\", \"arg\"}; no events");
        continue;
      }
      for (size_t i = 0; i < v.size(); ++i) {
        const Json& e = v[i];
        // `contains` has to come before the index, because a const JSON object must not be indexed
        // by a missing key. The time may be left out and then counts as 0.
        if (!e.is_object() || !e.contains("op") || !e["op"].is_string() ||
            (e.contains("time") && !e["time"].is_number())) {
          Log::warn(where(file, "events"), " entry ", i, ": expected {\"time\": seconds, \"op\": \"Name\"}; skipped");
          continue;
        }
        AnimEvent ev;
        ev.time = e.value("time", 0.0f);
        ev.op = e["op"].get<std::string>();
        if (e.contains("arg")) ev.arg = readArg(e["arg"]);
        clip->events.push_back(std::move(ev));
      }
    } else if (key != "format" && key != "comment") {
      Log::warn(where(file, key), ": unknown member ignored");
    }
  }
  // The stable sort keeps events with equal times in the order they were written.
  std::stable_sort(clip->events.begin(), clip->events.end(),
                   [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
  return clip;
}

std::shared_ptr<AnimClip> loadAnimClipFile(const std::filesystem::path& file, std::string& error) {
  auto doc = readJsonFile(file, &error);
  if (!doc) return nullptr;
  return parseAnimClip(*doc, file.string(), error);
}

std::shared_ptr<AnimClip> makeModelClip(const ModelAnimation& animation, const std::string& file) {
  auto clip = std::make_shared<AnimClip>();
  clip->name = animation.name;
  clip->file = file;
  // A single-pose animation may have no length; one sixtieth of a second keeps the later divisions
  // by duration valid.
  clip->duration = animation.duration > 0.0f ? animation.duration : 1.0f / 60.0f;
  clip->loop = animation.loop.value_or(true);
  if (animation.rootMotion) {
    // An even, straight displacement over the clip's length; loops repeat it each cycle.
    clip->rootPositions = Vec3Keys{{0.0f, clip->duration}, {Vec3(0.0f), *animation.rootMotion}, false};
  }
  // Channels arrive one per joint and property, and are gathered here into one track per joint
  // path. A later channel for the same path and property replaces the earlier keys.
  for (const ModelAnimationChannel& ch : animation.channels) {
    auto track = std::find_if(clip->tracks.begin(), clip->tracks.end(),
                              [&](const JointTrack& t) { return t.path == ch.path; });
    if (track == clip->tracks.end()) {
      clip->tracks.push_back(JointTrack{ch.path, {}, {}, {}});
      // push_back may move the vector's storage, so the iterator is taken afresh.
      track = clip->tracks.end() - 1;
    }
    const bool step = ch.interpolation == ModelAnimationChannel::Interpolation::Step;
    if (ch.target == ModelAnimationChannel::Target::Rotation) {
      QuatKeys& k = track->rotations;
      k = QuatKeys{ch.times, {}, step};
      for (const Vec4& v : ch.values) {
        // The channel stores x, y, z, w, but the quaternion's constructor takes w first.
        Quat q(v.w, v.x, v.y, v.z);
        if (!k.values.empty() && glm::dot(k.values.back(), q) < 0.0f) q = -q;
        k.values.push_back(q);
      }
    } else {
      // Any target other than rotation or translation is stored as scale. Converting each Vec4 to
      // a Vec3 drops its w.
      Vec3Keys& k = ch.target == ModelAnimationChannel::Target::Translation ? track->positions : track->scales;
      k = Vec3Keys{ch.times, {}, step};
      for (const Vec4& v : ch.values) k.values.emplace_back(v);
    }
  }
  for (const ModelAnimationEvent& e : animation.events) clip->events.push_back(AnimEvent{e.time, e.op, e.arg});
  std::stable_sort(clip->events.begin(), clip->events.end(),
                   [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
  return clip;
}

}  // namespace ts
