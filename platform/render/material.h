#pragma once
// Materials: how a surface looks (name, colour, main texture, tiling, lighting). Renderers
// hold shared materials; the first write through a renderer's material() makes that
// renderer its own copy, so other objects that share the material keep their look.
//
// In scene files a material is either a resource path ("materials/enemy_red", a
// .mat.json file shared by every renderer that names it) or an inline record:
//   {"name": "body", "color": [1, 0, 0], "texture": "textures/checker", "tiling": [2, 2]}

#include <memory>
#include <string>

#include "platform/core/math.h"
#include "platform/core/reflect.h"
#include "platform/core/resources.h"
#include "platform/render/texture.h"

namespace ts {

class Material {
 public:
  std::string name;
  Color color;                           // multiplied with the texture; alpha < 1 blends
  std::shared_ptr<Texture> mainTexture;  // nullptr: plain colour
  Vec2 tiling{1.0f, 1.0f};               // texture repeats across the surface
  bool unlit = false;                    // ignores the light (signs, effects)

  // A new material with the same settings.
  std::shared_ptr<Material> clone() const { return std::make_shared<Material>(*this); }
  bool transparent() const { return color.a < 0.999f; }

  // Reads a record {"name", "color", "texture", "tiling", "unlit"}; bad fields are errors
  // at `ctx`'s place and keep their defaults.
  static std::shared_ptr<Material> fromJson(const Json& j, LoadContext& ctx);
  Json toJson(SaveContext& ctx) const;
};

// Material fields: a resource path or an inline record (see above).
template <>
struct Codec<std::shared_ptr<Material>> {
  static void read(const Json& j, std::shared_ptr<Material>& v, LoadContext& ctx);
  static Json write(const std::shared_ptr<Material>& v, SaveContext& ctx);
};

}  // namespace ts
