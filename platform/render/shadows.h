#pragma once
// Internal to platform/render: the directional light's shadow map. One map covers the
// drawing camera's view out to the light's shadow distance. It is fitted as a sphere around
// that slice of the view, so its size never changes while the camera turns, and its centre
// sits on a whole shadow texel of the light's view, so shadow edges keep still while the
// camera moves (no shimmer).

#include <array>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/components.h"

namespace ts::render_detail {

inline constexpr int kShadowMapSize = 1536;  // texels per side
// How far towards the light, beyond the fitted sphere, casters still reach the map (metres):
// tall buildings outside the view throw their shadows into it.
inline constexpr float kShadowCasterReach = 150.0f;

// The static casters' depth is kept from frame to frame in a map larger than the fitted
// one by this many texels on every side (about 15 m at the default distance), so a moving
// camera draws them again only when its view leaves that margin.
inline constexpr int kShadowCacheMargin = 256;
// How far (metres) the view may move along the light before the kept depth is drawn again.
inline constexpr float kShadowCacheDepthMargin = 16.0f;

// Where the shadow map lies this frame.
struct ShadowView {
  bool enabled = false;
  Mat4 viewProj{1.0f};  // world to the light's clip space
  Vec3 centre{0.0f};    // the fitted sphere, world space, metres
  Vec3 lightCentre{0.0f};  // the same in the light's view (x and y on whole texels)
  Vec3 lightDir{0.0f, -1.0f, 0.0f};  // normalised
  int mapSize = 0;      // texels a side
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

// Where the kept map of the static casters lies: the light's view of the fitted map's
// texels and more (a margin of whole texels around it and a deeper depth range), so that
// sampling it gives what the fitted map would hold.
struct ShadowCacheView {
  bool valid = false;
  Vec3 lightDir{0.0f};  // normalised
  float texel = 0.0f;   // metres per texel, the fitted map's
  int size = 0;         // texels a side
  int cornerX = 0, cornerY = 0;  // the lower-left texel, counted in the light's view
  float zLow = 0.0f, zHigh = 0.0f;  // the light-view depths it covers, metres
  Mat4 viewProj{1.0f};  // world to its clip space
  Frustum casters;      // static objects that can throw a shadow into it
};

// A kept map around the fitted `view`: `margin` texels wider on every side, `depthMargin`
// metres deeper at both ends.
ShadowCacheView fitShadowCache(const ShadowView& view, int margin = kShadowCacheMargin,
                               float depthMargin = kShadowCacheDepthMargin);
// Whether `cache` still serves `view`: the same light and texel, and the view's texels and
// depths inside it.
bool shadowCacheCovers(const ShadowCacheView& cache, const ShadowView& view);

// The depth texture the shadow pass draws into and the scene samples (GL objects; needs a
// live context).
class ShadowMap {
 public:
  ShadowMap() = default;
  ShadowMap(const ShadowMap&) = delete;
  ShadowMap& operator=(const ShadowMap&) = delete;
  ~ShadowMap();

  // Makes the depth texture the scene samples, the kept depth of the static casters (both
  // size texels square) and their framebuffers; false and `error` when the driver refuses.
  bool create(int size, std::string& error);
  // Binds the kept map as the draw target, cleared to the far plane, with the pass's state.
  void beginCachePass() const;
  // Copies the whole kept map into the sampled one (after the static casters are drawn).
  void copyCache() const;
  // Copies the kept depth back over texel rectangles (x0, y0, x1, y1; x1 and y1 past the
  // end) of the sampled map, where last frame's moving casters drew.
  void restore(const std::vector<std::array<int, 4>>& rects) const;
  // Binds the sampled map as the draw target, keeping its depth, with the depth-only state
  // of the pass (faces towards the light, a slope-scaled depth offset).
  void beginPass() const;
  // Whether the next draws are open shapes (both faces cast) or closed ones.
  void drawOpen(bool open) const;
  // Restores the state beginPass changed.
  void endPass() const;
  unsigned texture() const { return texture_; }
  int size() const { return size_; }

 private:
  void applyPassState() const;
  unsigned fbo_ = 0, texture_ = 0;
  unsigned cacheFbo_ = 0, cacheTexture_ = 0;
  int size_ = 0;
};

}  // namespace ts::render_detail
