// Model files placed in scenes (headless): the objects a model becomes, its materials and
// shared meshes, kit pieces, scene overrides of named nodes, templates that wrap models,
// the CPU side of skinning, and bad files that never half-load.

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "tests/platform/render/model_fixture.h"

namespace ts {
namespace {

using test::degreesAbout;
using test::sameRotation;

class ModelSceneTest : public test::ModelTest {};

const Material* materialOf(GameObject* o) {
  auto* r = o ? o->getComponent<MeshRendererBase>() : nullptr;
  return r && r->sharedMaterial() ? r->sharedMaterial().get() : nullptr;
}
const Mesh* meshOf(GameObject* o) {
  auto* f = o ? o->getComponent<MeshFilter>() : nullptr;
  return f ? f->mesh().get() : nullptr;
}

TEST_F(ModelSceneTest, AModelBecomesItsNodesWithPosesMeshesAndMaterials) {
  ASSERT_TRUE(loadSceneText(R"({"objects": [{"name": "Rig", "model": "models/parts", "position": [0, 0, 10]}]})"));
  GameObject* rig = find("Rig");
  ASSERT_TRUE(rig);
  EXPECT_EQ(rig->position(), Vec3(0, 0, 10));
  std::vector<std::string> top;
  for (GameObject* c : rig->children()) top.push_back(c->name());
  EXPECT_EQ(top, (std::vector<std::string>{"Body", "Kit.Crate"}));
  GameObject* body = find("Rig/Body");
  GameObject* head = find("Rig/Body/Head");
  GameObject* socket = find("Rig/Body/Socket.Weapon");
  GameObject* antenna = find("Rig/Body/Head/Antenna");
  GameObject* visor = find("Rig/Body/Head");
  GameObject* glass = find("Rig/Body/Head/Head.1");
  ASSERT_TRUE(body && head && socket && antenna && glass);

  // Poses as in the file, with X mirrored into the engine's left-handed world: the file's
  // 90 degree turn about +Y is -90 here, and its -X (the model's right) is +X.
  EXPECT_EQ(body->localPosition(), Vec3(0, 1, 0));
  EXPECT_TRUE(sameRotation(body->localRotation(), degreesAbout(kUp, -90)));
  EXPECT_EQ(body->localScale(), Vec3(1, 2, 1));
  EXPECT_NEAR(glm::distance(head->localPosition(), Vec3(-0.5f, 0.75f, 0.25f)), 0.0f, 1e-6f);
  EXPECT_NEAR(glm::distance(socket->localPosition(), Vec3(0.6f, 0, 0)), 0.0f, 1e-6f);
  EXPECT_NEAR(glm::distance(antenna->localScale(), Vec3(0.1f)), 0.0f, 1e-6f);
  EXPECT_FALSE(socket->getComponent<MeshRenderer>()) << "an empty node draws nothing";

  // One mesh in the file, used by three nodes: one shared Mesh.
  const Mesh* cube = meshOf(body);
  ASSERT_TRUE(cube);
  EXPECT_EQ(cube->triangleCount(), 12);
  EXPECT_EQ(meshOf(antenna), cube);
  EXPECT_EQ(meshOf(find("Rig/Kit.Crate")), cube);
  EXPECT_NE(meshOf(visor), meshOf(glass)) << "each primitive of a mesh is a mesh of its own";

  const Material* paint = materialOf(body);
  ASSERT_TRUE(paint);
  EXPECT_EQ(paint->name, "Paint");
  // The file's factor (0.8, 0.1, 0.1) is linear; materials hold sRGB, which the shader
  // linearises again, so the colour is encoded once on load.
  EXPECT_NEAR(paint->color.r, 0.906f, 0.002f);
  EXPECT_NEAR(paint->color.g, 0.349f, 0.002f);
  EXPECT_NEAR(paint->color.b, 0.349f, 0.002f);
  EXPECT_EQ(paint->color.a, 1.0f);
  EXPECT_FALSE(paint->unlit);
  EXPECT_EQ(materialOf(antenna), paint);
  const Material* visorMat = materialOf(visor);
  ASSERT_TRUE(visorMat);
  EXPECT_TRUE(visorMat->unlit) << "an emissive surface shines in its own colour";
  EXPECT_EQ(visorMat->color, (Color{0, 1, 1, 1}));
  const Material* glassMat = materialOf(glass);
  ASSERT_TRUE(glassMat && glassMat->mainTexture);
  EXPECT_TRUE(glassMat->transparent());
  EXPECT_FLOAT_EQ(glassMat->color.a, 0.5f);
  EXPECT_EQ(glassMat->mainTexture->size(), Vec2(2, 2));
  EXPECT_EQ(glassMat->mainTexture->filter, TextureFilter::Nearest);
  EXPECT_EQ(glassMat->mainTexture->pixel(0, 0), (Color{1, 1, 1, 1}));
  EXPECT_EQ(glassMat->mainTexture->pixel(1, 0), (Color{0, 0, 0, 1}));

  // What the file says beyond what the engine draws stays with the model.
  auto model = engine().resources().load<Model>("models/parts");
  ASSERT_TRUE(model);
  ASSERT_EQ(model->materialInfo.size(), 3u);
  EXPECT_FLOAT_EQ(model->materialInfo[0].metallic, 0.2f);
  EXPECT_FLOAT_EQ(model->materialInfo[0].roughness, 0.6f);
  EXPECT_EQ(model->materialInfo[2].alpha, ModelMaterialInfo::Alpha::Blend);
  EXPECT_EQ(log->count(LogLevel::Error), 0) << log->dump();
}

TEST_F(ModelSceneTest, KitPiecesStandAtTheirPlaceAndShareMeshesAndMaterials) {
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"model": "models/parts#Kit.Crate", "position": [1, 0, 0]},
    {"name": "Crate2", "model": "models/parts#Kit.Crate", "position": [3, 0, 0], "rotation": [0, 90, 0]},
    {"name": "Crate3", "model": "models/parts#Kit.Crate"}
  ]})"));
  GameObject* first = find("Kit.Crate");
  GameObject* second = find("Crate2");
  GameObject* third = find("Crate3");
  ASSERT_TRUE(first && second && third);
  EXPECT_EQ(first->children().size(), 1u);
  EXPECT_EQ(first->position(), Vec3(1, 0, 0));
  EXPECT_TRUE(sameRotation(second->rotation(), degreesAbout(kUp, 90)));
  // The piece's own place in the file is not where it goes: it stands at the origin.
  EXPECT_EQ(third->position(), Vec3(0));
  EXPECT_TRUE(sameRotation(third->rotation(), identityQuat()));
  EXPECT_FALSE(world().find("Body")) << "only the node and what is below it";
  // The same Mesh and Material objects everywhere, so the renderer batches them.
  for (GameObject* o : {first, second, third, find("Crate3/Lid")}) {
    EXPECT_EQ(meshOf(o), meshOf(first));
    EXPECT_EQ(materialOf(o), materialOf(first));
  }
  // Parts load on their own by path, as the same shared objects.
  EXPECT_EQ(engine().resources().load<Mesh>("models/parts#mesh/0").get(), meshOf(first));
  EXPECT_EQ(engine().resources().load<Material>("models/parts#material/0").get(), materialOf(first));
  // Placed from code.
  GameObject* fromCode = instantiateModel(engine(), "models/parts#Lid", first);
  ASSERT_TRUE(fromCode);
  EXPECT_EQ(fromCode->parent(), first);
  EXPECT_EQ(meshOf(fromCode), meshOf(first));
}

TEST_F(ModelSceneTest, ScenesChangeNamedNodesAddComponentsAndReferToNodes) {
  std::filesystem::create_directories(root / "resources" / "materials");
  std::ofstream(root / "resources" / "materials" / "green.mat.json") << R"({"color": [0, 1, 0]})";
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"name": "Rig", "model": "models/parts", "tag": "Player",
     "components": [{"type": "MeshFilter", "fields": {"primitive": "Sphere"}}],
     "nodes": {
       "Body": {"components": [{"type": "MeshRenderer", "fields": {"materials": ["materials/green"]}}]},
       "Body/Head/Antenna": {"active": false},
       "Body/Socket.Weapon": {"components": [{"type": "MeshFilter", "fields": {"primitive": "Box"}},
                                             {"type": "MeshRenderer"}],
                              "children": [{"name": "Blade", "position": [0, 0, 1]}]}
     }},
    {"name": "Pointer", "components": [{"type": "SkinnedMeshRenderer", "fields": {"bones": ["Rig/Body/Head"]}}]},
    {"name": "Piece", "model": "models/parts#Kit.Crate",
     "components": [{"type": "MeshRenderer", "enabled": false, "fields": {"materials": ["materials/green"]}}]}
  ]})"));
  GameObject* body = find("Rig/Body");
  ASSERT_TRUE(body);
  EXPECT_EQ(find("Rig")->tag(), "Player");
  EXPECT_TRUE(find("Rig")->getComponent<MeshFilter>());
  // The model's renderer changed in place: still one, with the scene's material.
  EXPECT_EQ(body->getComponents<MeshRenderer>().size(), 1u);
  EXPECT_EQ(materialOf(body)->color, (Color{0, 1, 0, 1}));
  EXPECT_EQ(materialOf(find("Rig/Body/Head/Antenna"))->name, "Paint") << "other users of the material keep it";
  EXPECT_FALSE(find("Rig/Body/Head/Antenna")->activeSelf());
  EXPECT_TRUE(find("Rig/Body/Socket.Weapon")->getComponent<MeshRenderer>());
  EXPECT_TRUE(find("Rig/Body/Socket.Weapon/Blade"));
  // A placed node's own components change in place the same way.
  const auto pieceRenderers = find("Piece")->getComponents<MeshRenderer>();
  ASSERT_EQ(pieceRenderers.size(), 1u);
  EXPECT_FALSE(pieceRenderers[0]->enabled());
  EXPECT_EQ(materialOf(find("Piece"))->color, (Color{0, 1, 0, 1}));
  EXPECT_EQ(materialOf(find("Piece/Lid"))->name, "Paint");
  // References from the scene reach the model's nodes.
  auto* pointer = find("Pointer")->getComponent<SkinnedMeshRenderer>();
  ASSERT_TRUE(pointer);
  ASSERT_EQ(pointer->bones.size(), 1u);
  EXPECT_EQ(pointer->bones[0].get(), find("Rig/Body/Head"));

  // Mistakes in the overrides are errors of the scene that name the place.
  struct Case {
    const char* object;
    const char* error;
  } cases[] = {
      {R"({"name": "R", "model": "models/parts", "nodes": {"Body/Nose": {"active": false}}})",
       "object \"R\": no object \"Body/Nose\" below the placed root"},
      {R"({"name": "R", "model": "models/parts", "nodes": {"Body": {"name": "X"}}})",
       "object \"R/Body\": unknown node member \"name\""},
      {R"({"name": "R", "model": "models/parts", "nodes": {"Body": {"components": [
           {"type": "MeshRenderer", "fields": {"materials": ["materials/none"]}}]}}})",
       "object \"R/Body\", component \"MeshRenderer\", field \"materials[0]\""},
      {R"({"name": "R", "nodes": {}})", "unknown object member \"nodes\""},
      {R"({"name": "R", "model": 3})", "\"model\" must be a model resource path"},
      {R"({"name": "R", "model": "models/parts#Nose"})", "no node \"Nose\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object);
    log->clear();
    EXPECT_FALSE(tryScene(std::string(R"({"objects": [)") + c.object + "]}"));
    EXPECT_TRUE(log->hasError(c.error)) << log->dump();
  }
  EXPECT_TRUE(world().find("Rig/Body")) << "a refused scene leaves the loaded one alone";
}

TEST_F(ModelSceneTest, TemplatesWrapModels) {
  writeTemplate("CrateStack", R"({"objects": [{"name": "Crates", "model": "models/parts#Kit.Crate",
    "nodes": {"Lid": {"scale": [1, 0.5, 1]}},
    "children": [{"name": "Top", "model": "models/parts#Kit.Crate", "position": [0, 1, 0]}]}]})");
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"template": "CrateStack", "name": "StackA", "position": [2, 0, 0], "nodes": {"Top/Lid": {"active": false}}},
    {"template": "CrateStack", "name": "StackB", "position": [-2, 0, 0]}
  ]})"));
  EXPECT_EQ(find("StackA/Lid")->localScale(), Vec3(1, 0.5f, 1));
  EXPECT_FALSE(find("StackA/Top/Lid")->activeSelf());
  EXPECT_TRUE(find("StackB/Top/Lid")->activeSelf());
  EXPECT_EQ(find("StackB/Top")->position(), Vec3(-2, 1, 0));
  auto tpl = engine().resources().templateByName("CrateStack");
  ASSERT_TRUE(tpl);
  GameObject* copy = world().instantiate(*tpl, Vec3(0, 0, 5), identityQuat());
  ASSERT_TRUE(copy);
  EXPECT_EQ(meshOf(copy->findChild("Top/Lid")), meshOf(find("StackA/Lid")));
  // A copy of a live model keeps naming the model's parts.
  GameObject* clone = world().clone(*find("StackB"));
  ASSERT_TRUE(clone) << log->dump();
  EXPECT_EQ(meshOf(clone->findChild("Lid")), meshOf(find("StackA/Lid")));
  EXPECT_EQ(materialOf(clone->findChild("Lid")), materialOf(find("StackA/Lid")));
}

// The strip is 2 m tall along +Y, 0.2 m wide, on Bone1 (its foot) and Bone2 (1 m up);
// rows at y = 0 and 0.5 follow Bone1, y = 1 both by half, y = 1.5 and 2 follow Bone2.
TEST_F(ModelSceneTest, SkinnedStripBendsWithItsBones) {
  ASSERT_TRUE(loadSceneText(R"({"objects": [{"name": "Strip", "model": "models/strip"}]})"));
  // The file's one top node ("Rig") is the model's root, so paths start below it.
  std::vector<std::string> top;
  for (GameObject* c : find("Strip")->children()) top.push_back(c->name());
  EXPECT_EQ(top, (std::vector<std::string>{"StripMesh", "Bone1"}));
  auto* r = find("Strip/StripMesh")->getComponent<SkinnedMeshRenderer>();
  ASSERT_TRUE(r);
  ASSERT_TRUE(r->skinning());
  ASSERT_EQ(r->bones.size(), 2u);
  EXPECT_EQ(r->bones[0].get(), find("Strip/Bone1"));
  EXPECT_EQ(r->bones[1].get(), find("Strip/Bone1/Bone2"));
  EXPECT_FALSE(r->gameObject().getComponent<MeshFilter>()) << "skinned meshes are no physics geometry";
  // The file's emissive factor (1, 0.1, 0.1) is linear light; the unlit colour it draws in
  // is held in sRGB, as every material colour is.
  const Material* glow = materialOf(&r->gameObject());
  ASSERT_TRUE(glow && glow->unlit);
  EXPECT_NEAR(glow->color.r, 1.0f, 1e-4f);
  EXPECT_NEAR(glow->color.g, 0.349f, 0.002f);
  EXPECT_NEAR(glow->color.b, 0.349f, 0.002f);

  auto expectAt = [&](const std::function<Vec3(Vec3)>& expected, const char* what) {
    SCOPED_TRACE(what);
    const auto& bind = r->drawnMesh()->data().positions;
    const std::vector<Vec3> now = r->worldPositions();
    ASSERT_EQ(now.size(), bind.size());
    for (size_t i = 0; i < bind.size(); ++i)
      EXPECT_NEAR(glm::distance(now[i], expected(bind[i])), 0.0f, 1e-5f)
          << "vertex " << i << " bound at (" << bind[i].x << ", " << bind[i].y << ")";
  };
  expectAt([](Vec3 p) { return p; }, "rest pose: the bind pose");

  // Bone2 turns 90 degrees about +Z: what follows it swings round its joint at (0, 1).
  find("Strip/Bone1/Bone2")->setLocalRotation(degreesAbout(kForward, 90));
  const Quat turn = degreesAbout(kForward, 90);
  auto bent = [&](Vec3 p) {
    const Vec3 joint(0, 1, 0);
    const Vec3 swung = joint + turn * (p - joint);
    if (p.y < 0.75f) return p;
    if (p.y < 1.25f) return 0.5f * p + 0.5f * swung;
    return swung;
  };
  expectAt(bent, "Bone2 turned");
  const Vec3 tip = 0.5f * (r->worldPositions()[8] + r->worldPositions()[9]);
  EXPECT_NEAR(glm::distance(tip, Vec3(-1, 1, 0)), 0.0f, 1e-5f);

  // Moving the whole model carries the bones, so the mesh, with it.
  find("Strip")->setPosition(Vec3(5, 0, 0));
  expectAt([&](Vec3 p) { return bent(p) + Vec3(5, 0, 0); }, "model moved");
  const Bounds b = r->worldBounds();
  for (const Vec3& p : r->worldPositions()) {
    EXPECT_TRUE(glm::all(glm::greaterThanEqual(p, b.min - 1e-5f)) && glm::all(glm::lessThanEqual(p, b.max + 1e-5f)));
  }

  // A copy's renderer follows the copy's own bones.
  GameObject* copy = world().clone(*find("Strip"));
  ASSERT_TRUE(copy) << log->dump();
  auto* copied = copy->findChild("StripMesh")->getComponent<SkinnedMeshRenderer>();
  ASSERT_TRUE(copied && copied->skinning());
  EXPECT_EQ(copied->bones[1].get(), copy->findChild("Bone1/Bone2"));
  EXPECT_EQ(copied->skin, r->skin);
  EXPECT_EQ(copied->drawnMesh(), r->drawnMesh());

  // A bone gone: the mesh draws rigidly where its object is.
  world().destroy(find("Strip/Bone1/Bone2"));
  EXPECT_FALSE(r->skinning());
  EXPECT_TRUE(r->jointMatrices().empty());
}

// Every way a file can be bad: the scene that places it does not load, one error line
// names the file and the fault, and nothing of it is built.
TEST_F(ModelSceneTest, BadFilesFailTheirSceneWithOneErrorAndBuildNothing) {
  struct Case {
    const char* model;
    const char* fault;
  } cases[] = {
      {"bad_not_gltf", "not a glTF binary file"},
      {"bad_truncated", "the file is cut short: its header says"},
      {"bad_required_extension", "requires the extension \"KHR_draco_mesh_compression\""},
      {"bad_missing_buffer", "the file has no binary chunk for its buffers"},
      {"bad_accessor_range", "4000 elements from byte 0 read past the end of buffer view 0"},
      {"bad_index_range", "index 7 names a vertex it does not have"},
      {"bad_node_loop", "is also the child of another"},
      {"bad_skin_no_ibm", "skin 0 \"StripSkin\" has no inverse bind matrices"},
      {"bad_deep_json", "the file's JSON nests deeper than 128 levels"},
      {"no_such_model", "not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    log->clear();
    const std::string path = std::string("models/") + c.model;
    EXPECT_FALSE(tryScene(R"({"objects": [{"name": "Good", "model": "models/parts"},
                                          {"name": "Bad", "model": ")" + path + R"("}]})"));
    EXPECT_TRUE(world().roots().empty()) << "nothing of a refused scene is built";
    // The file's own line, once, however many parts of it were asked for...
    EXPECT_EQ(log->count(LogLevel::Error, std::string("models/") + c.model), 2) << log->dump();
    EXPECT_EQ(log->count(LogLevel::Error, c.fault), 2) << log->dump();
    // ...and the scene's, naming the object.
    EXPECT_TRUE(log->hasError("object \"Bad\": model \"" + path + "\" cannot be loaded")) << log->dump();
    EXPECT_FALSE(engine().resources().load<Model>(path));
  }
}

TEST_F(ModelSceneTest, PartsOfAFileNamedWrongSayWhatThereIs) {
  struct Case {
    const char* path;
    bool mesh;  // else a material
    const char* error;
  } cases[] = {
      {"models/parts#mesh/7", true, "no mesh 7 primitive 0 (the file has 2 meshes)"},
      {"models/parts#mesh/1/2", true, "no mesh 1 primitive 2"},
      {"models/parts#Cube", true, "a model's mesh is named \"mesh/M\" or \"mesh/M/P\""},
      {"models/parts", true, "a model's mesh is named"},
      {"models/parts#material/3", false, "no material 3 (the file has 3)"},
      {"models/bad_truncated#material/0", false, "the file is cut short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    log->clear();
    const bool loaded = c.mesh ? engine().resources().load<Mesh>(c.path) != nullptr
                               : engine().resources().load<Material>(c.path) != nullptr;
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(log->hasError(c.error)) << log->dump();
    EXPECT_EQ(log->count(LogLevel::Error), 1) << log->dump();
  }
}

// Damaged copies of the good files, digits of the JSON (indices, counts, offsets) or any
// bytes changed at random (seeded), or cut short: each
// either loads, and then places and draws its skins like any model, or is refused with a
// reason. None crashes; the sanitized build also checks that nothing is read outside its
// data.
TEST_F(ModelSceneTest, DamagedFilesLoadOrAreRefusedAndNeverCrash) {
  std::mt19937 rng(20261224);
  int n = 0, loaded = 0;
  for (const char* name : {"parts.glb", "strip.glb"}) {
    const std::string good = readFile(test::testDataDir() / "models" / name).value_or("");
    ASSERT_FALSE(good.empty());
    std::vector<std::string> damaged;
    for (int k = 0; k < 150; ++k) {
      std::string bad = good;
      const int changes = 1 + static_cast<int>(rng() % 6);
      for (int c = 0; c < changes; ++c) {
        size_t at = rng() % bad.size();
        if (k % 2 == 0) {  // digits of the JSON: indices, counts, offsets
          for (int tries = 0; tries < 50 && !(bad[at] >= '0' && bad[at] <= '9'); ++tries) at = rng() % bad.size();
          if (bad[at] >= '0' && bad[at] <= '9') bad[at] = static_cast<char>('0' + rng() % 10);
        } else {
          bad[at] = static_cast<char>(rng());
        }
      }
      damaged.push_back(std::move(bad));
    }
    for (size_t cut = 0; cut < good.size(); cut += 211) damaged.push_back(good.substr(0, cut));
    for (const std::string& bytes : damaged) {
      const std::string path = "models/damaged" + std::to_string(n++);
      std::ofstream(root / "resources" / (path + ".glb"), std::ios::binary) << bytes;
      log->clear();
      GameObject* placed = instantiateModel(engine(), path);
      if (!placed) {
        EXPECT_TRUE(log->hasError(path)) << log->dump();
        continue;
      }
      ++loaded;
      for (auto* r : placed->getComponentsInChildren<SkinnedMeshRenderer>(true)) (void)r->worldPositions();
      world().destroy(placed);
      step();
    }
  }
  EXPECT_GT(loaded, 0) << "some changes fall where they do no harm (key values, colours)";
}

// Models a scene names, itself or through its templates, and those templates' JSON are read
// ahead on helper threads. A load then gets what it would have read in place: the same
// model or template, the same refusal and the same log lines, written where the load is.
// What is read ahead and never asked for goes with the resources.
TEST_F(ModelSceneTest, ModelsReadAheadLoadAsTheyWouldInPlace) {
  writeTemplate("Wrapped", R"({"objects": [{"name": "W", "model": "models/strip"}]})");
  writeTemplate("Broken", R"({"objects": [{"name": "X", "model": "models/parts"})");
  const std::string scene = R"({"objects": [{"name": "A", "model": "models/parts#Kit.Crate"},
      {"name": "B", "template": "Wrapped"}, {"name": "C", "model": "models/bad_index_range"},
      {"name": "D", "model": "models/no_such_model"}, {"name": "E", "model": "models/bad_deep_json"},
      {"name": "F", "template": "Broken"}]})";
  auto loadAll = [&](bool ahead) {
    Resources resources(root);
    LogCapture lines;
    if (ahead) resources.readAhead(scene);
    std::string got;
    for (const char* name : {"models/strip", "models/bad_index_range", "models/parts", "models/no_such_model"}) {
      got += std::string(name) + ":";
      if (auto m = resources.load<Model>(name))
        for (const auto& node : m->nodes)
          got += " " + node.path + (node.mesh >= 0 ? "#" + std::to_string(m->meshes[static_cast<size_t>(node.mesh)].size()) : "");
      else
        got += " refused";
      got += "\n";
    }
    for (const char* name : {"Broken", "Wrapped"})
      if (auto t = resources.templateByName(name)) got += t->name + ": " + t->doc.dump() + "\n";
    return got + lines.dump();
  };
  const std::string inPlace = loadAll(false);
  EXPECT_NE(inPlace.find("index 7 names a vertex it does not have"), std::string::npos) << inPlace;
  EXPECT_NE(inPlace.find("Wrapped: "), std::string::npos) << inPlace;
  EXPECT_NE(inPlace.find("E scene \""), std::string::npos) << "the broken template's parse error\n" << inPlace;
  EXPECT_EQ(loadAll(true), inPlace);
  // The whole scene through the engine: built as before, the bad model refused.
  EXPECT_FALSE(tryScene(scene));
  EXPECT_TRUE(log->hasError("object \"C\": model \"models/bad_index_range\" cannot be loaded")) << log->dump();
  EXPECT_TRUE(world().roots().empty());
}

// The committed fixtures are what the generator makes, so that the tests' account of what
// each file holds stays true.
TEST_F(ModelSceneTest, FixturesAreWhatTheGeneratorMakes) {
  if (std::system("command -v python3 > /dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not available";
  const auto repo = std::filesystem::path(TS_SOURCE_DATA_DIR).parent_path();
  const auto out = tmp / "made";
  const std::string cmd = "python3 \"" + (repo / "tools" / "art" / "fixtures" / "make_model_fixtures.py").string() +
                          "\" \"" + out.string() + "\" > \"" + (tmp / "made.log").string() + "\" 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << readFile(tmp / "made.log").value_or("");
  int files = 0;
  for (const auto& f : std::filesystem::directory_iterator(test::testDataDir() / "models")) {
    SCOPED_TRACE(f.path().filename().string());
    ++files;
    auto made = readFile(out / f.path().filename());
    ASSERT_TRUE(made) << "the generator no longer makes it";
    EXPECT_TRUE(*made == readFile(f.path()).value_or("")) << "run tools/art/fixtures/make_model_fixtures.py and commit";
  }
  EXPECT_EQ(files, static_cast<int>(std::distance(std::filesystem::directory_iterator(out), {})));
}

}  // namespace
}  // namespace ts
