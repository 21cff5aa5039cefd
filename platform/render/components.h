#pragma once
// Scene components of the renderer: cameras, the light, and the renderers that draw
// meshes. Every renderer takes part in visibility: when it comes into the view of some
// enabled camera its object's components get onBecameVisible, and onBecameInvisible when
// no enabled camera sees it any more (or it is switched off). Headless runs compute this
// the same way.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/reflect.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace ts {

class Engine;
struct Skin;

// How a camera starts its frame: a solid colour, the light's sky (gradient and sun disc),
// only the depth (drawing over what is there) or nothing.
enum class ClearMode { Color, DepthOnly, Nothing, Sky };
template <>
struct EnumNames<ClearMode> {
  static constexpr std::pair<const char*, ClearMode> members[] = {{"Color", ClearMode::Color},
                                                                  {"DepthOnly", ClearMode::DepthOnly},
                                                                  {"Nothing", ClearMode::Nothing},
                                                                  {"Sky", ClearMode::Sky}};
};

// A ray in world space (direction normalised).
struct Ray {
  Vec3 origin{0.0f};
  Vec3 direction{0.0f, 0.0f, 1.0f};
  Vec3 at(float distance) const { return origin + direction * distance; }
};

// Six planes (inward normals) of a camera's view volume.
struct Frustum {
  Vec4 planes[6];
  static Frustum fromMatrix(const Mat4& viewProj);
  // Whether the world-space box lies at least partly inside.
  bool intersects(Vec3 min, Vec3 max) const;
};

// A perspective camera looking along its object's +Z. The enabled camera with the
// highest depth draws the frame; every enabled camera counts for visibility.
class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.3f;      // metres
  float farClip = 1000.0f;    // metres
  float depth = 0.0f;         // higher draws over lower
  ClearMode clearMode = ClearMode::Color;
  Color clearColor{0.19f, 0.3f, 0.47f, 1.0f};

  // The enabled camera on an active object tagged "MainCamera", or nullptr.
  static Camera* main(Engine& engine);
  // The camera that draws: enabled, on, highest depth (among equals, the one enabled first).
  static Camera* current(Engine& engine);
  // Every enabled camera on an active object, in the order they were enabled.
  static std::vector<Camera*> allEnabled(Engine& engine);

  // Width over height of the screen it draws to.
  float aspect() const;
  Mat4 viewMatrix() const;
  Mat4 projectionMatrix() const;
  Frustum frustum() const;
  void onEnable() override;
  void onDisable() override;
  // Pixel position (origin top-left, y down) and distance in front of the camera, metres.
  Vec3 worldToScreenPoint(Vec3 world) const;
  // The ray from the camera through a pixel (origin top-left, y down).
  Ray screenPointToRay(Vec2 pixel) const;

  static void reflect(Reflect<Camera>& r);
};

// The scene's directional light (shining along its object's +Z), with its shadows, the
// ambient light from the sky and the ground, the sky a "Sky" camera shows, and fog. The
// first enabled one counts; with none, a soft default light from above. Colours are given
// as seen on screen (sRGB); lighting adds them up in linear light.
class Light : public Component {
 public:
  Color color{1.0f, 0.96f, 0.9f, 1.0f};
  float intensity = 1.0f;
  Color ambient{0.42f, 0.46f, 0.54f, 1.0f};        // ambient light from above (the sky)
  Color groundAmbient{0.3f, 0.27f, 0.24f, 1.0f};   // ambient light from below (the ground)
  bool shadows = true;            // the light casts shadows
  float shadowDistance = 40.0f;   // metres from the camera that shadows reach
  float shadowStrength = 1.0f;    // 0: no shadow, 1: the light fully blocked
  Color skyZenith{0.22f, 0.45f, 0.82f, 1.0f};      // the sky straight up
  Color skyHorizon{0.72f, 0.83f, 0.93f, 1.0f};     // the sky at the horizon
  Color skyGround{0.36f, 0.35f, 0.33f, 1.0f};      // below the horizon
  float sunSize = 3.0f;           // the sun disc's diameter in the sky, degrees (0: none)
  bool fog = false;
  Color fogColor{0.6f, 0.7f, 0.8f, 1.0f};
  float fogStart = 30.0f;  // metres from the camera
  float fogEnd = 200.0f;

  // The first light enabled of those still on, or nullptr.
  static Light* active(Engine& engine);
  void onEnable() override;
  void onDisable() override;
  static void reflect(Reflect<Light>& r);
};

// Base of everything drawn in the 3D scene; owns visibility. It joins the renderer's list
// in its creation step and leaves it in its destruction step: overrides call these.
class Drawable : public Component {
 public:
  // Last visibility result (true while some enabled camera sees it).
  bool isVisible() const { return visible_; }
  // World-space bounds this frame; invalid when there is nothing to draw.
  virtual Bounds worldBounds() const = 0;

  void onCreate() override;
  void onDestroy() override;

 private:
  friend class Renderer;
  bool visible_ = false;
};

// What mesh renderers share: materials (one per sub-mesh; meshes here have one, so the
// first material draws and the rest are kept for game code), the mesh they draw and whether
// they take part in the light's shadows.
class MeshRendererBase : public Drawable {
 public:
  bool castShadows = true;     // blocks the light (transparent materials never do)
  bool receiveShadows = true;  // darkened where something blocks the light

  // The shared materials (changing one changes every renderer that shares it).
  const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
  std::shared_ptr<Material> sharedMaterial() const;
  void setSharedMaterial(std::shared_ptr<Material> m);
  void setSharedMaterials(std::vector<std::shared_ptr<Material>> m);
  // This renderer's own copy of the first material (made on first use).
  Material* material();
  // Own copies of every material (made on first use).
  std::vector<Material*> materials();

  virtual std::shared_ptr<const Mesh> drawnMesh() const = 0;
  // The mesh drawnMesh() gives, without sharing it (bounds are asked for every frame).
  virtual const Mesh* drawnMeshPointer() const = 0;
  // The mesh's box in the world. Kept until the object's pose (poseVersion) or the mesh
  // changes, since most renderers stand still and visibility asks for every one each frame.
  Bounds worldBounds() const override;
  // Whether an enabled StaticBatch above it draws its mesh instead (see static_batch.h).
  bool staticBatched() const;
  // Whether an enabled PartBatch above it draws its mesh instead (see part_batch.h).
  bool partBatched() const;

  static void reflect(Reflect<MeshRendererBase>& r);

 protected:
  friend class StaticBatch;
  friend class PartBatch;
  Ref<Component> batchedBy_;      // the StaticBatch that merged this renderer
  Ref<Component> partBatchedBy_;  // the PartBatch that draws it
  std::vector<std::shared_ptr<Material>> materials_;
  std::vector<bool> owned_;  // materials_[i] is this renderer's own copy

 private:
  mutable Bounds boundsLocal_;  // the mesh's box the cached bounds were made from
  mutable uint64_t boundsPose_ = 0;
  mutable Bounds bounds_;
};

// A rigid renderer: draws the mesh of the MeshFilter on its object.
class MeshRenderer : public MeshRendererBase {
 public:
  std::shared_ptr<const Mesh> drawnMesh() const override;
  const Mesh* drawnMeshPointer() const override;
  static void reflect(Reflect<MeshRenderer>& r) { r.base<MeshRendererBase>(); }

 private:
  // The MeshFilter found last (looked for again when it goes or the world's structure changes).
  mutable Ref<MeshFilter> filter_;
  mutable uint64_t filterStructure_ = ~uint64_t{0};  // the world's structureVersion then
  const MeshFilter* filter() const;
};

// An animated body's renderer. Rigs of whole parts (joints move the objects below them)
// draw its mesh rigidly, as a MeshRenderer does; it is a type of its own so that game code
// can tell animated bodies from rigid props. Given a skin and its bones (a model file's
// skinned mesh comes with both), the GPU bends the mesh instead: each vertex follows up
// to four bone objects by its weights, from where the bones are in the frame drawn.
class SkinnedMeshRenderer : public MeshRendererBase {
 public:
  PrimitiveType primitive = PrimitiveType::None;
  std::shared_ptr<Mesh> meshAsset;  // "mesh": resource path; wins over `primitive`
  std::shared_ptr<Skin> skin;       // "skin": inverse bind matrices ("models/cat#skin/0")
  std::vector<ObjectRef> bones;     // "bones": one object per joint of the skin, in its order

  // Its own mesh, else the MeshFilter's on its object.
  std::shared_ptr<const Mesh> drawnMesh() const override;
  const Mesh* drawnMeshPointer() const override;
  // Whether it draws bent: a mesh with joints and weights, a skin, and each of its bones.
  bool skinning() const;
  // Each joint's matrix this frame (the bone's world pose times its inverse bind matrix),
  // which takes the mesh's vertices to world space; empty when it does not bend.
  std::vector<Mat4> jointMatrices() const;
  // Where the vertices of the mesh are this frame, in world space: the GPU's skinning done
  // on the CPU (rigid meshes: their object's pose), for tools and tests.
  std::vector<Vec3> worldPositions() const;
  // Bent: a box around the mesh's bind-pose box carried by every joint.
  Bounds worldBounds() const override;
  static void reflect(Reflect<SkinnedMeshRenderer>& r);
};

}  // namespace ts
