#pragma once
// Internal to platform/render: the directional light's shadow map. One map covers the
// drawing camera's view out to the light's shadow distance. It is fitted as a sphere around
// that slice of the view, so its size never changes while the camera turns, and its centre
// sits on a whole shadow texel of the light's view, so shadow edges keep still while the
// camera moves (no shimmer).

#include <string>

#include "platform/core/math.h"
#include "platform/render/components.h"

namespace ts::render_detail {

inline constexpr int kShadowMapSize = 1536;  // texels per side
// How far towards the light, beyond the fitted sphere, casters still reach the map (metres):
// tall buildings outside the view throw their shadows into it.
inline constexpr float kShadowCasterReach = 150.0f;

// Where the shadow map lies this frame.
struct ShadowView {
  bool enabled = false;
  Mat4 viewProj{1.0f};  // world to the light's clip space
  Vec3 centre{0.0f};    // the fitted sphere, world space, metres
  float radius = 0.0f;
  float texel = 0.0f;      // metres per shadow-map texel
  float distance = 0.0f;   // shadows fade out towards this distance from the camera, metres
  float strength = 1.0f;   // 0: no shadow, 1: the light is fully blocked
  Frustum casters;         // objects that can throw a shadow into the map
};

// The shadow map for a camera at `cameraPos` looking along `cameraForward` (vertical field
// of view in degrees, width over height, near clip in metres) and a light travelling along
// `lightDir`, covering the view out to `distance` metres.
ShadowView fitShadowView(Vec3 cameraPos, Vec3 cameraForward, float fovYDegrees, float aspect, float nearClip,
                         float distance, Vec3 lightDir, int mapSize = kShadowMapSize);

// The depth texture the shadow pass draws into and the scene samples (GL objects; needs a
// live context).
class ShadowMap {
 public:
  ShadowMap() = default;
  ShadowMap(const ShadowMap&) = delete;
  ShadowMap& operator=(const ShadowMap&) = delete;
  ~ShadowMap();

  // Makes the depth texture and its framebuffer (size texels square); false and `error`
  // when the driver refuses.
  bool create(int size, std::string& error);
  // Binds the map as the draw target, cleared to the far plane, with the depth-only state
  // of the pass (faces towards the light, a slope-scaled depth offset).
  void beginPass() const;
  // Whether the next draws are open shapes (both faces cast) or closed ones.
  void drawOpen(bool open) const;
  // Restores the state beginPass changed.
  void endPass() const;
  unsigned texture() const { return texture_; }
  int size() const { return size_; }

 private:
  unsigned fbo_ = 0, texture_ = 0;
  int size_ = 0;
};

}  // namespace ts::render_detail
