#pragma once
// Part batching: a PartBatch on the root of a rig of rigid parts (a hero, a vehicle: a tree
// of objects, each part its own mesh moved by the objects above it) draws the parts in a
// few draws instead of one each. It merges the parts' meshes, each in its own space, into
// one mesh per look (texture, tiling, unlit, shadow flags); every vertex names its part,
// and each frame the part's object pose carries it to the world and its material's colour
// tints it, so the rig animates, recolours and switches parts on and off as before. Models
// of kPartBatchMinParts rigid parts or more come with one on their root (see model.h).
//
// It takes the opaque rigid renderers below it (MeshRenderer, and SkinnedMeshRenderer
// that does not bend) when it first draws, leaving out those under a PartBatch of their
// own, those a StaticBatch draws and those with a see-through material. A part that later
// changes its mesh, the texture, tiling, unlit or transparency of its material, its shadow
// flags, or is destroyed, has the batch merged again on the next frame drawn; switched off
// it is simply not drawn. Renderers added below it later draw on their own. The parts keep
// their own visibility events; the batch itself takes no part in visibility. Switching the
// batch off hands drawing back to the parts.

#include <memory>
#include <vector>

#include "platform/render/components.h"

namespace ts {

class PartBatch : public Drawable {
 public:
  // The most parts one merged mesh holds (the GPU keeps a pose and a colour for each).
  static constexpr int kMaxPartsPerMesh = 128;

  // One merged mesh: its vertices name their part by the first joint index.
  struct Group {
    std::shared_ptr<const Mesh> mesh;
    std::shared_ptr<Material> material;  // texture, tiling and unlit of the group; colour per part
    bool castShadows = true;
    bool receiveShadows = true;
    bool open = false;           // flat parts (planes, quads): they cast from both faces
    std::vector<int> parts;      // index into parts() of each joint of the mesh
  };
  struct Part {
    Ref<MeshRendererBase> renderer;
    std::shared_ptr<const Mesh> mesh;
    const Material* material = nullptr;
    // What the part was merged with: a change of any of these merges the batch again.
    const Texture* texture = nullptr;
    Vec2 tiling{1.0f};
    bool unlit = false, castShadows = true, receiveShadows = true;
  };

  // Checks the parts and merges again when they changed (the first call merges); the
  // renderer calls it before it draws a frame. False when there is nothing to draw.
  bool refresh();
  const std::vector<Group>& groups() const { return groups_; }
  const std::vector<Part>& parts() const { return parts_; }
  // Whether the part is on and drawn this frame.
  static bool partOn(const Part& p);
  // Drops the merged meshes and gives the parts back their own drawing.
  void clear();

  // Not part of visibility (the parts are): invalid bounds.
  Bounds worldBounds() const override { return {}; }
  void onDestroy() override;
  static void reflect(Reflect<PartBatch>& r);

 private:
  bool changed() const;
  void build();

  std::vector<Group> groups_;
  std::vector<Part> parts_;
  bool built_ = false;
};

}  // namespace ts
