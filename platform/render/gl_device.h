#pragma once
// Internal to platform/render: the OpenGL side (window or offscreen surface, context,
// shaders, GPU copies of meshes and textures, batched drawing, read-back).
//
// A frame: the shadow pass draws the casters' depth from the light; the scene draws into a
// multisampled target (opaque groups, the sky, transparent groups, effects) that is resolved
// into the frame target; the overlays draw over it there. The window shows the frame
// target and screenshots read it, so headless pictures equal windowed ones.
//
// Lighting is done in linear light: every colour (materials, textures, the light, ambient,
// fog) is given in sRGB, turned linear in the fragment shader, lit, and written back as
// sRGB. Unlit surfaces, effects and overlays therefore show their colours unchanged.
//
// A mesh program with a vertex shader of its own (skinned bodies, say) gets the shared lit
// fragment shader from Impl::sceneProgram(vs, variant), its light uniforms from
// Impl::useSceneProgram, and its depth-only program for the shadow and depth passes from
// Impl::shadowProgram(vs). Such a vertex shader writes vNormal, vUv, vColor and vWorld
// (world space) and places vertices through its uViewProj uniform.

#include <memory>
#include <string>
#include <vector>

#include "platform/render/components.h"
#include "platform/render/draw2d.h"
#include "platform/render/renderer.h"
#include "platform/render/shadows.h"

struct SDL_Window;

namespace ts {
class PartBatch;
}

namespace ts::render_detail {

// A mesh bent by its skin: `jointCount` matrices of the frame's `joints` from `firstJoint`
// take its vertices to world space (drawn by the skinned program, one draw each). A
// PartBatch's merged mesh (`parts`) is drawn the same way by the part program: each vertex
// follows the one joint its first joint index names, and the joint's bottom row holds the
// part's colour (sRGB, alpha) in place of the affine matrix's (0, 0, 0, 1).
struct SkinnedDrawItem {
  const Mesh* mesh = nullptr;
  const Material* material = nullptr;
  int firstJoint = 0;
  int jointCount = 0;
  bool inView = true;          // drawn by the camera (else only a shadow caster)
  bool castShadows = false;    // drawn into the shadow map
  bool receiveShadows = true;  // darkened by the shadow map
  bool parts = false;          // a PartBatch mesh (see above)
  bool open = false;           // flat: casts from both faces
  Bounds bounds;               // world space, around everything it draws
};

struct DrawItem {
  const Mesh* mesh = nullptr;
  const Material* material = nullptr;
  Mat4 model{1.0f};
  bool inView = true;          // drawn by the camera (else only a shadow caster)
  bool castShadows = false;    // drawn into the shadow map
  bool receiveShadows = true;  // darkened by the shadow map
};

// A mesh that stays put (a StaticBatch's, in world space) and throws a shadow. Its depth
// is drawn into the kept shadow map only when that map is placed anew, the light turns or
// the set of static casters changes; each frame starts from the kept depth.
struct StaticCaster {
  std::shared_ptr<const Mesh> mesh;
  Bounds bounds;  // world space
};

struct EffectVertex {
  Vec3 pos;
  Vec2 uv;
  Color color;
};

// Unlit, blended triangles (particles, trails) that share a texture.
struct EffectBatch {
  const Texture* texture = nullptr;
  std::vector<EffectVertex> vertices;
};

// The light of a frame (colours in sRGB, as the Light component gives them); the defaults
// are the light of scenes that have none.
struct LightState {
  Vec3 direction{0.3f, -1.0f, 0.5f};  // the way the light travels, normalised
  Color color{1, 1, 1, 1};
  float intensity = 1.0f;
  Color ambient{0.42f, 0.46f, 0.54f, 1.0f};  // from above
  Color groundAmbient{0.3f, 0.27f, 0.24f, 1.0f};  // from below
  bool shadows = true;
  float shadowDistance = 40.0f, shadowStrength = 1.0f;
  Color skyZenith{0.22f, 0.45f, 0.82f, 1.0f}, skyHorizon{0.72f, 0.83f, 0.93f, 1.0f},
      skyGround{0.36f, 0.35f, 0.33f, 1.0f};
  float sunSize = 3.0f;  // degrees
  bool fog = false;
  Color fogColor{0.6f, 0.7f, 0.8f, 1.0f};
  float fogStart = 30.0f, fogEnd = 200.0f;
};

struct SceneFrame {
  bool hasCamera = false;
  Mat4 view{1.0f}, proj{1.0f};
  Vec3 cameraPos{0.0f};
  ClearMode clear = ClearMode::Color;
  Color clearColor{0, 0, 0, 1};
  LightState light;
  ShadowView shadow;  // enabled when the light casts shadows this frame
  std::vector<DrawItem> items;  // their castShadows: moving casters, drawn every frame
  std::vector<StaticCaster> staticCasters;  // every static caster, whether near the view or not
  std::vector<EffectBatch> effects;
  std::vector<SkinnedDrawItem> skinned;
  std::vector<Mat4> joints;  // the joint matrices of every skinned item, one after another
};

// Adds a renderer's bent mesh to the frame; false when it does not bend (it then draws
// rigidly). Drawn with the renderer's first material, else `fallback`; by the camera when
// `inView`, into the shadow map when `caster` (and opaque).
bool addSkinnedItem(const MeshRendererBase& renderer, const Mesh& mesh, const Material& fallback, bool inView,
                    bool caster, SceneFrame& frame);

// Adds the merged meshes of a PartBatch (refreshed this frame) that the camera sees or that
// throw a shadow into the view; returns how many of its parts lie in the view.
int addPartItems(const PartBatch& batch, const Frustum& view, SceneFrame& frame);

class GlDevice {
 public:
  // Makes the window (or offscreen surface) and the context; nullptr and `error` on failure.
  // Only one device lives at a time.
  static std::unique_ptr<GlDevice> create(const RenderOptions& options, std::string& error);
  ~GlDevice();

  Vec2 drawableSize() const;
  SDL_Window* window() const { return window_; }
  void drawScene(const SceneFrame& frame, RenderStats& stats);
  // 2D drawing after the scene; end2d submits it.
  Draw2D& begin2d();
  void end2d(RenderStats& stats);
  // The back buffer as RGBA rows top first.
  bool readPixels(std::vector<uint8_t>& rgba, int& w, int& h);
  // Waits until every command given so far has been carried out (the frame is finished).
  void finish();
  void present();
  void setSwapInterval(int interval);
  void setFullscreen(bool on);

  // Frees GPU copies when their owner goes (no-op without a live context).
  static void releaseTexture(Texture& t);
  static void releaseMesh(Mesh& m);

  struct Impl;

 private:
  GlDevice() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ts::render_detail
