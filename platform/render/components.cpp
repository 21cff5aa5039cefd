/*
 * Picks the cameras and the light that count, turns a camera into matrices, planes and rays, and
 * gives mesh renderers their materials, mesh and bounds. Cameras and lights put themselves on
 * lists held by the Renderer system when enabled and leave them when disabled; the static lookups
 * read those lists, and search the world only when the engine has no Renderer. Drawables register
 * there too, but from creation to destruction. Mesh renderers keep a material list beside a
 * parallel list of ownership flags, and cache their world box because it is asked for so often.
 */
#include "platform/render/components.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/world.h"
#include "platform/render/model.h"
#include "platform/render/renderer.h"

namespace ts {

// ---- Frustum ----

Frustum Frustum::fromMatrix(const Mat4& m) {
  Frustum f;
  // glm indexes a matrix by column first, so a row has to be gathered from the same element of all
  // four columns.
  auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  // A point is inside when -w <= x, y, z <= w in clip space. Row 3 gives w and row 0 gives x, so w
  // + x >= 0 becomes the plane r3 + r0, and the other five follow in the same way.
  f.planes[0] = r3 + r0;
  f.planes[1] = r3 - r0;
  f.planes[2] = r3 + r1;
  f.planes[3] = r3 - r1;
  f.planes[4] = r3 + r2;
  f.planes[5] = r3 - r2;
  // Scaling by the normal's length makes p.w a true distance; the signs that intersects() tests do
  // not change.
  for (Vec4& p : f.planes) p /= glm::length(Vec3(p));
  return f;
}

// Errs towards visible: a box near a frustum corner can lie outside and still pass, because it is
// rejected only when wholly behind one single plane.
bool Frustum::intersects(Vec3 min, Vec3 max) const {
  for (const Vec4& p : planes) {
    // The box corner furthest along the plane's inward normal.
    Vec3 v(p.x >= 0 ? max.x : min.x, p.y >= 0 ? max.y : min.y, p.z >= 0 ? max.z : min.z);
    // For the plane (1, 0, 0, 5), a box with max.x = -6 gives -6 + 5 = -1 and is out; one just
    // touching gives 0 and stays in.
    if (glm::dot(Vec3(p), v) + p.w < 0) return false;
  }
  return true;
}

// ---- Camera ----

Camera* Camera::main(Engine& engine) {
  for (GameObject* o : engine.world().findAllWithTag("MainCamera"))
    for (Camera* c : o->getComponents<Camera>())
      if (c->isActiveAndEnabled()) return c;
  return nullptr;
}

namespace {
template <class T>
void addRef(std::vector<Ref<T>>& list, T* item) {
  Ref<T> r(item);
  // Appending keeps the order of enabling, which breaks ties in Camera::current and decides
  // Light::active.
  if (std::find(list.begin(), list.end(), r) == list.end()) list.push_back(r);
}
template <class T>
void removeRef(std::vector<Ref<T>>& list, T* item) {
  Ref<T> r(item);
  // Entries whose target is gone are swept out in the same pass.
  std::erase_if(list, [&](const Ref<T>& x) { return x == r || !x; });
}
}  // namespace

void Camera::onEnable() {
  if (Renderer* r = engine().system<Renderer>()) addRef(r->enabledCameras(), this);
}

void Camera::onDisable() {
  if (Renderer* r = engine().system<Renderer>()) removeRef(r->enabledCameras(), this);
}

std::vector<Camera*> Camera::allEnabled(Engine& engine) {
  std::vector<Camera*> out;
  if (Renderer* r = engine.system<Renderer>()) {
    for (const Ref<Camera>& ref : r->enabledCameras())
      if (Camera* c = ref.get(); c && c->isActiveAndEnabled()) out.push_back(c);
    return out;
  }
  for (Camera* c : engine.world().findAll<Camera>())
    if (c->isActiveAndEnabled()) out.push_back(c);
  return out;
}

Camera* Camera::current(Engine& engine) {
  Camera* best = nullptr;
  for (Camera* c : allEnabled(engine))
    if (!best || c->depth > best->depth) best = c;
  return best;
}

float Camera::aspect() const {
  Vec2 s = Screen::size(engine());
  // A surface of zero height would divide by zero, so 16:9 stands in.
  return s.y > 0 ? s.x / s.y : 16.0f / 9.0f;
}

Mat4 Camera::viewMatrix() const {
  const GameObject& o = gameObject();
  // Only position and rotation enter the pose, so scaling the object does not distort the view.
  Mat4 pose = glm::translate(Mat4(1.0f), o.position()) * glm::mat4_cast(o.rotation());
  // The camera looks along +Z; GL's eye space looks along -Z.
  return glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) * glm::inverse(pose);
}

Mat4 Camera::projectionMatrix() const {
  // The limits keep the projection finite: near stays above zero and far beyond near. With
  // nearClip 0.3 and farClip 0.1, far becomes 0.3003.
  float n = std::max(nearClip, 1e-4f);
  float f = std::max(farClip, n * 1.001f);
  float fov = std::clamp(fieldOfView, 0.1f, 179.0f);
  return glm::perspective(glm::radians(fov), aspect(), n, f);
}

// Because the view matrix is included, the planes come out in world space, as intersects()
// expects.
Frustum Camera::frustum() const { return Frustum::fromMatrix(projectionMatrix() * viewMatrix()); }

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
  Vec4 clip = projectionMatrix() * viewMatrix() * Vec4(world, 1.0f);
  Vec2 s = Screen::size(engine());
  // Keeps the division finite for points level with the camera. Behind it w is negative, which
  // mirrors x and y, so callers should check that the returned z is positive.
  float w = std::abs(clip.w) > 1e-9f ? clip.w : 1e-9f;
  Vec3 ndc = Vec3(clip) / w;
  float dist = glm::dot(world - gameObject().position(), gameObject().forward());
  // On a 1920x1080 screen, ndc (0.5, 0.5) gives x = 1.5 * 0.5 * 1920 = 1440 and y = 0.5 * 0.5 *
  // 1080 = 270. The z is depth along the forward axis, not straight-line distance.
  return Vec3((ndc.x + 1) * 0.5f * s.x, (1 - ndc.y) * 0.5f * s.y, dist);
}

Ray Camera::screenPointToRay(Vec2 pixel) const {
  Vec2 s = Screen::size(engine());
  Vec2 ndc(pixel.x / s.x * 2 - 1, 1 - pixel.y / s.y * 2);
  Mat4 inv = glm::inverse(projectionMatrix() * viewMatrix());
  // Depths -1 and 1 are the near and far planes in GL clip space, so the ray starts on the near
  // plane rather than at the camera's position.
  Vec4 a = inv * Vec4(ndc, -1, 1), b = inv * Vec4(ndc, 1, 1);
  Vec3 near = Vec3(a) / a.w, far = Vec3(b) / b.w;
  return Ray{near, glm::normalize(far - near)};
}

void Camera::reflect(Reflect<Camera>& r) {
  r.field("fieldOfView", &Camera::fieldOfView)
      .field("nearClip", &Camera::nearClip)
      .field("farClip", &Camera::farClip)
      .field("depth", &Camera::depth)
      .field("clearMode", &Camera::clearMode)
      .field("clearColor", &Camera::clearColor);
}

// ---- Light ----

void Light::onEnable() {
  if (Renderer* r = engine().system<Renderer>()) addRef(r->enabledLights(), this);
}

void Light::onDisable() {
  if (Renderer* r = engine().system<Renderer>()) removeRef(r->enabledLights(), this);
}

Light* Light::active(Engine& engine) {
  if (Renderer* r = engine.system<Renderer>()) {
    for (const Ref<Light>& ref : r->enabledLights())
      if (Light* l = ref.get(); l && l->isActiveAndEnabled()) return l;
    return nullptr;
  }
  for (Light* l : engine.world().findAll<Light>())
    if (l->isActiveAndEnabled()) return l;
  return nullptr;
}

void Light::reflect(Reflect<Light>& r) {
  r.field("color", &Light::color)
      .field("intensity", &Light::intensity)
      .field("ambient", &Light::ambient)
      .field("groundAmbient", &Light::groundAmbient)
      .field("shadows", &Light::shadows)
      .field("shadowDistance", &Light::shadowDistance)
      .field("shadowStrength", &Light::shadowStrength)
      .field("skyZenith", &Light::skyZenith)
      .field("skyHorizon", &Light::skyHorizon)
      .field("skyGround", &Light::skyGround)
      .field("sunSize", &Light::sunSize)
      .field("fog", &Light::fog)
      .field("fogColor", &Light::fogColor)
      .field("fogStart", &Light::fogStart)
      .field("fogEnd", &Light::fogEnd);
}

// ---- Drawable ----

void Drawable::onCreate() {
  if (Renderer* r = engine().system<Renderer>()) r->registerDrawable(this);
}

void Drawable::onDestroy() {
  if (Renderer* r = engine().system<Renderer>()) r->unregisterDrawable(this);
}

// ---- MeshRenderer ----

std::shared_ptr<Material> MeshRendererBase::sharedMaterial() const {
  return materials_.empty() ? nullptr : materials_.front();
}

void MeshRendererBase::setSharedMaterial(std::shared_ptr<Material> m) {
  if (materials_.empty()) materials_.resize(1);
  // The flags must be as long as materials_ before any is indexed; added entries count as shared.
  owned_.resize(materials_.size(), false);
  materials_[0] = std::move(m);
  // Marks the slot as shared again, so that the next material() call clones it instead of changing
  // everyone's.
  owned_[0] = false;
}

void MeshRendererBase::setSharedMaterials(std::vector<std::shared_ptr<Material>> m) {
  materials_ = std::move(m);
  // Uses assign rather than resize, since old true flags would pass the new shared materials off
  // as own copies.
  owned_.assign(materials_.size(), false);
}

Material* MeshRendererBase::material() {
  if (materials_.empty()) {
    materials_.push_back(std::make_shared<Material>());
    owned_.assign(1, true);
  }
  owned_.resize(materials_.size(), false);
  if (!owned_[0]) {
    // An empty slot has nothing to clone and gets a fresh material.
    materials_[0] = materials_[0] ? materials_[0]->clone() : std::make_shared<Material>();
    owned_[0] = true;
  }
  return materials_[0].get();
}

// Unlike material(), this leaves an empty list empty.
std::vector<Material*> MeshRendererBase::materials() {
  owned_.resize(materials_.size(), false);
  std::vector<Material*> out;
  for (size_t i = 0; i < materials_.size(); ++i) {
    if (!owned_[i]) {
      materials_[i] = materials_[i] ? materials_[i]->clone() : std::make_shared<Material>();
      owned_[i] = true;
    }
    out.push_back(materials_[i].get());
  }
  return out;
}

std::shared_ptr<const Mesh> MeshRenderer::drawnMesh() const {
  const MeshFilter* f = filter();
  return f ? f->mesh() : nullptr;
}

Bounds MeshRendererBase::worldBounds() const {
  const Mesh* mesh = drawnMeshPointer();
  if (!mesh) return {};
  // Keyed by the mesh's own box rather than its address, so another mesh made where a
  // freed one was cannot pass for it.
  const Bounds& local = mesh->bounds();
  const uint64_t pose = gameObject().poseVersion();
  if (pose != boundsPose_ || local.valid != boundsLocal_.valid || local.min != boundsLocal_.min ||
      local.max != boundsLocal_.max) {
    bounds_ = local.transformed(gameObject().localToWorld());
    boundsLocal_ = local;
    boundsPose_ = pose;
  }
  return bounds_;
}

const MeshFilter* MeshRenderer::filter() const {
  const MeshFilter* f = filter_.get();
  if (f && !f->isDestroyed()) return f;
  const uint64_t structure = engine().world().structureVersion();
  // A live filter has already been returned. A destroyed one is replaced at once, while a
  // remembered miss is searched again only after the structure version moves. The initial all-ones
  // version makes the first call search.
  if (f || filterStructure_ != structure) {
    f = gameObject().getComponent<MeshFilter>();
    filter_ = Ref<MeshFilter>(const_cast<MeshFilter*>(f));
    filterStructure_ = structure;
  }
  return f;
}

const Mesh* MeshRenderer::drawnMeshPointer() const {
  const MeshFilter* f = filter();
  return f ? f->meshPointer() : nullptr;
}

bool MeshRendererBase::staticBatched() const {
  const Component* b = batchedBy_.get();
  // Switching the batch off makes this false without clearing the reference.
  return b && b->isActiveAndEnabled();
}

bool MeshRendererBase::partBatched() const {
  const Component* b = partBatchedBy_.get();
  return b && b->isActiveAndEnabled();
}

void MeshRendererBase::reflect(Reflect<MeshRendererBase>& r) {
  // Ownership flags are not reflected; the material methods bring them to length when needed.
  r.field("materials", &MeshRendererBase::materials_)
      .field("castShadows", &MeshRendererBase::castShadows)
      .field("receiveShadows", &MeshRendererBase::receiveShadows);
}

// Its order of choice must match drawnMeshPointer(), or the bounds would belong to another mesh
// than the one drawn.
std::shared_ptr<const Mesh> SkinnedMeshRenderer::drawnMesh() const {
  if (meshAsset) return meshAsset;
  if (primitive != PrimitiveType::None) return Mesh::primitive(primitive);
  const MeshFilter* f = gameObject().getComponent<MeshFilter>();
  return f ? f->mesh() : nullptr;
}

const Mesh* SkinnedMeshRenderer::drawnMeshPointer() const {
  if (meshAsset) return meshAsset.get();
  if (primitive != PrimitiveType::None) return Mesh::primitive(primitive).get();
  const MeshFilter* f = gameObject().getComponent<MeshFilter>();
  return f ? f->meshPointer() : nullptr;
}

void SkinnedMeshRenderer::reflect(Reflect<SkinnedMeshRenderer>& r) {
  r.base<MeshRendererBase>();
  r.field("primitive", &SkinnedMeshRenderer::primitive).field("mesh", &SkinnedMeshRenderer::meshAsset);
  r.field("skin", &SkinnedMeshRenderer::skin).field("bones", &SkinnedMeshRenderer::bones);
}

}  // namespace ts
