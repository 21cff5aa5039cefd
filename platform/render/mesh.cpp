/*
 * Builds, loads and picks triangle geometry. The primitive generators feed vertices and triangles
 * through one builder, and the two file loaders fill the same kind of vertex and index lists; both
 * then hand them to the Mesh constructor, which fills in missing normals and texture coordinates
 * and measures the bounds. Loaders report failure with a null result and a message in `error`.
 * Primitives are made on first use and kept in a static cache, which the mesh filter relies on
 * when it gives out raw pointers.
 */
#include "platform/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/render/gl_device.h"

namespace ts {

// ---- Bounds ----

void Bounds::add(Vec3 p) {
  // The first point replaces the default corners; merging with them would pull the origin into
  // each box.
  if (!valid) {
    min = max = p;
    valid = true;
    return;
  }
  min = glm::min(min, p);
  max = glm::max(max, p);
}

Bounds Bounds::transformed(const Mat4& m) const {
  Bounds out;
  // A box without points stays invalid instead of turning into a point at the matrix's
  // translation.
  if (!valid) return out;
  // Centre and extents through the matrix: exact for boxes, no corner loop needed.
  const Vec3 c = Vec3(m * Vec4(center(), 1.0f));
  const Vec3 e = size() * 0.5f;
  const Mat3 a(m);
  Vec3 r(0.0f);
  // Column i of `a` is where axis i goes, so summing absolute values gives the furthest reach on
  // each world axis. A quarter turn about Z takes half extents (1, 0.5, 0.5) to (0.5, 1, 0.5). The
  // matrix must be affine, since the w of the transformed centre is dropped.
  for (int i = 0; i < 3; ++i) r[i] = std::abs(a[0][i]) * e.x + std::abs(a[1][i]) * e.y + std::abs(a[2][i]) * e.z;
  out.min = c - r;
  out.max = c + r;
  out.valid = true;
  return out;
}

// ---- Mesh ----

static void computeNormals(MeshData& d) {
  // Starts from zero sums and drops whatever normals were there. Indices must already be in range,
  // as nothing here checks them.
  d.normals.assign(d.positions.size(), Vec3(0.0f));
  for (size_t t = 0; t + 2 < d.indices.size(); t += 3) {
    uint32_t a = d.indices[t], b = d.indices[t + 1], c = d.indices[t + 2];
    // The cross product is left unnormalised: its length is twice the triangle's area, so large
    // triangles weigh more in a shared vertex's normal.
    Vec3 n = glm::cross(d.positions[b] - d.positions[a], d.positions[c] - d.positions[a]);
    d.normals[a] += n;
    d.normals[b] += n;
    d.normals[c] += n;
  }
  for (Vec3& n : d.normals) {
    float l = glm::length(n);
    // Vertices that no triangle uses, or whose face normals cancel out, get straight up, which
    // avoids a division by zero.
    n = l > 1e-12f ? n / l : Vec3(0, 1, 0);
  }
}

Mesh::Mesh(MeshData data, std::string name) : data_(std::move(data)), name_(std::move(name)) {
  // A count mismatch means the whole list is rebuilt, so partial normals are not kept. An equal
  // count is taken as it is, even if the values are zero.
  if (data_.normals.size() != data_.positions.size()) computeNormals(data_);
  if (data_.uvs.size() != data_.positions.size()) data_.uvs.assign(data_.positions.size(), Vec2(0.0f));
  for (const Vec3& p : data_.positions) bounds_.add(p);
}

Mesh::Mesh(MeshData data, SkinWeights skin, std::string name) : Mesh(std::move(data), std::move(name)) {
  // The geometry is already complete through the delegated constructor, so returning here leaves a
  // usable rigid mesh.
  if (skin.joints.size() != data_.positions.size() || skin.weights.size() != data_.positions.size()) return;
  skin_ = std::move(skin);
  // Slots with zero weight are skipped, so a padding index cannot raise the count: joints {2, 7,
  // 0, 0} with weights {1, 0, 0, 0} need 3 joints, not 8.
  for (size_t i = 0; i < skin_.joints.size(); ++i)
    for (int k = 0; k < 4; ++k)
      if (skin_.weights[i][k] != 0.0f) skinJoints_ = std::max(skinJoints_, skin_.joints[i][k] + 1);
}

// Copying is deleted, so one set of GL handles belongs to one Mesh. Cached primitives come through
// here too, when the static cache is destroyed at exit.
Mesh::~Mesh() { render_detail::GlDevice::releaseMesh(*this); }

namespace {

constexpr float kPi = 3.14159265358979f;

// Collects vertices and triangles; each triangle is turned to face along its vertices'
// normals, so generators need not track winding.
struct Builder {
  MeshData d;
  uint32_t vertex(Vec3 p, Vec3 n, Vec2 uv) {
    d.positions.push_back(p);
    // The normal must not be zero, since it is normalised without a check.
    d.normals.push_back(glm::normalize(n));
    d.uvs.push_back(uv);
    return static_cast<uint32_t>(d.positions.size() - 1);
  }
  void tri(uint32_t a, uint32_t b, uint32_t c) {
    const Vec3 face = glm::cross(d.positions[b] - d.positions[a], d.positions[c] - d.positions[a]);
    // The test has a small margin because the sine of a float pi is not exactly 0: the bottom ring
    // of a sphere is a tiny circle, not a point.
    if (glm::dot(face, face) < 1e-14f) return;  // degenerate (poles)
    const Vec3 ref = d.normals[a] + d.normals[b] + d.normals[c];
    // Swapping two corners flips the winding, so the result is counter-clockwise seen from the
    // side the normals point to.
    if (glm::dot(face, ref) < 0) std::swap(b, c);
    d.indices.insert(d.indices.end(), {a, b, c});
  }
  // Corners go round the outline and the split runs from a to c. Each half is tested on its own,
  // so a quad touching a pole loses just its collapsed triangle.
  void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t e) {
    tri(a, b, c);
    tri(a, c, e);
  }
};

// `n` and `v` must be unit length and perpendicular. `v` points to the top of the image, and `u`
// to its right as seen from the front of the face.
void addFace(Builder& b, Vec3 n, Vec3 v, Vec3 center, Vec2 halfSize) {
  const Vec3 u = glm::cross(v, n);
  const Vec3 hu = u * halfSize.x, hv = v * halfSize.y;
  uint32_t c0 = b.vertex(center - hu - hv, n, {0, 1});
  uint32_t c1 = b.vertex(center + hu - hv, n, {1, 1});
  uint32_t c2 = b.vertex(center + hu + hv, n, {1, 0});
  uint32_t c3 = b.vertex(center - hu + hv, n, {0, 0});
  b.quad(c0, c1, c2, c3);
}

MeshData makeBox() {
  Builder b;
  const Vec3 up(0, 1, 0), fwd(0, 0, 1);
  for (int axis = 0; axis < 3; ++axis)
    for (float s : {1.0f, -1.0f}) {
      Vec3 n(0.0f);
      n[axis] = s;
      // The Y faces need another up direction: (0, 1, 0) is parallel to their normal and the cross
      // product in addFace would be zero. Each face has its own four vertices, 24 in all, which
      // keeps the edges sharp.
      addFace(b, n, axis == 1 ? fwd : up, n * 0.5f, {0.5f, 0.5f});
    }
  return b.d;
}

// Rings of (phi, yOffset) around the Y axis: spheres and capsules.
MeshData makeRings(const std::vector<std::pair<float, float>>& rings, int segments, float radius) {
  Builder b;
  std::vector<std::vector<uint32_t>> ids;
  for (size_t i = 0; i < rings.size(); ++i) {
    auto [phi, yOff] = rings[i];
    std::vector<uint32_t> row;
    // One vertex more than there are segments: the last repeats the first position with u = 1, so
    // the texture does not run backwards across the seam.
    for (int j = 0; j <= segments; ++j) {
      float theta = static_cast<float>(j) / segments * 2.0f * kPi;
      Vec3 n(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
      // Needs at least two rings because of this division. v follows the ring number, not the
      // height.
      Vec2 uv(static_cast<float>(j) / segments, static_cast<float>(i) / (rings.size() - 1));
      row.push_back(b.vertex(n * radius + Vec3(0, yOff, 0), n, uv));
    }
    ids.push_back(std::move(row));
  }
  for (size_t i = 0; i + 1 < ids.size(); ++i)
    for (int j = 0; j < segments; ++j) b.quad(ids[i][j], ids[i + 1][j], ids[i + 1][j + 1], ids[i][j + 1]);
  return b.d;
}

MeshData makeSphere() {
  std::vector<std::pair<float, float>> rings;
  const int n = 16;
  // Phi runs from 0 at the top to pi at the bottom, giving 17 rings.
  for (int i = 0; i <= n; ++i) rings.push_back({kPi * i / n, 0.0f});
  return makeRings(rings, 24, 0.5f);
}

MeshData makeCapsule() {
  std::vector<std::pair<float, float>> rings;
  const int half = 8;
  for (int i = 0; i <= half; ++i) rings.push_back({kPi * 0.5f * i / half, 0.5f});
  // The equator appears twice, at y = 0.5 and y = -0.5, and the quads between those two rings form
  // the straight wall. With radius 0.5 the ends reach y = 1 and y = -1.
  for (int i = 0; i <= half; ++i) rings.push_back({kPi * 0.5f + kPi * 0.5f * i / half, -0.5f});
  return makeRings(rings, 24, 0.5f);
}

// Cylinder (topRadius = bottomRadius) or cone (topRadius 0), 1 m tall, centred.
MeshData makeTube(float topRadius, float bottomRadius, int segments) {
  Builder b;
  const float h = 1.0f;
  const float slope = (bottomRadius - topRadius) / h;  // normal's upward part per unit radius
  std::vector<uint32_t> top, bottom;
  for (int j = 0; j <= segments; ++j) {
    float t = static_cast<float>(j) / segments;
    float theta = t * 2.0f * kPi;
    Vec3 dir(std::cos(theta), 0.0f, std::sin(theta));
    // For the cone the slope is 0.5, so the side normal is (1, 0.5) normalised, about 0.89
    // outwards and 0.45 up. For the cylinder it is level.
    Vec3 n = glm::normalize(dir + Vec3(0, slope, 0));
    // A cone's apex gets a duplicate per segment, each with its own side normal.
    Vec3 apexN = topRadius <= 0.0f ? glm::normalize(Vec3(std::cos(theta + kPi / segments), 0,
                                                         std::sin(theta + kPi / segments)) + Vec3(0, slope, 0))
                                   : n;
    top.push_back(b.vertex(dir * topRadius + Vec3(0, h * 0.5f, 0), apexN, {t, 0.0f}));
    bottom.push_back(b.vertex(dir * bottomRadius - Vec3(0, h * 0.5f, 0), n, {t, 1.0f}));
  }
  for (int j = 0; j < segments; ++j) {
    // With a top radius of 0 both top corners of a quad coincide, so one triangle per segment is
    // enough.
    if (topRadius > 0.0f) b.quad(top[j], bottom[j], bottom[j + 1], top[j + 1]);
    else b.tri(top[j], bottom[j], bottom[j + 1]);
  }
  auto cap = [&](float radius, float y, Vec3 n) {
    if (radius <= 0.0f) return;
    // Caps get their own vertices with a flat normal, so the rim is a hard edge. The builder sorts
    // out the winding for the top and the bottom alike.
    uint32_t c = b.vertex(Vec3(0, y, 0), n, {0.5f, 0.5f});
    std::vector<uint32_t> rim;
    for (int j = 0; j <= segments; ++j) {
      float theta = static_cast<float>(j) / segments * 2.0f * kPi;
      Vec3 dir(std::cos(theta), 0.0f, std::sin(theta));
      rim.push_back(b.vertex(dir * radius + Vec3(0, y, 0), n, {0.5f + dir.x * 0.5f, 0.5f - dir.z * 0.5f}));
    }
    for (int j = 0; j < segments; ++j) b.tri(c, rim[j], rim[j + 1]);
  };
  cap(topRadius, h * 0.5f, Vec3(0, 1, 0));
  cap(bottomRadius, -h * 0.5f, Vec3(0, -1, 0));
  return b.d;
}

MeshData makePlane() {
  Builder b;
  // The image's top edge lies at z = +5 and u grows towards -X.
  addFace(b, Vec3(0, 1, 0), Vec3(0, 0, 1), Vec3(0.0f), {5.0f, 5.0f});
  return b.d;
}

MeshData makeQuad() {
  Builder b;
  addFace(b, Vec3(0, 0, -1), Vec3(0, 1, 0), Vec3(0.0f), {0.5f, 0.5f});
  return b.d;
}

// ---- Files ----

std::shared_ptr<Mesh> loadObj(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file);
  if (!in) {
    error = "cannot open the file";
    return nullptr;
  }
  std::vector<Vec3> v, vn;
  std::vector<Vec2> vt;
  MeshData d;
  // Maps each position, texture and normal combination to one output vertex, so corners share a
  // vertex only when all three match.
  std::map<std::tuple<int, int, int>, uint32_t> seen;
  bool hasNormals = true;
  std::string line;
  int lineNo = 0;
  // Positive indices count from 1 and negative ones back from the latest entry: with 5 positions
  // read, 1 gives 0 and -1 gives 4. Negative ones depend on what has been read so far, so they
  // must be resolved while reading. An index of 0 gives -1, which is rejected for positions.
  auto fixIndex = [](int i, size_t n) { return i < 0 ? static_cast<int>(n) + i : i - 1; };
  while (std::getline(in, line)) {
    ++lineNo;
    std::istringstream s(line);
    std::string tag;
    s >> tag;
    if (tag == "v") {
      Vec3 p;
      s >> p.x >> p.y >> p.z;
      v.push_back(p);
    } else if (tag == "vt") {
      Vec2 t;
      s >> t.x >> t.y;
      vt.push_back(Vec2(t.x, 1.0f - t.y));  // the file's v grows upwards
    } else if (tag == "vn") {
      Vec3 n;
      s >> n.x >> n.y >> n.z;
      vn.push_back(n);
    } else if (tag == "f") {
      std::vector<uint32_t> poly;
      std::string corner;
      while (s >> corner) {
        int iv = 0, it = 0, in2 = 0;
        char slash = 0;
        std::istringstream c(corner);
        c >> iv;
        // Accepts "7", "7/2", "7//3" and "7/2/3"; a part left out stays 0, which means absent.
        if (c.peek() == '/') {
          c >> slash;
          if (c.peek() != '/') c >> it;
          if (c.peek() == '/') c >> slash >> in2;
        }
        int a = fixIndex(iv, v.size());
        int t = it ? fixIndex(it, vt.size()) : -1;
        int n = in2 ? fixIndex(in2, vn.size()) : -1;
        if (a < 0 || a >= static_cast<int>(v.size()) || t >= static_cast<int>(vt.size()) ||
            n >= static_cast<int>(vn.size())) {
          error = "line " + std::to_string(lineNo) + ": face index out of range";
          return nullptr;
        }
        if (n < 0) hasNormals = false;
        auto key = std::make_tuple(a, t, n);
        auto found = seen.find(key);
        if (found == seen.end()) {
          uint32_t id = static_cast<uint32_t>(d.positions.size());
          d.positions.push_back(v[a]);
          d.uvs.push_back(t >= 0 ? vt[t] : Vec2(0.0f));
          d.normals.push_back(n >= 0 ? vn[n] : Vec3(0.0f));
          found = seen.emplace(key, id).first;
        }
        poly.push_back(found->second);
      }
      // Fans the polygon out from its first corner, so corners 0 1 2 3 give 0 1 2 and 0 2 3. This
      // suits convex faces; fewer than three corners add nothing.
      for (size_t k = 1; k + 1 < poly.size(); ++k) d.indices.insert(d.indices.end(), {poly[0], poly[k], poly[k + 1]});
    }
  }
  if (d.indices.empty()) {
    error = "no faces";
    return nullptr;
  }
  // One corner without a normal discards them all. The list is as long as the positions, with
  // zeros in the gaps, so the constructor would otherwise keep it and compute nothing.
  if (!hasNormals) d.normals.clear();
  return std::make_shared<Mesh>(std::move(d), file.stem().string());
}

std::shared_ptr<Mesh> loadMeshJson(const std::filesystem::path& file, std::string& error) {
  auto parsed = readJsonFile(file, &error);
  if (!parsed) return nullptr;
  const Json& j = *parsed;
  if (!j.is_object()) {
    error = "not a JSON object";
    return nullptr;
  }
  auto floats = [&](const char* key, size_t per, std::vector<float>& out) {
    out.clear();
    // A missing key counts as an empty list, which makes normals and uvs optional; positions are
    // checked for emptiness by the caller.
    if (!j.contains(key)) return true;
    const Json& a = j[key];
    if (!a.is_array()) return false;
    for (const Json& x : a) {
      if (!x.is_number()) return false;
      out.push_back(x.get<float>());
    }
    return out.size() % per == 0;
  };
  std::vector<float> p, n, t;
  if (!floats("positions", 3, p) || p.empty()) {
    error = "\"positions\" must be a list of x, y, z numbers";
    return nullptr;
  }
  if (!floats("normals", 3, n) || (!n.empty() && n.size() != p.size())) {
    error = "\"normals\" must hold one x, y, z per position";
    return nullptr;
  }
  if (!floats("uvs", 2, t) || (!t.empty() && t.size() / 2 != p.size() / 3)) {
    error = "\"uvs\" must hold one u, v per position";
    return nullptr;
  }
  MeshData d;
  for (size_t i = 0; i < p.size(); i += 3) d.positions.push_back({p[i], p[i + 1], p[i + 2]});
  for (size_t i = 0; i < n.size(); i += 3) d.normals.push_back({n[i], n[i + 1], n[i + 2]});
  for (size_t i = 0; i < t.size(); i += 2) d.uvs.push_back({t[i], t[i + 1]});
  if (!j.contains("indices") || !j["indices"].is_array() || j["indices"].size() % 3 != 0 || j["indices"].empty()) {
    error = "\"indices\" must be a list of vertex numbers, three per triangle";
    return nullptr;
  }
  for (const Json& x : j["indices"]) {
    // The sign is tested before the unsigned conversion, which would turn -1 into a huge number.
    // The range must hold here because computeNormals indexes positions unchecked.
    if (!x.is_number_integer() || x.get<int64_t>() < 0 || x.get<size_t>() >= d.positions.size()) {
      error = "\"indices\" holds " + x.dump() + ", not a vertex number below " + std::to_string(d.positions.size());
      return nullptr;
    }
    d.indices.push_back(x.get<uint32_t>());
  }
  std::string name = file.filename().string();
  // Cuts at the first dot, so "rock.mesh.json" is named "rock", where stem() would leave
  // "rock.mesh".
  return std::make_shared<Mesh>(std::move(d), name.substr(0, name.find('.')));
}

}  // namespace

std::shared_ptr<const Mesh> Mesh::primitive(PrimitiveType type) {
  static std::map<PrimitiveType, std::shared_ptr<const Mesh>> cache;
  if (type == PrimitiveType::None) return nullptr;
  auto it = cache.find(type);
  if (it != cache.end()) return it->second;
  MeshData d;
  switch (type) {
    case PrimitiveType::Box: d = makeBox(); break;
    case PrimitiveType::Sphere: d = makeSphere(); break;
    case PrimitiveType::Capsule: d = makeCapsule(); break;
    case PrimitiveType::Cylinder: d = makeTube(0.5f, 0.5f, 24); break;
    case PrimitiveType::Cone: d = makeTube(0.0f, 0.5f, 24); break;
    case PrimitiveType::Plane: d = makePlane(); break;
    case PrimitiveType::Quad: d = makeQuad(); break;
    case PrimitiveType::None: break;
  }
  auto m = std::make_shared<const Mesh>(std::move(d), enumName(type));
  // Entries are not removed or replaced: meshPointer() and meshData() give out raw pointers that
  // stay valid only because the cache holds a reference.
  cache[type] = m;
  return m;
}

std::shared_ptr<Mesh> Mesh::loadFile(const std::filesystem::path& file, std::string& error) {
  const std::string name = file.filename().string();
  // The suffix match is case-sensitive, and any other name is read as JSON.
  if (name.size() > 4 && name.substr(name.size() - 4) == ".obj") return loadObj(file, error);
  return loadMeshJson(file, error);
}

// ---- MeshFilter ----

std::shared_ptr<const Mesh> MeshFilter::mesh() const {
  // A mesh set by code wins over the resource, and the resource over the primitive. meshPointer()
  // and meshData() repeat this order and must change with it.
  if (override_) return override_;
  if (meshAsset) return meshAsset;
  return Mesh::primitive(primitive);
}

const Mesh* MeshFilter::meshPointer() const {
  // The pointer does not keep the mesh alive: replacing the override or the asset may destroy it.
  if (override_) return override_.get();
  if (meshAsset) return meshAsset.get();
  return Mesh::primitive(primitive).get();
}

const MeshData* MeshFilter::meshData() const {
  if (override_) return &override_->data();
  if (meshAsset) return &meshAsset->data();
  auto p = Mesh::primitive(primitive);
  return p ? &p->data() : nullptr;  // primitives live for the whole run
}

void MeshFilter::reflect(Reflect<MeshFilter>& r) {
  // The resource appears under the name "mesh". A mesh given to setMesh() is not registered as a
  // field.
  r.field("primitive", &MeshFilter::primitive).field("mesh", &MeshFilter::meshAsset);
}

}  // namespace ts
