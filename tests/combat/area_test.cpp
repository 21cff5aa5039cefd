// Enemy areas through the real loop: the player walking into the trigger calls in the
// second wave (its size, spawn effects, circuit and body looks), the once-a-second checks
// and the one report per area, and the designer data it refuses.

#include <set>

#include "platform/render/components.h"
#include "platform/render/material.h"
#include "platform/render/part_batch.h"
#include "tests/combat/shooter_fixture.h"

namespace ts::test {
namespace {

struct AreaOptions {
  Json fields = Json::object();  // EnemiesArea fields on top of the defaults below
  int firstWave = 2;             // riflemen placed inside the area
};

class AreaTest : public ShooterTest {
 protected:
  void SetUp() override {
    ShooterTest::SetUp();
    // The test rifleman's look: a body part under a part batch, a visor beside it, and a
    // bent body part of its own.
    // Every rifleman shares its body material, as copies of a model share theirs.
    std::filesystem::create_directories(root_ / "resources" / "materials");
    std::ofstream(root_ / "resources" / "materials" / "test_rifleman_body.mat.json")
        << R"({"name": "Rifleman.body", "color": [0.5, 0.5, 0.5]})";
    Json t = readTemplate("EnemyRifle");
    Json& top = t["objects"][0];
    top["components"].push_back(Json{{"type", "PartBatch"}});
    for (Json& c : top["components"])
      if (c["type"] == "Animator") c["fields"]["controller"] = "anim/enemy_shooter/shooter";
    top["children"].push_back(Json::parse(R"({"name": "Torso", "position": [0, 1.2, 0], "components": [
      {"type": "MeshFilter", "fields": {"primitive": "Box"}},
      {"type": "MeshRenderer", "fields": {"materials": ["materials/test_rifleman_body"]}}]})"));
    top["children"].push_back(Json::parse(R"({"name": "Visor", "position": [0, 1.7, 0.2], "components": [
      {"type": "MeshFilter", "fields": {"primitive": "Box"}},
      {"type": "MeshRenderer", "fields": {"materials": [{"name": "Rifleman.visor", "color": [0.1, 0.8, 0.9]}]}}]})"));
    top["children"].push_back(Json::parse(R"({"name": "Legs", "position": [0, 0.5, 0], "components": [
      {"type": "SkinnedMeshRenderer", "fields": {"primitive": "Box", "materials": [
        {"name": "trim"}, "materials/test_rifleman_body"]}}]})"));
    writeTemplate("EnemyRifle", t);
    GameManager::Instance().Objectives = 5;
  }

  // The area "Zone/Area" at the origin (a 6 m trigger, a minimap marker, spawn points 3 m
  // either side) with its first wave; the player 40 m off.
  void loadArea(const AreaOptions& o = {}) {
    Json fields = {{"secondarySpawnPoints", {"Zone/Area/SpawnA", "Zone/Area/SpawnB"}},
                   {"enemyPrefabs", Json::array({Json{{"EnemyPrefab", "EnemyRifle"},
                                                      {"Textures", Json::parse(R"([{"name": "urban", "texture": "textures/checker"},
                                                                                   {"name": "night", "texture": "textures/soft_dot"}])")}}})},
                   {"circuit", "Patrol"},
                   {"Particle", "SpawnFx"}};
    for (auto& [k, v] : o.fields.items()) fields[k] = v;
    Json children = Json::parse(R"([{"name": "SpawnA", "position": [3, 0, 0]}, {"name": "SpawnB", "position": [-3, 0, 0]}])");
    for (int i = 0; i < o.firstWave; ++i)
      children.push_back(Json{{"template", "EnemyRifle"}, {"name", "First" + std::to_string(i)},
                              {"position", {0, 0, 2 + 2 * i}}, {"rotation", {0, 180, 0}}});
    Json area = {{"name", "Zone"},
                 {"children", Json::array({Json{{"name", "Area"},
                                                {"components", Json::array({Json{{"type", "SphereShape"}, {"fields", {{"isTrigger", true}, {"radius", 6.0}}}},
                                                                            Json{{"type", "MinimapMarker"}},
                                                                            Json{{"type", "EnemiesArea"}, {"fields", fields}}})},
                                                {"children", children}}})}};
    loadShooterStreet({0, 0, 40}, Json::array({area}));
    // A second shape on the player's body: both come into the trigger in the same step.
    GameObject* feet = world().createObject("Feet", obj("Player"));
    feet->setLayer(10);
    feet->addComponent<SphereShape>();
  }
  EnemiesArea* area() { return obj("Zone/Area")->getComponent<EnemiesArea>(); }
  void enter() { obj("Player")->setPosition({2, 0, -3}); }
  void killAll() {
    for (const Ref<ShootingBehaviour>& e : area()->enemiesInThisArea)
      if (ShootingBehaviour* s = e.get()) s->gameObject().sendMessage(kRecieveDamage, 10000.0f);
  }
  int objectives() { return GameManager::Instance().Objectives; }
};

TEST_F(AreaTest, TheSecondWaveComesOnceWithItsEffectsCircuitAndLooks) {
  loadArea();
  EnemiesArea* a = area();
  ASSERT_EQ(a->enemiesInThisArea.size(), 2u) << "the first wave, found at start";
  for (const Ref<ShootingBehaviour>& e : a->enemiesInThisArea)
    EXPECT_EQ(e->gameObject().parent(), obj("Zone")) << "the enemies live beside the area";
  enter();
  // Each enemy appears at a spawn point, with the area's circuit.
  size_t seen = a->enemiesInThisArea.size();
  size_t effects = 0;  // most spawn effects on at once (each lasts 2 s)
  for (int i = 0; i < 100; ++i) {
    step(1, 0.02f);
    size_t on = 0;
    for (ParticleEffect* p : world().findAll<ParticleEffect>())
      if (p->gameObject().name() == "SpawnFx") {
        ++on;
        EXPECT_NEAR(glm::length(p->gameObject().forward() - Vec3(0, 1, 0)), 0.0f, 1e-4f) << "pointing up";
      }
    effects = std::max(effects, on);
    for (; seen < a->enemiesInThisArea.size(); ++seen) {
      ShootingBehaviour* s = a->enemiesInThisArea[seen].get();
      ASSERT_TRUE(s);
      EXPECT_NEAR(std::abs(s->gameObject().position().x), 3.0f, 1e-3f);
      EXPECT_NEAR(s->gameObject().position().z, 0.0f, 1e-3f);
    }
  }
  ASSERT_EQ(log->count(LogLevel::Info, "Spawned enemies... "), 1);
  EXPECT_FALSE(obj("Zone/Area")->getComponent<SphereShape>()->enabled());
  EXPECT_FALSE(obj("Zone/Area")->getComponent<MinimapMarker>()) << "the marker is removed";
  // Walking out and in again calls nobody further.
  obj("Player")->setPosition({0, 0, 40});
  play(0.2f);
  enter();
  play(3.0f);
  EXPECT_EQ(log->count(LogLevel::Info, "Spawned enemies... "), 1);

  const size_t spawned = a->enemiesInThisArea.size() - 2;
  ASSERT_GE(spawned, 2u);
  EXPECT_TRUE(log->hasInfo("Spawned enemies... " + std::to_string(spawned)));
  EXPECT_EQ(effects, spawned) << "a spawn effect for each";
  std::set<std::string> looks;
  for (size_t i = 2; i < a->enemiesInThisArea.size(); ++i) {
    ShootingBehaviour* s = a->enemiesInThisArea[i].get();
    ASSERT_TRUE(s);
    GameObject& e = s->gameObject();
    EXPECT_EQ(e.parent(), obj("Zone"));
    EXPECT_EQ(s->Tracker->circuit.get(), obj("Patrol")->getComponent<WaypointCircuit>());
    // The body parts take the look's texture; the visor and the trim keep theirs.
    auto* torso = e.findChild("Torso")->getComponent<MeshRenderer>();
    auto* legs = e.findChild("Legs")->getComponent<SkinnedMeshRenderer>();
    auto* visor = e.findChild("Visor")->getComponent<MeshRenderer>();
    ASSERT_TRUE(torso->sharedMaterial()->mainTexture);
    EXPECT_EQ(legs->sharedMaterials()[1]->mainTexture, torso->sharedMaterial()->mainTexture);
    EXPECT_FALSE(legs->sharedMaterials()[0]->mainTexture);
    EXPECT_FALSE(visor->sharedMaterial()->mainTexture);
    looks.insert(engine().resources().pathOf(torso->sharedMaterial()->mainTexture.get()));
  }
  // The first wave keeps the template's look: the spawned ones got copies.
  auto* firstTorso = obj("Zone/First0/Torso")->getComponent<MeshRenderer>();
  EXPECT_FALSE(firstTorso->sharedMaterial()->mainTexture);
  EXPECT_FALSE(looks.empty());
}

TEST_F(AreaTest, WaveSizeIsTwoToMaxNewEnemies) {
  struct Case {
    int maxNewEnemies;
    std::set<int> allowed;
  } cases[] = {{2, {2}}, {3, {2, 3}}};
  for (const Case& c : cases) {
    std::set<int> seen;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
      SCOPED_TRACE(testing::Message() << "maxNewEnemies " << c.maxNewEnemies << ", seed " << seed);
      engine().random().setSeed(seed);
      log->clear();
      loadArea({.fields = {{"maxNewEnemies", c.maxNewEnemies}}, .firstWave = 0});
      enter();
      play(1.6f);  // three spawns, half a second apart
      const int n = static_cast<int>(area()->enemiesInThisArea.size());
      EXPECT_TRUE(c.allowed.count(n)) << n;
      EXPECT_TRUE(log->hasInfo("Spawned enemies... " + std::to_string(n)));
      EXPECT_EQ(world().findAll<ShootingBehaviour>().size(), static_cast<size_t>(n));
      seen.insert(n);
    }
    EXPECT_EQ(seen, c.allowed) << "every size comes up over the seeds";
  }
}

// The checks run once a second from one second after start, and report once.
TEST_F(AreaTest, ChecksStartASecondAfterStartAndReportOnce) {
  loadArea({.fields = {{"startChecking", true}}, .firstWave = 0});
  play(0.96f);
  EXPECT_EQ(objectives(), 5);
  play(0.06f);
  EXPECT_EQ(objectives(), 4) << "the first check, one second after start";
  EXPECT_FALSE(area()->isInvoking("CheckDead"));
  area()->CheckDead();
  play(3.0f);
  EXPECT_EQ(objectives(), 4) << "one report per area";
}

// A first wave beaten before the player comes reports nothing; the second wave must fall too.
TEST_F(AreaTest, FirstWaveBeatenEarlyReportsOnlyWithTheSecondWave) {
  loadArea();
  killAll();
  play(5.0f);  // dead, removed, checked several times
  EXPECT_FALSE(obj("Zone/First0"));
  EXPECT_EQ(objectives(), 5);

  enter();
  play(2.0f);
  ASSERT_TRUE(area()->startChecking);
  play(2.0f);
  EXPECT_EQ(objectives(), 5) << "the second wave stands";
  killAll();
  play(1.5f);
  EXPECT_EQ(objectives(), 5) << "dead counts once they are removed (DelayTime 3 s)";
  play(3.0f);
  EXPECT_EQ(objectives(), 4);
  play(3.0f);
  EXPECT_EQ(objectives(), 4);
}

// Enemies of the wave that fall and are removed before the rest of it has come do not
// finish the area.
TEST_F(AreaTest, AWaveStillComingIsNotDone) {
  loadArea({.fields = {{"maxNewEnemies", 2}, {"particleTime", 5.0}}, .firstWave = 0});
  enter();
  ASSERT_TRUE(playUntil([&] { return area()->enemiesInThisArea.size() == 1; }, 5.5f));
  killAll();
  play(4.8f);  // the first is removed after 3 s and checked twice; the second comes 5 s after it
  ASSERT_FALSE(area()->enemiesInThisArea[0]);
  EXPECT_EQ(area()->enemiesInThisArea.size(), 1u);
  EXPECT_EQ(objectives(), 5);
  ASSERT_TRUE(playUntil([&] { return area()->enemiesInThisArea.size() == 2; }, 1.0f));
  killAll();
  play(4.5f);
  EXPECT_EQ(objectives(), 4);
}

// A kind without a ShootingBehaviour leaves an empty entry, which counts as dead.
TEST_F(AreaTest, ASpawnedKindWithoutAShooterCountsAsDead) {
  loadArea({.fields = {{"enemyPrefabs", Json::parse(R"([{"EnemyPrefab": "NoShooter", "Textures": [{"name": "x"}]}])")},
                       {"maxNewEnemies", 2}},
            .firstWave = 0});
  enter();
  play(1.1f);
  ASSERT_EQ(area()->enemiesInThisArea.size(), 2u);
  EXPECT_FALSE(area()->enemiesInThisArea[0]);
  EXPECT_EQ(world().findAll<CircuitFollower>().size(), 2u) << "the copies were spawned";
  play(1.0f);
  EXPECT_EQ(objectives(), 4);
}

// The data an area cannot work with: an error line naming the object and the field, and a
// sensible way on.
TEST_F(AreaTest, BadDesignerDataIsNamed) {
  struct Case {
    const char* what;
    Json fields;
    const char* error;
    int wave;  // enemies spawned after entering
  } cases[] = {
      {"no spawn points", {{"secondarySpawnPoints", Json::array()}}, "field \"secondarySpawnPoints\" is empty", 0},
      {"no kinds", {{"enemyPrefabs", Json::array()}}, "field \"enemyPrefabs\" is empty", 0},
      {"a kind without looks", {{"enemyPrefabs", Json::parse(R"([{"EnemyPrefab": "EnemyRifle", "Textures": []}])")}, {"maxNewEnemies", 2}},
       "field \"enemyPrefabs[0].Textures\" is empty", 2},
      {"a wave bound below 2", {{"maxNewEnemies", 1}}, "field \"maxNewEnemies\" is 1, below 2", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log->clear();
    GameManager::Instance().Objectives = 5;
    loadArea({.fields = c.fields, .firstWave = 0});
    EXPECT_TRUE(log->hasError(std::string("EnemiesArea on \"Zone/Area\": ") + c.error)) << log->dump();
    play(1.5f);
    EXPECT_EQ(objectives(), 5);
    enter();
    play(2.0f);
    EXPECT_EQ(static_cast<int>(area()->enemiesInThisArea.size()), c.wave);
    // Without a second wave the area is done with its first (none here) once the hero came.
    EXPECT_EQ(objectives(), c.wave == 0 ? 4 : 5);
  }
}

// The new look shows on a body that a part batch draws: the batch merges again with the
// body's own copy.
TEST_F(AreaTest, ChangedBodyShowsThroughThePartBatch) {
  loadArea({.firstWave = 1});
  GameObject* enemy = obj("Zone/First0");
  auto* batch = enemy->getComponent<PartBatch>();
  ASSERT_TRUE(batch);
  ASSERT_TRUE(batch->refresh());
  auto texturesDrawn = [&] {
    std::set<const Texture*> t;
    for (const PartBatch::Group& g : batch->groups()) t.insert(g.material->mainTexture.get());
    return t;
  };
  EXPECT_EQ(texturesDrawn(), std::set<const Texture*>{nullptr});
  auto look = std::make_shared<Material>();
  look->mainTexture = engine().resources().load<Texture>("textures/checker");
  ASSERT_TRUE(look->mainTexture);
  EnemiesArea::ChangeMaterial(enemy->getComponentsInChildren<MeshRenderer>(), look.get());
  batch->refresh();
  EXPECT_TRUE(texturesDrawn().count(look->mainTexture.get())) << "the body is drawn with the new texture";
  EXPECT_TRUE(texturesDrawn().count(nullptr)) << "the visor keeps its look";
}

}  // namespace
}  // namespace ts::test
