// Meshes, textures, sprites and materials as assets: primitives, resource files, sharing.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "platform/render/render.h"
#include "tests/support/test_engine.h"

namespace ts {
namespace {

// Builds, loads and changes meshes, textures, sprites, materials and render components, then
// checks the data they hold; no renderer is installed and nothing is drawn. The built-in shapes
// are checked from a table of expected bounds, with no engine at all. The other asset tests get an
// engine from their fixture and load through two routes: the static file loaders, which hand back
// an error string, and the resource system, which writes to the log. Tests that need faulty or
// extra resources build a data root in the temporary folder and restart the engine on it before
// loading.
struct PrimitiveCase {
  PrimitiveType type;
  Vec3 min, max;
  bool closed;  // a solid whose faces all point away from its centre
};

class PrimitiveTest : public ::testing::TestWithParam<PrimitiveCase> {};

// Works on the raw mesh data. Counts and index ranges are ASSERTs because the later loops index
// with them, while wrong triangles are counted so that a bad mesh gives one failure instead of
// hundreds.
TEST_P(PrimitiveTest, BoundsNormalsAndWinding) {
  const PrimitiveCase& c = GetParam();
  auto mesh = Mesh::primitive(c.type);
  ASSERT_TRUE(mesh);
  const MeshData& d = mesh->data();
  ASSERT_EQ(d.normals.size(), d.positions.size());
  ASSERT_EQ(d.uvs.size(), d.positions.size());
  // Three indices make a triangle; the loop below reads t + 1 and t + 2 without a further check
  // and relies on this.
  ASSERT_EQ(d.indices.size() % 3, 0u);
  ASSERT_GT(d.indices.size(), 0u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(mesh->bounds().min[i], c.min[i], 1e-4f) << "axis " << i;
    EXPECT_NEAR(mesh->bounds().max[i], c.max[i], 1e-4f) << "axis " << i;
  }
  for (const Vec3& n : d.normals) EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f);
  for (const Vec2& uv : d.uvs) {
    // The small margin lets through rounding in computed coordinates, such as a seam that lands a
    // hair past 1.
    EXPECT_GE(uv.x, -1e-5f);
    EXPECT_LE(uv.x, 1 + 1e-5f);
    EXPECT_GE(uv.y, -1e-5f);
    EXPECT_LE(uv.y, 1 + 1e-5f);
  }
  const Vec3 centre = mesh->bounds().center();
  int wrong = 0;
  for (size_t t = 0; t < d.indices.size(); t += 3) {
    // Has to come before the positions are read, since an index past the end would read outside
    // the array.
    for (int k = 0; k < 3; ++k) ASSERT_LT(d.indices[t + k], d.positions.size());
    const Vec3 a = d.positions[d.indices[t]], b = d.positions[d.indices[t + 1]], e = d.positions[d.indices[t + 2]];
    // The cross product is left unnormalised: its direction is the side the winding faces, and its
    // length is twice the triangle's area, so zero means the corners lie on one line.
    const Vec3 face = glm::cross(b - a, e - a);
    ASSERT_GT(glm::length(face), 0.0f) << "degenerate triangle " << t / 3;
    // Outward winding agrees with the vertex normals.
    if (glm::dot(face, d.normals[d.indices[t]]) <= 0) ++wrong;
    // The vector from the solid's centre to the triangle's centroid must point the same way as the
    // face. On the box's +X side the centroid has x = 0.5 and the face points along +X, so the
    // product is positive. For the flat Plane and Quad that vector lies in the surface and the
    // product is 0, which would count as wrong; hence their closed = false.
    if (c.closed && glm::dot(face, (a + b + e) / 3.0f - centre) <= 0) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
}

// Plane is 10 by 10 units and Capsule is 2 high; the other shapes fit in a unit cube. The lambda
// names each case after its enum value, so names must stay unique and free of characters
// GoogleTest rejects.
INSTANTIATE_TEST_SUITE_P(
    Render, PrimitiveTest,
    ::testing::Values(PrimitiveCase{PrimitiveType::Box, Vec3(-0.5f), Vec3(0.5f), true},
                      PrimitiveCase{PrimitiveType::Sphere, Vec3(-0.5f), Vec3(0.5f), true},
                      PrimitiveCase{PrimitiveType::Capsule, Vec3(-0.5f, -1, -0.5f), Vec3(0.5f, 1, 0.5f), true},
                      PrimitiveCase{PrimitiveType::Cylinder, Vec3(-0.5f), Vec3(0.5f), true},
                      PrimitiveCase{PrimitiveType::Cone, Vec3(-0.5f), Vec3(0.5f), true},
                      PrimitiveCase{PrimitiveType::Plane, Vec3(-5, 0, -5), Vec3(5, 0, 5), false},
                      PrimitiveCase{PrimitiveType::Quad, Vec3(-0.5f, -0.5f, 0), Vec3(0.5f, 0.5f, 0), false}),
    [](const auto& info) { return std::string(enumName(info.param.type)); });

// Transforming a box means boxing its turned corners again; moving just min and max would give a
// wrong or inverted box under rotation.
TEST(RenderBounds, TransformedBoxHoldsEveryCorner) {
  Bounds b;
  b.add(Vec3(-1, -2, -3));
  b.add(Vec3(1, 2, 3));
  // Applied right to left: scale, turn, then move. Half extents (1, 2, 3) become (2, 4, 6), the
  // yaw makes them (6, 4, 2), and the move shifts x by 10, giving x from 4 to 16.
  Mat4 m = glm::translate(Mat4(1.0f), Vec3(10, 0, 0)) * glm::mat4_cast(eulerToQuat(Vec3(0, 90, 0))) *
           glm::scale(Mat4(1.0f), Vec3(2.0f));
  Bounds w = b.transformed(m);
  ASSERT_TRUE(w.valid);
  // Yawed 90 degrees: x and z swap extents, scaled twice.
  EXPECT_NEAR(w.min.x, 10 - 6, 1e-4f);
  EXPECT_NEAR(w.max.x, 10 + 6, 1e-4f);
  EXPECT_NEAR(w.max.y, 4, 1e-4f);
  EXPECT_NEAR(w.max.z, 2, 1e-4f);
  // Bounds with no point added stay invalid; they must not turn into a point at the translation.
  EXPECT_FALSE(Bounds{}.transformed(m).valid);
}

// An engine with the render components registered but no renderer installed. Registration comes
// before the base set-up, so the component types are known by the time the engine starts.
class RenderAssetTest : public test::EngineTest {
 protected:
  void SetUp() override {
    registerRenderComponents();
    EngineTest::SetUp();
  }
  // Creates missing parent folders, so a name may contain subfolders. The temporary stream closes
  // at the end of its statement, so the text is on disk before the path is returned. An existing
  // file is overwritten.
  std::filesystem::path writeFile(const std::string& name, const std::string& text) {
    auto p = tmp / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
    return p;
  }
};

TEST_F(RenderAssetTest, PngTextureLoadsWithItsPixelsAndAsSprite) {
  // A 3x2 image written by the engine's own PNG writer, read back through the loader.
  std::vector<uint8_t> px = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                             255, 255, 255, 128, 0, 0, 0, 255, 10, 20, 30, 40};
  // Two rows of three RGBA pixels, top row first. Pixel (0, 1) starts at byte 1 * 3 * 4 = 12, so
  // its alpha is byte 15, the 128 checked below.
  auto file = tmp / "tiny.png";
  ASSERT_TRUE(writePng(file, 3, 2, px));
  std::string error;
  auto t = Texture::loadFile(file, error);
  ASSERT_TRUE(t) << error;
  EXPECT_EQ(t->width(), 3);
  EXPECT_EQ(t->height(), 2);
  EXPECT_EQ(t->pixels(), px);
  EXPECT_FLOAT_EQ(t->pixel(1, 0).g, 1.0f);
  EXPECT_NEAR(t->pixel(0, 1).a, 128 / 255.0f, 1e-6f);

  // The checker texture that ships with the game, by resource path.
  auto checker = engine().resources().load<Texture>("textures/checker");
  ASSERT_TRUE(checker) << log->dump();
  EXPECT_EQ(checker->width(), 64);
  // Pixels 0 and 8 of the top row fall in squares of different shade, which a blank or wrongly
  // decoded image would not show.
  EXPECT_NE(checker->pixel(0, 0).r, checker->pixel(8, 0).r);
  auto sprite = engine().resources().load<Sprite>("textures/checker");
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->texture, checker) << "sprite and texture of one file share the pixels";
  EXPECT_EQ(sprite->size(), Vec2(64, 64));
  // With no sprite file beside it, the image becomes a sprite that covers the whole texture.
  EXPECT_EQ(sprite->uv(), Vec4(0, 0, 1, 1));

  // The direct loader returns null and fills the error string; the resource system returns null
  // and logs the path that was asked for.
  std::ofstream(tmp / "broken.png") << "not an image";
  EXPECT_FALSE(Texture::loadFile(tmp / "broken.png", error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(engine().resources().load<Texture>("textures/no_such_texture"));
  EXPECT_TRUE(log->hasError("textures/no_such_texture")) << log->dump();
}

TEST_F(RenderAssetTest, SpritesCutFromAnImage) {
  auto root = tmp / "data";
  std::filesystem::create_directories(root / "resources" / "ui");
  std::filesystem::copy(std::filesystem::path(TS_SOURCE_DATA_DIR) / "project.json", root / "project.json");
  // Without the recursive option this copies the files directly inside the folder, and it does not
  // create missing parents, so the resources folder has to exist already.
  std::filesystem::copy(std::filesystem::path(TS_SOURCE_DATA_DIR) / "resources" / "textures",
                        root / "resources" / "textures");
  // A sprite description, whether it should load, and a piece of text the logged error must
  // contain. In the second case the rect ends at x = 40 + 32 = 72, past the 64-pixel-wide texture.
  struct Case {
    const char* text;
    bool loads;
    const char* why;
  } cases[] = {
      {R"({"texture": "textures/checker", "rect": [8, 16, 32, 8], "pivot": [0, 1]})", true, ""},
      {R"({"texture": "textures/checker", "rect": [40, 0, 32, 8]})", false, "outside"},
      {R"({"texture": "textures/none", "rect": [0, 0, 1, 1]})", false, "does not load"},
      {R"({"texture": "textures/checker", "rect": [0, 0, 1]})", false, "rect"},
      {R"({"rect": [0, 0, 1, 1]})", false, "texture"},
  };
  EngineConfig config;
  config.dataRoot = root;
  makeEngine(config);
  int n = 0;
  for (const Case& c : cases) {
    // A new name for each case, so a result remembered for an earlier one cannot be handed back.
    std::string name = "ui/icon" + std::to_string(n++);
    std::ofstream(root / "resources" / (name + ".sprite.json")) << c.text;
    // Cleared so that the error checks below see this case's lines and not those of the case
    // before.
    log->clear();
    auto s = engine().resources().load<Sprite>(name);
    ASSERT_EQ(s != nullptr, c.loads) << c.text << "\n" << log->dump();
    if (!c.loads) {
      EXPECT_TRUE(log->hasError(name)) << log->dump();
      EXPECT_TRUE(log->hasError(c.why)) << log->dump();
      continue;
    }
    EXPECT_EQ(s->texture, engine().resources().load<Texture>("textures/checker"));
    EXPECT_EQ(s->size(), Vec2(32, 8));
    EXPECT_EQ(s->pivot, Vec2(0, 1));
    // The result holds left, top, right and bottom, not a width and height: the rect at x 8, y 16
    // sized 32 by 8 ends at x 40, y 24, each divided by 64.
    EXPECT_EQ(s->uv(), Vec4(8 / 64.0f, 16 / 64.0f, 40 / 64.0f, 24 / 64.0f));
  }
}

TEST_F(RenderAssetTest, TexturesMadeFromPixelsCanBeUpdated) {
  // With no pixel data given, the texture starts opaque white.
  auto t = Texture::fromPixels(2, 2, nullptr);
  EXPECT_EQ(t->pixel(1, 1), (Color{1, 1, 1, 1}));
  const uint8_t red[4] = {255, 0, 0, 255};
  // The arguments are x, y, width and height, then tightly packed RGBA; pixels outside the region
  // keep their values.
  t->updateRegion(1, 0, 1, 1, red);
  EXPECT_EQ(t->pixel(1, 0), (Color{1, 0, 0, 1}));
  EXPECT_EQ(t->pixel(0, 0), (Color{1, 1, 1, 1}));
  Sprite s;
  s.texture = t;
  s.rect = Vec4(1, 0, 1, 2);
  // The right-hand column of a 2 by 2 texture: u runs from 1/2 to 2/2 and v over the full height.
  EXPECT_EQ(s.uv(), Vec4(0.5f, 0, 1, 1));
}

TEST_F(RenderAssetTest, MeshFilesLoadAndBadOnesSayWhy) {
  auto ramp = engine().resources().load<Mesh>("meshes/ramp");
  ASSERT_TRUE(ramp) << log->dump();
  EXPECT_EQ(ramp->triangleCount(), 8);
  EXPECT_EQ(ramp->bounds().max.y, 0.5f);
  // OBJ texture rows grow upwards; the engine's (0,0) is the image's top-left.
  bool sawTopLeft = false;
  for (Vec2 uv : ramp->data().uvs) sawTopLeft |= uv == Vec2(0, 1);
  EXPECT_TRUE(sawTopLeft);

  std::string error;
  // The order 0, 2, 1 matters: the edges are +Z then +X, and their cross product is +Y. The order
  // 0, 1, 2 would make the normal point down.
  auto tri = Mesh::loadFile(writeFile("tri.mesh.json", R"({"positions": [0,0,0, 1,0,0, 0,0,1], "indices": [0,2,1]})"),
                            error);
  ASSERT_TRUE(tri) << error;
  EXPECT_NEAR(tri->data().normals[0].y, 1.0f, 1e-5f) << "missing normals come from the winding";

  // Each entry breaks one rule: positions come in threes, an index stays below the vertex count (3
  // is too high for three vertices), indices come in threes, there is one uv pair per vertex, and
  // the text must parse.
  struct Bad {
    const char* text;
    const char* why;
  } bad[] = {
      {R"({"positions": [0,0,0, 1,0], "indices": [0,1,2]})", "positions"},
      {R"({"positions": [0,0,0, 1,0,0, 0,0,1], "indices": [0,1,3]})", "indices"},
      {R"({"positions": [0,0,0, 1,0,0, 0,0,1], "indices": [0,1]})", "indices"},
      {R"({"positions": [0,0,0, 1,0,0, 0,0,1], "uvs": [0,0], "indices": [0,1,2]})", "uvs"},
      {R"([1, 2)", "JSON"},
  };
  for (const Bad& b : bad) {
    // Emptied first, so that the message of an earlier case cannot satisfy the search.
    error.clear();
    EXPECT_FALSE(Mesh::loadFile(writeFile("bad.mesh.json", b.text), error)) << b.text;
    EXPECT_NE(error.find(b.why), std::string::npos) << b.text << " -> " << error;
  }
  error.clear();
  // The face names vertices 2 and 3 while one is declared; the error must point at the face's
  // line.
  EXPECT_FALSE(Mesh::loadFile(writeFile("bad.obj", "v 0 0 0\nf 1 2 3\n"), error));
  EXPECT_NE(error.find("line 2"), std::string::npos) << error;
}

// Renderer materials: an own copy on first write, the shared one otherwise.
TEST_F(RenderAssetTest, MaterialChangeOnOneRendererLeavesTheOtherAlone) {
  auto shared = std::make_shared<Material>();
  shared->name = "enemy body";
  shared->color = Color{0, 0, 1, 1};
  GameObject* a = world().createObject("A");
  GameObject* b = world().createObject("B");
  auto* ra = a->addComponent<MeshRenderer>();
  auto* rb = b->addComponent<MeshRenderer>();
  ra->setSharedMaterial(shared);
  rb->setSharedMaterial(shared);

  auto checker = engine().resources().load<Texture>("textures/checker");
  // The first call copies the shared material and puts the copy in the renderer's slot, so from
  // then on sharedMaterial() returns the copy as well.
  Material* own = ra->material();
  own->color = Color{1, 0, 0, 1};
  own->mainTexture = checker;
  EXPECT_EQ(own->name, "enemy body");
  EXPECT_EQ(ra->material(), own) << "the copy is made once";
  EXPECT_NE(ra->sharedMaterial(), shared);
  EXPECT_EQ(rb->sharedMaterial(), shared);
  EXPECT_EQ(rb->sharedMaterial()->color, (Color{0, 0, 1, 1}));
  EXPECT_FALSE(rb->sharedMaterial()->mainTexture);

  // Writing the shared material reaches every renderer still using it.
  shared->color = Color{0, 1, 0, 1};
  EXPECT_EQ(rb->sharedMaterial()->color, (Color{0, 1, 0, 1}));
  EXPECT_EQ(ra->material()->color, (Color{1, 0, 0, 1}));

  // materials() copies every slot; a renderer with none gets a fresh one.
  rb->setSharedMaterials({shared, shared});
  auto mats = rb->materials();
  ASSERT_EQ(mats.size(), 2u);
  EXPECT_NE(mats[0], mats[1]);
  EXPECT_NE(mats[0], shared.get());
  auto* rc = world().createObject("C")->addComponent<MeshRenderer>();
  EXPECT_NE(rc->material(), nullptr);
}

// Skinned and rigid renderers are separate kinds: a body's own material copy can be handed
// to the rigid parts under it as their shared material.
TEST_F(RenderAssetTest, SkinnedAndRigidRenderersAreSeparateKinds) {
  GameObject* body = world().createObject("Body");
  auto* skin = body->addComponent<SkinnedMeshRenderer>();
  skin->primitive = PrimitiveType::Capsule;
  auto look = std::make_shared<Material>();
  look->color = Color{0.2f, 0.3f, 0.4f, 1};
  skin->setSharedMaterial(look);
  GameObject* part = world().createObject("Part", body);
  part->addComponent<MeshFilter>()->primitive = PrimitiveType::Box;
  auto* rigid = part->addComponent<MeshRenderer>();

  // The search includes the starting object itself, so the skinned renderer on the body is found,
  // and asking for the base type gives both kinds.
  EXPECT_EQ(body->getComponentsInChildren<SkinnedMeshRenderer>().size(), 1u);
  ASSERT_EQ(body->getComponentsInChildren<MeshRenderer>().size(), 1u);
  EXPECT_EQ(body->getComponentsInChildren<MeshRenderer>()[0], rigid);
  EXPECT_EQ(body->getComponentsInChildren<MeshRendererBase>().size(), 2u);
  // Pointer equality holds because asking for the same primitive twice gives the same mesh object.
  EXPECT_EQ(skin->drawnMesh(), Mesh::primitive(PrimitiveType::Capsule));
  EXPECT_NEAR(skin->worldBounds().max.y, 1.0f, 1e-5f);

  Material* instance = skin->material();
  std::shared_ptr<Material> kept;
  // With one slot filled, the loop ends holding that slot's material. Keeping the shared pointer
  // lets the rigid part co-own the copy, where material() gives a raw pointer.
  for (const auto& m : skin->sharedMaterials()) kept = m;
  EXPECT_EQ(kept.get(), instance);
  rigid->setSharedMaterial(kept);
  instance->color = Color{1, 1, 1, 1};
  EXPECT_EQ(rigid->sharedMaterial()->color, (Color{1, 1, 1, 1})) << "now shared with the body's copy";
  EXPECT_EQ(look->color, (Color{0.2f, 0.3f, 0.4f, 1})) << "the original stays as it was";
}

// Materials named by resource path are shared by the renderers that name them; inline
// ones belong to their renderer. Bad fields name the file, object and field.
TEST_F(RenderAssetTest, SceneFieldsOfRenderComponentsLoad) {
  auto root = tmp / "data";
  std::filesystem::create_directories(root / "resources" / "materials");
  std::filesystem::copy(std::filesystem::path(TS_SOURCE_DATA_DIR) / "project.json", root / "project.json");
  std::filesystem::copy(std::filesystem::path(TS_SOURCE_DATA_DIR) / "resources" / "textures",
                        root / "resources" / "textures");
  // Saved under the new data root, so the scene can name it as "materials/render_red"; the
  // material takes its name from the file.
  std::ofstream(root / "resources" / "materials" / "render_red.mat.json")
      << R"({"color": "#FF0000", "texture": "textures/checker", "tiling": [2, 3]})";
  EngineConfig config;
  config.dataRoot = root;
  makeEngine(config);
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"name": "Cam", "tag": "MainCamera", "components": [
      {"type": "Camera", "fields": {"fieldOfView": 45, "nearClip": 0.1, "farClip": 50, "depth": 2,
                                    "clearColor": [0.1, 0.2, 0.3], "clearMode": "DepthOnly"}}]},
    {"name": "Sun", "components": [{"type": "Light", "fields": {"intensity": 0.5, "fog": true, "fogEnd": 80}}]},
    {"name": "A", "components": [{"type": "MeshFilter", "fields": {"primitive": "Cylinder"}},
                                 {"type": "MeshRenderer", "fields": {"materials": ["materials/render_red"]}}]},
    {"name": "B", "components": [{"type": "MeshFilter", "fields": {"primitive": "Box"}},
                                 {"type": "MeshRenderer", "fields": {"materials": ["materials/render_red",
                                    {"name": "body", "color": [0, 1, 0, 0.5], "unlit": true}]}}]},
    {"name": "Fx", "components": [{"type": "ParticleEffect", "fields": {"emissionRate": 50, "looping": false,
                                    "texture": "textures/soft_dot", "endColor": "#FF000000"}}]}
  ]})"));
  auto* cam = world().find("Cam")->getComponent<Camera>();
  EXPECT_EQ(cam->fieldOfView, 45);
  EXPECT_EQ(cam->depth, 2);
  EXPECT_EQ(cam->clearMode, ClearMode::DepthOnly);
  EXPECT_FLOAT_EQ(cam->clearColor.b, 0.3f);
  EXPECT_EQ(Camera::main(engine()), cam);
  auto* sun = world().find("Sun")->getComponent<Light>();
  EXPECT_TRUE(sun->fog);
  EXPECT_EQ(sun->fogEnd, 80);
  auto* ra = world().find("A")->getComponent<MeshRenderer>();
  auto* rb = world().find("B")->getComponent<MeshRenderer>();
  ASSERT_EQ(rb->sharedMaterials().size(), 2u);
  // The same pointer, not merely equal values: both renderers name one resource path.
  EXPECT_EQ(ra->sharedMaterial(), rb->sharedMaterial());
  EXPECT_EQ(ra->sharedMaterial()->name, "render_red");
  EXPECT_EQ(ra->sharedMaterial()->color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(ra->sharedMaterial()->tiling, Vec2(2, 3));
  ASSERT_TRUE(ra->sharedMaterial()->mainTexture);
  EXPECT_EQ(ra->sharedMaterial()->mainTexture->width(), 64);
  EXPECT_EQ(rb->sharedMaterials()[1]->name, "body");
  EXPECT_TRUE(rb->sharedMaterials()[1]->unlit);
  // Follows from the alpha of 0.5 in the inline colour.
  EXPECT_TRUE(rb->sharedMaterials()[1]->transparent());
  EXPECT_EQ(ra->drawnMesh(), Mesh::primitive(PrimitiveType::Cylinder));
  const MeshSource* src = world().find("A")->getComponent<MeshFilter>();
  ASSERT_TRUE(src->meshData());
  EXPECT_EQ(src->meshData()->positions.size(), Mesh::primitive(PrimitiveType::Cylinder)->data().positions.size());
  auto* fx = world().find("Fx")->getComponent<ParticleEffect>();
  EXPECT_EQ(fx->emissionRate, 50);
  EXPECT_FALSE(fx->looping);
  ASSERT_TRUE(fx->texture);
  // Eight hex digits put alpha last, so "#FF000000" is red with alpha 0.
  EXPECT_EQ(fx->endColor.a, 0);
  EXPECT_EQ(log->count(LogLevel::Error), 0) << log->dump();

  // Bad designer data: the line names the file, the object and the field.
  log->clear();
  // Two faults in one object, a misspelt material key and an unknown primitive. Both must be
  // logged by the same load, so loading may not stop at the first.
  std::ofstream(tmp / "render_bad.json") << R"({"objects": [
    {"name": "Crate", "components": [{"type": "MeshRenderer", "fields": {"materials": [{"colour": [1, 0, 0]}]}},
                                     {"type": "MeshFilter", "fields": {"primitive": "Pyramid"}}]}]})";
  EXPECT_FALSE(engine().scenes().loadNow((tmp / "render_bad.json").string()));
  EXPECT_TRUE(log->hasError("render_bad.json")) << log->dump();
  EXPECT_TRUE(log->hasError("Crate")) << log->dump();
  EXPECT_TRUE(log->hasError("colour")) << log->dump();
  EXPECT_TRUE(log->hasError("Pyramid")) << log->dump();
}

}  // namespace
}  // namespace ts
