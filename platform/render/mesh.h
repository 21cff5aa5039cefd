#pragma once
// Meshes: triangle geometry shared between objects. Primitive shapes are built in; others
// load from mesh resources (Wavefront .obj or the engine's .mesh.json, see docs/RENDER.md).
// The GPU copy is made lazily by the GL renderer, so meshes work headless.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/mesh_data.h"
#include "platform/core/reflect.h"
#include "platform/core/resources.h"

namespace ts {

namespace render_detail {
class GlDevice;
}

// Object-space axis-aligned box.
struct Bounds {
  Vec3 min{0.0f};
  Vec3 max{0.0f};
  bool valid = false;
  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 size() const { return max - min; }
  void add(Vec3 p);
  // The box that holds this one after the transform `m`.
  Bounds transformed(const Mat4& m) const;
};

enum class PrimitiveType { None, Box, Sphere, Capsule, Cylinder, Plane, Cone, Quad };
template <>
struct EnumNames<PrimitiveType> {
  static constexpr std::pair<const char*, PrimitiveType> members[] = {
      {"None", PrimitiveType::None},         {"Box", PrimitiveType::Box},
      {"Sphere", PrimitiveType::Sphere},     {"Capsule", PrimitiveType::Capsule},
      {"Cylinder", PrimitiveType::Cylinder}, {"Plane", PrimitiveType::Plane},
      {"Cone", PrimitiveType::Cone},         {"Quad", PrimitiveType::Quad}};
};

// How the vertices of a skinned mesh follow its skin's joints: up to four joints a vertex
// (indices into the skin's joint list) with weights that sum to 1.
struct SkinWeights {
  std::vector<std::array<uint16_t, 4>> joints;  // one per position
  std::vector<Vec4> weights;                    // one per position
  bool empty() const { return joints.empty(); }
};

class Mesh {
 public:
  // Takes the geometry; missing normals are computed from the triangles.
  explicit Mesh(MeshData data, std::string name = {});
  // A skinned mesh: `skin` has one entry per position (else it is dropped).
  Mesh(MeshData data, SkinWeights skin, std::string name = {});
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  // The shared built-in mesh of a primitive (nullptr for None), centred on the object:
  // box, sphere, cylinder and cone fit a 1 m cube; the capsule is 2 m tall and 1 m wide;
  // the plane is 10 x 10 m facing up (+Y); the quad is 1 x 1 m facing -Z (towards a
  // camera looking along +Z). Texture coordinates have (0,0) at the image's top-left.
  static std::shared_ptr<const Mesh> primitive(PrimitiveType type);
  // Loads .obj or .mesh.json; nullptr and `error` set when the file is bad.
  static std::shared_ptr<Mesh> loadFile(const std::filesystem::path& file, std::string& error);

  const MeshData& data() const { return data_; }
  const Bounds& bounds() const { return bounds_; }
  int triangleCount() const { return static_cast<int>(data_.indices.size() / 3); }
  const std::string& name() const { return name_; }
  // Joints and weights of a skinned mesh (empty for rigid ones).
  const SkinWeights& skin() const { return skin_; }
  bool skinned() const { return !skin_.empty(); }
  // Joints a skin needs for this mesh: its highest joint index plus one (0 when rigid).
  int skinJointCount() const { return skinJoints_; }

 private:
  friend class render_detail::GlDevice;
  MeshData data_;
  Bounds bounds_;
  std::string name_;
  SkinWeights skin_;
  int skinJoints_ = 0;
  mutable unsigned glVao_ = 0, glVbo_ = 0, glIbo_ = 0;
  mutable unsigned glSkinVbo_ = 0;  // joints and weights, beside the vertex buffer
  // The copy the depth-only passes draw (0: the vertex array itself serves).
  mutable unsigned glDepthVao_ = 0, glDepthVbo_ = 0, glDepthIbo_ = 0, glDepthSkinVbo_ = 0;
  mutable uint64_t glEpoch_ = 0;
};

// Gives its object a mesh: a primitive or a mesh resource. Renderers on the same object
// draw it; physics and navigation read its geometry through MeshSource.
class MeshFilter : public Component, public MeshSource {
 public:
  // Scene fields.
  PrimitiveType primitive = PrimitiveType::None;
  std::shared_ptr<Mesh> meshAsset;  // "mesh": resource path; wins over `primitive`

  // The mesh drawn (resource, else primitive, else a mesh set by code); may be null.
  std::shared_ptr<const Mesh> mesh() const;
  // The same mesh, not shared (alive while this filter keeps it, primitives for the run).
  const Mesh* meshPointer() const;
  // Replaces the mesh from code (procedural geometry).
  void setMesh(std::shared_ptr<const Mesh> mesh) { override_ = std::move(mesh); }
  const MeshData* meshData() const override;

  static void reflect(Reflect<MeshFilter>& r);

 private:
  std::shared_ptr<const Mesh> override_;
};

}  // namespace ts
