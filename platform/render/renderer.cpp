/*
 * Runs the render side of a frame: window events, visibility callbacks, the scene handed to the GL
 * device, then the 2D overlays. onRender updates visibility first and then either draws through
 * drawNow or, when nothing is to be drawn, runs the overlays against a surface that only counts.
 * The captures call drawNow themselves and read the picture back. The list of drawables holds Ref
 * handles that can go null, so they are tested before use, and the visibility and draw passes work
 * on a copy of it. installRender creates the device and takes in objects made earlier;
 * registerRenderComponents sets up component types and resource loaders.
 */
#include "platform/render/renderer.h"

#include <epoxy/gl.h>
#include <SDL.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <unordered_map>

#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/render/effects.h"
#include "platform/render/gl_device.h"
#include "platform/render/model.h"
#include "platform/render/part_batch.h"
#include "platform/render/render.h"
#include "platform/render/static_batch.h"

namespace ts {

using render_detail::GlDevice;

namespace {

// The overlays' surface when nothing is drawn: keeps count so tests can see the UI ran.
class CountingDraw2D : public Draw2D {
 public:
  // Only a starting value: onRender sets the renderer's size before the overlays run.
  Vec2 size{1280, 720};
  int triangles = 0;
  int depth = 0;
  Vec2 screenSize() const override { return size; }
  void drawTriangles(const Texture*, std::span<const Vertex2D> v) override {
    // Three vertices make one triangle; this and countTriangles add to the same total.
    triangles += static_cast<int>(v.size() / 3);
  }
  bool countsOnly() const override { return true; }
  void countTriangles(int n) override { triangles += n; }
  void pushClip(Vec4) override { ++depth; }
  // Stops at zero, so a pop without a push does not make the depth negative.
  void popClip() override { depth = std::max(0, depth - 1); }
};

// Draw items keep a plain pointer to the material, so this one has to outlive the frame; as a
// function static, built on first use, it does.
const Material& defaultMaterial() {
  static const Material m = [] {
    Material d;
    d.name = "Default";
    d.color = Color{0.8f, 0.8f, 0.8f, 1.0f};
    return d;
  }();
  return m;
}

// A callback may add or remove components, or destroy them. The loop therefore runs over handles
// taken beforehand and skips those that have gone null.
void notifyVisibility(GameObject& o, bool visible) {
  std::vector<Ref<Component>> comps;
  for (const auto& c : o.components()) comps.emplace_back(c.get());
  for (const Ref<Component>& r : comps) {
    Component* c = r.get();
    if (!c) continue;
    if (visible) c->onBecameVisible();
    else c->onBecameInvisible();
  }
}

}  // namespace

// Keeps the GL device type out of the class's own header.
struct Renderer::Impl {
  // Null when the renderer runs without OpenGL; the methods below test it before they use it.
  std::unique_ptr<GlDevice> device;
  CountingDraw2D counting;
  // A value applyVSync never computes (it gives 0 or 1), so its first call always reaches the
  // device.
  int swapInterval = -100;
};

Renderer::Renderer(const RenderOptions& options) : options_(options), impl_(std::make_unique<Impl>()) {}

// Defined here, where Impl is complete, because the unique_ptr needs the full type to delete it.
Renderer::~Renderer() = default;

// The plain pointers are good only while their components live, so use the list at once and do not
// store it.
std::vector<Drawable*> Renderer::drawables() const {
  std::vector<Drawable*> out;
  for (const Ref<Drawable>& r : drawables_)
    if (Drawable* d = r.get()) out.push_back(d);
  return out;
}


void Renderer::addOverlay(std::function<void(Draw2D&)> overlay) { overlays_.push_back(std::move(overlay)); }

void Renderer::addSdlEventListener(std::function<void(const SDL_Event&)> listener) {
  listeners_.push_back(std::move(listener));
}

bool Renderer::hasGl() const { return impl_->device != nullptr; }

// Without a device the size asked for in the options stands in, so overlays still have a screen to
// lay out on.
Vec2 Renderer::size() const {
  if (impl_->device) return impl_->device->drawableSize();
  return Vec2(static_cast<float>(options_.width), static_cast<float>(options_.height));
}

// The wish is stored even when there is no window to change; the key toggle in onFrameBegin flips
// this stored value.
void Renderer::setFullscreen(bool on) {
  options_.fullscreen = on;
  if (impl_->device && options_.backend == RenderBackendKind::Window) impl_->device->setFullscreen(on);
}

// On false the out parameters are left untouched.
bool Renderer::windowPlacement(int& x, int& y, int& w, int& h, bool& maximized) const {
  if (!impl_->device || options_.backend != RenderBackendKind::Window || !impl_->device->window()) return false;
  SDL_Window* win = impl_->device->window();
  SDL_GetWindowPosition(win, &x, &y);
  SDL_GetWindowSize(win, &w, &h);
  maximized = (SDL_GetWindowFlags(win) & SDL_WINDOW_MAXIMIZED) != 0;
  return true;
}

// SDL hides the cursor by itself in relative mode, so a locked cursor is not seen even when
// `visible` is true.
void Renderer::setCursor(bool visible, bool locked) {
  if (!impl_->device || options_.backend != RenderBackendKind::Window) return;
  SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
  SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE);
}

// Counts above 1 are treated as 1. It is called for each drawn frame, so the last interval is
// remembered and the device is asked only on a change.
void Renderer::applyVSync(int vSyncCount) {
  if (!impl_->device || options_.backend != RenderBackendKind::Window) return;
  int interval = vSyncCount > 0 ? 1 : 0;
  if (interval == impl_->swapInterval) return;
  impl_->swapInterval = interval;
  impl_->device->setSwapInterval(interval);
}

// Registering twice is harmless: a drawable already listed is not added again, which would
// otherwise draw it twice.
void Renderer::registerDrawable(Drawable* d) {
  Ref<Drawable> ref(d);
  if (std::find(drawables_.begin(), drawables_.end(), ref) == drawables_.end()) drawables_.push_back(ref);
}

// Sweeps out handles that have gone null in the same pass.
void Renderer::unregisterDrawable(Drawable* d) {
  Ref<Drawable> ref(d);
  std::erase_if(drawables_, [&](const Ref<Drawable>& r) { return r == ref || !r; });
}

void Renderer::onFrameBegin(Engine& engine) {
  if (!impl_->device) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // Listeners get each event before the renderer acts on it, including the ones that close the
    // window.
    for (auto& l : listeners_) l(e);
    if (e.type == SDL_QUIT ||
        (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
      // Closing the last window commonly makes SDL send both a window close and a quit event; the
      // flag keeps the message to one line.
      if (windowOpen_) Log::info("window closed");
      windowOpen_ = false;
      engine.application().quit(0);
    } else if (e.type == SDL_KEYDOWN && !e.key.repeat &&
               (e.key.keysym.sym == SDLK_F11 ||
                (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)))) {
      // F11 or Alt+Enter. Key repeats are ignored above, or holding the key would flip the mode
      // back and forth.
      setFullscreen(!options_.fullscreen);
    }
  }
}

// A drawable is visible when the frustum of at least one enabled camera touches its bounds. Its
// object's components hear of it only when that answer changes.
void Renderer::updateVisibility(Engine& engine) {
  std::vector<Frustum> frusta;
  for (Camera* c : Camera::allEnabled(engine)) frusta.push_back(c->frustum());
  std::erase_if(drawables_, [](const Ref<Drawable>& r) { return !r; });
  // The callbacks below may register or unregister drawables, so the loop runs over a copy.
  std::vector<Ref<Drawable>> list = drawables_;
  int visibleCount = 0;
  for (const Ref<Drawable>& ref : list) {
    Drawable* d = ref.get();
    if (!d) continue;
    bool seen = false;
    // Stays false for a drawable that is switched off or has invalid bounds, so switching off a
    // visible one brings onBecameInvisible on the next pass.
    if (d->isActiveAndEnabled()) {
      Bounds b = d->worldBounds();
      if (b.valid)
        for (const Frustum& f : frusta)
          if (f.intersects(b.min, b.max)) {
            seen = true;
            break;
          }
    }
    visibleCount += seen ? 1 : 0;
    if (seen == d->visible_) continue;
    // Stored before the callbacks run, so they find the new state. One of them may destroy the
    // drawable, and `d` is not touched afterwards.
    d->visible_ = seen;
    notifyVisibility(d->gameObject(), seen);
  }
  stats_.visibleRenderers = visibleCount;
}

void Renderer::runOverlays(Draw2D& d) {
  // Overlays added while drawing wait for the next frame.
  const size_t n = overlays_.size();
  for (size_t i = 0; i < n; ++i) overlays_[i](d);
}

// Visibility callbacks and overlays run whether or not anything is drawn, so game code that relies
// on them also works without OpenGL. A backend other than a window draws here only with
// drawEveryFrame set.
void Renderer::onRender(Engine& engine) {
  stats_ = RenderStats{};
  updateVisibility(engine);
  const bool draw = impl_->device && (options_.backend == RenderBackendKind::Window || options_.drawEveryFrame);
  if (draw) {
    applyVSync(engine.application().vSyncCount);
    drawNow(engine);
    // Only a window has something to show; other backends leave the picture to be read back by
    // capture.
    if (options_.backend == RenderBackendKind::Window) impl_->device->present();
    return;
  }
  CountingDraw2D& c = impl_->counting;
  c.size = size();
  c.triangles = 0;
  c.depth = 0;
  runOverlays(c);
  stats_.overlayTriangles = c.triangles;
}

void Renderer::finish() {
  if (impl_->device) impl_->device->finish();
}

// Draws one frame without updating visibility or presenting it, which lets a capture call it at
// any time. It fills a SceneFrame: light and shadow first, then part batches, then the remaining
// drawables one by one, and hands it to the device in one call.
bool Renderer::drawNow(Engine& engine) {
  if (!impl_->device) return false;
  // Visibility is not worked out again here, so its count is carried over the reset.
  int visible = stats_.visibleRenderers;
  stats_ = RenderStats{};
  stats_.visibleRenderers = visible;
  render_detail::SceneFrame f;
  Camera* cam = Camera::current(engine);
  std::vector<Ref<Drawable>> list = drawables_;
  if (cam) {
    f.hasCamera = true;
    f.view = cam->viewMatrix();
    f.proj = cam->projectionMatrix();
    f.cameraPos = cam->gameObject().position();
    f.clear = cam->clearMode;
    f.clearColor = cam->clearColor;
    // Without an active light the frame keeps the default light values.
    if (Light* l = Light::active(engine)) {
      f.light.direction = l->gameObject().forward();
      f.light.color = l->color;
      f.light.intensity = l->intensity;
      f.light.ambient = l->ambient;
      f.light.groundAmbient = l->groundAmbient;
      f.light.shadows = l->shadows;
      f.light.shadowDistance = l->shadowDistance;
      f.light.shadowStrength = l->shadowStrength;
      f.light.skyZenith = l->skyZenith;
      f.light.skyHorizon = l->skyHorizon;
      f.light.skyGround = l->skyGround;
      f.light.sunSize = l->sunSize;
      f.light.fog = l->fog;
      f.light.fogColor = l->fogColor;
      f.light.fogStart = l->fogStart;
      f.light.fogEnd = l->fogEnd;
    }
    const Frustum frustum = Frustum::fromMatrix(f.proj * f.view);
    if (f.light.shadows && f.light.shadowDistance > 0 && f.light.shadowStrength > 0) {
      const GameObject& co = cam->gameObject();
      // Shadows are fitted no further than the camera can see: a shadow distance of 80 with a far
      // clip of 50 is fitted to 50.
      f.shadow = render_detail::fitShadowView(co.position(), co.forward(), cam->fieldOfView, cam->aspect(),
                                              cam->nearClip, std::min(f.light.shadowDistance, cam->farClip),
                                              f.light.direction);
      f.shadow.strength = std::clamp(f.light.shadowStrength, 0.0f, 1.0f);
    }
    const Vec3 camRight = cam->gameObject().right(), camUp = cam->gameObject().up();
    std::vector<std::shared_ptr<const Mesh>> keep;  // meshes stay alive through the draw
    // Maps a texture to its place in f.effects. An index is kept and not a pointer, because adding
    // a batch may move the others. Effects without a texture share the batch under the null key.
    std::map<const Texture*, size_t> effectBatch;
    auto batchFor = [&](const Texture* t) -> std::vector<render_detail::EffectVertex>& {
      auto it = effectBatch.find(t);
      if (it == effectBatch.end()) {
        // The index is taken before the push, when the size is exactly the place the new batch
        // will get. The reference returned below holds only until another batch is added, so fetch
        // it and fill it before asking for the next.
        it = effectBatch.emplace(t, f.effects.size()).first;
        f.effects.push_back(render_detail::EffectBatch{t, {}});
      }
      return f.effects[it->second].vertices;
    };
    // Part batches settle which parts they draw before any part is looked at.
    std::vector<PartBatch*> partBatches;
    // dynamic_cast gives null for a null pointer, so dead handles drop out here too. refresh may
    // merge meshes again, which is why it runs only for batches that are switched on.
    for (const Ref<Drawable>& ref : list)
      if (auto* pb = dynamic_cast<PartBatch*>(ref.get()); pb && pb->isActiveAndEnabled() && pb->refresh())
        partBatches.push_back(pb);
    for (PartBatch* pb : partBatches) stats_.drawnRenderers += render_detail::addPartItems(*pb, frustum, f);
    for (const Ref<Drawable>& ref : list) {
      Drawable* d = ref.get();
      if (!d || !d->isActiveAndEnabled()) continue;
      if (auto* sb = dynamic_cast<StaticBatch*>(d)) {
        // Each combined mesh is culled on its own; its vertices are already in world space.
        // They never move, so their shadows come from the kept shadow map: every casting
        // chunk goes to the device, which draws it into that map only when it is placed anew.
        for (const StaticBatch::Chunk& ch : sb->chunks()) {
          // Collected before the view test, since a chunk behind the camera can still throw its
          // shadow into view.
          if (ch.castShadows && f.shadow.enabled && !ch.material->transparent())
            f.staticCasters.push_back(render_detail::StaticCaster{ch.mesh, ch.bounds});
          if (!frustum.intersects(ch.bounds.min, ch.bounds.max)) continue;
          // Clamping the camera position to the box gives the box's nearest point: with the camera
          // at x = 0 and a box from 10 to 20 that is x = 10. Inside the box the distance is 0.
          const Vec3 nearest = glm::clamp(f.cameraPos, ch.bounds.min, ch.bounds.max);
          const bool receive = ch.receiveShadows && f.shadow.enabled && glm::length(nearest - f.cameraPos) < f.shadow.distance;
          // The identity matrix leaves the world-space vertices where they are. The caster flag is
          // false because the chunk's shadow already comes from staticCasters; setting it would
          // draw the shadow a second time.
          f.items.push_back(render_detail::DrawItem{ch.mesh.get(), ch.material.get(), Mat4(1.0f), true, false, receive});
        }
        continue;
      }
      Bounds b = d->worldBounds();
      // A PartBatch also leaves the loop here, as its bounds are invalid; its items were added
      // above.
      if (!b.valid) continue;
      auto* batched = dynamic_cast<MeshRendererBase*>(d);
      if (batched && (batched->staticBatched() || batched->partBatched())) continue;  // drawn by its batch
      const bool inView = frustum.intersects(b.min, b.max);
      auto* mr = dynamic_cast<MeshRendererBase*>(d);
      // Outside the view only a mesh that throws a shadow into it is drawn (into the map).
      const bool caster = mr && mr->castShadows && f.shadow.enabled && f.shadow.casters.intersects(b.min, b.max);
      if (!inView && !caster) continue;
      if (inView) ++stats_.drawnRenderers;
      if (mr) {
        auto mesh = mr->drawnMesh();
        if (!mesh || mesh->data().indices.empty()) continue;
        // True means the mesh was taken as a skinned item and must not be added again as a rigid
        // one.
        if (render_detail::addSkinnedItem(*mr, *mesh, defaultMaterial(), inView, caster, f)) {
          // Draw items hold plain mesh pointers, so ownership moves to `keep` until the device has
          // drawn.
          keep.push_back(std::move(mesh));
          continue;
        }
        const auto& mats = mr->sharedMaterials();
        // Only the first material is used; an empty list or a null first entry falls back to the
        // default grey.
        const Material* mat = !mats.empty() && mats[0] ? mats[0].get() : &defaultMaterial();
        // Past the shadows' reach a surface is drawn without looking the map up at all.
        const Vec3 nearest = glm::clamp(f.cameraPos, b.min, b.max);
        const bool receive = mr->receiveShadows && f.shadow.enabled &&
                             glm::length(nearest - f.cameraPos) < f.shadow.distance;
        // The item may be there only for its shadow, when it lies outside the view. A see-through
        // material throws none.
        f.items.push_back(render_detail::DrawItem{mesh.get(), mat, d->gameObject().localToWorld(), inView,
                                                  caster && !mat->transparent(), receive});
        keep.push_back(std::move(mesh));
      } else if (auto* pe = dynamic_cast<ParticleEffect*>(d)) {
        auto& v = batchFor(pe->texture.get());
        // Half the size to each side of the centre: size 2 gives a square from -1 to 1 along the
        // camera's right and up.
        const float h = pe->size * 0.5f;
        const Vec3 r = camRight * h, u = camUp * h;
        for (const Particle& p : pe->particles()) {
          // Age 1 of lifetime 4 asks for the colour at 0.25. A lifetime of zero is taken as the
          // end of life, which avoids dividing by zero.
          Color c = pe->colorAt(p.lifetime > 0 ? p.age / p.lifetime : 1.0f);
          // The corners are bottom left, bottom right, top right and top left. Built from the
          // camera's axes, the square faces the camera; the texture's v runs from 1 at the bottom
          // to 0 at the top.
          Vec3 a = p.position - r - u, b2 = p.position + r - u, c2 = p.position + r + u, e = p.position - r + u;
          v.insert(v.end(), {{a, {0, 1}, c}, {b2, {1, 1}, c}, {c2, {1, 0}, c},
                             {a, {0, 1}, c}, {c2, {1, 0}, c}, {e, {0, 0}, c}});
        }
      } else if (auto* tr = dynamic_cast<TrailRibbon*>(d)) {
        const auto& pts = tr->points();
        // One point has no segment to draw.
        if (pts.size() < 2) continue;
        auto& v = batchFor(tr->texture.get());
        // The floor keeps the division in `mix` defined for a lifetime of zero.
        const float life = std::max(tr->lifetime, 1e-4f);
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
          const TrailPoint& p0 = pts[i];
          const TrailPoint& p1 = pts[i + 1];
          Color c0 = Color{}, c1 = Color{};
          // Blends from the start colour at age 0 to the end colour at the full lifetime; older
          // points keep the end colour.
          auto mix = [&](float age) {
            float t = std::clamp(age / life, 0.0f, 1.0f);
            const Color& s = tr->startColor;
            const Color& en = tr->endColor;
            return Color{s.r + (en.r - s.r) * t, s.g + (en.g - s.g) * t, s.b + (en.b - s.b) * t, s.a + (en.a - s.a) * t};
          };
          c0 = mix(p0.age);
          c1 = mix(p1.age);
          // The texture is stretched once over the whole trail by point count, not by length: with
          // five points the second segment covers 0.25 to 0.5.
          float u0 = static_cast<float>(i) / (pts.size() - 1), u1 = static_cast<float>(i + 1) / (pts.size() - 1);
          // Each point is widened by its `up` to both sides, so the ribbon is twice that long
          // across. Neighbouring segments share a point with the same colour and u, which leaves
          // no seam.
          render_detail::EffectVertex a{p0.position - p0.up, {u0, 1}, c0}, b2{p0.position + p0.up, {u0, 0}, c0},
              c2{p1.position + p1.up, {u1, 0}, c1}, e{p1.position - p1.up, {u1, 1}, c1};
          v.insert(v.end(), {a, b2, c2, a, c2, e});
        }
      }
    }
    // Has to stay inside this block: `keep`, which owns the meshes the items point to, ends with
    // it.
    impl_->device->drawScene(f, stats_);
    warnedNoCamera_ = false;
  } else {
    // Renderers but nothing to see them with: say so once, not every frame, and again only
    // after a camera has drawn in between.
    if (!warnedNoCamera_) {
      int unseen = 0;
      for (const Ref<Drawable>& ref : list)
        if (Drawable* d = ref.get(); d && d->isActiveAndEnabled()) ++unseen;
      if (unseen > 0) {
        Log::warn("renderer: no enabled camera; ", unseen, " renderers are not drawn and the frame is black behind the overlays");
        warnedNoCamera_ = true;
      }
    }
    impl_->device->drawScene(f, stats_);  // clears to black
  }
  // The overlays come after the scene, so they lie on top of it, and they are drawn without a
  // camera too.
  Draw2D& d2 = impl_->device->begin2d();
  runOverlays(d2);
  impl_->device->end2d(stats_);
  return true;
}

// Reads the pixels straight after drawing, with no present in between.
bool Renderer::capture(Engine& engine, std::vector<uint8_t>& rgba, int& width, int& height) {
  if (!drawNow(engine)) return false;
  return impl_->device->readPixels(rgba, width, height);
}

bool Renderer::captureToPng(Engine& engine, const std::string& file) {
  // Tested apart from capture, so that the log tells a renderer without OpenGL from a failed read.
  if (!impl_->device) {
    Log::error("screenshot \"", file, "\": no OpenGL context (the renderer runs without one)");
    return false;
  }
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  if (!capture(engine, px, w, h)) {
    Log::error("screenshot \"", file, "\": cannot read the frame back");
    return false;
  }
  if (!writePng(file, w, h, px)) {
    Log::error("screenshot \"", file, "\": cannot write the file");
    return false;
  }
  Log::info("screenshot written to \"", file, "\" (", w, "x", h, ")");
  return true;
}

// A second call changes nothing: the renderer already installed stays with its own options, and
// the new ones are ignored.
bool installRender(Engine& engine, const RenderOptions& options) {
  if (engine.system<Renderer>()) return true;
  auto r = std::make_unique<Renderer>(options);
  if (options.backend != RenderBackendKind::Null) {
    std::string error;
    // The device is made before the renderer joins the engine, so a failure leaves the engine
    // without a renderer. For the Null backend the device stays null.
    r->impl_->device = GlDevice::create(options, error);
    if (!r->impl_->device) {
      Log::error("renderer: ", error);
      return false;
    }
    Log::info("renderer: OpenGL ", reinterpret_cast<const char*>(glGetString(GL_VERSION)), " on ",
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  }
  // `r` is empty after the move; from here on only `added` may be used.
  Renderer& added = engine.addSystem(std::move(r));
  // Renderers, cameras and lights made before the renderer was installed.
  for (Drawable* d : engine.world().findAll<Drawable>(true)) added.registerDrawable(d);
  // These lists hold enabled cameras and lights only, so the state is tested here. Drawables need
  // no such test, because the passes check it themselves.
  for (Camera* c : engine.world().findAll<Camera>())
    if (c->isActiveAndEnabled()) added.enabledCameras().emplace_back(c);
  for (Light* l : engine.world().findAll<Light>())
    if (l->isActiveAndEnabled()) added.enabledLights().emplace_back(l);
  return true;
}

Vec2 Screen::size(Engine& engine) {
  // Without a renderer a fixed size is returned, so layout code never gets a zero size.
  if (Renderer* r = engine.system<Renderer>()) return r->size();
  return Vec2(1280.0f, 720.0f);
}

// Without a renderer the overlay is dropped, not kept for later, so installRender must come first.
void addOverlay(Engine& engine, std::function<void(Draw2D&)> overlay) {
  if (Renderer* r = engine.system<Renderer>()) r->addOverlay(std::move(overlay));
  else Log::warn("overlay not added: no renderer installed");
}

void addSdlEventListener(Engine& engine, std::function<void(const SDL_Event&)> listener) {
  if (Renderer* r = engine.system<Renderer>()) r->addSdlEventListener(std::move(listener));
  else Log::warn("SDL event listener not added: no renderer installed");
}

// ---- Registration and resource loaders ----

namespace {

// One texture per image file, shared by the Texture and Sprite loaders.
std::shared_ptr<Texture> sharedImage(const std::filesystem::path& file, std::string& error) {
  // Weak pointers: the cache does not keep a texture alive, and an image nobody uses any more is
  // read again on the next request. The map has no lock of its own, so calls must not overlap.
  static std::unordered_map<std::string, std::weak_ptr<Texture>> cache;
  std::error_code ec;
  // The canonical path is the key, so two spellings of one file share a texture.
  std::string key = std::filesystem::weakly_canonical(file, ec).string();
  if (auto t = cache[key].lock()) return t;
  auto t = Texture::loadFile(file, error);
  // Only a success is stored; a file that failed is tried again next time.
  if (t) cache[key] = t;
  return t;
}

// A sprite cut from an image: {"texture": "ui/icons", "rect": [x, y, w, h], "pivot": [0.5, 0.5]}
// (pixels from the image's top-left; the pivot as a fraction of the rectangle).
std::shared_ptr<Sprite> loadSpriteSheetEntry(const std::filesystem::path& file, const std::string& name,
                                             std::string& error) {
  // The texture is named by resource path, so a running engine is needed to look it up.
  Engine* engine = Engine::currentOrNull();
  auto parsed = readJsonFile(file, &error);
  if (!parsed) return nullptr;
  const Json& j = *parsed;
  if (!j.is_object() || !j.contains("texture") || !j["texture"].is_string()) {
    error = "expected {\"texture\": \"path\", \"rect\": [x, y, w, h], \"pivot\": [x, y]}";
    return nullptr;
  }
  if (!engine) {
    error = "sprites load inside a running engine";
    return nullptr;
  }
  auto tex = engine->resources().load<Texture>(j["texture"].get<std::string>());
  if (!tex) {
    error = "its texture \"" + j["texture"].get<std::string>() + "\" does not load";
    return nullptr;
  }
  // The sprite starts with what fromTexture sets, and that stays wherever "rect" or "pivot" is
  // absent.
  auto s = Sprite::fromTexture(tex);
  s->name = name;
  // A missing key is fine and leaves `out` alone; a wrong type or count is false. The values go
  // into consecutive floats from `out` on, so passing &rect.x fills x, y, z and w, with z the
  // width and w the height.
  auto numbers = [&](const char* key, float* out, size_t n) {
    if (!j.contains(key)) return true;
    const Json& a = j[key];
    if (!a.is_array() || a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
      if (!a[i].is_number()) return false;
      out[i] = a[i].get<float>();
    }
    return true;
  };
  if (!numbers("rect", &s->rect.x, 4) || !numbers("pivot", &s->pivot.x, 2)) {
    error = "\"rect\" must be [x, y, width, height] and \"pivot\" [x, y]";
    return nullptr;
  }
  // The far edges may touch the border: on a texture 64 wide, x = 48 with width 16 ends at 64 and
  // fits, while width 17 is refused. Empty rectangles are refused too.
  if (s->rect.x < 0 || s->rect.y < 0 || s->rect.z <= 0 || s->rect.w <= 0 || s->rect.x + s->rect.z > tex->width() ||
      s->rect.y + s->rect.w > tex->height()) {
    error = "\"rect\" lies outside its " + std::to_string(tex->width()) + "x" + std::to_string(tex->height()) +
            " texture";
    return nullptr;
  }
  return s;
}

}  // namespace

// The names given here are the "type" texts in documents. TemplateWriter and makeTemplate write
// MeshFilter, MeshRenderer, SkinnedMeshRenderer and PartBatch, so a rename has to be made there as
// well.
void registerRenderComponents() {
  registerComponent<Camera>("Camera");
  registerComponent<Light>("Light");
  registerComponent<MeshFilter>("MeshFilter");
  registerComponent<MeshRenderer>("MeshRenderer");
  registerComponent<SkinnedMeshRenderer>("SkinnedMeshRenderer");
  registerComponent<ParticleEffect>("ParticleEffect");
  registerComponent<TrailRibbon>("TrailRibbon");
  registerComponent<StaticBatch>("StaticBatch");
  registerComponent<PartBatch>("PartBatch");

  Resources::registerLoader<Texture>(AssetLoaderInfo{
      {".png", ".jpg", ".tga"},
      [](const std::filesystem::path& file, std::string& error) -> std::shared_ptr<void> {
        return sharedImage(file, error);
      }});
  // Claims the same image extensions as Texture; the type asked for decides between them, and both
  // end in sharedImage, so a sprite and a texture of one file share the image.
  Resources::registerLoader<Sprite>(AssetLoaderInfo{
      {".png", ".jpg", ".tga", ".sprite.json"},
      [](const std::filesystem::path& file, std::string& error) -> std::shared_ptr<void> {
        const std::string fileName = file.filename().string();
        // Cut at the first dot, so that "coin.sprite.json" becomes "coin" and not "coin.sprite".
        const std::string stem = fileName.substr(0, fileName.find('.'));
        if (fileName.ends_with(".sprite.json")) return loadSpriteSheetEntry(file, stem, error);
        auto t = sharedImage(file, error);
        if (!t) return nullptr;
        auto s = Sprite::fromTexture(t);
        s->name = stem;
        return s;
      }});
  Resources::registerLoader<Mesh>(AssetLoaderInfo{
      {".obj", ".mesh.json"},
      [](const std::filesystem::path& file, std::string& error) -> std::shared_ptr<void> {
        return Mesh::loadFile(file, error);
      }});
  Resources::registerLoader<Material>(AssetLoaderInfo{
      {".mat.json"},
      [](const std::filesystem::path& file, std::string& error) -> std::shared_ptr<void> {
        Engine* engine = Engine::currentOrNull();
        if (!engine) {
          error = "materials load inside a running engine";
          return nullptr;
        }
        auto j = readJsonFile(file, &error);
        if (!j) return nullptr;
        std::string errors;
        // Problems are gathered and joined with "; ", so one message lists them all. The callback
        // holds a reference to `errors`, which must therefore be declared before the context.
        RecordLoadContext ctx(engine->resources(), [&errors](const std::string& e) {
          errors += (errors.empty() ? "" : "; ") + e;
        }, "object references are not allowed in asset files");
        auto m = Material::fromJson(*j, ctx);
        // One problem is enough to refuse the whole material; no half-read one is handed out.
        if (!errors.empty()) {
          error = errors;
          return nullptr;
        }
        // A material that does not name itself takes its file's name: "wall.mat.json" gives
        // "wall".
        if (m->name.empty()) {
          std::string n = file.filename().string();
          m->name = n.substr(0, n.find('.'));
        }
        return m;
      }});
  // Adds the .glb side: meshes, materials and textures inside a model file load through part
  // loaders next to the file loaders above.
  registerModelLoaders();
}

}  // namespace ts
