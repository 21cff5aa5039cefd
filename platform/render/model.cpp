/*
 * Turns loaded models into template documents and serves the pieces of a .glb file as resources of
 * their own. Each part loader parses the text that names the part, fetches the shared Model
 * through Resources and hands out one of the objects it holds. For a template, Model::makeTemplate
 * resolves the node, TemplateWriter walks the tree and writes the JSON objects, and a PartBatch is
 * added when there are many rigid parts. That JSON names meshes, materials and skins with the same
 * texts the part loaders parse, so the two sides must change together. A failure comes back as
 * null, with the reason in `error` when the part itself is at fault.
 */
#include "platform/render/model.h"

#include <charconv>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace ts {

// One pass in index order: a path match returns at once, while a name match is only remembered,
// since a later node of the same name turns the answer into -1. With "Hand" at nodes 3 and 7, the
// search for "Hand" gives up at 7.
int Model::findNode(std::string_view nameOrPath) const {
  int found = -1;
  for (size_t i = 0; i < nodes.size(); ++i) {
    // A node outside the scene can neither be found nor make a name ambiguous.
    if (!nodes[i].inScene) continue;
    // The model's root has an empty path, so it is matched by its name below and not here.
    if (!nodes[i].path.empty() && nodes[i].path == nameOrPath) return static_cast<int>(i);
    if (nodes[i].name == nameOrPath) {
      if (found >= 0) return -1;  // a name two nodes share says nothing
      found = static_cast<int>(i);
    }
  }
  return found;
}

namespace {

Json vec3Json(Vec3 v) { return Json::array({v.x, v.y, v.z}); }

// Climbs the parent links until they end at -1. A node counts as below itself, so a skin may use
// the template's root as a joint.
bool isBelow(const Model& m, int node, int ancestor) {
  for (int n = node; n >= 0; n = m.nodes[static_cast<size_t>(n)].parent)
    if (n == ancestor) return true;
  return false;
}

// Builds the template document's objects for a model's nodes.
struct TemplateWriter {
  const Model& model;
  const std::string& path;  // resource path of the file
  int root;                 // the node the template starts at; -1: the whole model
  std::string error;

  // The document path of a node's object: from the template's root object down.
  std::string docPath(int n) const {
    // Names are put in front while climbing: from "Chest" under "Spine" with root "Hips" the loop
    // collects "Chest", then "Spine/Chest", and the result is "Hips/Spine/Chest". For the root
    // itself nothing is collected and the top name stands alone.
    std::string path;
    int at = n;
    // With root -1 the climb runs past the file's top node, so that node's name is part of the
    // path below the model's name.
    for (; at >= 0 && at != root; at = model.nodes[static_cast<size_t>(at)].parent)
      path = model.nodes[static_cast<size_t>(at)].name + (path.empty() ? "" : "/" + path);
    const std::string top = root >= 0 ? model.nodes[static_cast<size_t>(root)].name : model.name;
    return path.empty() ? top : top + "/" + path;
  }

  // Must give the texts materialPart accepts: index 2 becomes "#material/2", a negative index
  // "#material/default".
  std::string materialPath(int material) const {
    return path + "#material/" + (material < 0 ? std::string("default") : std::to_string(material));
  }

  // The components that draw primitive `p` of the node's mesh.
  Json drawing(int n, size_t p) {
    // Nothing is range checked here: the node must have a mesh and `p` must be one of its
    // primitives.
    const Model::Node& node = model.nodes[static_cast<size_t>(n)];
    const auto& mesh = model.meshes[static_cast<size_t>(node.mesh)][p];
    const std::string meshPath = path + "#mesh/" + std::to_string(node.mesh) + "/" + std::to_string(p);
    const Json materials =
        Json::array({materialPath(model.primitiveMaterials[static_cast<size_t>(node.mesh)][p])});
    // Bending needs both a skin on the node and skinned vertices; with either missing the
    // primitive is drawn as a rigid one. makeTemplate counts rigid parts by the same test, so
    // change both together.
    if (node.skin < 0 || !mesh->skinned()) {
      return Json::array({Json{{"type", "MeshFilter"}, {"fields", Json{{"mesh", meshPath}}}},
                          Json{{"type", "MeshRenderer"}, {"fields", Json{{"materials", materials}}}}});
    }
    Json bones = Json::array();
    // Bones keep the order of the skin's joints, which is also the order of its inverse bind
    // matrices.
    for (int j : model.skins[static_cast<size_t>(node.skin)]->joints) {
      // A joint outside the subtree would have no object in the document to point to. The error is
      // only noted here; the walk goes on and makeTemplate throws the document away at the end.
      if (root >= 0 && !isBelow(model, j, root)) {
        error = "node \"" + node.name + "\" is skinned to \"" + model.nodes[static_cast<size_t>(j)].name +
                "\", which is not below \"" + model.nodes[static_cast<size_t>(root)].name + "\"";
        return Json::array();
      }
      bones.push_back(docPath(j));
    }
    return Json::array({Json{{"type", "SkinnedMeshRenderer"},
                             {"fields", Json{{"mesh", meshPath},
                                             {"materials", materials},
                                             {"skin", path + "#skin/" + std::to_string(node.skin)},
                                             {"bones", bones}}}}});
  }

  Json object(int n) {
    // Calls itself for the children, so one call writes the whole subtree. Pose members equal to
    // the defaults are left out of the document.
    const Model::Node& node = model.nodes[static_cast<size_t>(n)];
    Json j = Json::object();
    j["name"] = node.name;
    // The placed root stands at the placement's origin, unturned.
    if (n != root) {
      // With root -1 no node is the root, so the top nodes of a file of several keep their
      // positions and rotations.
      if (node.position != Vec3(0.0f)) j["position"] = vec3Json(node.position);
      // q and -q are the same rotation, hence the inner abs: a dot product of -1 also counts as
      // unturned. A turn of one degree gives about 0.99996, far enough from 1 to be written.
      if (std::abs(std::abs(glm::dot(node.rotation, identityQuat())) - 1.0f) > 1e-7f)
        j["rotation"] = vec3Json(quatToEuler(node.rotation));
    }
    if (node.scale != Vec3(1.0f)) j["scale"] = vec3Json(node.scale);
    Json children = Json::array();
    if (node.mesh >= 0) {
      const size_t parts = model.meshes[static_cast<size_t>(node.mesh)].size();
      // The first primitive is drawn by the node's own object. A node "Wall" of three primitives
      // gets the children "Wall.1" and "Wall.2", listed ahead of its real child nodes.
      j["components"] = drawing(n, 0);
      // Further primitives (one per material) are children of their own.
      for (size_t p = 1; p < parts; ++p)
        children.push_back(Json{{"name", node.name + "." + std::to_string(p)}, {"components", drawing(n, p)}});
    }
    for (int c : node.children) children.push_back(object(c));
    if (!children.empty()) j["children"] = std::move(children);
    return j;
  }
};

// A number from a part's text ("mesh/3/1"); false when it is not one.
bool number(std::string_view s, size_t& out) {
  // The whole text has to be digits: "3x" stops before the end, "-1" is no unsigned number, and a
  // value too large for size_t sets an error code.
  if (s.empty()) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

// The model a part belongs to, read once through the resources.
std::shared_ptr<Model> modelOf(Resources& resources, const AssetPart& part) {
  return resources.load<Model>(part.path);
}

// An empty part name means the whole model. When the model itself does not load, `error` is left
// as it was, here and in the other part loaders.
std::shared_ptr<void> templatePart(Resources& resources, const AssetPart& part, std::string& error) {
  auto model = modelOf(resources, part);
  if (!model) return nullptr;
  return model->makeTemplate(part.path, part.part, error);
}

std::shared_ptr<void> meshPart(Resources& resources, const AssetPart& part, std::string& error) {
  std::string_view s = part.part;
  size_t m = 0, p = 0;
  bool ok = s.starts_with("mesh/");
  if (ok) {
    s.remove_prefix(5);
    const size_t slash = s.find('/');
    // "mesh/3/1" gives m = 3 and p = 1. Without a second slash p stays 0, so "mesh/3" is the first
    // primitive; "mesh/3/" fails on the empty number and "mesh/3/1/2" on the text "1/2".
    ok = number(s.substr(0, slash), m) && (slash == std::string_view::npos || number(s.substr(slash + 1), p));
  }
  if (!ok) {
    error = "a model's mesh is named \"mesh/M\" or \"mesh/M/P\" (mesh M, primitive P), not \"" + part.part + "\"";
    return nullptr;
  }
  auto model = modelOf(resources, part);
  if (!model) return nullptr;
  if (m >= model->meshes.size() || p >= model->meshes[m].size()) {
    error = "no mesh " + std::to_string(m) + " primitive " + std::to_string(p) + " (the file has " +
            std::to_string(model->meshes.size()) + " meshes)";
    return nullptr;
  }
  // The caller shares ownership of the mesh, so it can outlive the Model it came from.
  return model->meshes[m][p];
}

std::shared_ptr<void> materialPart(Resources& resources, const AssetPart& part, std::string& error) {
  std::string_view s = part.part;
  size_t i = 0;
  const bool isDefault = s == "material/default";
  // "default" is tested first because it would not pass as a number.
  if (!isDefault && !(s.starts_with("material/") && number(s.substr(9), i))) {
    error = "a model's material is named \"material/I\" or \"material/default\", not \"" + part.part + "\"";
    return nullptr;
  }
  auto model = modelOf(resources, part);
  if (!model) return nullptr;
  if (isDefault) return model->defaultMaterial;
  if (i >= model->materials.size()) {
    error = "no material " + std::to_string(i) + " (the file has " + std::to_string(model->materials.size()) + ")";
    return nullptr;
  }
  // Its texture by path too, so that a saved copy of the material names it.
  if (const int t = model->materialTextures[i]; t >= 0)
    resources.load<Texture>(part.path + "#texture/" + std::to_string(t));
  return model->materials[i];
}

std::shared_ptr<void> texturePart(Resources& resources, const AssetPart& part, std::string& error) {
  size_t i = 0;
  // The prefix test has to come first: it guarantees the eight characters that substr skips.
  if (!(std::string_view(part.part).starts_with("texture/") && number(std::string_view(part.part).substr(8), i))) {
    error = "a model's texture is named \"texture/I\", not \"" + part.part + "\"";
    return nullptr;
  }
  auto model = modelOf(resources, part);
  if (!model) return nullptr;
  if (i >= model->textures.size()) {
    error = "no texture " + std::to_string(i) + " (the file has " + std::to_string(model->textures.size()) + ")";
    return nullptr;
  }
  return model->textures[i];
}

std::shared_ptr<void> skinPart(Resources& resources, const AssetPart& part, std::string& error) {
  size_t i = 0;
  if (!(std::string_view(part.part).starts_with("skin/") && number(std::string_view(part.part).substr(5), i))) {
    error = "a model's skin is named \"skin/S\", not \"" + part.part + "\"";
    return nullptr;
  }
  auto model = modelOf(resources, part);
  if (!model) return nullptr;
  // Indices start at 0, so "skin/2" in a file of two skins ends here.
  if (i >= model->skins.size()) {
    error = "no skin " + std::to_string(i) + " (the file has " + std::to_string(model->skins.size()) + ")";
    return nullptr;
  }
  return model->skins[i];
}

}  // namespace

std::shared_ptr<Template> Model::makeTemplate(const std::string& resourcePath, std::string_view node,
                                              std::string& error) const {
  // Starts as the file's only top node, or -1 when there are several, which is valid for a whole
  // model. Only when a node was asked for does -1 mean failure.
  int root = this->root;
  if (!node.empty() && (root = findNode(node)) < 0) {
    error = "no node \"" + std::string(node) + "\" (a name used once in the file, or a path from its top)";
    return nullptr;
  }
  TemplateWriter w{*this, resourcePath, root, {}};
  // Without a single root, a bare object named after the file holds the top nodes.
  Json top = root >= 0 ? w.object(root) : Json{{"name", name}};
  if (root < 0) {
    Json children = Json::array();
    for (int r : roots) children.push_back(w.object(r));
    if (!children.empty()) top["children"] = std::move(children);
  }
  if (!w.error.empty()) {
    error = w.error;
    return nullptr;
  }
  // A rig of many rigid parts (a hero) draws them merged, a few draws for the whole
  // (part_batch.h). Pieces of a few parts stay as they are: their copies share one
  // instanced draw per part, which beats a draw per copy.
  int rigidParts = 0;
  // Walks the nodes the document was made from and counts primitives, not nodes: ten nodes of two
  // rigid primitives each make 20 parts, which reaches the limit of 16.
  std::vector<int> open = root >= 0 ? std::vector<int>{root} : roots;
  while (!open.empty()) {
    const Node& n = nodes[static_cast<size_t>(open.back())];
    open.pop_back();
    if (n.mesh >= 0)
      for (const auto& mesh : meshes[static_cast<size_t>(n.mesh)])
        if (n.skin < 0 || !mesh->skinned()) ++rigidParts;
    open.insert(open.end(), n.children.begin(), n.children.end());
  }
  if (rigidParts >= kPartBatchMinParts) {
    // A root without a mesh has no component list yet.
    if (!top.contains("components")) top["components"] = Json::array();
    top["components"].push_back(Json{{"type", "PartBatch"}});
  }
  auto t = std::make_shared<Template>();
  t->name = node.empty() ? resourcePath : resourcePath + "#" + std::string(node);
  t->file = file;
  t->doc = Json{{"objects", Json::array({std::move(top)})}};
  return t;
}

// The type argument of each call must be the type its loader really returns, because the pointer
// is handed over as void.
void registerModelLoaders() {
  const std::vector<std::string> glb = {".glb"};
  AssetLoaderInfo models{glb, [](const std::filesystem::path& file, std::string& error) -> std::shared_ptr<void> {
                           return Model::loadFile(file, error);
                         }};
  models.anyThread = true;  // a model file is read and decoded on its own; its GPU side comes at first draw
  Resources::registerLoader<Model>(std::move(models));
  Resources::registerPartLoader<Template>(glb, templatePart);
  Resources::registerPartLoader<Mesh>(glb, meshPart);
  Resources::registerPartLoader<Material>(glb, materialPart);
  Resources::registerPartLoader<Texture>(glb, texturePart);
  Resources::registerPartLoader<Skin>(glb, skinPart);
  Resources::registerPartLoader<ModelAnimations>(
      glb, [](Resources& resources, const AssetPart& part, std::string& error) -> std::shared_ptr<void> {
        if (!part.part.empty()) {
          error = "a model's animations are the whole file's; a clip is \"" + part.path + "#ClipName\"";
          return nullptr;
        }
        auto model = modelOf(resources, part);
        return model ? model->animations : nullptr;
      });
}

// Loading a Template by this path leads to templatePart, so registerModelLoaders must have run
// before.
GameObject* instantiateModel(Engine& engine, std::string_view path, GameObject* parent) {
  auto t = engine.resources().load<Template>(path);
  if (!t) return nullptr;
  return engine.world().instantiate(*t, parent);
}

}  // namespace ts
