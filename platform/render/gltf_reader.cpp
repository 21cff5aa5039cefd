// Reads glTF 2.0 binary files into Models. tinygltf parses the container and the JSON;
// everything it hands over is checked here before a byte of data is read (indices in
// range, accessors inside their buffers, counts that agree), and the file is refused
// whole at the first fault, so that a model never half-loads.

// Our headers first: tinygltf includes the JSON library with hidden visibility, which
// must not become the visibility of the engine's own JSON type.
#include "platform/core/files.h"
#include "platform/core/json.h"
#include "platform/core/log.h"
#include "platform/render/model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <set>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/matrix_decompose.hpp>

#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_FS
#include <tiny_gltf.h>

namespace ts {

namespace {

// Extensions a file may require: the ones the reader follows.
const std::set<std::string> kSupportedExtensions = {"KHR_materials_emissive_strength", "KHR_materials_unlit"};

// The largest byte stride glTF allows between the elements of an accessor.
constexpr size_t kMaxStride = 252;

// Model files are right-handed (+X to the model's left as it faces +Z); the engine's world
// is left-handed. Mirroring X converts between them.
Vec3 mirror(Vec3 v) { return Vec3(0.0f - v.x, v.y, v.z); }
// Conjugating a rotation by the X mirror keeps its turn about X and reverses the turns about Y and
// Z, so y and z alone change sign. A quarter turn about Y (w 0.707, y 0.707) becomes y -0.707; one
// about X stays as it is.
Quat mirror(Quat q) { return Quat(q.w, q.x, -q.y, -q.z); }
// The mirror stands on both sides: the right one takes an engine point back to the file's axes,
// the left one brings the result into the engine's. As s is its own inverse, (s a s)(s b s) = s (a
// b) s, so mirrored matrices still chain. A translation of (2, 0, 0) comes out as (-2, 0, 0); a
// plain scale is unchanged.
Mat4 mirror(const Mat4& m) {
  const Mat4 s = glm::scale(Mat4(1.0f), Vec3(-1.0f, 1.0f, 1.0f));
  return s * m * s;
}

std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

// Copied with memcpy because `at` need not be aligned for a 32-bit read. The caller must know that
// four bytes exist at `at`; checkContainer compares lengths before each call.
uint32_t word(const std::string& bytes, size_t at) {
  uint32_t v;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

// The binary container, checked before the parser sees it so that a cut or foreign file
// says so plainly: a 12-byte header ("glTF", version 2, length), a JSON chunk and at most
// one binary chunk. `hasBinary` tells whether the binary chunk is there.
bool checkContainer(const std::string& bytes, std::string& error, bool& hasBinary) {
  hasBinary = false;
  // The size is tested first, since the version and length words read below lie at bytes 4 to 11.
  if (bytes.size() < 12 || bytes.compare(0, 4, "glTF") != 0) {
    error = "not a glTF binary file (it does not begin with \"glTF\")";
    return false;
  }
  if (word(bytes, 4) != 2) {
    error = "glTF binary version " + std::to_string(word(bytes, 4)) + "; only version 2 is read";
    return false;
  }
  // Held in 64 bits so that the sums and differences with `at` below cannot wrap. Bytes after the
  // declared length are tolerated; the chunk walk stops at `declared`, not at the end of the data.
  const uint64_t declared = word(bytes, 8);
  if (declared > bytes.size()) {
    error = "the file is cut short: its header says " + std::to_string(declared) + " bytes, it holds " +
            std::to_string(bytes.size());
    return false;
  }
  size_t at = 12;
  for (int chunk = 0; at < declared; ++chunk) {
    // The loop condition keeps `at` below `declared`, so this subtraction cannot go under zero,
    // and passing it makes the `- 8` in the next check sound as well.
    if (declared - at < 8) {
      error = "the file is cut short inside the header of chunk " + std::to_string(chunk);
      return false;
    }
    const uint64_t length = word(bytes, at);
    // The length is compared with what remains rather than added to `at`. With 100 bytes declared,
    // the first chunk starts at 12 and may hold at most 100 - 12 - 8 = 80.
    if (length > declared - at - 8) {
      error = "the file is cut short: chunk " + std::to_string(chunk) + " says " + std::to_string(length) +
              " bytes, " + std::to_string(declared - at - 8) + " remain";
      return false;
    }
    if (chunk == 0 && word(bytes, at + 4) != 0x4E4F534A) {
      error = "the file's first chunk is not its JSON document";
      return false;
    }
    // Measured on the raw text, before tinygltf parses it. The same limit bounds the recursion of
    // Reader::toJson, which walks the values that come out of this document.
    if (chunk == 0 && jsonTooDeepAt(std::string_view(bytes).substr(at + 8, length)) != std::string_view::npos) {
      error = "the file's JSON nests deeper than " + std::to_string(kMaxJsonDepth) + " levels";
      return false;
    }
    // A binary chunk counts only as the second one. Its absence is no error here; loadFile uses
    // the flag to explain a parse that failed.
    if (chunk == 1 && word(bytes, at + 4) == 0x004E4942) hasBinary = true;
    at += 8 + length;
  }
  return true;
}

// No file of a model is read but the model itself: buffers and images live inside it.
bool noFileExists(const std::string&, void*) { return false; }
std::string samePath(const std::string& path, void*) { return path; }
// tinygltf calls this when a buffer or image names another file. The text is added to `err`, not
// put in its place, so that earlier messages survive, and false makes the reference fail.
bool readNoFile(std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
  if (err) *err += "\"" + path + "\" is outside the model file";
  return false;
}
bool writeNoFile(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }

// Where an accessor's elements lie, once checked.
struct View {
  // Points into the bytes of a tinygltf buffer and owns nothing, so it holds only while the parsed
  // model does. Element i starts at data + i * stride.
  const unsigned char* data = nullptr;
  size_t stride = 0;
  size_t count = 0;
  int componentType = 0;
  int dims = 0;
  bool normalized = false;
};

// Reads one number of an element as a float. Normalised unsigned values map to 0..1 (a byte of 128
// gives 0.502) and signed ones to -1..1; the signed range has one step more below zero, so -128 /
// 127 = -1.008 is held at -1. Values that are not normalised keep their size.
float component(const unsigned char* p, int type, bool normalized) {
  switch (type) {
    case TINYGLTF_COMPONENT_TYPE_FLOAT: {
      float f;
      std::memcpy(&f, p, 4);
      return f;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return normalized ? p[0] / 255.0f : p[0];
    case TINYGLTF_COMPONENT_TYPE_BYTE: {
      const float v = static_cast<float>(static_cast<int8_t>(p[0]));
      return normalized ? std::max(v / 127.0f, -1.0f) : v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
      uint16_t v;
      std::memcpy(&v, p, 2);
      return normalized ? v / 65535.0f : v;
    }
    case TINYGLTF_COMPONENT_TYPE_SHORT: {
      int16_t v;
      std::memcpy(&v, p, 2);
      return normalized ? std::max(v / 32767.0f, -1.0f) : static_cast<float>(v);
    }
    default: return 0.0f;
  }
}

// The default case reads four bytes, so the type must already be narrowed to the unsigned byte,
// short or int; integers() does that before calling.
uint32_t index(const unsigned char* p, int type) {
  switch (type) {
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return p[0];
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
      uint16_t v;
      std::memcpy(&v, p, 2);
      return v;
    }
    default: {
      uint32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
  }
}

// Turns a parsed glTF document into a Model, part by part. Entries of the output lists keep the
// index they have in the file, so a checked file index serves directly as an index into `out_`.
// After a failure the Model is left part-filled and must be thrown away, as loadFile does.
class Reader {
 public:
  Reader(const tinygltf::Model& g, Model& out) : g_(g), out_(out) {}

  // The order is needed: materials look up finished textures, primitives check their material,
  // nodes check their mesh, skins need to know which nodes are in the scene, and animations need
  // the nodes' paths and the root. The && chain stops at the first part that fails.
  bool read() {
    return extensions() && textures() && materials() && meshes() && nodes() && skins() && animations();
  }
  const std::string& error() const { return error_; }

 private:
  // Keeps the first message and returns false, so that a check can end in `return fail(...)` or
  // stand as the last term of a condition, as in sameCount.
  bool fail(std::string e) {
    if (error_.empty()) error_ = std::move(e);
    return false;
  }
  // One warning for each key over the whole file: a model with fifty masked materials warns once,
  // naming the first. A key that carries a name, like "root:" plus the animation's, warns once for
  // each name.
  void warnOnce(const std::string& key, const std::string& text) {
    if (warned_.insert(key).second) Log::warn("model \"", out_.file, "\": ", text);
  }

  // ---- Accessors ----

  // Checks accessor `a` for `what` ("POSITION of mesh 0, primitive 1") against its buffer
  // view and buffer: every element must lie inside both.
  bool view(int a, const std::string& what, View& v) {
    // The sign is tested before the cast, because -1, the mark of a missing reference, would
    // become a huge size_t.
    if (a < 0 || static_cast<size_t>(a) >= g_.accessors.size())
      return fail(what + ": accessor " + std::to_string(a) + " does not exist (the file has " +
                  std::to_string(g_.accessors.size()) + ")");
    const tinygltf::Accessor& acc = g_.accessors[static_cast<size_t>(a)];
    const std::string name = what + " (accessor " + std::to_string(a) + ")";
    if (acc.sparse.isSparse) return fail(name + ": sparse accessors are not supported");
    const int compSize = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(acc.componentType));
    const int dims = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(acc.type));
    // tinygltf answers -1 for a type it does not know. That must be caught here, before the sizes
    // are cast to size_t and multiplied.
    if (compSize <= 0 || dims <= 0) return fail(name + ": unknown component or element type");
    // Refusing empty accessors makes the `count - 1` below sound, and lets animations() take the
    // last key time without asking whether there is one.
    if (acc.count == 0) return fail(name + ": holds no elements");
    if (acc.bufferView < 0 || static_cast<size_t>(acc.bufferView) >= g_.bufferViews.size())
      return fail(name + ": buffer view " + std::to_string(acc.bufferView) + " does not exist");
    const tinygltf::BufferView& bv = g_.bufferViews[static_cast<size_t>(acc.bufferView)];
    if (bv.buffer < 0 || static_cast<size_t>(bv.buffer) >= g_.buffers.size())
      return fail(name + ": buffer " + std::to_string(bv.buffer) + " does not exist");
    const tinygltf::Buffer& buf = g_.buffers[static_cast<size_t>(bv.buffer)];
    if (buf.data.empty()) return fail(name + ": buffer " + std::to_string(bv.buffer) + " has no data");
    // Written as a subtraction, since offset + length could wrap round and seem to fit.
    if (bv.byteOffset > buf.data.size() || bv.byteLength > buf.data.size() - bv.byteOffset)
      return fail(name + ": buffer view " + std::to_string(acc.bufferView) + " (bytes " +
                  std::to_string(bv.byteOffset) + " + " + std::to_string(bv.byteLength) + ") lies outside buffer " +
                  std::to_string(bv.buffer) + " (" + std::to_string(buf.data.size()) + " bytes)");
    // The last element needs its own bytes but not the padding after it. Ten elements of three
    // floats (12 bytes) at a stride of 32 end at 9 * 32 + 12 = 300, so a view with 300 bytes from
    // the accessor's offset is long enough, though 10 * 32 is 320.
    const size_t element = static_cast<size_t>(compSize) * static_cast<size_t>(dims);
    // A stride of 0 means that the elements lie packed one after another. A larger one steps over
    // other attributes interleaved in the same view.
    const size_t stride = bv.byteStride > 0 ? bv.byteStride : element;
    if (stride < element || stride > kMaxStride) return fail(name + ": byte stride " + std::to_string(stride) +
                                                             " does not fit its " + std::to_string(element) +
                                                             "-byte elements");
    // Counted so that nothing can overflow: the count is checked against the bytes first.
    if (acc.count > bv.byteLength || acc.byteOffset > bv.byteLength ||
        (acc.count - 1) * stride + element > bv.byteLength - acc.byteOffset)
      return fail(name + ": " + std::to_string(acc.count) + " elements from byte " + std::to_string(acc.byteOffset) +
                  " read past the end of buffer view " + std::to_string(acc.bufferView) + " (" +
                  std::to_string(bv.byteLength) + " bytes)");
    v.data = buf.data.data() + bv.byteOffset + acc.byteOffset;
    v.stride = stride;
    v.count = acc.count;
    v.componentType = acc.componentType;
    v.dims = dims;
    v.normalized = acc.normalized;
    return true;
  }

  // Floats of an accessor with `dims` components an element: FLOAT, or (where `ints`)
  // normalised integers.
  bool floats(int a, const std::string& what, int dims, bool ints, std::vector<Vec4>& out) {
    View v;
    if (!view(a, what, v)) return false;
    const bool isFloat = v.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT;
    // Integers that are not normalised are refused even where `ints` is set: they would arrive as
    // raw numbers such as 255 where 1.0 is meant.
    if (v.dims != dims || (!isFloat && !(ints && v.normalized)))
      return fail(what + " (accessor " + std::to_string(a) + "): expected " + std::to_string(dims) +
                  (ints ? " floats or normalised integers" : " floats") + " an element");
    const int size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(v.componentType));
    // Components the accessor does not have stay 0, so positions carry w = 0 and texture
    // coordinates z = w = 0.
    out.assign(v.count, Vec4(0.0f));
    for (size_t i = 0; i < v.count; ++i) {
      const unsigned char* p = v.data + i * v.stride;
      // Within an element the components lie `size` bytes apart, whatever the stride. The bound of
      // 4 keeps the write inside a Vec4.
      for (int c = 0; c < dims && c < 4; ++c) out[i][c] = component(p + c * size, v.componentType, v.normalized);
    }
    return true;
  }

  // glTF stores matrices column by column, as glm does, so the 64 bytes of each are copied as they
  // stand, without transposing. They are still in the file's axes; the caller mirrors them.
  bool matrices(int a, const std::string& what, std::vector<Mat4>& out) {
    View v;
    if (!view(a, what, v)) return false;
    if (v.dims != 16 || v.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT)
      return fail(what + " (accessor " + std::to_string(a) + "): expected 4x4 float matrices");
    out.assign(v.count, Mat4(1.0f));
    for (size_t i = 0; i < v.count; ++i) std::memcpy(&out[i][0][0], v.data + i * v.stride, 64);
    return true;
  }

  // Reads whole numbers for triangle indices (dims 1) and joint numbers (dims 4). The 32-bit type
  // passes for single values only, so joints come as bytes or shorts. Slots past `dims` stay 0.
  bool integers(int a, const std::string& what, int dims, std::vector<std::array<uint32_t, 4>>& out) {
    View v;
    if (!view(a, what, v)) return false;
    const bool ok = v.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
                    v.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ||
                    (dims == 1 && v.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT);
    if (v.dims != dims || !ok || v.normalized)
      return fail(what + " (accessor " + std::to_string(a) + "): expected " + std::to_string(dims) +
                  " unsigned integers an element");
    const int size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(v.componentType));
    out.assign(v.count, {0, 0, 0, 0});
    for (size_t i = 0; i < v.count; ++i)
      for (int c = 0; c < dims; ++c) out[i][static_cast<size_t>(c)] = index(v.data + i * v.stride + c * size, v.componentType);
    return true;
  }

  // ---- The parts of the file ----

  bool extensions() {
    // Looks at the extensions a file requires. Those it merely uses are let through, because glTF
    // promises that such a file can be read without them.
    for (const std::string& e : g_.extensionsRequired)
      if (!kSupportedExtensions.count(e))
        return fail("requires the extension " + inQuotes(e) + ", which the engine does not support");
    return true;
  }

  // Makes one RGBA texture with 8 bits a channel for each glTF texture, in file order, so that
  // textureOf can hand on the file's index. Two textures that share an image get separate copies
  // of its pixels.
  bool textures() {
    for (size_t t = 0; t < g_.textures.size(); ++t) {
      const tinygltf::Texture& tex = g_.textures[t];
      const std::string what = "texture " + std::to_string(t);
      if (tex.source < 0 || static_cast<size_t>(tex.source) >= g_.images.size())
        return fail(what + ": image " + std::to_string(tex.source) + " does not exist");
      const tinygltf::Image& img = g_.images[static_cast<size_t>(tex.source)];
      const size_t bytes = img.bits == 16 ? 2 : 1;
      // The exact size test also guards the copy below, which indexes the pixels without further
      // checks. A 4 x 4 image with three 8-bit channels must hold 4 * 4 * 3 = 48 bytes; with
      // 16-bit channels, 96.
      if (img.width <= 0 || img.height <= 0 || img.component < 1 || img.component > 4 ||
          (img.bits != 8 && img.bits != 16) ||
          img.image.size() != static_cast<size_t>(img.width) * static_cast<size_t>(img.height) *
                                  static_cast<size_t>(img.component) * bytes)
        return fail(what + ": image " + std::to_string(tex.source) + " has no pixels (images are read from the file "
                                                                    "itself, as PNG or JPEG)");
      const size_t n = static_cast<size_t>(img.width) * static_cast<size_t>(img.height);
      // Starting from 255 makes the images without an alpha channel opaque, since the loop writes
      // just the channels the image has.
      std::vector<uint8_t> rgba(n * 4, 255);
      for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < img.component; ++c) {
          // One channel is spread over red, green and blue; two are grey and alpha; three or four
          // are copied in order. In an 8-bit image of two channels, the second channel of pixel 3
          // lies at 3 * 2 + 1 = 7 and lands in rgba[15], that pixel's alpha.
          const size_t at = (i * static_cast<size_t>(img.component) + static_cast<size_t>(c)) * bytes;
          // 16-bit channels keep their high byte (little-endian storage).
          const uint8_t v = bytes == 2 ? img.image[at + 1] : img.image[at];
          if (img.component <= 2 && c == 0) rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = v;  // grey
          else if (img.component == 2) rgba[i * 4 + 3] = v;
          else rgba[i * 4 + static_cast<size_t>(c)] = v;
        }
      auto texture = Texture::fromPixels(img.width, img.height, rgba.data());
      // The texture's own name comes first, then its image's, then one made from the model's:
      // model "crate" gives "crate.texture0". The model's name must therefore be set before the
      // reader runs.
      texture->name = !tex.name.empty() ? tex.name : !img.name.empty() ? img.name : out_.name + ".texture" + std::to_string(t);
      // A missing or unknown sampler is no fault; the texture then keeps the filter it was made
      // with. The magnification filter alone decides, and minification and wrapping are not looked
      // at.
      if (tex.sampler >= 0 && static_cast<size_t>(tex.sampler) < g_.samplers.size() &&
          g_.samplers[static_cast<size_t>(tex.sampler)].magFilter == TINYGLTF_TEXTURE_FILTER_NEAREST)
        texture->filter = TextureFilter::Nearest;
      out_.textures.push_back(std::move(texture));
    }
    return true;
  }

  // Turns a texture reference into an index into `out_.textures`. No reference is a success with
  // `out` at -1; false means that the file names a texture it does not have.
  bool textureOf(const tinygltf::TextureInfo& info, const std::string& what, int& out) {
    out = -1;
    if (info.index < 0) return true;
    if (static_cast<size_t>(info.index) >= out_.textures.size())
      return fail(what + ": texture " + std::to_string(info.index) + " does not exist");
    if (info.texCoord != 0) warnOnce("texcoord", what + " uses texture coordinates " + std::to_string(info.texCoord) +
                                                     "; only the first set is read");
    out = info.index;
    return true;
  }

  // Fills three lists in step: `materials` (what is drawn), `materialInfo` (what the file says)
  // and `materialTextures` (the index of the drawn texture, or -1). One index must serve all
  // three, so each material adds to each list exactly once.
  bool materials() {
    for (size_t i = 0; i < g_.materials.size(); ++i) {
      const tinygltf::Material& gm = g_.materials[i];
      const std::string what = "material " + std::to_string(i) + (gm.name.empty() ? "" : " " + inQuotes(gm.name));
      ModelMaterialInfo info;
      info.name = gm.name.empty() ? "Material" + std::to_string(i) : gm.name;
      const auto& pbr = gm.pbrMetallicRoughness;
      // glTF colour factors are linear; our materials hold sRGB colours (the shader linearises
      // them), so the factor is encoded here rather than darkened twice.
      auto encode = [](double linear) {
        // Clamped first, so a factor above 1 becomes 1. Linear 0.5 encodes to 1.055 * 0.5^(1/2.4)
        // - 0.055 = 0.735; near black the curve is a straight line, and 0.002 gives 0.026.
        const double v = std::clamp(linear, 0.0, 1.0);
        return static_cast<float>(v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055);
      };
      // Alpha is a degree of cover, not an amount of light, so it is not encoded. Without four
      // numbers the info keeps its default colour.
      if (pbr.baseColorFactor.size() == 4)
        info.baseColor = Color{encode(pbr.baseColorFactor[0]), encode(pbr.baseColorFactor[1]),
                               encode(pbr.baseColorFactor[2]), static_cast<float>(pbr.baseColorFactor[3])};
      info.metallic = static_cast<float>(pbr.metallicFactor);
      info.roughness = static_cast<float>(pbr.roughnessFactor);
      float strength = 1.0f;
      if (auto e = gm.extensions.find("KHR_materials_emissive_strength"); e != gm.extensions.end())
        if (e->second.Has("emissiveStrength") && e->second.Get("emissiveStrength").IsNumber())
          strength = static_cast<float>(e->second.Get("emissiveStrength").GetNumberAsDouble());
      // Stays linear and may exceed 1: a factor of 1 with strength 5 is kept as 5 in the info,
      // while the colour drawn below is clamped to 1 by `encode`.
      if (gm.emissiveFactor.size() == 3)
        info.emissive = Color{static_cast<float>(gm.emissiveFactor[0]) * strength,
                              static_cast<float>(gm.emissiveFactor[1]) * strength,
                              static_cast<float>(gm.emissiveFactor[2]) * strength, 1.0f};
      // A mode that is neither BLEND nor MASK, an absent one included, counts as opaque.
      info.alpha = gm.alphaMode == "BLEND"  ? ModelMaterialInfo::Alpha::Blend
                   : gm.alphaMode == "MASK" ? ModelMaterialInfo::Alpha::Mask
                                            : ModelMaterialInfo::Alpha::Opaque;
      info.doubleSided = gm.doubleSided;
      info.unlit = gm.extensions.count("KHR_materials_unlit") > 0;
      int baseTexture = -1, emissiveTexture = -1;
      if (!textureOf(pbr.baseColorTexture, what, baseTexture) || !textureOf(gm.emissiveTexture, what, emissiveTexture))
        return false;
      if (info.alpha == ModelMaterialInfo::Alpha::Mask)
        warnOnce("mask", what + " has alpha mode MASK, which draws opaque");

      // What the engine's material draws: the base colour lit, or an emissive surface
      // (lights, eyes) in its own colour, unlit.
      auto m = std::make_shared<Material>();
      m->name = info.name;
      m->color = info.baseColor;
      int texture = baseTexture;
      // The brightest channel decides, so a pure blue light counts as emitting while an emissive
      // colour of black, the glTF default, does not.
      const bool emits = std::max({info.emissive.r, info.emissive.g, info.emissive.b}) > 0.001f;
      if (emits) {
        // Emitted light is linear too; an unlit surface shows its (sRGB) colour as it is.
        m->color = Color{encode(info.emissive.r), encode(info.emissive.g), encode(info.emissive.b), info.baseColor.a};
        m->unlit = true;
        // The emissive texture takes the place of the base one even when there is none, so an
        // emitting material without it draws in a plain colour.
        texture = emissiveTexture;
      }
      m->unlit = m->unlit || info.unlit;
      // Outside BLEND the alpha has no say, so it is set to 1 on the drawn material; the info
      // keeps the alpha the file gave.
      if (info.alpha != ModelMaterialInfo::Alpha::Blend) m->color.a = 1.0f;
      if (texture >= 0) m->mainTexture = out_.textures[static_cast<size_t>(texture)];
      out_.materials.push_back(std::move(m));
      out_.materialInfo.push_back(info);
      // Records the texture that was chosen for drawing, which for an emitting material is not the
      // base colour's.
      out_.materialTextures.push_back(texture);
    }
    return true;
  }

  // Turns one glTF primitive into one engine mesh and appends it to the last list in
  // `out_.meshes`, which meshes() must have opened just before. Nothing is appended unless the
  // whole primitive passes.
  bool primitive(size_t meshIndex, size_t p, const tinygltf::Primitive& prim, const std::string& meshName) {
    const std::string what = "mesh " + std::to_string(meshIndex) + " " + inQuotes(meshName) + ", primitive " +
                             std::to_string(p);
    // -1 stands for a mode left unset, which in glTF means triangles.
    if (prim.mode != -1 && prim.mode != TINYGLTF_MODE_TRIANGLES)
      return fail(what + ": drawing mode " + std::to_string(prim.mode) + " is not supported (triangles only)");
    if (prim.material >= 0 && static_cast<size_t>(prim.material) >= out_.materials.size())
      return fail(what + ": material " + std::to_string(prim.material) + " does not exist");
    // Gives the accessor of an attribute, or -1 when the primitive lacks it, so optional
    // attributes are tested with `>= 0`.
    auto attr = [&](const char* name) {
      auto it = prim.attributes.find(name);
      return it == prim.attributes.end() ? -1 : it->second;
    };
    if (attr("POSITION") < 0) return fail(what + ": has no POSITION");
    std::vector<Vec4> pos, nrm, uv, wts;
    if (!floats(attr("POSITION"), "POSITION of " + what, 3, false, pos)) return false;
    // The number of positions is the number of vertices: the other attributes must match it, and
    // the indices must stay below it.
    const size_t n = pos.size();
    auto sameCount = [&](const std::vector<Vec4>& v, const char* name) {
      return v.size() == n || fail(what + ": " + name + " has " + std::to_string(v.size()) + " elements for " +
                                   std::to_string(n) + " positions");
    };
    if (attr("NORMAL") >= 0 && (!floats(attr("NORMAL"), "NORMAL of " + what, 3, false, nrm) || !sameCount(nrm, "NORMAL")))
      return false;
    if (attr("TEXCOORD_0") >= 0 &&
        (!floats(attr("TEXCOORD_0"), "TEXCOORD_0 of " + what, 2, true, uv) || !sameCount(uv, "TEXCOORD_0")))
      return false;
    MeshData d;
    d.positions.reserve(n);
    for (const Vec4& v : pos) d.positions.push_back(mirror(Vec3(v)));
    for (const Vec4& v : nrm) d.normals.push_back(mirror(Vec3(v)));
    for (const Vec4& v : uv) d.uvs.emplace_back(v.x, v.y);
    if (prim.indices >= 0) {
      std::vector<std::array<uint32_t, 4>> idx;
      if (!integers(prim.indices, "indices of " + what, 1, idx)) return false;
      d.indices.reserve(idx.size());
      for (const auto& i : idx) {
        if (i[0] >= n)
          return fail(what + ": index " + std::to_string(i[0]) + " names a vertex it does not have (it has " +
                      std::to_string(n) + ")");
        d.indices.push_back(i[0]);
      }
    } else {
      // Without an index list the vertices make triangles in the order they come. Writing the list
      // out as 0, 1, 2 and so on lets the checks and the winding swap below treat both kinds
      // alike.
      for (uint32_t i = 0; i < n; ++i) d.indices.push_back(i);
    }
    // Covers listed and written-out indices alike: seven positions without an index list are
    // refused here too. Whole triples are what the swap below works on, turning 0 1 2 into 0 2 1.
    if (d.indices.size() % 3 != 0)
      return fail(what + ": " + std::to_string(d.indices.size()) + " indices do not make whole triangles");
    // Mirroring turns the winding round; outward faces wind counter-clockwise again.
    for (size_t t = 0; t + 2 < d.indices.size(); t += 3) std::swap(d.indices[t + 1], d.indices[t + 2]);

    // Stays empty for a primitive without joints, and that decides which Mesh constructor is used
    // at the end.
    SkinWeights skin;
    const int joints = attr("JOINTS_0"), weights = attr("WEIGHTS_0");
    // Compares two yes-or-no answers, so it fails when exactly one of the pair is present.
    if ((joints >= 0) != (weights >= 0)) return fail(what + ": JOINTS_0 and WEIGHTS_0 come together");
    if (joints >= 0) {
      std::vector<std::array<uint32_t, 4>> j;
      if (!integers(joints, "JOINTS_0 of " + what, 4, j) || !floats(weights, "WEIGHTS_0 of " + what, 4, true, wts))
        return false;
      if (j.size() != n || wts.size() != n)
        return fail(what + ": JOINTS_0 and WEIGHTS_0 need one element per position");
      if (attr("JOINTS_1") >= 0) warnOnce("influences", what + " has more than four weights a vertex; the first four count");
      // Whether the joints exist cannot be told here, because it is a node that brings a mesh and
      // a skin together; skins() checks it once the nodes are read.
      skin.joints.resize(n);
      skin.weights.resize(n);
      for (size_t i = 0; i < n; ++i) {
        // Negative weights are cut to 0 and the rest scaled to add up to 1: (2, 1, 1, 0) becomes
        // (0.5, 0.25, 0.25, 0). A vertex whose weights are all zero is given wholly to its first
        // joint, which also avoids dividing by zero.
        Vec4 w = glm::max(wts[i], Vec4(0.0f));
        const float sum = w.x + w.y + w.z + w.w;
        w = sum > 1e-6f ? w / sum : Vec4(1, 0, 0, 0);
        for (int k = 0; k < 4; ++k) {
          if (j[i][static_cast<size_t>(k)] > 0xFFFF) return fail(what + ": joint index out of range");
          // Joints without weight point at the first, so that no lookup goes out of range.
          skin.joints[i][static_cast<size_t>(k)] = w[k] > 0.0f ? static_cast<uint16_t>(j[i][static_cast<size_t>(k)]) : 0;
        }
        skin.weights[i] = w;
      }
    }
    if (!prim.targets.empty()) warnOnce("morph", what + " has morph targets, which are not drawn");
    // The first primitive keeps the mesh's name and the later ones add their number: "Body",
    // "Body.1", "Body.2".
    const std::string name = meshName + (p == 0 ? "" : "." + std::to_string(p));
    out_.meshes.back().push_back(skin.empty() ? std::make_shared<Mesh>(std::move(d), name)
                                              : std::make_shared<Mesh>(std::move(d), std::move(skin), name));
    // Kept in step with the mesh appended above; -1 records a primitive that names no material.
    out_.primitiveMaterials.back().push_back(prim.material);
    return true;
  }

  // One entry for each glTF mesh, itself a list of engine meshes with one for each primitive. The
  // index of the outer list is the one nodes use. Both outer lists must grow before primitive()
  // runs, as it appends to their last entries.
  bool meshes() {
    for (size_t m = 0; m < g_.meshes.size(); ++m) {
      const tinygltf::Mesh& gm = g_.meshes[m];
      const std::string name = gm.name.empty() ? "Mesh" + std::to_string(m) : gm.name;
      if (gm.primitives.empty()) return fail("mesh " + std::to_string(m) + " " + inQuotes(name) + " has no primitives");
      out_.meshes.emplace_back();
      out_.primitiveMaterials.emplace_back();
      for (size_t p = 0; p < gm.primitives.size(); ++p)
        if (!primitive(m, p, gm.primitives[p], name)) return false;
    }
    return true;
  }

  // Fills a node's position, rotation and scale, in the engine's axes, from either form glTF
  // allows. A matrix wins over separate parts, and parts the file leaves out keep the node's
  // defaults.
  bool pose(const tinygltf::Node& gn, const std::string& what, Model::Node& node) {
    if (gn.matrix.size() == 16) {
      Mat4 m;
      // The 16 numbers come column by column and glm indexes the column first, so number 12 lands
      // in m[3][0], the x of the translation.
      for (int i = 0; i < 16; ++i) m[i / 4][i % 4] = static_cast<float>(gn.matrix[static_cast<size_t>(i)]);
      // Mirrored before it is taken apart, so the position and rotation that come out are in the
      // engine's axes and must not be mirrored again.
      m = mirror(m);
      // Asked for because glm::decompose hands them out; a node has no place for them and they are
      // dropped.
      Vec3 skew;
      Vec4 perspective;
      if (!glm::decompose(m, node.scale, node.rotation, node.position, skew, perspective))
        return fail(what + ": its matrix is not a pose");
      node.rotation = glm::normalize(node.rotation);
      return true;
    }
    if (!gn.matrix.empty()) return fail(what + ": its matrix needs 16 numbers");
    if (gn.translation.size() == 3)
      node.position = mirror(Vec3(static_cast<float>(gn.translation[0]), static_cast<float>(gn.translation[1]),
                                  static_cast<float>(gn.translation[2])));
    // glTF writes a quaternion as x, y, z, w, while the constructor takes w first. The length is
    // tested before normalising, which would otherwise divide by nearly zero.
    if (gn.rotation.size() == 4) {
      Quat q(static_cast<float>(gn.rotation[3]), static_cast<float>(gn.rotation[0]),
             static_cast<float>(gn.rotation[1]), static_cast<float>(gn.rotation[2]));
      if (glm::length(q) < 1e-6f) return fail(what + ": its rotation is not a rotation");
      node.rotation = mirror(glm::normalize(q));
    }
    // Not mirrored: a scale along the axes is the same on both sides of the mirror.
    if (gn.scale.size() == 3)
      node.scale = Vec3(static_cast<float>(gn.scale[0]), static_cast<float>(gn.scale[1]), static_cast<float>(gn.scale[2]));
    // The blocks above pass over a list of the wrong length. This turns such a list into an error
    // instead of a silent default.
    if ((!gn.translation.empty() && gn.translation.size() != 3) || (!gn.rotation.empty() && gn.rotation.size() != 4) ||
        (!gn.scale.empty() && gn.scale.size() != 3))
      return fail(what + ": translation, rotation and scale need 3, 4 and 3 numbers");
    return true;
  }

  // Works in three steps: fill the nodes and link parents with children, find the top nodes, then
  // walk down from them to mark what is in the scene and build the paths.
  bool nodes() {
    const size_t count = g_.nodes.size();
    // Sized at once because a node may name a child that comes later in the file, and the
    // references taken below must not move.
    out_.nodes.resize(count);
    for (size_t i = 0; i < count; ++i) {
      const tinygltf::Node& gn = g_.nodes[i];
      Model::Node& node = out_.nodes[i];
      const std::string what = "node " + std::to_string(i) + (gn.name.empty() ? "" : " " + inQuotes(gn.name));
      node.name = gn.name.empty() ? "Node" + std::to_string(i) : gn.name;
      // Paths join names with '/', so "Arm/Left" would read as two levels; it becomes "Arm_Left".
      if (node.name.find('/') != std::string::npos) {
        std::replace(node.name.begin(), node.name.end(), '/', '_');
        warnOnce("slash", what + ": '/' cannot stand in object names; it reads " + inQuotes(node.name));
      }
      if (!pose(gn, what, node)) return false;
      if (gn.mesh >= 0 && static_cast<size_t>(gn.mesh) >= out_.meshes.size())
        return fail(what + ": mesh " + std::to_string(gn.mesh) + " does not exist");
      if (gn.skin >= 0 && static_cast<size_t>(gn.skin) >= g_.skins.size())
        return fail(what + ": skin " + std::to_string(gn.skin) + " does not exist");
      node.mesh = gn.mesh;
      // A skin without a mesh is dropped, so a node with a skin is sure to have a mesh. The last
      // check in skins() relies on that when it indexes `out_.meshes`.
      node.skin = gn.mesh >= 0 ? gn.skin : -1;
      for (int c : gn.children) {
        if (c < 0 || static_cast<size_t>(c) >= count)
          return fail(what + ": child " + std::to_string(c) + " does not exist");
        Model::Node& child = out_.nodes[static_cast<size_t>(c)];
        // The parent is set the first time a node is named as a child, so a second naming shows up
        // here, whether by another node or twice in one list. A node that lists itself is stopped
        // as well.
        if (child.parent >= 0 || static_cast<size_t>(c) == i)
          return fail("node " + std::to_string(c) + " has more than one parent");
        child.parent = static_cast<int>(i);
        node.children.push_back(c);
      }
    }
    // The scene's top nodes; without a scene, every node without a parent.
    std::vector<int> top;
    if (!g_.scenes.empty()) {
      // A file may hold scenes without saying which is the default; the first one is then taken.
      const int s = g_.defaultScene >= 0 ? g_.defaultScene : 0;
      if (static_cast<size_t>(s) >= g_.scenes.size()) return fail("scene " + std::to_string(s) + " does not exist");
      top = g_.scenes[static_cast<size_t>(s)].nodes;
    } else {
      for (size_t i = 0; i < count; ++i)
        if (out_.nodes[i].parent < 0) top.push_back(static_cast<int>(i));
    }
    for (int r : top) {
      if (r < 0 || static_cast<size_t>(r) >= count) return fail("the scene's node " + std::to_string(r) + " does not exist");
      if (out_.nodes[static_cast<size_t>(r)].parent >= 0)
        return fail("the scene's node " + std::to_string(r) + " is also the child of another");
    }
    // A file of one top node has it for its root; paths start below the root.
    out_.roots = top;
    // The root itself gets no path and its children start afresh. With "Hero" as the one top node,
    // a spine under the hips reads "Hips/Spine"; with a second top node beside it there is no
    // root, and the path is "Hero/Hips/Spine".
    out_.root = top.size() == 1 ? top.front() : -1;
    // Paths from the top down; a node met twice means the hierarchy loops.
    std::vector<bool> seen(count, false);
    // A stack of its own instead of recursion, because nodes refer to each other by index: the
    // limit on JSON nesting says nothing about how deep a chain of them goes.
    std::vector<std::pair<int, std::string>> stack;
    // Pushed in reverse, here and for the children below, so that nodes are popped in the order
    // the file lists them.
    for (auto it = top.rbegin(); it != top.rend(); ++it) stack.emplace_back(*it, "");
    while (!stack.empty()) {
      // Taken as a copy, since pop_back destroys the entry and the path is still needed
      // afterwards.
      auto [n, parentPath] = stack.back();
      stack.pop_back();
      if (seen[static_cast<size_t>(n)]) return fail("node " + std::to_string(n) + " is reached twice: the hierarchy loops");
      seen[static_cast<size_t>(n)] = true;
      Model::Node& node = out_.nodes[static_cast<size_t>(n)];
      // Set on nodes reached from the top and nowhere else here. skins() refuses a joint without
      // the mark, and animations() skips channels that target such a node.
      node.inScene = true;
      if (n != out_.root) node.path = parentPath.empty() ? node.name : parentPath + "/" + node.name;
      for (auto c = node.children.rbegin(); c != node.children.rend(); ++c) stack.emplace_back(*c, node.path);
    }
    return true;
  }

  // Builds each skin as two lists in step, joints and inverse bind matrices, then checks the
  // skinned nodes against them. It runs after nodes(), whose scene marks it reads.
  bool skins() {
    for (size_t s = 0; s < g_.skins.size(); ++s) {
      const tinygltf::Skin& gs = g_.skins[s];
      const std::string what = "skin " + std::to_string(s) + (gs.name.empty() ? "" : " " + inQuotes(gs.name));
      if (gs.inverseBindMatrices < 0) return fail(what + " has no inverse bind matrices");
      if (gs.joints.empty()) return fail(what + " has no joints");
      if (gs.joints.size() > static_cast<size_t>(kMaxSkinJoints))
        return fail(what + " has " + std::to_string(gs.joints.size()) + " joints; at most " +
                    std::to_string(kMaxSkinJoints) + " are drawn");
      auto skin = std::make_shared<Skin>();
      skin->name = gs.name;
      if (!matrices(gs.inverseBindMatrices, "inverse bind matrices of " + what, skin->inverseBindMatrices)) return false;
      if (skin->inverseBindMatrices.size() < gs.joints.size())
        return fail(what + ": " + std::to_string(skin->inverseBindMatrices.size()) + " inverse bind matrices for " +
                    std::to_string(gs.joints.size()) + " joints");
      // A file may bring more matrices than joints. The surplus is cut off so that both lists have
      // the same length.
      skin->inverseBindMatrices.resize(gs.joints.size());
      // The nodes' poses are already in the engine's axes, and the two are multiplied together
      // when skinning, so these must be mirrored too.
      for (Mat4& m : skin->inverseBindMatrices) m = mirror(m);
      for (int j : gs.joints) {
        if (j < 0 || static_cast<size_t>(j) >= out_.nodes.size() || !out_.nodes[static_cast<size_t>(j)].inScene)
          return fail(what + ": joint node " + std::to_string(j) + " is not in the model's scene");
        // The order is kept because a vertex names a joint by its place in this list, not by its
        // node.
        skin->joints.push_back(j);
      }
      out_.skins.push_back(std::move(skin));
    }
    // A skinned node's mesh may only name joints its skin has.
    for (const Model::Node& node : out_.nodes) {
      if (node.skin < 0 || !node.inScene) continue;
      // A mesh whose joint count is 20 names joints up to 19, so a skin with 18 joints is refused.
      // Nodes that share a mesh are checked one by one, since each may bring another skin.
      for (const auto& mesh : out_.meshes[static_cast<size_t>(node.mesh)])
        if (static_cast<size_t>(mesh->skinJointCount()) > out_.skins[static_cast<size_t>(node.skin)]->joints.size())
          return fail("node " + inQuotes(node.name) + ": its mesh names joint " + std::to_string(mesh->skinJointCount() - 1) +
                      " of a skin with " + std::to_string(out_.skins[static_cast<size_t>(node.skin)]->joints.size()));
    }
    return true;
  }

  // The "root_motion" extra of an animation: [x, y, z] metres a cycle, mirrored into the
  // engine's axes like the keys. Anything else is a warning and no root motion.
  std::optional<Vec3> rootMotion(const tinygltf::Value& v, const std::string& what) {
    // `ok` ends the loop at the first bad element and is tested before each read, so a value that
    // is not a list is not indexed. A good [0.5, 0, 1.4] comes back as (-0.5, 0, 1.4).
    bool ok = v.IsArray() && v.ArrayLen() == 3;
    Vec3 d(0.0f);
    for (int i = 0; ok && i < 3; ++i) {
      const tinygltf::Value& c = v.Get(i);
      ok = c.IsNumber() && std::isfinite(c.GetNumberAsDouble());
      if (ok) d[i] = static_cast<float>(c.GetNumberAsDouble());
    }
    if (!ok) {
      Log::warn("model \"", out_.file, "\": ", what,
                ": \"root_motion\" is not three numbers [x, y, z] (metres a cycle); the clip has no root motion");
      return std::nullopt;
    }
    return mirror(d);
  }

  // An extra as the engine's JSON, so that an "events" list written out as a JSON text
  // (a Blender custom property can only hold a text) reads like one written as a list.
  static Json toJson(const tinygltf::Value& v) {
    // Whole numbers are tested before numbers in general, because IsNumber is true for both; the
    // other way round, an argument of 3 would lose its integer type. Kinds not listed here become
    // null.
    if (v.IsBool()) return v.Get<bool>();
    if (v.IsInt()) return v.Get<int>();
    if (v.IsNumber()) return v.GetNumberAsDouble();
    if (v.IsString()) return v.Get<std::string>();
    if (v.IsArray()) {
      Json a = Json::array();
      for (size_t i = 0; i < v.ArrayLen(); ++i) a.push_back(toJson(v.Get(static_cast<int>(i))));
      return a;
    }
    if (v.IsObject()) {
      Json o = Json::object();
      for (const std::string& k : v.Keys()) o[k] = toJson(v.Get(k));
      return o;
    }
    return nullptr;
  }

  // The "events" extra of an animation: [{"time": seconds, "op": "Name", "arg": ...}], or
  // that list as a JSON text. A bad entry is a warning naming the file, the animation and
  // the entry, and is left out; the rest of the clip stands.
  std::vector<ModelAnimationEvent> events(const tinygltf::Value& v, const std::string& what) {
    std::vector<ModelAnimationEvent> out;
    const std::string where = "model \"" + out_.file + "\": " + what + ": \"events\"";
    Json list = toJson(v);
    // Unwrapped once only: a text that itself holds a JSON text is still a string afterwards, and
    // the list check below turns it away.
    if (list.is_string()) {
      std::string error;
      std::optional<Json> parsed = parseJson(list.get<std::string>(), &error);
      if (!parsed) {
        Log::warn(where, " is a text that is not JSON (", error, "); the clip has no events");
        return out;
      }
      list = std::move(*parsed);
    }
    if (!list.is_array()) {
      Log::warn(where, " is not a list of {\"time\": seconds, \"op\": \"Name\"}; the clip has no events");
      return out;
    }
    for (size_t i = 0; i < list.size(); ++i) {
      const Json& e = list[i];
      const std::string entry = where + " entry " + std::to_string(i);
      // Each test leans on the one before it: "op" is looked up in an object that has it, and read
      // as a text once it is known to be one.
      if (!e.is_object() || !e.contains("op") || !e["op"].is_string() || e["op"].get<std::string>().empty()) {
        Log::warn(entry, ": expected {\"time\": seconds, \"op\": \"Name\"} with the operation's name; left out");
        continue;
      }
      ModelAnimationEvent ev;
      ev.op = e["op"].get<std::string>();
      // The time may be left out, and the event then keeps its default. A time that is present but
      // wrong drops the event, so that no call happens at a moment nobody chose.
      if (e.contains("time")) {
        const Json& t = e["time"];
        if (!t.is_number() || !std::isfinite(t.get<double>()) || t.get<double>() < 0.0) {
          Log::warn(entry, " (", inQuotes(ev.op), "): \"time\" is not a number of seconds from 0 up; left out");
          continue;
        }
        ev.time = t.get<float>();
      }
      if (e.contains("arg")) {
        const Json& a = e["arg"];
        // Integers are tested before numbers in general, so 3 stays a whole number and 3.5 becomes
        // a float. Lists, objects and null fall through to the warning.
        if (a.is_boolean()) ev.arg = Value(a.get<bool>());
        else if (a.is_number_integer()) ev.arg = Value(a.get<int>());
        else if (a.is_number() && std::isfinite(a.get<double>())) ev.arg = Value(a.get<float>());
        else if (a.is_string()) ev.arg = Value(a.get<std::string>());
        else {
          Log::warn(entry, " (", inQuotes(ev.op), "): \"arg\" is not a number, a text or a bool; left out");
          continue;
        }
      }
      // Events keep the file's order; they are not sorted by time. Those past the clip's end are
      // taken out later, in animations(), once its length is known.
      out.push_back(std::move(ev));
    }
    return out;
  }

  // Collects the clips in an object of its own and hands it to the model at the end. Clips name
  // nodes by path, so nodes() must have run.
  bool animations() {
    auto anims = std::make_shared<ModelAnimations>();
    anims->file = out_.file;
    for (size_t a = 0; a < g_.animations.size(); ++a) {
      const tinygltf::Animation& ga = g_.animations[a];
      ModelAnimation anim;
      anim.name = ga.name.empty() ? "Animation" + std::to_string(a) : ga.name;
      const std::string what = "animation " + inQuotes(anim.name);
      // Three outcomes: looping, one-shot, or unset when the extra is absent or neither a bool nor
      // a number. Unset is not the same as one-shot, as the check of the events shows.
      if (ga.extras.Has("loop")) {
        const tinygltf::Value& l = ga.extras.Get("loop");
        if (l.IsBool()) anim.loop = l.Get<bool>();
        else if (l.IsNumber()) anim.loop = l.GetNumberAsDouble() != 0.0;
      }
      if (ga.extras.Has("root_motion")) anim.rootMotion = rootMotion(ga.extras.Get("root_motion"), what);
      if (ga.extras.Has("events")) anim.events = events(ga.extras.Get("events"), what);
      // A first pass over the channels checks their references and interpolation before a key is
      // read. It lets a clip be left out whole, and the second pass indexes samplers and nodes on
      // the strength of it.
      bool cubic = false;
      for (size_t c = 0; c < ga.channels.size(); ++c) {
        const tinygltf::AnimationChannel& ch = ga.channels[c];
        const std::string chWhat = what + ", channel " + std::to_string(c);
        if (ch.sampler < 0 || static_cast<size_t>(ch.sampler) >= ga.samplers.size())
          return fail(chWhat + ": sampler " + std::to_string(ch.sampler) + " does not exist");
        if (ch.target_node < 0 || static_cast<size_t>(ch.target_node) >= out_.nodes.size())
          return fail(chWhat + ": node " + std::to_string(ch.target_node) + " does not exist");
        const tinygltf::AnimationSampler& smp = ga.samplers[static_cast<size_t>(ch.sampler)];
        if (smp.interpolation == "CUBICSPLINE") cubic = true;
        else if (smp.interpolation != "LINEAR" && smp.interpolation != "STEP" && !smp.interpolation.empty())
          return fail(chWhat + ": unknown interpolation " + inQuotes(smp.interpolation));
      }
      if (cubic) {
        // Refused by name, so that asking for the clip says why it is not there.
        Log::warn("model \"", out_.file, "\": ", what,
                  " uses CUBICSPLINE interpolation, which is not supported (LINEAR or STEP only); the clip is left out");
        anims->refused.emplace_back(anim.name, "it uses CUBICSPLINE interpolation (LINEAR or STEP only)");
        continue;
      }
      for (size_t c = 0; c < ga.channels.size(); ++c) {
        const tinygltf::AnimationChannel& ch = ga.channels[c];
        const std::string chWhat = what + ", channel " + std::to_string(c);
        const tinygltf::AnimationSampler& smp = ga.samplers[static_cast<size_t>(ch.sampler)];
        const Model::Node& node = out_.nodes[static_cast<size_t>(ch.target_node)];
        ModelAnimationChannel out;
        if (ch.target_path == "translation") out.target = ModelAnimationChannel::Target::Translation;
        else if (ch.target_path == "rotation") out.target = ModelAnimationChannel::Target::Rotation;
        else if (ch.target_path == "scale") out.target = ModelAnimationChannel::Target::Scale;
        else if (ch.target_path == "weights") {
          warnOnce("weights", what + " animates morph weights, which are not drawn");
          continue;
        } else {
          return fail(chWhat + ": unknown target " + inQuotes(ch.target_path));
        }
        if (!node.inScene) continue;  // a node outside the scene: nothing to move
        // With several top nodes the root is -1, which no checked target equals, so no keys are
        // dropped here.
        if (ch.target_node == out_.root) {
          // The scene places the root; keys that move it would fight the placement.
          warnOnce("root:" + anim.name, what + " moves the model's root node " + inQuotes(node.name) +
                                            "; those keys are left out");
          continue;
        }
        out.path = node.path;
        // An interpolation left empty is linear, the glTF default; cubic ones were turned away by
        // the first pass.
        out.interpolation = smp.interpolation == "STEP" ? ModelAnimationChannel::Interpolation::Step
                                                        : ModelAnimationChannel::Interpolation::Linear;
        std::vector<Vec4> times;
        const bool rotation = out.target == ModelAnimationChannel::Target::Rotation;
        // Rotations may be stored as normalised integers, which `rotation` allows in the fourth
        // argument; key times, translations and scales must be floats.
        if (!floats(smp.input, "key times of " + chWhat, 1, false, times) ||
            !floats(smp.output, "key values of " + chWhat, rotation ? 4 : 3, rotation, out.values))
          return false;
        if (out.values.size() != times.size())
          return fail(chWhat + ": " + std::to_string(out.values.size()) + " values for " + std::to_string(times.size()) +
                      " key times");
        for (size_t k = 0; k < times.size(); ++k) {
          const float t = times[k].x;
          // `k > 0` comes first because `out.times` is still empty at the first key. Equal times
          // are accepted: 0, 0.5, 0.5, 1 passes, while 0.5 followed by 0.4 refuses the file.
          if (!std::isfinite(t) || t < 0.0f || (k > 0 && t < out.times.back()))
            return fail(chWhat + ": key time " + std::to_string(t) + " does not follow the one before");
          out.times.push_back(t);
        }
        for (Vec4& v : out.values) {
          if (rotation) {
            // Keys are stored as x, y, z, w and Quat takes w first, so the order is turned on the
            // way in and back on the way out.
            Quat q = Quat(v.w, v.x, v.y, v.z);
            if (glm::length(q) < 1e-6f) return fail(chWhat + ": a rotation key is not a rotation");
            q = mirror(glm::normalize(q));
            v = Vec4(q.x, q.y, q.z, q.w);
          } else if (out.target == ModelAnimationChannel::Target::Translation) {
            // The same X mirror as for node positions. Scale keys fall through unchanged, as node
            // scales do.
            v.x = -v.x;
          }
        }
        // The clip lasts until the latest key of its channels. The times cannot be empty here,
        // because view() refuses an accessor without elements.
        anim.duration = std::max(anim.duration, out.times.back());
        anim.channels.push_back(std::move(out));
      }
      // A call after the clip's end never comes; nor, in a one-shot clip, one at its very
      // end, where the clip stops (a loop's end is its next cycle's start).
      const bool once = anim.loop.has_value() && !*anim.loop;
      // Runs after the channels, when the duration is final. In a clip of 2 s, an event at 2 stays
      // if the clip loops or does not say, and goes if it is one-shot; an event at 2.5 goes either
      // way.
      std::erase_if(anim.events, [&](const ModelAnimationEvent& e) {
        if (e.time < anim.duration || (!once && e.time == anim.duration)) return false;
        Log::warn("model \"", out_.file, "\": ", what, ": \"events\": ", inQuotes(e.op), " at ", e.time,
                  " s comes ", once ? "at or after" : "after", " the clip's end (", anim.duration,
                  " s), so it would never be called; left out");
        return true;
      });
      anims->animations.push_back(std::move(anim));
    }
    out_.animations = std::move(anims);
    return true;
  }

  // References, not copies: the parsed document and the model must both outlive the Reader, and
  // views point straight into the document's buffers.
  const tinygltf::Model& g_;
  Model& out_;
  // Empty until the first fail(), which alone writes it.
  std::string error_;
  std::set<std::string> warned_;
};

}  // namespace

// Reads, checks, parses and converts a file. On failure it returns null with `error` set, and the
// part-filled model is dropped, so the caller gets a whole model or none.
std::shared_ptr<Model> Model::loadFile(const std::filesystem::path& file, std::string& error) {
  auto bytes = readFile(file);
  if (!bytes) {
    error = "cannot read the file";
    return nullptr;
  }
  // tinygltf takes the length as an unsigned int, so this guards the narrowing cast in the call
  // below.
  if (bytes->size() > 0xFFFFFFFFu) {
    error = "the file is larger than 4 GB";
    return nullptr;
  }
  bool hasBinary = false;
  if (!checkContainer(*bytes, error, hasBinary)) return nullptr;
  tinygltf::TinyGLTF loader;
  // Set before parsing, because tinygltf asks these functions for each file a document refers to;
  // with them in place, such a reference fails instead of reaching the disk.
  loader.SetFsCallbacks(tinygltf::FsCallbacks{&noFileExists, &samePath, &readNoFile, &writeNoFile, nullptr});
  tinygltf::Model g;
  std::string err, warn;
  const bool parsed = loader.LoadBinaryFromMemory(&g, &err, &warn, reinterpret_cast<const unsigned char*>(bytes->data()),
                                                  static_cast<unsigned int>(bytes->size()));
  // Messages tinygltf gives with a successful parse are left to the checks below, which
  // say the same things in the file's own terms.
  if (!parsed) {
    while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
    // tinygltf may report several lines; they are joined with ';' into one. Trailing breaks are
    // trimmed first, so the message does not end in a ';'.
    std::replace(err.begin(), err.end(), '\n', ';');
    // A missing binary chunk is named first as the likely cause. It is a hint given after a failed
    // parse, not a rule: a file without the chunk that parses goes on to the checks.
    error = std::string(hasBinary ? "" : "the file has no binary chunk for its buffers; ") +
            "not a readable glTF binary file" + (err.empty() ? std::string() : ": " + err);
    return nullptr;
  }
  auto model = std::make_shared<Model>();
  model->file = file.string();
  const std::string fileName = file.filename().string();
  // Cut at the first dot, not the last: "hero.lod1.glb" is named "hero". Both names are set before
  // the Reader runs, since its warnings and texture names use them.
  model->name = fileName.substr(0, fileName.find('.'));
  Reader reader(g, *model);
  if (!reader.read()) {
    error = reader.error();
    return nullptr;
  }
  model->defaultMaterial = std::make_shared<Material>();
  model->defaultMaterial->name = "Default";
  return model;
}

}  // namespace ts
