#include "platform/render/gl_device.h"

// libepoxy must come before any SDL GL header.
#include <epoxy/gl.h>
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>

#include "platform/core/log.h"
#include "platform/render/model.h"

namespace ts::render_detail {

namespace {

GlDevice* g_live = nullptr;
uint64_t g_epoch = 0;  // names the live context; GPU copies from another epoch are stale

// The normal matrix up to a positive scale, which the fragment shader's normalize takes
// out: the cofactors of the model matrix (its inverse transposed times its determinant),
// turned by the determinant's sign. Far cheaper per vertex than inverting, and the same
// across a triangle whose corners share the matrix. Shared by the vertex shaders below.
#define NORMAL_MATRIX_GLSL                                                   \
  "mat3 normalMatrix(mat3 a) {\n"                                            \
  "  mat3 c = mat3(cross(a[1], a[2]), cross(a[2], a[0]), cross(a[0], a[1]));\n" \
  "  return dot(a[0], c[0]) < 0.0 ? -c : c;\n"                              \
  "}\n"

const char* kSceneVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec2 uTiling;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorld;
)" NORMAL_MATRIX_GLSL R"(void main() {
  mat4 m = mat4(iM0, iM1, iM2, iM3);
  vec4 w = m * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = normalMatrix(mat3(m)) * aNormal;
  vUv = aUv * uTiling;
  vColor = iColor;
  gl_Position = uViewProj * w;
}
)";

// The lit surface: shared by every program that draws meshes into the scene (each brings
// its own vertex shader with the outputs below). Colours arrive in sRGB and are lit in
// linear light; the result goes out as sRGB. Set its uniforms with Impl::applyLight.
// Built as it is, it serves every surface (uniforms pick the look); Impl::sceneProgram
// also builds lean variants without the parts a group of surfaces does not use, since a
// software rasteriser pays for every instruction whichever way a branch goes.
const char* kSceneFs = R"(#version 330 core
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vWorld;
uniform sampler2D uTex;
uniform sampler2DShadow uShadowMap;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform int uUnlit;
uniform vec3 uCamPos;
uniform vec4 uFog;
uniform vec3 uFogColor;
uniform mat4 uShadowViewProj;
uniform vec4 uShadow;      // on, strength, normal offset (metres), texel (map units)
uniform vec2 uShadowFade;  // camera distances where shadows start and end fading, metres
uniform int uReceiveShadows;
out vec4 fragColor;

// Both curves are fitted polynomials (within half a per cent of the exact sRGB curves, a
// level or two of 255 in the deepest darks) rather than the exact curves' powers: a software
// rasteriser pays for six powers a pixel, about a tenth of the scene's fill.
vec3 toLinear(vec3 c) {
  return c * (c * (c * 0.305306011 + 0.682171111) + 0.012522878);
}
vec3 toSrgb(vec3 c) {
  c = clamp(c, 0.0, 1.0);
  vec3 s1 = sqrt(c), s2 = sqrt(s1), s3 = sqrt(s2);
  return clamp(0.585122381 * s1 + 0.783140355 * s2 - 0.368262736 * s3, 0.0, 1.0);
}

#ifndef TS_NO_SHADOWS
// The share of the sunlight that reaches this point.
float sunVisibility(vec3 n, float nl) {
  float fade = clamp((length(vWorld - uCamPos) - uShadowFade.x) / max(uShadowFade.y - uShadowFade.x, 0.001),
                     0.0, 1.0);
  if (fade >= 1.0) return 1.0;
  // Looked up a little off the surface, further where the light grazes it, so that no face
  // shadows itself.
  vec3 p = vWorld + n * (uShadow.z * (0.5 + 1.5 * sqrt(1.0 - nl * nl)));
  vec3 c = (uShadowViewProj * vec4(p, 1.0)).xyz * 0.5 + 0.5;
#if defined(TS_SHADOW_ONE_TAP)
  // One filtered lookup: the compare of the 2 x 2 texels around the point, blended.
  float lit = texture(uShadowMap, c);
#elif defined(TS_SHADOW_TWO_TAPS)
  float t = uShadow.w;
  float lit = (texture(uShadowMap, vec3(c.xy + vec2(-0.5, -0.5) * t, c.z)) +
               texture(uShadowMap, vec3(c.xy + vec2(0.5, 0.5) * t, c.z))) * 0.5;
#else
  float t = uShadow.w;
  // Four filtered lookups on a turned grid: edges a few texels soft.
  float lit = (texture(uShadowMap, vec3(c.xy + vec2(-0.5, -1.5) * t, c.z)) +
               texture(uShadowMap, vec3(c.xy + vec2(1.5, -0.5) * t, c.z)) +
               texture(uShadowMap, vec3(c.xy + vec2(0.5, 1.5) * t, c.z)) +
               texture(uShadowMap, vec3(c.xy + vec2(-1.5, 0.5) * t, c.z))) * 0.25;
#endif
  return 1.0 - uShadow.y * (1.0 - lit) * (1.0 - fade);
}
#endif

void main() {
#ifdef TS_UNTEXTURED
  vec4 base = vColor;
#else
  vec4 base = texture(uTex, vUv) * vColor;
#endif
  vec3 c = toLinear(base.rgb);
#ifndef TS_UNLIT
  if (uUnlit == 0) {
    vec3 n = normalize(vNormal);
    float nl = max(dot(n, -uLightDir), 0.0);
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    float sun = nl;
#ifndef TS_NO_SHADOWS
    if (nl > 0.0 && uShadow.x > 0.5 && uReceiveShadows != 0) sun *= sunVisibility(n, nl);
#endif
    c *= ambient + uLightColor * sun;
  }
#endif
  if (uFog.z > 0.5) {
    float d = length(vWorld - uCamPos);
    float f = clamp((d - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
    c = mix(c, uFogColor, f);
  }
  fragColor = vec4(toSrgb(c), base.a);
}
)";

// Depth only: the shadow pass pairs it with any mesh program's vertex shader.
const char* kDepthFs = R"(#version 330 core
void main() {}
)";

// The sky behind everything: a screen-filling triangle at the far plane whose pixels look
// up the gradient (ground, horizon, zenith) and the sun along their view ray.
const char* kSkyVs = R"(#version 330 core
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
out vec3 vRay;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  // The far point of the pixel, unprojected but not divided: the ray towards it stays
  // linear across the screen.
  vec4 h = uInvViewProj * vec4(p, 1.0, 1.0);
  vRay = (h.xyz - uCamPos * h.w) * sign(h.w);
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFs = R"(#version 330 core
in vec3 vRay;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform float uSunCos;  // cosine of the disc's angular radius; above 1: no disc
out vec4 fragColor;
vec3 toSrgb(vec3 c) {
  c = clamp(c, 0.0, 1.0);
  return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}
void main() {
  vec3 d = normalize(vRay);
  vec3 c = d.y >= 0.0 ? mix(uHorizon, uZenith, pow(d.y, 0.6))
                      : mix(uHorizon, uGround, smoothstep(0.0, 0.25, -d.y));
  float s = dot(d, uSunDir);
  float above = smoothstep(-0.03, 0.02, d.y);
  // A glow around the sun, then the disc with a soft rim.
  c += uSunColor * (0.25 * pow(max(s, 0.0), 48.0) + 0.35 * pow(max(s, 0.0), 600.0)) * above;
  float rim = max(1.0 - uSunCos, 1e-5) * 0.25;
  c = mix(c, uSunColor, smoothstep(uSunCos - rim, uSunCos + rim, s) * above);
  fragColor = vec4(toSrgb(c), 1.0);
}
)";

const char* kEffectVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kFlatFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUv) * vColor; }
)";

const char* k2dVs = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// Skinned meshes: each vertex carried by up to four joint matrices (world space, from the
// Joints block), which already place it in the world, so the instance matrix (always the
// identity for bent meshes) is left out. It feeds the scene's fragment shader, so its
// outputs are the scene vertex shader's.
constexpr int kJointBlockBinding = 7;
const char* kSkinnedVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 7) in vec4 iColor;
layout(location = 8) in uvec4 aJoints;
layout(location = 9) in vec4 aWeights;
layout(std140) uniform Joints { mat4 uJoints[128]; };
uniform mat4 uViewProj;
uniform vec2 uTiling;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorld;
)" NORMAL_MATRIX_GLSL R"(void main() {
  mat4 m = aWeights.x * uJoints[aJoints.x] + aWeights.y * uJoints[aJoints.y] +
           aWeights.z * uJoints[aJoints.z] + aWeights.w * uJoints[aJoints.w];
  vec4 w = m * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = normalMatrix(mat3(m)) * aNormal;
  vUv = aUv * uTiling;
  vColor = iColor;
  gl_Position = uViewProj * w;
}
)";

// The merged parts of a PartBatch: each vertex follows the one joint its first joint index
// names (its part's world pose) and takes the part's colour from the joint's bottom row,
// where an affine matrix keeps (0, 0, 0, 1). Outputs as the scene vertex shader's.
const char* kPartVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 8) in uvec4 aJoints;
layout(std140) uniform Joints { mat4 uJoints[128]; };
uniform mat4 uViewProj;
uniform vec2 uTiling;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorld;
)" NORMAL_MATRIX_GLSL R"(void main() {
  mat4 m = uJoints[aJoints.x];
  vColor = vec4(m[0][3], m[1][3], m[2][3], m[3][3]);
  m[0][3] = 0.0;
  m[1][3] = 0.0;
  m[2][3] = 0.0;
  m[3][3] = 1.0;
  vec4 w = m * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = normalMatrix(mat3(m)) * aNormal;
  vUv = aUv * uTiling;
  gl_Position = uViewProj * w;
}
)";

GLuint compile(GLenum kind, const char* src, std::string& error) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char buf[1024] = {};
    glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
    error = std::string("shader: ") + buf;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

GLuint link(const char* vs, const char* fs, std::string& error) {
  GLuint v = compile(GL_VERTEX_SHADER, vs, error);
  if (!v) return 0;
  GLuint f = compile(GL_FRAGMENT_SHADER, fs, error);
  if (!f) return 0;
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char buf[1024] = {};
    glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
    error = std::string("shader link: ") + buf;
    glDeleteProgram(p);
    return 0;
  }
  if (const GLuint block = glGetUniformBlockIndex(p, "Joints"); block != GL_INVALID_INDEX)
    glUniformBlockBinding(p, block, kJointBlockBinding);
  return p;
}

struct Instance {
  Mat4 model;
  Color color;
};

}  // namespace

// ---- 2D drawing ----

class GlDraw2D : public Draw2D {
 public:
  struct Batch {
    const Texture* texture;
    Vec4 clip;  // x, y, w, h; w < 0: none
    size_t first, count;
  };
  Vec2 size{1280, 720};
  std::vector<Vertex2D> vertices;
  std::vector<Batch> batches;
  std::vector<Vec4> clips;

  Vec2 screenSize() const override { return size; }
  void drawTriangles(const Texture* texture, std::span<const Vertex2D> v) override {
    if (v.empty()) return;
    Vec4 clip = clips.empty() ? Vec4(0, 0, -1, -1) : clips.back();
    if (batches.empty() || batches.back().texture != texture || batches.back().clip != clip)
      batches.push_back(Batch{texture, clip, vertices.size(), 0});
    vertices.insert(vertices.end(), v.begin(), v.end());
    batches.back().count += v.size();
  }
  void pushClip(Vec4 rect) override {
    if (!clips.empty()) {  // nested clips intersect
      const Vec4& o = clips.back();
      float x0 = std::max(rect.x, o.x), y0 = std::max(rect.y, o.y);
      float x1 = std::min(rect.x + rect.z, o.x + o.z), y1 = std::min(rect.y + rect.w, o.y + o.w);
      rect = Vec4(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
    }
    clips.push_back(rect);
  }
  void popClip() override {
    if (!clips.empty()) clips.pop_back();
  }
};

struct GlDevice::Impl {
  GLuint sceneProg = 0, effectProg = 0, prog2d = 0, skyProg = 0;
  GLuint instanceVbo = 0;
  GLuint effectVao = 0, effectVbo = 0;
  GLuint vao2d = 0, vbo2d = 0;
  GLuint emptyVao = 0;  // for draws that make their vertices in the shader
  GLuint white = 0;
  uint64_t epoch = 0;
  GlDraw2D draw2d;
  GLuint jointUbo = 0;
  GLint uboAlign = 256;               // offsets of uniform blocks in a buffer are multiples of this
  std::vector<size_t> jointOffsets;   // this frame's block of each skinned item in jointUbo, bytes
  std::vector<uint8_t> jointStaging;
  std::vector<uint8_t> readBack;  // the frame as GL reads it, rows from the bottom
  std::vector<Instance> instances;
  ShadowMap shadowMap;  // kShadowMapSize plus the kept map's margins a side
  // The kept depth of the static casters, where it lies and which casters it holds; and the
  // texels of the sampled map that last frame's moving casters drew over.
  ShadowCacheView shadowCache;
  std::vector<std::weak_ptr<const Mesh>> cachedCasters;
  std::vector<std::array<int, 4>> dirtyShadow;
  bool depthPrepass = true;  // the opaque surfaces' depth first (see RenderOptions)
  int shadowTaps = 4;        // shadow map look-ups a lit pixel makes, 4, 2 or 1 (see RenderOptions)
  std::map<const char*, GLuint> shadowProgs;  // depth-only programs by vertex shader
  std::map<std::pair<const char*, unsigned>, GLuint> scenePrograms;  // by vertex shader and variant
  std::vector<GLuint> litThisFrame;  // programs whose light uniforms are set for this frame

  // Frame targets. The scene draws into sceneFbo (multisampled) and is resolved into
  // frameFbo, where the overlays draw; without multisampling the scene draws straight into
  // frameFbo. Both 0: everything goes to the window's own buffer.
  GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
  GLuint frameFbo = 0, frameColor = 0, frameDepth = 0;
  int targetW = 0, targetH = 0;
  int wantSamples = 4, samples = 0;
  bool targetsFailed = false;

  GLint loc(GLuint p, const char* n) { return glGetUniformLocation(p, n); }

  GLuint sceneTarget() const { return sceneFbo ? sceneFbo : frameFbo; }

  // Whether the kept shadow map holds exactly this frame's static casters.
  bool sameStaticCasters(const SceneFrame& f) const {
    if (f.staticCasters.size() != cachedCasters.size()) return false;
    for (size_t i = 0; i < cachedCasters.size(); ++i) {
      // A caster that is gone expires, so a new mesh at its address never passes for it.
      if (cachedCasters[i].expired() || cachedCasters[i].lock() != f.staticCasters[i].mesh) return false;
    }
    return true;
  }

  // Remembers the texels of the sampled map a moving caster inside world box `b` draws
  // over, so that the next frame copies the kept depth back there (a box of unknown size
  // marks the whole map).
  void markShadowTexels(const Bounds& b) {
    const int n = shadowMap.size();
    if (!b.valid) {
      dirtyShadow.push_back({0, 0, n, n});
      return;
    }
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (int i = 0; i < 8; ++i) {
      const Vec3 p(i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y, i & 4 ? b.max.z : b.min.z);
      const Vec4 c = shadowCache.viewProj * Vec4(p, 1.0f);  // orthographic: w is 1
      x0 = std::min(x0, c.x);
      x1 = std::max(x1, c.x);
      y0 = std::min(y0, c.y);
      y1 = std::max(y1, c.y);
    }
    auto texel = [n](float ndc, float pad) {
      return static_cast<int>(std::clamp(std::floor((ndc * 0.5f + 0.5f) * static_cast<float>(n) + pad), 0.0f,
                                         static_cast<float>(n)));
    };
    const std::array<int, 4> r{texel(x0, -2.0f), texel(y0, -2.0f), texel(x1, 3.0f), texel(y1, 3.0f)};
    if (r[0] < r[2] && r[1] < r[3]) dirtyShadow.push_back(r);
  }

  // The shadow pass: the kept depth of the static casters (drawn again only when the map
  // is placed anew, the light turns or the static casters change), then the moving casters
  // over it, one instanced draw per mesh.
  void drawShadows(const SceneFrame& f, const std::map<const Mesh*, std::vector<Instance>>& casters,
                   RenderStats& stats) {
    const GLuint prog = shadowProgram(kSceneVs);
    if (!shadowCacheCovers(shadowCache, f.shadow) || !sameStaticCasters(f)) {
      shadowCache = fitShadowCache(f.shadow);
      cachedCasters.resize(f.staticCasters.size());
      std::transform(f.staticCasters.begin(), f.staticCasters.end(), cachedCasters.begin(),
                     [](const StaticCaster& c) { return std::weak_ptr<const Mesh>(c.mesh); });
      shadowMap.beginCachePass();
      glUseProgram(prog);
      glUniformMatrix4fv(loc(prog, "uViewProj"), 1, GL_FALSE, &shadowCache.viewProj[0][0]);
      glUniform2f(loc(prog, "uTiling"), 1.0f, 1.0f);
      const std::vector<Instance> one{Instance{Mat4(1.0f), Color{}}};
      for (const StaticCaster& c : f.staticCasters) {
        if (!c.mesh || c.mesh->data().indices.empty() || !shadowCache.casters.intersects(c.bounds.min, c.bounds.max))
          continue;
        const Vec3 extent = c.mesh->bounds().size();
        shadowMap.drawOpen(std::min({extent.x, extent.y, extent.z}) < 1e-4f);
        drawInstanced(*c.mesh, one, true);
        ++stats.shadowDrawCalls;
        stats.shadowTriangles += c.mesh->triangleCount();
      }
      shadowMap.endPass();
      shadowMap.copyCache();
      dirtyShadow.clear();
      stats.staticShadowsDrawn = true;
    } else {
      shadowMap.restore(dirtyShadow);
      dirtyShadow.clear();
    }
    shadowMap.beginPass();
    glUseProgram(prog);
    glUniformMatrix4fv(loc(prog, "uViewProj"), 1, GL_FALSE, &shadowCache.viewProj[0][0]);
    glUniform2f(loc(prog, "uTiling"), 1.0f, 1.0f);
    for (auto& [mesh, inst] : casters) {
      const Vec3 extent = mesh->bounds().size();
      shadowMap.drawOpen(std::min({extent.x, extent.y, extent.z}) < 1e-4f);
      drawInstanced(*mesh, inst, true);
      for (const Instance& i : inst) markShadowTexels(mesh->bounds().transformed(i.model));
      ++stats.shadowDrawCalls;
      stats.shadowTriangles += mesh->triangleCount() * static_cast<int>(inst.size());
    }
    castBentShadows(f, stats);
    shadowMap.endPass();
  }

  // One instanced draw of `mesh`, one copy per instance (model matrix and colour).
  // With `depthOnly` it draws the mesh's depth copy (see upload).
  void drawInstanced(const Mesh& mesh, const std::vector<Instance>& inst, bool depthOnly = false) {
    upload(mesh);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(inst.size() * sizeof(Instance)), inst.data(),
                 GL_STREAM_DRAW);
    glBindVertexArray(vertexArray(mesh, depthOnly));
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(mesh.data().indices.size()), GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(inst.size()));
  }

  void deleteTargets() {
    glDeleteFramebuffers(1, &sceneFbo);
    glDeleteFramebuffers(1, &frameFbo);
    GLuint rb[4] = {sceneColor, sceneDepth, frameColor, frameDepth};
    glDeleteRenderbuffers(4, rb);
    sceneFbo = sceneColor = sceneDepth = frameFbo = frameColor = frameDepth = 0;
  }

  // One framebuffer with a colour and a depth renderbuffer; false when incomplete.
  static bool makeTarget(int w, int h, int samples, GLuint& fbo, GLuint& color, GLuint& depth) {
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &color);
    glGenRenderbuffers(1, &depth);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }

  // Frame targets of the drawable's size (remade when the window changes size).
  void ensureTargets(int w, int h) {
    if (targetsFailed || (w == targetW && h == targetH && frameFbo) || w <= 0 || h <= 0) return;
    deleteTargets();
    targetW = w;
    targetH = h;
    while (glGetError() != GL_NO_ERROR) {
    }
    if (!makeTarget(w, h, 0, frameFbo, frameColor, frameDepth) || glGetError() != GL_NO_ERROR) {
      Log::warn("renderer: no offscreen frame target; drawing straight to the window without multisampling");
      deleteTargets();
      targetsFailed = true;
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      return;
    }
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    samples = std::min(wantSamples, static_cast<int>(maxSamples));
    if (samples > 1) {
      GLuint fbo = 0, c = 0, d = 0;
      if (makeTarget(w, h, samples, fbo, c, d) && glGetError() == GL_NO_ERROR) {
        sceneFbo = fbo;
        sceneColor = c;
        sceneDepth = d;
      } else {
        Log::warn("renderer: ", samples, "x multisampling is not available; drawing without it");
        glDeleteFramebuffers(1, &fbo);
        GLuint rb[2] = {c, d};
        glDeleteRenderbuffers(2, rb);
        wantSamples = samples = 0;
      }
    } else {
      samples = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  // The multisampled scene averaged into the frame target, which stays bound.
  void resolve() {
    if (sceneFbo) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frameFbo);
      glBlitFramebuffer(0, 0, targetW, targetH, 0, 0, targetW, targetH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, frameFbo);
  }

  // Variants of kSceneFs, for surfaces that need less of it.
  enum SceneVariant : unsigned {
    kFullSurface = 0,
    kNoShadows = 1,   // receives no shadow (or shadows are off this frame)
    kUntextured = 2,  // no texture: the colour alone
    kUnlit = 4,       // ignores the light
  };

  // A mesh program: the vertex shader `vs` with the shared lit fragment shader, as a
  // variant (made on first use and kept; 0 when it does not build, with an error line).
  GLuint sceneProgram(const char* vs, unsigned variant = kFullSurface) {
    auto key = std::make_pair(vs, variant);
    if (auto it = scenePrograms.find(key); it != scenePrograms.end()) return it->second;
    std::string fs = kSceneFs;
    std::string defines;
    if (variant & kNoShadows) defines += "#define TS_NO_SHADOWS\n";
    if (variant & kUntextured) defines += "#define TS_UNTEXTURED\n";
    if (variant & kUnlit) defines += "#define TS_UNLIT\n";
    if (shadowTaps == 1) defines += "#define TS_SHADOW_ONE_TAP\n";
    if (shadowTaps == 2) defines += "#define TS_SHADOW_TWO_TAPS\n";
    fs.insert(fs.find('\n') + 1, defines);  // after the #version line
    std::string error;
    GLuint p = link(vs, fs.c_str(), error);
    if (!p) Log::error("renderer: scene program: ", error);
    scenePrograms[key] = p;
    return p;
  }

  // Binds scene program `p` for frame `f`, its light uniforms set once per frame.
  void useSceneProgram(GLuint p, const SceneFrame& f, const Mat4& viewProj) {
    glUseProgram(p);
    if (std::find(litThisFrame.begin(), litThisFrame.end(), p) != litThisFrame.end()) return;
    litThisFrame.push_back(p);
    glUniformMatrix4fv(loc(p, "uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
    applyLight(p, f);
  }

  // The depth-only program the shadow pass draws a vertex shader's meshes with (made on
  // first use). The vertex shader places vertices through its uViewProj uniform, which the
  // pass sets to the light's view; 0 when it does not build.
  GLuint shadowProgram(const char* vs) {
    auto it = shadowProgs.find(vs);
    if (it != shadowProgs.end()) return it->second;
    std::string error;
    GLuint p = link(vs, kDepthFs, error);
    if (!p) Log::error("renderer: shadow program: ", error);
    shadowProgs[vs] = p;
    return p;
  }

  // The light, ambient, fog and shadow uniforms of kSceneFs for program `p` (bound). The
  // shadow map goes to texture unit 1; unit 0 stays the surface's texture.
  void applyLight(GLuint p, const SceneFrame& f) {
    const LightState& l = f.light;
    const Vec3 ld = glm::length(l.direction) > 1e-6f ? glm::normalize(l.direction) : Vec3(0, -1, 0);
    const Vec3 lc = linear(l.color) * std::max(l.intensity, 0.0f);
    const Vec3 sky = linear(l.ambient), ground = linear(l.groundAmbient), fog = linear(l.fogColor);
    glUniform3f(loc(p, "uLightDir"), ld.x, ld.y, ld.z);
    glUniform3f(loc(p, "uLightColor"), lc.x, lc.y, lc.z);
    glUniform3f(loc(p, "uAmbientSky"), sky.x, sky.y, sky.z);
    glUniform3f(loc(p, "uAmbientGround"), ground.x, ground.y, ground.z);
    glUniform3f(loc(p, "uCamPos"), f.cameraPos.x, f.cameraPos.y, f.cameraPos.z);
    glUniform4f(loc(p, "uFog"), l.fogStart, l.fogEnd, l.fog ? 1.0f : 0.0f, 0.0f);
    glUniform3f(loc(p, "uFogColor"), fog.x, fog.y, fog.z);
    glUniform1i(loc(p, "uTex"), 0);
    glUniform1i(loc(p, "uShadowMap"), 1);
    // The sampled map lies where the kept one does: the fitted map's texels and its margins.
    const ShadowView& s = f.shadow;
    glUniformMatrix4fv(loc(p, "uShadowViewProj"), 1, GL_FALSE, &shadowCache.viewProj[0][0]);
    glUniform4f(loc(p, "uShadow"), s.enabled ? 1.0f : 0.0f, std::clamp(s.strength, 0.0f, 1.0f), s.texel,
                1.0f / static_cast<float>(std::max(shadowMap.size(), 1)));
    glUniform2f(loc(p, "uShadowFade"), s.distance * 0.85f, s.distance);
    glUniform1i(loc(p, "uReceiveShadows"), 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowMap.texture());
    glActiveTexture(GL_TEXTURE0);
  }

  static Vec3 linear(Color c) {
    auto one = [](float v) {
      v = std::clamp(v, 0.0f, 1.0f);
      return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return Vec3(one(c.r), one(c.g), one(c.b));
  }

  void drawSky(const SceneFrame& f, const Mat4& viewProj, RenderStats& stats) {
    const LightState& l = f.light;
    const Mat4 inv = glm::inverse(viewProj);
    const Vec3 z = linear(l.skyZenith), h = linear(l.skyHorizon), g = linear(l.skyGround);
    const Vec3 sun = glm::length(l.direction) > 1e-6f ? -glm::normalize(l.direction) : Vec3(0, 1, 0);
    const Vec3 sc = linear(l.color) * std::clamp(l.intensity, 0.0f, 1.5f);
    const float sunCos = l.sunSize > 0 ? std::cos(glm::radians(std::min(l.sunSize, 90.0f) * 0.5f)) : 2.0f;
    glUseProgram(skyProg);
    glUniformMatrix4fv(loc(skyProg, "uInvViewProj"), 1, GL_FALSE, &inv[0][0]);
    glUniform3f(loc(skyProg, "uCamPos"), f.cameraPos.x, f.cameraPos.y, f.cameraPos.z);
    glUniform3f(loc(skyProg, "uZenith"), z.x, z.y, z.z);
    glUniform3f(loc(skyProg, "uHorizon"), h.x, h.y, h.z);
    glUniform3f(loc(skyProg, "uGround"), g.x, g.y, g.z);
    glUniform3f(loc(skyProg, "uSunDir"), sun.x, sun.y, sun.z);
    glUniform3f(loc(skyProg, "uSunColor"), sc.x, sc.y, sc.z);
    glUniform1f(loc(skyProg, "uSunCos"), sunCos);
    // At the far plane behind whatever is drawn, writing no depth.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    ++stats.drawCalls;
  }

  void bindTexture(const Texture* t, bool repeat) {
    glActiveTexture(GL_TEXTURE0);
    if (!t || t->width() == 0 || t->height() == 0) {
      glBindTexture(GL_TEXTURE_2D, white);
      return;
    }
    upload(*t);
    glBindTexture(GL_TEXTURE_2D, t->glId_);
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  }

  void upload(const Texture& t) {
    if (t.glEpoch_ == epoch && t.glId_ && t.glVersion_ == t.version_) return;
    if (t.glEpoch_ != epoch) t.glId_ = 0;
    const bool whole = !t.glId_ || t.changedAll_;
    if (!t.glId_) glGenTextures(1, &t.glId_);
    glBindTexture(GL_TEXTURE_2D, t.glId_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (whole) {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width(), t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   t.pixels().data());
    } else if (const int* c = t.changed_; c[0] < c[2] && c[1] < c[3]) {
      // Only the box around what changed (new glyphs of the text atlas).
      glPixelStorei(GL_UNPACK_ROW_LENGTH, t.width());
      glTexSubImage2D(GL_TEXTURE_2D, 0, c[0], c[1], c[2] - c[0], c[3] - c[1], GL_RGBA, GL_UNSIGNED_BYTE,
                      t.pixels().data() + (static_cast<size_t>(c[1]) * t.width() + c[0]) * 4);
      glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    t.changedAll_ = false;
    t.changed_[0] = t.changed_[1] = t.changed_[2] = t.changed_[3] = 0;
    const bool nearest = t.filter == TextureFilter::Nearest;
    if (!nearest) glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, nearest ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
    t.glEpoch_ = epoch;
    t.glVersion_ = t.version_;
  }

  struct SkinVertex {
    uint16_t joints[4];
    Vec4 weights;
  };

  // A vertex array: interleaved position, normal and uv (8 floats a vertex), triangle
  // indices, the shared instance buffer's matrix and colour per instance, and joints
  // (attribute 8) and weights (9) when `skin` is not empty.
  void makeVertexArray(const std::vector<float>& v, const std::vector<uint32_t>& indices,
                       const std::vector<SkinVertex>& skin, unsigned& vao, unsigned& vbo, unsigned& ibo,
                       unsigned& skinVbo) {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(6 * sizeof(float)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    // Per-instance model matrix and colour from the shared instance buffer.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    for (int c = 0; c < 4; ++c) {
      glEnableVertexAttribArray(3 + c);
      glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                            reinterpret_cast<void*>(sizeof(Vec4) * c));
      glVertexAttribDivisor(3 + c, 1);
    }
    glEnableVertexAttribArray(7);
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(sizeof(Mat4)));
    glVertexAttribDivisor(7, 1);
    if (!skin.empty()) {
      glGenBuffers(1, &skinVbo);
      glBindBuffer(GL_ARRAY_BUFFER, skinVbo);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(skin.size() * sizeof(SkinVertex)), skin.data(),
                   GL_STATIC_DRAW);
      glEnableVertexAttribArray(8);
      glVertexAttribIPointer(8, 4, GL_UNSIGNED_SHORT, sizeof(SkinVertex), reinterpret_cast<void*>(0));
      glEnableVertexAttribArray(9);
      glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(SkinVertex),
                            reinterpret_cast<void*>(offsetof(SkinVertex, weights)));
    }
    glBindVertexArray(0);
  }

  // A mesh's GPU copy: its vertex array, and a second one for the depth-only passes (shadow
  // map, depth first) in which vertices that differ only in normal or uv are one, so that
  // the vertex stage runs about once per corner instead of once per face of a flat-shaded
  // mesh. The triangles and positions are the same, so is the depth they leave.
  void upload(const Mesh& m) {
    if (m.glEpoch_ == epoch && m.glVao_) return;
    const MeshData& d = m.data();
    std::vector<float> v;
    v.reserve(d.positions.size() * 8);
    for (size_t i = 0; i < d.positions.size(); ++i) {
      Vec3 p = d.positions[i];
      Vec3 n = i < d.normals.size() ? d.normals[i] : Vec3(0, 1, 0);
      Vec2 uv = i < d.uvs.size() ? d.uvs[i] : Vec2(0);
      v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
    }
    std::vector<SkinVertex> skin;
    if (m.skinned()) {
      const SkinWeights& sk = m.skin();
      skin.resize(sk.joints.size());
      for (size_t i = 0; i < skin.size(); ++i) {
        std::copy(sk.joints[i].begin(), sk.joints[i].end(), skin[i].joints);
        skin[i].weights = sk.weights[i];
      }
    }
    makeVertexArray(v, d.indices, skin, m.glVao_, m.glVbo_, m.glIbo_, m.glSkinVbo_);
    // The depth copy: one vertex per distinct position (and joints and weights).
    struct Key {
      std::array<uint32_t, 11> bits{};
      bool operator==(const Key& o) const { return bits == o.bits; }
    };
    struct KeyHash {
      size_t operator()(const Key& k) const {
        size_t h = 1469598103934665603ull;
        for (uint32_t b : k.bits) h = (h ^ b) * 1099511628211ull;
        return h;
      }
    };
    std::unordered_map<Key, uint32_t, KeyHash> seen;
    std::vector<uint32_t> remap(d.positions.size());
    std::vector<float> dv;
    std::vector<SkinVertex> dskin;
    for (size_t i = 0; i < d.positions.size(); ++i) {
      Key k;
      std::memcpy(&k.bits[0], &d.positions[i], sizeof(Vec3));
      if (!skin.empty()) {
        std::memcpy(&k.bits[3], skin[i].joints, sizeof skin[i].joints);
        std::memcpy(&k.bits[5], &skin[i].weights, sizeof(Vec4));
      }
      auto [it, added] = seen.try_emplace(k, static_cast<uint32_t>(seen.size()));
      remap[i] = it->second;
      if (!added) continue;
      dv.insert(dv.end(), v.begin() + static_cast<std::ptrdiff_t>(i * 8), v.begin() + static_cast<std::ptrdiff_t>(i * 8 + 8));
      if (!skin.empty()) dskin.push_back(skin[i]);
    }
    m.glDepthVao_ = 0;
    if (dv.size() < v.size()) {
      std::vector<uint32_t> di(d.indices.size());
      for (size_t i = 0; i < di.size(); ++i) di[i] = d.indices[i] < remap.size() ? remap[d.indices[i]] : 0;
      makeVertexArray(dv, di, dskin, m.glDepthVao_, m.glDepthVbo_, m.glDepthIbo_, m.glDepthSkinVbo_);
    }
    m.glEpoch_ = epoch;
  }

  // The vertex array a pass draws a mesh with (uploaded).
  static unsigned vertexArray(const Mesh& m, bool depthOnly) {
    return depthOnly && m.glDepthVao_ ? m.glDepthVao_ : m.glVao_;
  }

  // The groups in [first, last) ordered by how near the camera at `eye` their nearest copy's
  // bounds come (ties keep their order).
  template <typename It>
  static std::vector<const typename It::value_type*> nearestFirst(It first, It last, Vec3 eye) {
    std::vector<std::pair<float, const typename It::value_type*>> order;
    for (It g = first; g != last; ++g) {
      const Mesh& mesh = *std::get<1>(g->first);
      float nearest = 1e30f;
      for (const Instance& i : g->second) {
        const Bounds b = mesh.bounds().transformed(i.model);
        const Vec3 gap = b.valid ? glm::max(glm::max(b.min - eye, eye - b.max), Vec3(0.0f)) : Vec3(0.0f);
        nearest = std::min(nearest, glm::dot(gap, gap));
      }
      order.emplace_back(nearest, &*g);
    }
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const typename It::value_type*> out;
    out.reserve(order.size());
    for (const auto& [d, g] : order) out.push_back(g);
    return out;
  }

  // The program variant of a surface: only the parts of the lit shader it needs.
  static unsigned surfaceVariant(bool textured, bool unlit, bool receive) {
    return (unlit ? kUnlit | kNoShadows : 0u) | (receive ? 0u : kNoShadows) | (textured ? 0u : kUntextured);
  }

  // Every bent mesh's joints of the frame in the joint buffer at once, each draw's block at
  // an offset of its own (`jointOffsets`, in the order of the frame's skinned items), so
  // that no draw waits for the one before it to let go of the buffer.
  void uploadJoints(const SceneFrame& f) {
    jointOffsets.clear();
    if (f.skinned.empty()) return;
    const size_t block = kMaxSkinJoints * sizeof(Mat4);
    const size_t align = static_cast<size_t>(std::max(uboAlign, 16));
    size_t at = 0;
    for (const SkinnedDrawItem& it : f.skinned) {
      jointOffsets.push_back(at);
      at += (static_cast<size_t>(it.jointCount) * sizeof(Mat4) + align - 1) / align * align;
    }
    // The last block is bound whole, however few joints it has.
    jointStaging.assign(jointOffsets.back() + block, 0);
    for (size_t i = 0; i < f.skinned.size(); ++i) {
      const SkinnedDrawItem& it = f.skinned[i];
      std::memcpy(&jointStaging[jointOffsets[i]], &f.joints[static_cast<size_t>(it.firstJoint)],
                  static_cast<size_t>(it.jointCount) * sizeof(Mat4));
    }
    glBindBuffer(GL_UNIFORM_BUFFER, jointUbo);
    glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(jointStaging.size()), jointStaging.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
  }

  // The frame's bent meshes of one kind (opaque or see-through), one draw each with its
  // joints in the uniform block. Opaque ones draw after the rigid groups, see-through ones
  // after everything else; the caller rebinds its own program afterwards.
  void drawSkinned(const SceneFrame& f, bool transparentPass, RenderStats& stats) {
    auto isPass = [&](const SkinnedDrawItem& it) { return it.material->transparent() == transparentPass; };
    if (std::none_of(f.skinned.begin(), f.skinned.end(), isPass)) return;
    const Mat4 viewProj = f.proj * f.view;
    if (transparentPass) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
      glEnable(GL_CULL_FACE);
    }
    for (size_t i = 0; i < f.skinned.size(); ++i) {
      const SkinnedDrawItem& it = f.skinned[i];
      if (!isPass(it) || !it.inView) continue;
      const Material& mat = *it.material;
      const Texture* tex = mat.mainTexture.get();
      const bool textured = tex && tex->width() > 0 && tex->height() > 0;
      const bool receive = it.receiveShadows && f.shadow.enabled && !mat.unlit;
      // The same light, fog and shadow uniforms as the rigid surfaces, set once a frame.
      const GLuint prog = sceneProgram(it.parts ? kPartVs : kSkinnedVs, surfaceVariant(textured, mat.unlit, receive));
      if (!prog) continue;
      useSceneProgram(prog, f, viewProj);
      bindTexture(tex, true);
      glUniform2f(loc(prog, "uTiling"), mat.tiling.x, mat.tiling.y);
      glUniform1i(loc(prog, "uUnlit"), mat.unlit ? 1 : 0);
      glUniform1i(loc(prog, "uReceiveShadows"), receive ? 1 : 0);
      drawBent(i, *it.mesh, mat.color);
      ++stats.drawCalls;
      ++stats.skinnedDrawCalls;
      stats.triangles += it.mesh->triangleCount();
    }
    glBindVertexArray(0);
  }

  // Bent mesh `item` of the frame, its joints in the uniform block, by the bound program.
  void drawBent(size_t item, const Mesh& mesh, Color color, bool depthOnly = false) {
    upload(mesh);
    glBindBufferRange(GL_UNIFORM_BUFFER, kJointBlockBinding, jointUbo, static_cast<GLintptr>(jointOffsets[item]),
                      static_cast<GLsizeiptr>(kMaxSkinJoints * sizeof(Mat4)));
    // The joints already carry the vertices to world space (the skinned shader reads the
    // instance's colour alone).
    const Instance one{Mat4(1.0f), color};
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(Instance), &one, GL_STREAM_DRAW);
    glBindVertexArray(vertexArray(mesh, depthOnly));
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(mesh.data().indices.size()), GL_UNSIGNED_INT,
                            nullptr, 1);
  }

  // The bent casters' depth into the shadow map (its pass is on): the skinned (or part)
  // vertex shader with the depth-only fragment shader, the kept map's view for uViewProj.
  void castBentShadows(const SceneFrame& f, RenderStats& stats) {
    GLuint bound = 0;
    for (size_t i = 0; i < f.skinned.size(); ++i) {
      const SkinnedDrawItem& it = f.skinned[i];
      if (!it.castShadows) continue;
      const GLuint prog = shadowProgram(it.parts ? kPartVs : kSkinnedVs);
      if (!prog) continue;
      if (prog != bound) {
        glUseProgram(prog);
        glUniformMatrix4fv(loc(prog, "uViewProj"), 1, GL_FALSE, &shadowCache.viewProj[0][0]);
        glUniform2f(loc(prog, "uTiling"), 1.0f, 1.0f);
        bound = prog;
      }
      // Flat meshes (a ribbon, a leaf) block the light from both faces.
      const Vec3 extent = it.mesh->bounds().size();
      shadowMap.drawOpen(it.open || std::min({extent.x, extent.y, extent.z}) < 1e-4f);
      drawBent(i, *it.mesh, Color{}, true);
      markShadowTexels(it.bounds);
      ++stats.shadowDrawCalls;
      stats.shadowTriangles += it.mesh->triangleCount();
    }
    glBindVertexArray(0);
  }
};

std::unique_ptr<GlDevice> GlDevice::create(const RenderOptions& options, std::string& error) {
  if (g_live) {
    error = "only one GL renderer can live at a time";
    return nullptr;
  }
  const bool offscreen = options.backend == RenderBackendKind::Offscreen;
  if (offscreen) {
    // No display needed: Mesa's software rasteriser behind SDL's offscreen driver.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (!std::getenv("XDG_RUNTIME_DIR")) setenv("XDG_RUNTIME_DIR", "/tmp", 0);
  }
  // Video and the GL library stay up for the rest of the process once started: the GL
  // driver keeps allocations of its own that must not outlive an unloaded library.
  static bool videoUp = false;
  if (!videoUp) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error = std::string("cannot start SDL video: ") + SDL_GetError();
      return nullptr;
    }
    if (SDL_GL_LoadLibrary(nullptr) != 0) {
      error = std::string("cannot load the OpenGL library: ") + SDL_GetError();
      return nullptr;
    }
    videoUp = true;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (offscreen) flags |= SDL_WINDOW_HIDDEN;
  else {
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (options.maximized) flags |= SDL_WINDOW_MAXIMIZED;
  }
  // A kept place counts while the window's middle is on some display.
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  if (!offscreen && options.placed) {
    const int mx = options.x + options.width / 2, my = options.y + options.height / 2;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
      SDL_Rect b;
      if (SDL_GetDisplayBounds(i, &b) == 0 && mx >= b.x && mx < b.x + b.w && my >= b.y && my < b.y + b.h) {
        x = options.x;
        y = options.y;
        break;
      }
    }
  }
  auto dev = std::unique_ptr<GlDevice>(new GlDevice());
  dev->window_ = SDL_CreateWindow(options.title.c_str(), x, y, options.width, options.height, flags);
  if (!dev->window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  dev->context_ = SDL_GL_CreateContext(dev->window_);
  if (!dev->context_) {
    error = std::string("cannot make an OpenGL 3.3 core context: ") + SDL_GetError();
    SDL_DestroyWindow(dev->window_);
    dev->window_ = nullptr;
    return nullptr;
  }
  SDL_GL_MakeCurrent(dev->window_, static_cast<SDL_GLContext>(dev->context_));

  auto im = std::make_unique<Impl>();
  im->epoch = ++g_epoch;
  im->wantSamples = options.multisamples;
  const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string renderer = r ? r : "";
  const bool software = renderer.find("llvmpipe") != std::string::npos ||
                        renderer.find("softpipe") != std::string::npos ||
                        renderer.find("Software") != std::string::npos;
  if (im->wantSamples < 0) {
    im->wantSamples = software ? 0 : 4;
    if (software) Log::info("renderer: software rasteriser; the scene draws without multisampling");
  }
  im->depthPrepass = options.depthPrepass < 0 ? !software : options.depthPrepass > 0;
  im->shadowTaps = options.shadowTaps < 0 ? (software ? 2 : 4) : options.shadowTaps == 1 || options.shadowTaps == 2 ? options.shadowTaps : 4;
  im->sceneProg = im->sceneProgram(kSceneVs);
  if (!im->sceneProg) error = "the scene shader does not build";
  if (im->sceneProg) im->effectProg = link(kEffectVs, kFlatFs, error);
  if (im->effectProg) im->prog2d = link(k2dVs, kFlatFs, error);
  if (im->prog2d) im->skyProg = link(kSkyVs, kSkyFs, error);
  const bool ready = im->skyProg && im->shadowMap.create(kShadowMapSize + 2 * kShadowCacheMargin, error);
  dev->impl_ = std::move(im);
  g_live = dev.get();
  if (!ready) return nullptr;  // the destructor cleans up

  Impl& m = *dev->impl_;
  glGenVertexArrays(1, &m.emptyVao);
  glGenBuffers(1, &m.instanceVbo);
  if (!m.sceneProgram(kSkinnedVs) || !m.sceneProgram(kPartVs)) {
    error = "the skinned shaders do not build";
    return nullptr;  // the destructor cleans up
  }
  glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &m.uboAlign);
  glGenBuffers(1, &m.jointUbo);
  glBindBuffer(GL_UNIFORM_BUFFER, m.jointUbo);
  glBufferData(GL_UNIFORM_BUFFER, kMaxSkinJoints * sizeof(Mat4), nullptr, GL_STREAM_DRAW);
  glBindBuffer(GL_UNIFORM_BUFFER, 0);
  auto makeStream = [](GLuint& vao, GLuint& vbo, int posComponents, GLsizei stride) {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    size_t off = 0;
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, posComponents, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(off));
    off += sizeof(float) * posComponents;
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(off));
    off += sizeof(Vec2);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(off));
    glBindVertexArray(0);
  };
  static_assert(sizeof(EffectVertex) == sizeof(float) * 9);
  static_assert(sizeof(Vertex2D) == sizeof(float) * 8);
  makeStream(m.effectVao, m.effectVbo, 3, sizeof(EffectVertex));
  makeStream(m.vao2d, m.vbo2d, 2, sizeof(Vertex2D));
  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &m.white);
  glBindTexture(GL_TEXTURE_2D, m.white);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return dev;
}

GlDevice::~GlDevice() {
  if (impl_) {
    Impl& m = *impl_;
    glDeleteProgram(m.sceneProg);
    glDeleteProgram(m.effectProg);
    glDeleteProgram(m.prog2d);
    glDeleteProgram(m.skyProg);
    for (auto& [vs, p] : m.shadowProgs) glDeleteProgram(p);
    for (auto& [key, p] : m.scenePrograms)
      if (p != m.sceneProg) glDeleteProgram(p);
    m.deleteTargets();
    glDeleteVertexArrays(1, &m.emptyVao);
    glDeleteBuffers(1, &m.instanceVbo);
    glDeleteBuffers(1, &m.effectVbo);
    glDeleteBuffers(1, &m.vbo2d);
    glDeleteBuffers(1, &m.jointUbo);
    glDeleteVertexArrays(1, &m.effectVao);
    glDeleteVertexArrays(1, &m.vao2d);
    glDeleteTextures(1, &m.white);
    impl_.reset();  // what is left (the shadow map) goes while the context lives
  }
  // GPU copies of meshes and textures die with the context; their epoch goes stale.
  if (g_live == this) g_live = nullptr;
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
}

void GlDevice::releaseTexture(Texture& t) {
  if (g_live && g_live->impl_ && t.glId_ && t.glEpoch_ == g_live->impl_->epoch) glDeleteTextures(1, &t.glId_);
  t.glId_ = 0;
}

void GlDevice::releaseMesh(Mesh& m) {
  if (g_live && g_live->impl_ && m.glVao_ && m.glEpoch_ == g_live->impl_->epoch) {
    glDeleteVertexArrays(1, &m.glVao_);
    glDeleteBuffers(1, &m.glVbo_);
    glDeleteBuffers(1, &m.glIbo_);
    if (m.glSkinVbo_) glDeleteBuffers(1, &m.glSkinVbo_);
    if (m.glDepthVao_) {
      glDeleteVertexArrays(1, &m.glDepthVao_);
      glDeleteBuffers(1, &m.glDepthVbo_);
      glDeleteBuffers(1, &m.glDepthIbo_);
      if (m.glDepthSkinVbo_) glDeleteBuffers(1, &m.glDepthSkinVbo_);
    }
  }
  m.glVao_ = m.glVbo_ = m.glIbo_ = m.glSkinVbo_ = 0;
  m.glDepthVao_ = m.glDepthVbo_ = m.glDepthIbo_ = m.glDepthSkinVbo_ = 0;
}

Vec2 GlDevice::drawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return Vec2(static_cast<float>(w), static_cast<float>(h));
}

void GlDevice::drawScene(const SceneFrame& f, RenderStats& stats) {
  Impl& m = *impl_;
  const Vec2 size = drawableSize();
  const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
  m.ensureTargets(w, h);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

  // Batch identical meshes with the same look into one instanced draw.
  using Key = std::tuple<bool, const Mesh*, const Texture*, bool, float, float, bool>;
  std::map<Key, std::vector<Instance>> groups;
  // The depth-only passes need the geometry alone: one draw per mesh whatever its looks.
  std::map<const Mesh*, std::vector<Instance>> casters, depthOnly;
  if (f.hasCamera) {
    for (const DrawItem& it : f.items) {
      const Material* mat = it.material;
      if (it.castShadows && f.shadow.enabled) casters[it.mesh].push_back(Instance{it.model, Color{}});
      if (!it.inView) continue;
      if (!(mat && mat->transparent())) depthOnly[it.mesh].push_back(Instance{it.model, Color{}});
      const Texture* tex = mat ? mat->mainTexture.get() : nullptr;
      const bool transparent = mat && mat->transparent();
      const bool unlit = mat && mat->unlit;
      Key k{transparent, it.mesh, tex, unlit, mat ? mat->tiling.x : 1.0f, mat ? mat->tiling.y : 1.0f,
            it.receiveShadows && !unlit};
      groups[k].push_back(Instance{it.model, mat ? mat->color : Color{}});
    }
  }

  m.uploadJoints(f);
  if (f.hasCamera && f.shadow.enabled) m.drawShadows(f, casters, stats);

  glBindFramebuffer(GL_FRAMEBUFFER, m.sceneTarget());
  glViewport(0, 0, w, h);
  if (f.clear == ClearMode::Color || f.clear == ClearMode::Sky || !f.hasCamera) {
    Color c = !f.hasCamera ? Color{0, 0, 0, 1} : f.clear == ClearMode::Sky ? f.light.skyHorizon : f.clearColor;
    glClearColor(c.r, c.g, c.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else if (f.clear == ClearMode::DepthOnly) {
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  if (!f.hasCamera) {
    m.resolve();
    return;
  }
  const Mat4 viewProj = f.proj * f.view;

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // Outward faces wind counter-clockwise in world space; the view's z flip mirrors them.
  glFrontFace(GL_CW);
  m.litThisFrame.clear();
  glDisable(GL_BLEND);
  // Transparent groups sort after the opaque ones.
  auto firstTransparent = std::find_if(groups.begin(), groups.end(), [](const auto& g) { return std::get<0>(g.first); });

  // Depth first: the opaque surfaces' depth alone, so that the costly shading after it runs
  // about once per pixel however the surfaces overlap.
  if (!m.depthPrepass) depthOnly.clear();
  if (!depthOnly.empty()) {
    const GLuint prog = m.shadowProgram(kSceneVs);
    glUseProgram(prog);
    glUniformMatrix4fv(m.loc(prog, "uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
    glUniform2f(m.loc(prog, "uTiling"), 1.0f, 1.0f);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    for (const auto& [mesh, inst] : depthOnly) {
      m.drawInstanced(*mesh, inst, true);
      ++stats.depthDrawCalls;
      stats.depthTriangles += mesh->triangleCount() * static_cast<int>(inst.size());
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  }

  auto shade = [&](const Key& key, const std::vector<Instance>& inst) {
    const auto& [transparent, mesh, tex, unlit, tx, ty, receive] = key;
    const bool textured = tex && tex->width() > 0 && tex->height() > 0;
    const GLuint prog = m.sceneProgram(kSceneVs, Impl::surfaceVariant(textured, unlit, receive && f.shadow.enabled));
    if (!prog) return;
    m.useSceneProgram(prog, f, viewProj);
    m.bindTexture(tex, true);
    glUniform2f(m.loc(prog, "uTiling"), tx, ty);
    glUniform1i(m.loc(prog, "uUnlit"), unlit ? 1 : 0);
    glUniform1i(m.loc(prog, "uReceiveShadows"), receive ? 1 : 0);
    m.drawInstanced(*mesh, inst);
    ++stats.drawCalls;
    stats.triangles += mesh->triangleCount() * static_cast<int>(inst.size());
  };
  // Opaque surfaces: with the depth pass, depth is already there, so no writes. Without it
  // the nearest groups go first, so that the depth test turns away the hidden pixels of
  // the ones behind before they are shaded.
  glDepthMask(depthOnly.empty() ? GL_TRUE : GL_FALSE);
  for (const auto* g : Impl::nearestFirst(groups.begin(), firstTransparent, f.cameraPos)) shade(g->first, g->second);
  glDepthMask(GL_TRUE);
  // Opaque surfaces of other programs draw here, writing depth as usual.
  m.drawSkinned(f, false, stats);

  // The sky fills what the opaque surfaces left, before anything see-through blends over it.
  if (f.clear == ClearMode::Sky) m.drawSky(f, viewProj, stats);

  if (firstTransparent != groups.end()) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (auto g = firstTransparent; g != groups.end(); ++g) shade(g->first, g->second);
  }

  // Effects: unlit, blended, no depth writes, both faces.
  if (!f.effects.empty()) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glUseProgram(m.effectProg);
    glUniformMatrix4fv(m.loc(m.effectProg, "uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
    glUniform1i(m.loc(m.effectProg, "uTex"), 0);
    glBindVertexArray(m.effectVao);
    for (const EffectBatch& b : f.effects) {
      if (b.vertices.empty()) continue;
      m.bindTexture(b.texture, false);
      glBindBuffer(GL_ARRAY_BUFFER, m.effectVbo);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.vertices.size() * sizeof(EffectVertex)),
                   b.vertices.data(), GL_STREAM_DRAW);
      glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(b.vertices.size()));
      ++stats.drawCalls;
      stats.triangles += static_cast<int>(b.vertices.size() / 3);
    }
  }
  m.drawSkinned(f, true, stats);
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  m.resolve();
}

Draw2D& GlDevice::begin2d() {
  GlDraw2D& d = impl_->draw2d;
  d.size = drawableSize();
  d.vertices.clear();
  d.batches.clear();
  d.clips.clear();
  return d;
}

void GlDevice::end2d(RenderStats& stats) {
  Impl& m = *impl_;
  GlDraw2D& d = m.draw2d;
  stats.overlayTriangles += static_cast<int>(d.vertices.size() / 3);
  if (d.vertices.empty()) return;
  glBindFramebuffer(GL_FRAMEBUFFER, m.frameFbo);
  glViewport(0, 0, static_cast<GLsizei>(d.size.x), static_cast<GLsizei>(d.size.y));
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(m.prog2d);
  glUniform2f(m.loc(m.prog2d, "uScreen"), d.size.x, d.size.y);
  glUniform1i(m.loc(m.prog2d, "uTex"), 0);
  glBindVertexArray(m.vao2d);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo2d);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.vertices.size() * sizeof(Vertex2D)), d.vertices.data(),
               GL_STREAM_DRAW);
  for (const GlDraw2D::Batch& b : d.batches) {
    if (b.clip.z >= 0) {
      glEnable(GL_SCISSOR_TEST);
      // Scissor boxes count from the bottom-left.
      glScissor(static_cast<GLint>(b.clip.x), static_cast<GLint>(d.size.y - b.clip.y - b.clip.w),
                static_cast<GLsizei>(b.clip.z), static_cast<GLsizei>(b.clip.w));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    m.bindTexture(b.texture, false);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
    ++stats.overlayDrawCalls;
  }
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

void GlDevice::finish() { glFinish(); }

bool GlDevice::readPixels(std::vector<uint8_t>& rgba, int& w, int& h) {
  const Vec2 size = drawableSize();
  w = static_cast<int>(size.x);
  h = static_cast<int>(size.y);
  if (w <= 0 || h <= 0) return false;
  std::vector<uint8_t>& raw = impl_->readBack;  // kept: a fresh 3.7 MB a frame costs page faults
  raw.resize(static_cast<size_t>(w) * h * 4);
  while (glGetError() != GL_NO_ERROR) {
  }
  glFinish();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->frameFbo);
  glReadBuffer(impl_->frameFbo ? GL_COLOR_ATTACHMENT0 : GL_BACK);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  // GL rows start at the bottom; the frame is opaque. One pass turns the rows over and sets
  // every alpha.
  rgba.resize(raw.size());
  const size_t row = static_cast<size_t>(w) * 4;
  const uint8_t opaqueBytes[4] = {0, 0, 0, 255};
  uint32_t opaque = 0;
  std::memcpy(&opaque, opaqueBytes, 4);
  for (int y = 0; y < h; ++y) {
    const uint8_t* from = &raw[(h - 1 - y) * row];
    uint8_t* to = &rgba[y * row];
    for (size_t x = 0; x < row; x += 4) {
      uint32_t p;
      std::memcpy(&p, from + x, 4);
      p |= opaque;
      std::memcpy(to + x, &p, 4);
    }
  }
  return glGetError() == GL_NO_ERROR;
}

void GlDevice::present() {
  Impl& m = *impl_;
  if (m.frameFbo) {  // the window shows the frame target
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m.frameFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, m.targetW, m.targetH, 0, 0, m.targetW, m.targetH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, m.frameFbo);
  }
  SDL_GL_SwapWindow(window_);
}

void GlDevice::setSwapInterval(int interval) { SDL_GL_SetSwapInterval(interval); }

void GlDevice::setFullscreen(bool on) { SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0); }

}  // namespace ts::render_detail
