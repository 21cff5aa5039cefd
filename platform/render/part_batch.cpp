/*
 * Merges the meshes of rigid renderers under one object into shared skinned meshes in which each
 * part is a joint. refresh() drives it: it calls build() when nothing is merged yet or when
 * changed() finds a part that no longer matches the copy of its state kept in parts_. build()
 * fills parts_ and groups_ together and marks every renderer it takes through partBatchedBy_, and
 * clear() removes those marks before it empties both lists.
 */
#include "platform/render/part_batch.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "platform/core/object.h"

namespace ts {

namespace {

// What must match for two parts to share a merged mesh.
struct LookKey {
  // Compared by address, so equal images loaded as two textures give two looks.
  const Texture* texture;
  std::array<float, 2> tiling;
  bool unlit, castShadows, receiveShadows, open;
  // Holds references to the key's own fields. A new field must be listed here too, or parts that
  // differ in it would be merged together.
  auto tie() const { return std::tie(texture, tiling, unlit, castShadows, receiveShadows, open); }
  bool operator<(const LookKey& o) const { return tie() < o.tie(); }
};

struct Pending {
  MeshData data;
  SkinWeights slots;
  PartBatch::Group group;
};

const Material* firstMaterial(const MeshRendererBase& r) {
  const auto& mats = r.sharedMaterials();
  return !mats.empty() ? mats[0].get() : nullptr;
}

// Whether the renderer would bend its mesh (then it is no rigid part).
bool bends(const MeshRendererBase& r) {
  const auto* s = dynamic_cast<const SkinnedMeshRenderer*>(&r);
  return s && s->skinning();
}

// The rigid renderers below `o` that no PartBatch further down draws.
void collect(const GameObject& o, bool top, std::vector<MeshRendererBase*>& out) {
  // `top` lets the walk enter the object that carries this batch, which would otherwise stop it at
  // once.
  if (!top && o.getComponent<PartBatch>()) return;
  for (MeshRendererBase* r : o.getComponents<MeshRendererBase>()) out.push_back(r);
  for (GameObject* c : o.children())
    if (!c->isDestroyed()) collect(*c, false, out);
}

}  // namespace

bool PartBatch::partOn(const Part& p) {
  const MeshRendererBase* r = p.renderer.get();
  return r && r->isActiveAndEnabled();
}

void PartBatch::onDestroy() {
  clear();
  Drawable::onDestroy();
}

void PartBatch::clear() {
  // Only marks that still point here are removed; a renderer another batch has taken over stays
  // with that batch.
  for (const Part& p : parts_)
    if (MeshRendererBase* r = p.renderer.get(); r && r->partBatchedBy_.get() == this) r->partBatchedBy_ = {};
  parts_.clear();
  groups_.clear();
  built_ = false;
}

bool PartBatch::refresh() {
  if (!built_ || changed()) build();
  return !groups_.empty();
}

bool PartBatch::changed() const {
  // With no parts this returns false, so a batch that found nothing does not search its tree again
  // every frame.
  for (const Part& p : parts_) {
    const MeshRendererBase* r = p.renderer.get();
    if (!r || r->partBatchedBy_.get() != this || r->staticBatched()) return true;
    const Material* m = firstMaterial(*r);
    // The null test comes before the reads through m. Colour is not compared, so recolouring a
    // part does not merge the batch again.
    if (m != p.material || !m || m->mainTexture.get() != p.texture || m->tiling != p.tiling || m->unlit != p.unlit ||
        m->transparent())
      return true;
    if (r->castShadows != p.castShadows || r->receiveShadows != p.receiveShadows) return true;
    // p.mesh keeps the merged mesh alive, so a new mesh cannot turn up at the same address and
    // pass for it.
    if (r->drawnMesh().get() != p.mesh.get() || bends(*r)) return true;
  }
  return false;
}

void PartBatch::build() {
  clear();
  // Set after clear(), which resets it.
  built_ = true;
  std::vector<MeshRendererBase*> found;
  collect(gameObject(), true, found);
  std::map<LookKey, std::vector<Pending>> looks;
  for (MeshRendererBase* r : found) {
    if (r->staticBatched() || bends(*r)) continue;
    // Parts of a switched-off batch may be taken over; that batch sees the foreign mark in
    // changed() when it is next refreshed.
    if (const Component* other = r->partBatchedBy_.get(); other && other != this && other->isActiveAndEnabled()) continue;
    const auto& mats = r->sharedMaterials();
    const Material* mat = firstMaterial(*r);
    auto mesh = r->drawnMesh();
    // See-through parts keep their own sorting; parts without a material their default look.
    if (!mat || mat->transparent() || !mesh || mesh->data().indices.empty()) continue;
    const Vec3 extent = mesh->bounds().size();
    const bool open = std::min({extent.x, extent.y, extent.z}) < 1e-4f;
    const LookKey key{mat->mainTexture.get(), {mat->tiling.x, mat->tiling.y}, mat->unlit, r->castShadows,
                      r->receiveShadows, open};
    auto& list = looks[key];
    // 300 parts of one look become groups of 128, 128 and 44.
    if (list.empty() || list.back().group.parts.size() >= static_cast<size_t>(kMaxPartsPerMesh)) {
      Pending p;
      p.group.material = mats[0]->clone();
      p.group.material->name = "Parts " + mat->name;
      p.group.material->color = Color{1, 1, 1, 1};
      p.group.castShadows = r->castShadows;
      p.group.receiveShadows = r->receiveShadows;
      p.group.open = open;
      list.push_back(std::move(p));
    }
    Pending& p = list.back();
    // The slot counts within the group, the pushed number within parts_. With a single look, the
    // third part of the second group has slot 2 and index 130.
    const auto slot = static_cast<uint16_t>(p.group.parts.size());
    p.group.parts.push_back(static_cast<int>(parts_.size()));
    const MeshData& src = mesh->data();
    // Read before the insert: after a first mesh of 24 vertices the base is 24, and the next
    // mesh's index 3 becomes 27.
    const auto base = static_cast<uint32_t>(p.data.positions.size());
    p.data.positions.insert(p.data.positions.end(), src.positions.begin(), src.positions.end());
    for (size_t i = 0; i < src.positions.size(); ++i) {
      // Missing normals and uvs are filled in so that every vertex array keeps the same length.
      p.data.normals.push_back(i < src.normals.size() ? src.normals[i] : Vec3(0, 1, 0));
      p.data.uvs.push_back(i < src.uvs.size() ? src.uvs[i] : Vec2(0.0f));
      p.slots.joints.push_back({slot, 0, 0, 0});
      p.slots.weights.push_back(Vec4(1, 0, 0, 0));
    }
    for (uint32_t index : src.indices) p.data.indices.push_back(base + index);
    Part part;
    part.renderer = Ref<MeshRendererBase>(r);
    part.mesh = std::move(mesh);
    part.material = mat;
    part.texture = mat->mainTexture.get();
    part.tiling = mat->tiling;
    part.unlit = mat->unlit;
    part.castShadows = r->castShadows;
    part.receiveShadows = r->receiveShadows;
    parts_.push_back(std::move(part));
    r->partBatchedBy_ = Ref<Component>(this);
  }
  for (auto& [key, list] : looks)
    for (Pending& p : list) {
      p.group.mesh = std::make_shared<Mesh>(std::move(p.data), std::move(p.slots), "PartBatch " + gameObject().name());
      groups_.push_back(std::move(p.group));
    }
}

void PartBatch::reflect(Reflect<PartBatch>&) {}

}  // namespace ts
