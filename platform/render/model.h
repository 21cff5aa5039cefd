#pragma once
// Models: glTF 2.0 binary files (.glb) under data/resources, named by resource path without
// the extension ("models/hero_ranger"). A model file is read once per engine; its meshes,
// materials, textures and skins are shared by every copy placed, so the renderer batches
// repeated pieces into one instanced draw.
//
// A model becomes objects the way a template does: one object per node, named as in the
// file, with the node's local pose, a MeshFilter and MeshRenderer for a rigid mesh or a
// SkinnedMeshRenderer (bones are the node objects) for a skinned one, and a PartBatch on the
// root of a rig of kPartBatchMinParts rigid parts or more. Scene files place it with the
// object member "model" (docs/SCENE_FORMAT.md); code uses instantiateModel.
//
//   "models/hero_ranger"                  the whole model: its root is the file's top node
//                                         ("Ranger", with "Hips" below it), or, for a file
//                                         of several, an object named after the file
//                                         holding them
//   "models/city_roads#Kit.RoadStraight"  one node and what is below it
// A placed root keeps its scale but stands at the placement's origin, unturned, wherever
// the file put it. Node paths ("Hips/Spine/Chest") start below the model's root.
//   "models/hero_ranger#Walk"             an animation clip (platform/anim), with node paths
//                                         below the model's root ("Hips/Spine")
//
// Parts of a file also load on their own by path: "models/NAME#mesh/M/P" (primitive P of
// mesh M, a Mesh), "models/NAME#material/I" (a Material, "material/default" for primitives
// without one), "models/NAME#texture/I" and "models/NAME#skin/S" (a Skin).
//
// Model files are right-handed (+Z forward, -X to the model's right); the engine's world is
// left-handed (+X right). The loader mirrors the X axis of everything it reads (vertices,
// poses, skins, animation keys), so a model's right side (Hand.R) is at +X when it faces +Z.
//
// A bad file (unreadable, truncated, an unknown required extension, a missing buffer, an
// accessor that reads outside its data, a skin without inverse bind matrices...) does not
// load at all: one error names the file and what is wrong.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/model_animation.h"
#include "platform/core/resources.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/texture.h"

namespace ts {

class Engine;
class GameObject;

// The most joints one skin may have: the GPU keeps a matrix per joint for each draw.
inline constexpr int kMaxSkinJoints = 128;
// A model, or a node placed on its own, with at least this many rigid parts gets a
// PartBatch on its root (part_batch.h), so that the rig costs a few draws.
inline constexpr int kPartBatchMinParts = 16;

// How a skinned mesh is bound to its joints.
struct Skin {
  std::string name;
  std::vector<int> joints;                // node indices of the model, in joint order
  std::vector<Mat4> inverseBindMatrices;  // one per joint: model space to the joint's space at bind time
};

// What a file's material says, as read (the Material draws from it; see docs/RENDER.md).
struct ModelMaterialInfo {
  std::string name;
  Color baseColor;                         // sRGB, as materials hold colours (the file's is linear)
  Color emissive{0.0f, 0.0f, 0.0f, 1.0f};  // linear: the file's factor times its strength
  float metallic = 1.0f;
  float roughness = 1.0f;
  enum class Alpha { Opaque, Mask, Blend };
  Alpha alpha = Alpha::Opaque;
  bool doubleSided = false;
  bool unlit = false;
};

class Model {
 public:
  struct Node {
    std::string name;
    std::string path;  // below the model's root: "Hips/Spine" ("" for the root itself)
    bool inScene = false;  // below one of the file's top nodes (others are left out)
    int parent = -1;
    std::vector<int> children;
    Vec3 position{0.0f};
    Quat rotation = identityQuat();
    Vec3 scale{1.0f};
    int mesh = -1;  // into meshes
    int skin = -1;  // into skins
  };

  std::string file;  // for messages
  std::string name;  // the file's stem; names the root object when the file has several top nodes
  std::vector<Node> nodes;
  std::vector<int> roots;  // the top nodes of the file's scene
  int root = -1;           // the file's only top node, which is the model's root; -1: several
  // [mesh][primitive]; each primitive carries its own material index (-1: the default).
  std::vector<std::vector<std::shared_ptr<Mesh>>> meshes;
  std::vector<std::vector<int>> primitiveMaterials;
  std::vector<std::shared_ptr<Material>> materials;
  std::vector<ModelMaterialInfo> materialInfo;
  std::shared_ptr<Material> defaultMaterial;  // white, for primitives without one
  std::vector<std::shared_ptr<Texture>> textures;
  std::vector<int> materialTextures;  // texture index each material draws with, -1: none
  std::vector<std::shared_ptr<Skin>> skins;
  std::shared_ptr<ModelAnimations> animations;

  // The node named `nameOrPath` (a name found once in the file, or a path below the root);
  // -1 when there is none or the name is not unique.
  int findNode(std::string_view nameOrPath) const;
  // The template document of the whole model (`node` empty) or of one node and its subtree;
  // `resourcePath` names the parts it refers to. nullptr and `error` when `node` is unknown
  // or its skinned meshes use joints outside the subtree.
  std::shared_ptr<Template> makeTemplate(const std::string& resourcePath, std::string_view node,
                                         std::string& error) const;

  // Reads a .glb file; nullptr and `error` (what is wrong, without the file name) when bad.
  static std::shared_ptr<Model> loadFile(const std::filesystem::path& file, std::string& error);
};

// Registers the loaders of models and their parts (Model, Template, Mesh, Material,
// Texture, Skin and ModelAnimations from .glb files). registerRenderComponents calls it.
void registerModelLoaders();

// Places a model, or one node of it ("models/city_roads#Kit.Bench"), under `parent` (the
// world's root when null) with every creation step run; nullptr and an error line when it
// does not load.
GameObject* instantiateModel(Engine& engine, std::string_view path, GameObject* parent = nullptr);

}  // namespace ts
