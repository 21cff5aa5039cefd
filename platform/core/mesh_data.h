#pragma once
// Triangle mesh data shared by the modules that need geometry (render draws it, physics
// builds mesh shapes from it, nav builds walkable surfaces from it).

#include <cstdint>
#include <vector>

#include "platform/core/math.h"

namespace ts {

struct MeshData {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;   // empty or one per position
  std::vector<Vec2> uvs;       // empty or one per position
  std::vector<uint32_t> indices;  // three per triangle
};

// Implemented by the component that gives an object its mesh (the renderer's mesh
// component); physics and navigation read geometry through it.
class MeshSource {
 public:
  virtual ~MeshSource() = default;
  // Object-space mesh, or nullptr when there is none.
  virtual const MeshData* meshData() const = 0;
};

}  // namespace ts
