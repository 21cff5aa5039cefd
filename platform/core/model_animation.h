#pragma once
// Node animations as a model file holds them, shared by the modules that need them: the
// renderer reads model files (platform/render/model.h), the animation module makes clips
// of these ("models/hero#Walk"). Loaded by resource path like any asset, once the render
// module has registered its model loaders.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/value.h"

namespace ts {

struct ModelAnimationChannel {
  enum class Target { Translation, Rotation, Scale };
  enum class Interpolation { Linear, Step };
  std::string path;  // the animated node below the model's root ("Hips/Spine")
  Target target = Target::Translation;
  Interpolation interpolation = Interpolation::Linear;
  std::vector<float> times;  // seconds, rising
  // One value per key: x, y, z (metres or scale factors) or a rotation x, y, z, w.
  std::vector<Vec4> values;
};

// A timed call of the clip ("events" in the animation's extras): the operation `op` by
// name, with the optional `arg`, on every component of the animated object.
struct ModelAnimationEvent {
  float time = 0.0f;  // seconds from the clip's start
  std::string op;
  Value arg;          // none, a number, a text or a bool
};

struct ModelAnimation {
  std::string name;
  std::vector<ModelAnimationChannel> channels;
  float duration = 0.0f;      // seconds: the last key of any channel
  std::optional<bool> loop;   // the file's own say ("loop" in the animation's extras)
  // Root motion of one cycle ("root_motion" in the extras): metres the body travels, evenly
  // and straight, in the model's own axes at the cycle's start (+Z forward).
  std::optional<Vec3> rootMotion;
  std::vector<ModelAnimationEvent> events;  // as the file lists them; the clip sorts them
};

struct ModelAnimations {
  std::string file;  // for messages
  std::vector<ModelAnimation> animations;
  // Animations the file has but that could not be used, with the reason.
  std::vector<std::pair<std::string, std::string>> refused;

  const ModelAnimation* find(const std::string& name) const {
    for (const auto& a : animations)
      if (a.name == name) return &a;
    return nullptr;
  }
};

}  // namespace ts
