// Skinned meshes: the joint matrices of a SkinnedMeshRenderer, its bounds, the same
// skinning the GPU does done on the CPU, and handing bent meshes to the frame.

#include <algorithm>

#include "platform/core/object.h"
#include "platform/render/components.h"
#include "platform/render/gl_device.h"
#include "platform/render/model.h"

namespace ts {

bool SkinnedMeshRenderer::skinning() const {
  auto mesh = drawnMesh();
  if (!mesh || !mesh->skinned() || !skin || skin->inverseBindMatrices.empty()) return false;
  if (bones.size() != skin->inverseBindMatrices.size() || bones.size() > static_cast<size_t>(kMaxSkinJoints) ||
      static_cast<size_t>(mesh->skinJointCount()) > bones.size())
    return false;
  return std::all_of(bones.begin(), bones.end(), [](const ObjectRef& b) { return b.get() != nullptr; });
}

std::vector<Mat4> SkinnedMeshRenderer::jointMatrices() const {
  std::vector<Mat4> out;
  if (!skinning()) return out;
  out.reserve(bones.size());
  for (size_t i = 0; i < bones.size(); ++i) out.push_back(bones[i]->localToWorld() * skin->inverseBindMatrices[i]);
  return out;
}

std::vector<Vec3> SkinnedMeshRenderer::worldPositions() const {
  std::vector<Vec3> out;
  auto mesh = drawnMesh();
  if (!mesh) return out;
  const auto& positions = mesh->data().positions;
  out.reserve(positions.size());
  const std::vector<Mat4> joints = jointMatrices();
  if (joints.empty()) {
    const Mat4& m = gameObject().localToWorld();
    for (const Vec3& p : positions) out.push_back(Vec3(m * Vec4(p, 1.0f)));
    return out;
  }
  const SkinWeights& sk = mesh->skin();
  for (size_t i = 0; i < positions.size(); ++i) {
    Mat4 m(0.0f);
    for (int k = 0; k < 4; ++k) {
      if (sk.weights[i][k] != 0.0f) m += joints[sk.joints[i][k]] * sk.weights[i][k];
    }
    out.push_back(Vec3(m * Vec4(positions[i], 1.0f)));
  }
  return out;
}

Bounds SkinnedMeshRenderer::worldBounds() const {
  const std::vector<Mat4> joints = jointMatrices();
  if (joints.empty()) return MeshRendererBase::worldBounds();
  // Each vertex ends up inside the convex hull of its bind-pose position carried by its
  // joints, so the box of the mesh's box carried by every joint holds them all.
  const Bounds bind = drawnMesh()->bounds();
  Bounds out;
  for (const Mat4& m : joints) {
    const Bounds b = bind.transformed(m);
    if (!b.valid) continue;
    out.add(b.min);
    out.add(b.max);
  }
  return out;
}

bool render_detail::addSkinnedItem(const MeshRendererBase& renderer, const Mesh& mesh, const Material& fallback,
                                   bool inView, bool caster, SceneFrame& frame) {
  const auto* skinned = dynamic_cast<const SkinnedMeshRenderer*>(&renderer);
  if (!skinned || !mesh.skinned()) return false;
  std::vector<Mat4> joints = skinned->jointMatrices();
  if (joints.empty()) return false;
  const auto& mats = renderer.sharedMaterials();
  SkinnedDrawItem item;
  item.mesh = &mesh;
  item.material = !mats.empty() && mats[0] ? mats[0].get() : &fallback;
  item.firstJoint = static_cast<int>(frame.joints.size());
  item.jointCount = static_cast<int>(joints.size());
  item.inView = inView;
  item.castShadows = caster && !item.material->transparent();
  frame.joints.insert(frame.joints.end(), joints.begin(), joints.end());
  frame.skinned.push_back(item);
  return true;
}

}  // namespace ts
