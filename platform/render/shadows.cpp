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
  s.radius = radius;
  s.texel = texel;
  s.distance = f;
  s.casters = Frustum::fromMatrix(s.viewProj);
  return s;
}

ShadowMap::~ShadowMap() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (texture_) glDeleteTextures(1, &texture_);
}

bool ShadowMap::create(int size, std::string& error) {
  size_ = size;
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
  const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) error = "the shadow map's framebuffer is incomplete";
  return ok;
}

void ShadowMap::beginPass() const {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, size_, size_);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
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
