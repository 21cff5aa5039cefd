#pragma once
// Static batching: a StaticBatch on a root object merges, at its start step, the rigid
// meshes of every MeshRenderer below it into a few combined world-space meshes, one per
// look (texture, colour, tiling, unlit, shadow flags) and per 40 m cell, so that a street
// of many pieces costs a few draw calls and each part is still culled on its own. Plain
// colours are baked into a small palette texture the batch makes, so surfaces of every
// colour share one look.
//
// Contract: what is under the batch stays put. The merged renderers stop drawing (the
// renderer skips them while the batch is on; they still take part in visibility) but keep
// their objects, colliders and nav surfaces; moving, recolouring or switching one off later
// does not change the merged mesh. Renderers switched off or transparent at the start
// step, skinned renderers and objects added later draw on their own as before. Switching
// the batch off brings the originals back.

#include <memory>
#include <vector>

#include "platform/render/components.h"

namespace ts {

class StaticBatch : public Drawable {
 public:
  // One combined mesh: world-space vertices, drawn with `material`.
  struct Chunk {
    std::shared_ptr<const Mesh> mesh;
    std::shared_ptr<Material> material;
    bool castShadows = true;
    bool receiveShadows = true;
    Bounds bounds;     // world space
    int renderers = 0;  // how many renderers it holds
  };

  float cellSize = 40.0f;  // metres: the side of the cells that split the merged meshes

  // The combined meshes (empty before the start step).
  const std::vector<Chunk>& chunks() const { return chunks_; }
  // How many renderers were merged.
  int mergedRenderers() const { return merged_; }
  // Merges now (done once by the start step; again only after `clear`).
  void build();
  // Gives the merged renderers back their own drawing and drops the combined meshes.
  void clear();

  // The batch itself is never culled as a whole (each chunk is): invalid bounds.
  Bounds worldBounds() const override { return {}; }
  void onStart() override;
  void onDestroy() override;
  static void reflect(Reflect<StaticBatch>& r);

 private:
  std::vector<Chunk> chunks_;
  std::vector<Ref<MeshRendererBase>> sources_;
  int merged_ = 0;
  bool built_ = false;
};

}  // namespace ts
