#include "platform/render/gl_device.h"

// libepoxy must come before any SDL GL header.
#include <epoxy/gl.h>
#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>

#include "platform/core/log.h"
#include "platform/render/model.h"

namespace ts::render_detail {

namespace {

GlDevice* g_live = nullptr;
uint64_t g_epoch = 0;  // names the live context; GPU copies from another epoch are stale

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
void main() {
  mat4 m = mat4(iM0, iM1, iM2, iM3);
  vec4 w = m * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = transpose(inverse(mat3(m))) * aNormal;
  vUv = aUv * uTiling;
  vColor = iColor;
  gl_Position = uViewProj * w;
}
)";

const char* kSceneFs = R"(#version 330 core
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vWorld;
uniform sampler2D uTex;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform int uUnlit;
uniform vec3 uCamPos;
uniform vec4 uFog;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
  vec4 base = texture(uTex, vUv) * vColor;
  vec3 c = base.rgb;
  if (uUnlit == 0) {
    vec3 n = normalize(vNormal);
    float nd = max(dot(n, -uLightDir), 0.0);
    c = base.rgb * (uAmbient + uLightColor * nd);
  }
  if (uFog.z > 0.5) {
    float d = length(vWorld - uCamPos);
    float f = clamp((d - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
    c = mix(c, uFogColor, f);
  }
  fragColor = vec4(c, base.a);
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

// Skinned meshes: the scene's vertex shader with each vertex carried by up to four joint
// matrices (world space, from the Joints block) before the instance matrix. It feeds the
// scene's fragment shader, so its outputs are the scene vertex shader's.
constexpr int kJointBlockBinding = 7;
const char* kSkinnedVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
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
void main() {
  mat4 skin = aWeights.x * uJoints[aJoints.x] + aWeights.y * uJoints[aJoints.y] +
              aWeights.z * uJoints[aJoints.z] + aWeights.w * uJoints[aJoints.w];
  mat4 m = mat4(iM0, iM1, iM2, iM3) * skin;
  vec4 w = m * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = transpose(inverse(mat3(m))) * aNormal;
  vUv = aUv * uTiling;
  vColor = iColor;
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
  GLuint sceneProg = 0, effectProg = 0, prog2d = 0;
  GLuint instanceVbo = 0;
  GLuint effectVao = 0, effectVbo = 0;
  GLuint vao2d = 0, vbo2d = 0;
  GLuint white = 0;
  uint64_t epoch = 0;
  GlDraw2D draw2d;
  GLuint skinnedProg = 0, jointUbo = 0;
  std::vector<Instance> instances;

  GLint loc(GLuint p, const char* n) { return glGetUniformLocation(p, n); }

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
    if (!t.glId_) glGenTextures(1, &t.glId_);
    glBindTexture(GL_TEXTURE_2D, t.glId_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width(), t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 t.pixels().data());
    const bool nearest = t.filter == TextureFilter::Nearest;
    if (!nearest) glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, nearest ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
    t.glEpoch_ = epoch;
    t.glVersion_ = t.version_;
  }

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
    glGenVertexArrays(1, &m.glVao_);
    glGenBuffers(1, &m.glVbo_);
    glGenBuffers(1, &m.glIbo_);
    glBindVertexArray(m.glVao_);
    glBindBuffer(GL_ARRAY_BUFFER, m.glVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(6 * sizeof(float)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.glIbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.indices.size() * sizeof(uint32_t)),
                 d.indices.data(), GL_STATIC_DRAW);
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
    if (m.skinned()) uploadSkin(m);
    glBindVertexArray(0);
    m.glEpoch_ = epoch;
  }

  // Joints (attribute 8) and weights (9) of a skinned mesh, in a buffer of their own; the
  // mesh's vertex array is bound.
  void uploadSkin(const Mesh& m) {
    struct SkinVertex {
      uint16_t joints[4];
      Vec4 weights;
    };
    const SkinWeights& sk = m.skin();
    std::vector<SkinVertex> v(sk.joints.size());
    for (size_t i = 0; i < v.size(); ++i) {
      std::copy(sk.joints[i].begin(), sk.joints[i].end(), v[i].joints);
      v[i].weights = sk.weights[i];
    }
    glGenBuffers(1, &m.glSkinVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, m.glSkinVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(SkinVertex)), v.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(8);
    glVertexAttribIPointer(8, 4, GL_UNSIGNED_SHORT, sizeof(SkinVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(9);
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(SkinVertex),
                          reinterpret_cast<void*>(offsetof(SkinVertex, weights)));
  }

  // The uniforms the scene program holds now (light, fog, textures, view), copied into a
  // program that shares its fragment shader, so that both light their surfaces alike
  // whatever the light sets. The receiving program is bound.
  void copySceneUniforms(GLuint to) {
    GLint count = 0;
    glGetProgramiv(to, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
      char name[128] = {};
      GLsizei length = 0;
      GLint size = 0;
      GLenum type = 0;
      glGetActiveUniform(to, static_cast<GLuint>(i), sizeof name, &length, &size, &type, name);
      if (size != 1) continue;  // arrays: the joints, which come in their own block
      const GLint src = glGetUniformLocation(sceneProg, name), dst = glGetUniformLocation(to, name);
      if (src < 0 || dst < 0) continue;
      float f[16] = {};
      GLint n[4] = {};
      switch (type) {
        case GL_FLOAT: glGetUniformfv(sceneProg, src, f); glUniform1fv(dst, 1, f); break;
        case GL_FLOAT_VEC2: glGetUniformfv(sceneProg, src, f); glUniform2fv(dst, 1, f); break;
        case GL_FLOAT_VEC3: glGetUniformfv(sceneProg, src, f); glUniform3fv(dst, 1, f); break;
        case GL_FLOAT_VEC4: glGetUniformfv(sceneProg, src, f); glUniform4fv(dst, 1, f); break;
        case GL_FLOAT_MAT3: glGetUniformfv(sceneProg, src, f); glUniformMatrix3fv(dst, 1, GL_FALSE, f); break;
        case GL_FLOAT_MAT4: glGetUniformfv(sceneProg, src, f); glUniformMatrix4fv(dst, 1, GL_FALSE, f); break;
        case GL_INT_VEC2: glGetUniformiv(sceneProg, src, n); glUniform2iv(dst, 1, n); break;
        case GL_INT_VEC3: glGetUniformiv(sceneProg, src, n); glUniform3iv(dst, 1, n); break;
        case GL_INT_VEC4: glGetUniformiv(sceneProg, src, n); glUniform4iv(dst, 1, n); break;
        default:  // int, bool and samplers (texture units)
          glGetUniformiv(sceneProg, src, n);
          glUniform1iv(dst, 1, n);
          break;
      }
    }
  }

  // The frame's bent meshes of one kind (opaque or see-through), one draw each with its
  // joints in the uniform block. Opaque ones draw before the rigid groups, see-through ones
  // after everything else; the caller rebinds its own program afterwards.
  void drawSkinned(const SceneFrame& f, bool transparentPass, RenderStats& stats) {
    auto isPass = [&](const SkinnedDrawItem& it) { return it.material->transparent() == transparentPass; };
    if (std::none_of(f.skinned.begin(), f.skinned.end(), isPass)) return;
    glUseProgram(skinnedProg);
    copySceneUniforms(skinnedProg);
    const GLint tilingLoc = loc(skinnedProg, "uTiling"), unlitLoc = loc(skinnedProg, "uUnlit");
    glBindBufferBase(GL_UNIFORM_BUFFER, kJointBlockBinding, jointUbo);
    if (transparentPass) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
      glEnable(GL_CULL_FACE);
    }
    for (const SkinnedDrawItem& it : f.skinned) {
      if (!isPass(it)) continue;
      const Material& mat = *it.material;
      upload(*it.mesh);
      bindTexture(mat.mainTexture.get(), true);
      glUniform2f(tilingLoc, mat.tiling.x, mat.tiling.y);
      glUniform1i(unlitLoc, mat.unlit ? 1 : 0);
      glBindBuffer(GL_UNIFORM_BUFFER, jointUbo);
      glBufferSubData(GL_UNIFORM_BUFFER, 0, static_cast<GLsizeiptr>(it.jointCount * sizeof(Mat4)),
                      &f.joints[static_cast<size_t>(it.firstJoint)]);
      // The joints already carry the vertices to world space.
      const Instance one{Mat4(1.0f), mat.color};
      glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
      glBufferData(GL_ARRAY_BUFFER, sizeof(Instance), &one, GL_STREAM_DRAW);
      glBindVertexArray(it.mesh->glVao_);
      glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(it.mesh->data().indices.size()), GL_UNSIGNED_INT,
                              nullptr, 1);
      ++stats.drawCalls;
      ++stats.skinnedDrawCalls;
      stats.triangles += it.mesh->triangleCount();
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
  }
  auto dev = std::unique_ptr<GlDevice>(new GlDevice());
  dev->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  options.width, options.height, flags);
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
  im->sceneProg = link(kSceneVs, kSceneFs, error);
  if (im->sceneProg) im->effectProg = link(kEffectVs, kFlatFs, error);
  if (im->effectProg) im->prog2d = link(k2dVs, kFlatFs, error);
  dev->impl_ = std::move(im);
  g_live = dev.get();
  if (!dev->impl_->prog2d) return nullptr;  // the destructor cleans up

  Impl& m = *dev->impl_;
  glGenBuffers(1, &m.instanceVbo);
  m.skinnedProg = link(kSkinnedVs, kSceneFs, error);
  if (!m.skinnedProg) return nullptr;  // the destructor cleans up
  glUniformBlockBinding(m.skinnedProg, glGetUniformBlockIndex(m.skinnedProg, "Joints"), kJointBlockBinding);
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
    glDeleteBuffers(1, &m.instanceVbo);
    glDeleteBuffers(1, &m.effectVbo);
    glDeleteBuffers(1, &m.vbo2d);
    glDeleteProgram(m.skinnedProg);
    glDeleteBuffers(1, &m.jointUbo);
    glDeleteVertexArrays(1, &m.effectVao);
    glDeleteVertexArrays(1, &m.vao2d);
    glDeleteTextures(1, &m.white);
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
  }
  m.glVao_ = m.glVbo_ = m.glIbo_ = m.glSkinVbo_ = 0;
}

Vec2 GlDevice::drawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return Vec2(static_cast<float>(w), static_cast<float>(h));
}

void GlDevice::drawScene(const SceneFrame& f, RenderStats& stats) {
  Impl& m = *impl_;
  const Vec2 size = drawableSize();
  glViewport(0, 0, static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y));
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (f.clear == ClearMode::Color || !f.hasCamera) {
    Color c = f.hasCamera ? f.clearColor : Color{0, 0, 0, 1};
    glClearColor(c.r, c.g, c.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else if (f.clear == ClearMode::DepthOnly) {
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  if (!f.hasCamera) return;
  const Mat4 viewProj = f.proj * f.view;

  // Batch identical meshes with the same look into one instanced draw.
  using Key = std::tuple<bool, const Mesh*, const Texture*, bool, float, float>;
  std::map<Key, std::vector<Instance>> groups;
  for (const DrawItem& it : f.items) {
    const Material* mat = it.material;
    const Texture* tex = mat ? mat->mainTexture.get() : nullptr;
    const bool transparent = mat && mat->transparent();
    Key k{transparent, it.mesh, tex, mat && mat->unlit, mat ? mat->tiling.x : 1.0f, mat ? mat->tiling.y : 1.0f};
    groups[k].push_back(Instance{it.model, mat ? mat->color : Color{}});
  }

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // Outward faces wind counter-clockwise in world space; the view's z flip mirrors them.
  glFrontFace(GL_CW);
  glUseProgram(m.sceneProg);
  glUniformMatrix4fv(m.loc(m.sceneProg, "uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
  Vec3 ld = glm::normalize(f.light.direction);
  Vec3 lc = Vec3(f.light.color.r, f.light.color.g, f.light.color.b) * f.light.intensity;
  glUniform3f(m.loc(m.sceneProg, "uLightDir"), ld.x, ld.y, ld.z);
  glUniform3f(m.loc(m.sceneProg, "uLightColor"), lc.x, lc.y, lc.z);
  glUniform3f(m.loc(m.sceneProg, "uAmbient"), f.light.ambient.r, f.light.ambient.g, f.light.ambient.b);
  glUniform3f(m.loc(m.sceneProg, "uCamPos"), f.cameraPos.x, f.cameraPos.y, f.cameraPos.z);
  glUniform4f(m.loc(m.sceneProg, "uFog"), f.light.fogStart, f.light.fogEnd, f.light.fog ? 1.0f : 0.0f, 0.0f);
  glUniform3f(m.loc(m.sceneProg, "uFogColor"), f.light.fogColor.r, f.light.fogColor.g, f.light.fogColor.b);
  glUniform1i(m.loc(m.sceneProg, "uTex"), 0);
  const GLint tilingLoc = m.loc(m.sceneProg, "uTiling");
  const GLint unlitLoc = m.loc(m.sceneProg, "uUnlit");
  bool blending = false;
  glDisable(GL_BLEND);
  m.drawSkinned(f, false, stats);
  glUseProgram(m.sceneProg);
  for (auto& [key, inst] : groups) {
    const auto& [transparent, mesh, tex, unlit, tx, ty] = key;
    if (transparent && !blending) {  // transparent groups sort after the opaque ones
      blending = true;
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
    }
    m.upload(*mesh);
    m.bindTexture(tex, true);
    glUniform2f(tilingLoc, tx, ty);
    glUniform1i(unlitLoc, unlit ? 1 : 0);
    glBindBuffer(GL_ARRAY_BUFFER, m.instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(inst.size() * sizeof(Instance)), inst.data(),
                 GL_STREAM_DRAW);
    glBindVertexArray(mesh->glVao_);
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(mesh->data().indices.size()), GL_UNSIGNED_INT,
                            nullptr, static_cast<GLsizei>(inst.size()));
    ++stats.drawCalls;
    stats.triangles += mesh->triangleCount() * static_cast<int>(inst.size());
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

bool GlDevice::readPixels(std::vector<uint8_t>& rgba, int& w, int& h) {
  const Vec2 size = drawableSize();
  w = static_cast<int>(size.x);
  h = static_cast<int>(size.y);
  if (w <= 0 || h <= 0) return false;
  std::vector<uint8_t> raw(static_cast<size_t>(w) * h * 4);
  while (glGetError() != GL_NO_ERROR) {
  }
  glFinish();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  // GL rows start at the bottom.
  rgba.resize(raw.size());
  const size_t row = static_cast<size_t>(w) * 4;
  for (int y = 0; y < h; ++y) std::memcpy(&rgba[y * row], &raw[(h - 1 - y) * row], row);
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the frame is opaque
  return glGetError() == GL_NO_ERROR;
}

void GlDevice::present() { SDL_GL_SwapWindow(window_); }

void GlDevice::setSwapInterval(int interval) { SDL_GL_SetSwapInterval(interval); }

void GlDevice::setFullscreen(bool on) { SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0); }

}  // namespace ts::render_detail
