/*
 * Merges the opaque, unskinned mesh renderers under a game object into a few world-space meshes.
 * Building first collects the usable renderers and gives plain colours a slot in a shared palette
 * texture, then groups them by look and grid cell, and turns each group into a chunk. Merged
 * renderers are marked with the batch that took them, and clearing removes those marks along with
 * the chunks. Poses are baked in, so a later move of a source shows in the chunks only after
 * clearing and building again.
 */
#include "platform/render/static_batch.h"

#include <cmath>
#include <map>
#include <tuple>

#include "platform/core/log.h"
#include "platform/core/object.h"

namespace ts {

namespace {

// What must match for two renderers to share a combined mesh.
struct LookKey {
  const Texture* texture;
  std::array<float, 4> color;
  std::array<float, 2> tiling;
  bool unlit;
  bool castShadows;
  bool receiveShadows;
  std::array<int, 3> cell;
  // Two looks that differ only in a field left out of this tuple would merge, so every new field
  // belongs here too. Textures compare by address, not by content.
  auto tie() const { return std::tie(texture, color, tiling, unlit, castShadows, receiveShadows, cell); }
  bool operator<(const LookKey& o) const { return tie() < o.tie(); }
};

constexpr size_t kMaxPalette = 1024;  // colours baked into one palette texture

struct Pending {
  MeshData data;
  std::shared_ptr<Material> material;
  int renderers = 0;
};

// Appends `src` carried to world space by `m`.
void appendWorld(MeshData& out, const MeshData& src, const Mat4& m) {
  // Shifts the source's indices past the vertices already there: after 100 vertices, index 2
  // becomes 102.
  const uint32_t base = static_cast<uint32_t>(out.positions.size());
  // The inverse transpose keeps normals perpendicular to their surfaces under uneven scale.
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(m)));
  const bool mirrored = glm::determinant(glm::mat3(m)) < 0.0f;
  for (size_t i = 0; i < src.positions.size(); ++i) {
    out.positions.push_back(Vec3(m * Vec4(src.positions[i], 1.0f)));
    Vec3 n = i < src.normals.size() ? normalMatrix * src.normals[i] : Vec3(0, 1, 0);
    const float len = glm::length(n);
    out.normals.push_back(len > 1e-8f ? n / len : Vec3(0, 1, 0));
    out.uvs.push_back(i < src.uvs.size() ? src.uvs[i] : Vec2(0.0f));
  }
  for (size_t t = 0; t + 2 < src.indices.size(); t += 3) {
    // A mirrored pose turns the triangles inside out: keep them facing the same way.
    if (mirrored) out.indices.insert(out.indices.end(), {base + src.indices[t], base + src.indices[t + 2], base + src.indices[t + 1]});
    else out.indices.insert(out.indices.end(), {base + src.indices[t], base + src.indices[t + 1], base + src.indices[t + 2]});
  }
}

}  // namespace

void StaticBatch::onStart() { build(); }

void StaticBatch::onDestroy() {
  clear();
  Drawable::onDestroy();
}

// Frees the sources and lets build() run again. Destroyed sources read null and are skipped, and a
// renderer marked by another batch keeps its mark.
void StaticBatch::clear() {
  for (const Ref<MeshRendererBase>& r : sources_)
    if (MeshRendererBase* mr = r.get(); mr && mr->batchedBy_.get() == this) mr->batchedBy_ = {};
  sources_.clear();
  chunks_.clear();
  merged_ = 0;
  built_ = false;
}

void StaticBatch::build() {
  if (built_) return;
  built_ = true;
  // Also keeps the divisions by the cell size below away from zero.
  const float cell = cellSize > 0.1f ? cellSize : 40.0f;
  struct Entry {
    MeshRenderer* renderer;
    std::shared_ptr<const Mesh> mesh;
    std::shared_ptr<Material> material;
    int paletteIndex;  // -1: keeps its own colour
  };
  // Collected before any merging, because the palette's final width must be known to compute
  // texture coordinates.
  std::vector<Entry> entries;
  // Plain-coloured surfaces share one small palette texture: each vertex looks its colour up,
  // so pieces of every colour merge into the same mesh.
  std::map<std::array<float, 4>, int> palette;
  for (MeshRenderer* mr : gameObject().getComponentsInChildren<MeshRenderer>()) {
    if (!mr->isActiveAndEnabled() || mr->batchedBy_.get()) continue;
    auto mesh = mr->drawnMesh();
    if (!mesh || mesh->skinned() || mesh->data().indices.empty()) continue;
    const auto& mats = mr->sharedMaterials();
    std::shared_ptr<Material> mat = !mats.empty() ? mats[0] : nullptr;
    if (!mat || mat->transparent()) continue;  // blended surfaces keep their own sorting
    int index = -1;
    const Color& c = mat->color;
    // The palette holds 8 bits a channel, so a colour outside 0 to 1 would be cut; such a material
    // keeps its own colour.
    const bool bakeable = !mat->mainTexture && c.r >= 0 && c.r <= 1 && c.g >= 0 && c.g <= 1 && c.b >= 0 && c.b <= 1;
    if (bakeable) {
      // The slot is the palette's size before the insert, so colours number 0, 1, 2 and so on. The
      // 1025th colour is taken out again and keeps index -1, which leaves the slots without gaps.
      auto [it, added] = palette.try_emplace({c.r, c.g, c.b, 1.0f}, static_cast<int>(palette.size()));
      if (added && palette.size() > kMaxPalette) palette.erase(it);
      else index = it->second;
    }
    entries.push_back(Entry{mr, std::move(mesh), std::move(mat), index});
  }
  std::shared_ptr<Texture> paletteTexture;
  const int paletteWidth = static_cast<int>(palette.size());
  if (paletteWidth > 0) {
    std::vector<uint8_t> px(static_cast<size_t>(paletteWidth) * 4);
    for (const auto& [c, i] : palette)
      for (int k = 0; k < 4; ++k) px[static_cast<size_t>(i) * 4 + k] = static_cast<uint8_t>(std::lround(c[k] * 255.0f));
    paletteTexture = Texture::fromPixels(paletteWidth, 1, px.data());
    paletteTexture->filter = TextureFilter::Nearest;
    paletteTexture->name = "StaticBatch palette " + gameObject().name();
  }

  std::map<LookKey, Pending> groups;
  for (const Entry& e : entries) {
    MeshRenderer* mr = e.renderer;
    const Material& mat = *e.material;
    const bool baked = e.paletteIndex >= 0;
    const Mat4& m = mr->gameObject().localToWorld();
    // The centre alone picks the cell, so a large mesh is never split. Floor keeps cells even
    // across zero: with a size of 40, x = -5 falls in cell -1 and x = 5 in cell 0.
    const Vec3 c = e.mesh->bounds().transformed(m).center();
    LookKey key{baked ? paletteTexture.get() : mat.mainTexture.get(),
                baked ? std::array<float, 4>{1, 1, 1, 1} : std::array<float, 4>{mat.color.r, mat.color.g, mat.color.b, mat.color.a},
                baked ? std::array<float, 2>{1, 1} : std::array<float, 2>{mat.tiling.x, mat.tiling.y},
                mat.unlit,
                mr->castShadows,
                mr->receiveShadows,
                {static_cast<int>(std::floor(c.x / cell)), static_cast<int>(std::floor(c.y / cell)),
                 static_cast<int>(std::floor(c.z / cell))}};
    Pending& p = groups[key];
    if (!p.material) {
      // A clone, so the changes below don't reach the material the source renderers share.
      p.material = mat.clone();
      if (baked) {
        p.material->name = "Static palette";
        p.material->color = Color{1, 1, 1, 1};
        p.material->mainTexture = paletteTexture;
        p.material->tiling = Vec2(1.0f);
      } else {
        p.material->name = "Static " + mat.name;
      }
    }
    const size_t first = p.data.uvs.size();
    appendWorld(p.data, e.mesh->data(), m);
    if (baked) {
      // Aims at the middle of the colour's texel: slot 2 of 8 gives 2.5 / 8 = 0.3125. Only the
      // vertices just appended are overwritten.
      const Vec2 uv((static_cast<float>(e.paletteIndex) + 0.5f) / static_cast<float>(paletteWidth), 0.5f);
      std::fill(p.data.uvs.begin() + static_cast<std::ptrdiff_t>(first), p.data.uvs.end(), uv);
    }
    ++p.renderers;
    // Makes other batches pass this renderer over until clear() lifts the mark.
    mr->batchedBy_ = Ref<Component>(this);
    sources_.emplace_back(mr);
    ++merged_;
  }
  for (auto& [key, p] : groups) {
    Chunk ch;
    ch.material = p.material;
    ch.castShadows = key.castShadows;
    ch.receiveShadows = key.receiveShadows;
    ch.renderers = p.renderers;
    auto mesh = std::make_shared<Mesh>(std::move(p.data), "StaticBatch " + gameObject().name());
    ch.bounds = mesh->bounds();
    ch.mesh = std::move(mesh);
    chunks_.push_back(std::move(ch));
  }
  Log::info("static batch '", gameObject().name(), "': ", merged_, " renderers in ", chunks_.size(), " meshes (",
            paletteWidth, " colours in its palette)");
}

void StaticBatch::reflect(Reflect<StaticBatch>& r) { r.field("cellSize", &StaticBatch::cellSize); }

}  // namespace ts
