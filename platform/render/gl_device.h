#pragma once
// Internal to platform/render: the OpenGL side (window or offscreen surface, context,
// shaders, GPU copies of meshes and textures, batched drawing, read-back).

#include <memory>
#include <string>
#include <vector>

#include "platform/render/components.h"
#include "platform/render/draw2d.h"
#include "platform/render/renderer.h"

struct SDL_Window;

namespace ts::render_detail {

// A mesh bent by its skin: `jointCount` matrices of the frame's `joints` from `firstJoint`
// take its vertices to world space (drawn by the skinned program, one draw each).
struct SkinnedDrawItem {
  const Mesh* mesh = nullptr;
  const Material* material = nullptr;
  int firstJoint = 0;
  int jointCount = 0;
};

struct DrawItem {
  const Mesh* mesh = nullptr;
  const Material* material = nullptr;
  Mat4 model{1.0f};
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

struct LightState {
  Vec3 direction{0.3f, -1.0f, 0.5f};  // the way the light travels, normalised
  Color color{1, 1, 1, 1};
  float intensity = 1.0f;
  Color ambient{0.35f, 0.38f, 0.45f, 1.0f};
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
  std::vector<DrawItem> items;
  std::vector<EffectBatch> effects;
  std::vector<SkinnedDrawItem> skinned;
  std::vector<Mat4> joints;  // the joint matrices of every skinned item, one after another
};

// Adds a renderer's bent mesh to the frame; false when it does not bend (it then draws
// rigidly). Drawn with the renderer's first material, else `fallback`.
bool addSkinnedItem(const MeshRendererBase& renderer, const Mesh& mesh, const Material& fallback, SceneFrame& frame);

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
