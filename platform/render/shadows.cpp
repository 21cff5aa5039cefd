#include "platform/render/shadows.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

namespace ts::render_detail {

ShadowView fitShadowView(Vec3 cameraPos, Vec3 cameraForward, float fovYDegrees, float aspect, float nearClip,
                         float distance, Vec3 lightDir, int mapSize) {
  ShadowView s;
  const Vec3 forward = glm::length(cameraForward) > 1e-6f ? glm::normalize(cameraForward) : kForward;
  const Vec3 light = glm::length(lightDir) > 1e-6f ? glm::normalize(lightDir) : Vec3(0, -1, 0);
  const float n = std::max(nearClip, 0.01f);
  const float f = std::max(distance, n + 0.5f);
  // Squared distance of a corner of the view from its axis, per unit of depth squared.
  const float tanY = std::tan(glm::radians(std::clamp(fovYDegrees, 0.1f, 179.0f)) * 0.5f);
  const float t = tanY * tanY * (1.0f + aspect * aspect);
  // The smallest sphere through the slice's near and far corners, centred on the view axis
  // (at the far plane when the view is so wide that the far corners alone decide).
  const float zc = std::min(0.5f * (1.0f + t) * (n + f), f);
  const float radius = std::max(std::sqrt((f - zc) * (f - zc) + f * f * t), std::sqrt((zc - n) * (zc - n) + n * n * t));
  const Vec3 centre = cameraPos + forward * zc;

  // The light's view turns only with the light, never with the camera.
  const Vec3 up = std::abs(light.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  const Mat4 rot = glm::lookAt(Vec3(0.0f), light, up);
  const float texel = 2.0f * radius / static_cast<float>(std::max(mapSize, 1));
  Vec3 lc = Vec3(rot * Vec4(centre, 1.0f));
  lc.x = std::floor(lc.x / texel + 0.5f) * texel;
  lc.y = std::floor(lc.y / texel + 0.5f) * texel;
  // Eye space looks along -Z: towards the light is +Z, and the map's depth runs from the
  // casters' reach beyond the sphere to the sphere's far side.
  const Mat4 proj = glm::ortho(lc.x - radius, lc.x + radius, lc.y - radius, lc.y + radius,
                               -(lc.z + radius + kShadowCasterReach), -(lc.z - radius));
  s.enabled = true;
  s.viewProj = proj * rot;
  s.centre = Vec3(glm::inverse(rot) * Vec4(lc, 1.0f));
  s.lightCentre = lc;
  s.lightDir = light;
  s.mapSize = std::max(mapSize, 1);
  s.radius = radius;
  s.texel = texel;
  s.distance = f;
  s.casters = Frustum::fromMatrix(s.viewProj);
  return s;
}

namespace {

Mat4 lightRotation(Vec3 light) {
  const Vec3 up = std::abs(light.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  return glm::lookAt(Vec3(0.0f), light, up);
}

// The fitted map's texel rectangle in the light's view: its lower-left texel, counted from
// the light's view origin (the centre sits on a whole texel).
std::array<long, 2> lowerLeftTexel(const ShadowView& v) {
  return {std::lround(v.lightCentre.x / v.texel) - v.mapSize / 2, std::lround(v.lightCentre.y / v.texel) - v.mapSize / 2};
}

}  // namespace

ShadowCacheView fitShadowCache(const ShadowView& view, int margin, float depthMargin) {
  ShadowCacheView c;
  if (!view.enabled || view.texel <= 0.0f) return c;
  margin = std::max(margin, 0);
  const auto corner = lowerLeftTexel(view);
  c.valid = true;
  c.lightDir = view.lightDir;
  c.texel = view.texel;
  c.size = view.mapSize + 2 * margin;
  c.cornerX = static_cast<int>(corner[0] - margin);
  c.cornerY = static_cast<int>(corner[1] - margin);
  c.zLow = view.lightCentre.z - view.radius - depthMargin;
  c.zHigh = view.lightCentre.z + view.radius + kShadowCasterReach + depthMargin;
  const float x0 = static_cast<float>(c.cornerX) * c.texel, y0 = static_cast<float>(c.cornerY) * c.texel;
  const float side = static_cast<float>(c.size) * c.texel;
  // As the fitted map's projection: eye space looks along -Z, towards the light is +Z.
  c.viewProj = glm::ortho(x0, x0 + side, y0, y0 + side, -c.zHigh, -c.zLow) * lightRotation(c.lightDir);
  c.casters = Frustum::fromMatrix(c.viewProj);
  return c;
}

bool shadowCacheCovers(const ShadowCacheView& cache, const ShadowView& view) {
  if (!cache.valid || !view.enabled || cache.lightDir != view.lightDir || cache.texel != view.texel) return false;
  const auto corner = lowerLeftTexel(view);
  const bool inX = corner[0] >= cache.cornerX && corner[0] + view.mapSize <= cache.cornerX + cache.size;
  const bool inY = corner[1] >= cache.cornerY && corner[1] + view.mapSize <= cache.cornerY + cache.size;
  const bool inZ = view.lightCentre.z - view.radius >= cache.zLow &&
                   view.lightCentre.z + view.radius + kShadowCasterReach <= cache.zHigh;
  return inX && inY && inZ;
}

ShadowMap::~ShadowMap() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (texture_) glDeleteTextures(1, &texture_);
  if (cacheFbo_) glDeleteFramebuffers(1, &cacheFbo_);
  if (cacheTexture_) glDeleteTextures(1, &cacheTexture_);
}

bool ShadowMap::create(int size, std::string& error) {
  size_ = size;
  // The kept depth is only drawn and copied, never sampled.
  glGenTextures(1, &cacheTexture_);
  glBindTexture(GL_TEXTURE_2D, cacheTexture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glGenFramebuffers(1, &cacheFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, cacheFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, cacheTexture_, 0);
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  const bool cacheOk = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  // Linear filtering of a compared depth texture gives each lookup a 2 x 2 filtered edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
  const float far[4] = {1, 1, 1, 1};  // outside the map nothing blocks the light
  glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, far);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  const bool ok = cacheOk && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) error = "the shadow map's framebuffer is incomplete";
  return ok;
}

void ShadowMap::beginCachePass() const {
  glBindFramebuffer(GL_FRAMEBUFFER, cacheFbo_);
  glViewport(0, 0, size_, size_);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  applyPassState();
}

void ShadowMap::copyCache() const { restore({{0, 0, size_, size_}}); }

void ShadowMap::restore(const std::vector<std::array<int, 4>>& rects) const {
  if (rects.empty()) return;
  glDisable(GL_SCISSOR_TEST);  // the scissor box would cut the copies
  glBindFramebuffer(GL_READ_FRAMEBUFFER, cacheFbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
  for (const auto& r : rects)
    glBlitFramebuffer(r[0], r[1], r[2], r[3], r[0], r[1], r[2], r[3], GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
}

void ShadowMap::beginPass() const {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, size_, size_);
  glDisable(GL_SCISSOR_TEST);
  applyPassState();
}

void ShadowMap::applyPassState() const {
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // Faces turned away from the light are left out (half the work); drawOpen switches that
  // off for open shapes (planes, quads), whose one side must cast whichever way it faces.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  // Pushes the stored depth back on slopes; the receivers' normal offset does the rest.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
}

void ShadowMap::drawOpen(bool open) const {
  if (open) glDisable(GL_CULL_FACE);
  else glEnable(GL_CULL_FACE);
}

void ShadowMap::endPass() const {
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDepthFunc(GL_LEQUAL);
}

}  // namespace ts::render_detail
