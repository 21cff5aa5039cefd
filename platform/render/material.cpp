/*
 * Converts materials between JSON and shared objects, as either a resource path or an inline
 * record. The codec picks the form and hands inline records to fromJson and toJson. Problems are
 * reported through the context, so loading continues past a bad field.
 */
#include "platform/render/material.h"

namespace ts {

std::shared_ptr<Material> Material::fromJson(const Json& j, LoadContext& ctx) {
  auto m = std::make_shared<Material>();
  if (!j.is_object()) {
    ctx.error("expected a material record or a material resource path, got " + detail::jsonTypeName(j));
    // The result is non-null even here: a number or array yields a default material.
    return m;
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    ctx.pushField(it.key());
    const Json& v = it.value();
    if (it.key() == "name") Codec<std::string>::read(v, m->name, ctx);
    else if (it.key() == "color") Codec<Color>::read(v, m->color, ctx);
    else if (it.key() == "texture") Codec<std::shared_ptr<Texture>>::read(v, m->mainTexture, ctx);
    else if (it.key() == "tiling") Codec<Vec2>::read(v, m->tiling, ctx);
    else if (it.key() == "unlit") Codec<bool>::read(v, m->unlit, ctx);
    else ctx.error("unknown material field (one of: name, color, texture, tiling, unlit)");
    ctx.popField();
  }
  return m;
}

Json Material::toJson(SaveContext& ctx) const {
  Json j = Json::object();
  j["name"] = name;
  j["color"] = Codec<Color>::write(color, ctx);
  if (mainTexture) j["texture"] = ctx.resources().pathOf(mainTexture.get());
  // Default values are left out because fromJson starts from the same defaults; tiling (1, 1)
  // writes nothing, (2, 1) is written.
  if (tiling != Vec2(1.0f)) j["tiling"] = Codec<Vec2>::write(tiling, ctx);
  if (unlit) j["unlit"] = true;
  return j;
}

void Codec<std::shared_ptr<Material>>::read(const Json& j, std::shared_ptr<Material>& v, LoadContext& ctx) {
  if (j.is_null()) {
    v.reset();
  } else if (j.is_string()) {
    std::shared_ptr<void> any;
    readAssetJson(j, typeid(Material), any, ctx);
    // This cast has no runtime check; it relies on the typeid requested above.
    v = std::static_pointer_cast<Material>(any);
  } else {
    v = Material::fromJson(j, ctx);
  }
}

Json Codec<std::shared_ptr<Material>>::write(const std::shared_ptr<Material>& v, SaveContext& ctx) {
  if (!v) return nullptr;
  // The path is tried first to preserve sharing; inline records load as separate materials.
  std::string path = ctx.resources().pathOf(v.get());
  if (!path.empty()) return path;
  return v->toJson(ctx);
}

}  // namespace ts
