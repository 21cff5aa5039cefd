#pragma once
// The renderer: an engine system that polls the window's events, works out which
// renderers some camera sees, draws the frame (3D scene, then the overlays) and presents
// it. Three backends behind one face:
//   Null       no GL at all (--headless): visibility and overlays still run; the overlays'
//              Draw2D only counts triangles.
//   Window     an SDL window with an OpenGL 3.3 core context, drawn every frame.
//   Offscreen  an OpenGL context on SDL's offscreen driver (no display needed). By default
//              it draws only when a frame is captured, so headless runs stay fast.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/handle.h"
#include "platform/render/draw2d.h"

union SDL_Event;

namespace ts {

class Camera;
class Drawable;
class Light;

enum class RenderBackendKind { Null, Window, Offscreen };

struct RenderOptions {
  RenderBackendKind backend = RenderBackendKind::Null;
  int width = 1280;   // pixels: window size, or the size of the offscreen surface
  int height = 720;
  std::string title = "titanshift";
  bool resizable = true;
  bool fullscreen = false;
  // Window: where its top-left corner goes (screen pixels) when `placed`, else centred. A
  // place whose window would not be on any display is centred instead (a display unplugged
  // since the place was kept).
  bool placed = false;
  int x = 0, y = 0;
  bool maximized = false;
  // Offscreen: draw every frame instead of only captured ones (benchmarks).
  bool drawEveryFrame = false;
  // Samples per pixel of the 3D scene, the same in the window and offscreen; 0 or 1: none.
  // -1: 4, except on a software rasteriser (such as llvmpipe), where 4 samples cost about
  // three times the frame and the scene draws without.
  int multisamples = -1;
  // The opaque surfaces' depth drawn before they are shaded, so the shading runs about once
  // a pixel: 1 on, 0 off; -1: on, except on a software rasteriser, which spends its time
  // on the vertices and triangles rather than the pixels and draws without.
  int depthPrepass = -1;
  // Shadow map look-ups a lit pixel makes, each a 2 x 2 filtered compare: 4 (edges a few
  // texels soft), 2 or 1 (edges about a texel soft); -1: 4, except on a software
  // rasteriser, where the look-ups are a good part of the pixels' cost and two are made.
  int shadowTaps = -1;
};

// What the last drawn frame cost.
struct RenderStats {
  int drawCalls = 0;         // GL draw calls of the 3D scene (the sky included)
  int shadowDrawCalls = 0;   // GL draw calls of the shadow pass
  int depthDrawCalls = 0;    // GL draw calls of the camera's depth pass (before shading)
  int triangles = 0;         // 3D triangles submitted
  int depthTriangles = 0;    // triangles submitted to the depth pass
  int shadowTriangles = 0;   // triangles submitted to the shadow pass
  bool staticShadowsDrawn = false;  // the static casters' kept shadow depth was drawn anew
  int drawnRenderers = 0;    // renderers inside the drawing camera's view
  int visibleRenderers = 0;  // renderers seen by some enabled camera
  int overlayTriangles = 0;  // 2D triangles the overlays drew
  int overlayDrawCalls = 0;
  int skinnedDrawCalls = 0;  // of drawCalls: meshes bent by their skins (or part batches) on the GPU
};

class Renderer : public EngineSystem {
 public:
  // Use installRender; the constructor only keeps the options.
  explicit Renderer(const RenderOptions& options);
  ~Renderer() override;

  // Runs after the 3D scene of every frame, in the order added; also when a frame is
  // captured. Overlays only draw: they may run more than once per game frame.
  void addOverlay(std::function<void(Draw2D&)> overlay);
  // Receives every SDL event the window gets, before the renderer handles it.
  void addSdlEventListener(std::function<void(const SDL_Event&)> listener);

  RenderBackendKind backend() const { return options_.backend; }
  // True when an OpenGL context exists (Window or Offscreen).
  bool hasGl() const;
  // Drawing surface size in pixels.
  Vec2 size() const;
  // False once the window was closed.
  bool windowOpen() const { return windowOpen_; }
  void setFullscreen(bool on);
  bool fullscreen() const { return options_.fullscreen; }
  // The window's place and size in screen pixels (x, y, w, h) and whether it is maximised;
  // false without a window.
  bool windowPlacement(int& x, int& y, int& w, int& h, bool& maximized) const;
  // Shows or hides the mouse cursor; locked keeps it in the window with relative motion.
  void setCursor(bool visible, bool locked);
  // Applies Application::vSyncCount to the swap interval (windowed runs).
  void applyVSync(int vSyncCount);

  // Draws the current state of the world now (scene and overlays) without presenting.
  // False without a GL context.
  bool drawNow(Engine& engine);
  // Waits until the frame drawn so far is finished (a software rasteriser's threads are done).
  void finish();
  // Draws the current state and reads it back: RGBA rows top first. False without GL.
  bool capture(Engine& engine, std::vector<uint8_t>& rgba, int& width, int& height);
  // capture() written as a PNG. False (with an error line) on failure.
  bool captureToPng(Engine& engine, const std::string& file);

  const RenderStats& stats() const { return stats_; }
  // Every registered renderer still alive.
  std::vector<Drawable*> drawables() const;

  // ---- Engine side ----
  void onFrameBegin(Engine& engine) override;
  void onRender(Engine& engine) override;
  void registerDrawable(Drawable* d);
  void unregisterDrawable(Drawable* d);
  // Enabled cameras and lights, in enable order (kept by their enable and disable steps).
  std::vector<Ref<Camera>>& enabledCameras() { return cameras_; }
  std::vector<Ref<Light>>& enabledLights() { return lights_; }
  // Visibility against every enabled camera, with the steps it causes.
  void updateVisibility(Engine& engine);

  struct Impl;

 private:
  friend bool installRender(Engine& engine, const RenderOptions& options);
  void runOverlays(Draw2D& d);

  RenderOptions options_;
  std::unique_ptr<Impl> impl_;
  std::vector<std::function<void(Draw2D&)>> overlays_;
  std::vector<std::function<void(const SDL_Event&)>> listeners_;
  std::vector<Ref<Drawable>> drawables_;
  std::vector<Ref<Camera>> cameras_;
  std::vector<Ref<Light>> lights_;  // handles: entries of freed renderers read null
  RenderStats stats_;
  bool windowOpen_ = true;
  bool warnedNoCamera_ = false;  // the no-camera warning was given since a camera last drew
};

// Adds the renderer to the engine. False (with an error line) when the window or the GL
// context cannot be made. A second call returns the renderer already there.
bool installRender(Engine& engine, const RenderOptions& options = {});

// Screen size for layout, with or without a window.
struct Screen {
  // Pixels: the window's drawable size, the offscreen surface, or 1280 x 720 headless.
  static Vec2 size(Engine& engine);
  static int width(Engine& engine) { return static_cast<int>(size(engine).x); }
  static int height(Engine& engine) { return static_cast<int>(size(engine).y); }
};

// The overlay hook without reaching for the renderer: nothing happens (a warning) when no
// renderer is installed.
void addOverlay(Engine& engine, std::function<void(Draw2D&)> overlay);
// Only the renderer polls SDL; input and others listen here (after installRender).
void addSdlEventListener(Engine& engine, std::function<void(const SDL_Event&)> listener);

}  // namespace ts
