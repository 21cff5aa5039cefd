// Skinned meshes: the joint matrices of a SkinnedMeshRenderer, its bounds, the same
// skinning the GPU does done on the CPU, and handing bent meshes to the frame.

#include <algorithm>

#include "platform/core/object.h"
#include "platform/render/components.h"
#include "platform/render/gl_device.h"
#include "platform/render/model.h"
#include "platform/render/part_batch.h"

namespace ts {

bool SkinnedMeshRenderer::skinning() const {
  auto mesh = drawnMesh();
  if (!mesh || !mesh->skinned() || !skin || skin->inverseBindMatrices.empty()) return false;
  // The mesh may use fewer joints than there are bones but not more, since worldPositions indexes
  // the joint matrices with the mesh's joint numbers unchecked.
  if (bones.size() != skin->inverseBindMatrices.size() || bones.size() > static_cast<size_t>(kMaxSkinJoints) ||
      static_cast<size_t>(mesh->skinJointCount()) > bones.size())
    return false;
  // One destroyed bone turns skinning off for the whole mesh, because jointMatrices dereferences
  // each of them.
  return std::all_of(bones.begin(), bones.end(), [](const ObjectRef& b) { return b.get() != nullptr; });
}

// Empty when skinning() is false, which the callers below take as the sign that the mesh is rigid.
// The inverse bind matrix acts first, taking a bind-pose vertex into the bone's space; the bone's
// pose then carries it to world space, so the renderer's own transform plays no part.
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
    // Blends the matrices: weights 0.75 and 0.25 on joints that move x by 0 and 4 move the vertex
    // by 1. The result's w is dropped without a division, so the weights must sum to 1.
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

// False leaves the frame untouched. The item keeps raw pointers to the mesh and material, so both
// must outlive the frame's drawing.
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
  // Read before the insert below: with 60 matrices already in the frame and 20 bones, this item
  // owns 60 to 79.
  item.firstJoint = static_cast<int>(frame.joints.size());
  item.jointCount = static_cast<int>(joints.size());
  item.inView = inView;
  item.castShadows = caster && !item.material->transparent();
  item.receiveShadows = renderer.receiveShadows;
  item.bounds = renderer.worldBounds();
  frame.joints.insert(frame.joints.end(), joints.begin(), joints.end());
  frame.skinned.push_back(item);
  return true;
}

// Queues each group as one item with a matrix per part. The result counts switched-on parts by
// group, not by part: a group with 10 of 12 parts on adds 10 when the view touches it and 0 when
// it only casts.
int render_detail::addPartItems(const PartBatch& batch, const Frustum& view, SceneFrame& frame) {
  const auto& parts = batch.parts();
  int drawn = 0;
  for (const PartBatch::Group& g : batch.groups()) {
    Bounds bounds;
    const size_t first = frame.joints.size();
    int on = 0;
    for (int index : g.parts) {
      const PartBatch::Part& p = parts[static_cast<size_t>(index)];
      Mat4 m(0.0f);  // a part switched off shrinks to a point: nothing of it is drawn
      if (PartBatch::partOn(p)) {
        const MeshRendererBase& r = *p.renderer.get();
        m = r.gameObject().localToWorld();
        const Bounds b = p.mesh->bounds().transformed(m);
        if (b.valid) {
          bounds.add(b.min);
          bounds.add(b.max);
        }
        // The bottom row of an affine matrix is 0, 0, 0, 1, so it can carry the part's colour.
        // This must follow the bounds above, which need the plain matrix.
        const Color c = r.sharedMaterials()[0]->color;
        m[0][3] = c.r;
        m[1][3] = c.g;
        m[2][3] = c.b;
        m[3][3] = c.a;
        ++on;
      }
      frame.joints.push_back(m);
    }
    const bool inView = bounds.valid && view.intersects(bounds.min, bounds.max);
    const bool caster = bounds.valid && g.castShadows && frame.shadow.enabled &&
                        frame.shadow.casters.intersects(bounds.min, bounds.max);
    if (!inView && !caster) {
      // Takes back the matrices pushed for this group, as no item will refer to them.
      frame.joints.resize(first);
      continue;
    }
    if (inView) drawn += on;
    SkinnedDrawItem item;
    item.mesh = g.mesh.get();
    item.material = g.material.get();
    item.firstJoint = static_cast<int>(first);
    item.jointCount = static_cast<int>(g.parts.size());
    item.inView = inView;
    item.castShadows = caster;
    // The point of the group's box nearest the camera, or the camera itself when inside. With a
    // shadow distance of 60, a group starting 70 away receives no shadows.
    const Vec3 nearest = glm::clamp(frame.cameraPos, bounds.min, bounds.max);
    item.receiveShadows = g.receiveShadows && glm::length(nearest - frame.cameraPos) < frame.shadow.distance;
    item.parts = true;
    item.open = g.open;
    item.bounds = bounds;
    frame.skinned.push_back(item);
  }
  return drawn;
}

}  // namespace ts
