// The shooting enemies through the real loop: the aiming error, pooled bullets flying under
// real physics into walls, the player and nothing, the shots of the attack clips' events
// and of the fallback hook, and a shooter that loses the body it aimed at.

#include <algorithm>

#include "platform/anim/animator.h"
#include "platform/physics/physics.h"
#include "tests/combat/shooter_fixture.h"

namespace ts::test {
namespace {

// A rifleman (the game's template, on the JSON-clip graph) at `at`, facing +z.
Json rifle(const std::string& name, Vec3 at, Json fields = Json::object()) {
  return Json{{"template", "EnemyRifle"},
              {"name", name},
              {"position", {at.x, at.y, at.z}},
              {"components", Json::array({Json{{"type", "Animator"}, {"fields", {{"controller", "anim/enemy_shooter/shooter"}}}},
                                          Json{{"type", "CircuitFollower"}, {"fields", {{"circuit", "Patrol"}}}},
                                          Json{{"type", "ShootingBehaviour"}, {"fields", fields}}})}};
}

// Ticks far apart and a blind view: only the calls of the test move the shooter.
Json still() { return Json{{"UpdateDelay", 1000.0}, {"DetectionRange", 0.01}}; }

TEST_F(ShooterTest, AimingErrorIsUpAndRightOnlyAndNeverInDepth) {
  loadShooterStreet({0, 0, 60}, Json::array({rifle("Rifle", {0, 0, 0}, still())}));
  ShootingBehaviour* s = shooter("Rifle");
  ASSERT_TRUE(s);
  struct Case {
    float accuracy, range, spread;
  } cases[] = {{1.0f, 10.0f, 0.0f}, {0.5f, 10.0f, 5.0f}, {0.0f, 4.0f, 4.0f}, {1.5f, 10.0f, 0.0f}};
  const Vec3 p{3.0f, 1.5f, -7.0f};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "accuracy " << c.accuracy << ", range " << c.range);
    s->accuracy = c.accuracy;
    s->AccuracyRange = c.range;
    Vec3 lo(1e9f), hi(-1e9f);
    for (int i = 0; i < 400; ++i) {
      Vec3 q = s->FindTargetPositionUsingAccuracy(p);
      lo = glm::min(lo, q);
      hi = glm::max(hi, q);
      ASSERT_EQ(q.z, p.z) << "never in depth";
    }
    EXPECT_GE(lo.x, p.x);
    EXPECT_GE(lo.y, p.y);
    EXPECT_LE(hi.x, p.x + c.spread);
    EXPECT_LE(hi.y, p.y + c.spread);
    // The whole range is used, on both axes.
    EXPECT_GE(hi.x - p.x, 0.95f * c.spread);
    EXPECT_GE(hi.y - p.y, 0.95f * c.spread);
    EXPECT_LE(lo.x - p.x, 0.05f * c.spread);
  }

  // Exact aim: the muzzle turns straight at the aiming point.
  s->accuracy = 1.0f;
  GameObject* aim = obj("Player/Aim");
  s->View->Target = obj("Player");
  s->View->LookAt = aim;
  s->InstantiateBullet();
  GameObject* muzzle = s->LookObject.get();
  ASSERT_TRUE(muzzle);
  EXPECT_NEAR(glm::length(glm::normalize(aim->position() - muzzle->position()) - muzzle->forward()), 0.0f, 1e-4f);
}

// Where a bullet goes back to the pool: a wall at once; the player after DestroyTime with
// the hit effect shown until then, one hit only; nothing at all after 10 s.
TEST_F(ShooterTest, BulletsGoBackToThePoolByWhatTheyHit) {
  Json wall = Json::parse(R"({"name": "Wall", "position": [-6, 1.5, 8], "components": [
    {"type": "BoxShape", "fields": {"size": [4, 3, 0.4]}}]})");
  Json sky = Json::parse(R"({"name": "Sky", "position": [0, 60, 10]})");
  Json wallMark = Json::parse(R"({"name": "WallMark", "position": [-6, 1.4, 8]})");
  loadShooterStreet({0, 0, 10}, Json::array({rifle("Rifle", {0, 0, 0}, Json{{"UpdateDelay", 1000.0},
                                                                           {"DetectionRange", 0.01},
                                                                           {"accuracy", 1.0}}),
                                             wall, sky, wallMark}));
  ShootingBehaviour* s = shooter("Rifle");
  SpawnPool* p = pool();
  ASSERT_TRUE(s && p);
  const float health0 = playerHealth();
  auto shootAt = [&](const char* path) {
    s->View->Target = obj("Player");
    s->View->LookAt = obj(path);
    const int before = p->spawnedCount();
    s->InstantiateBullet();
    EXPECT_EQ(p->spawnedCount(), before + 1);
  };
  auto spawnedBullet = [&]() -> GameObject* {
    for (GameObject* b : obj("BulletPool")->children())
      if (p->isSpawned(b)) return b;
    return nullptr;
  };

  // The wall, 10 m off: back within the step of the strike.
  shootAt("WallMark");
  GameObject* bullet = spawnedBullet();
  ASSERT_TRUE(bullet);
  EXPECT_EQ(bullet->layer(), 11);
  ASSERT_TRUE(playUntil([&] { return !p->isSpawned(bullet); }, 1.0f));
  EXPECT_LT(engine().time().time(), 1.5) << "10 m at 25 m/s, then at once";
  EXPECT_EQ(playerHealth(), health0);

  // The player: one hit of ShootDamage, the effect on until the bullet goes back 2 s later.
  shootAt("Player/Aim");
  bullet = spawnedBullet();
  ASSERT_TRUE(bullet);
  GameObject* effect = bullet->findChild("HitEffect");
  ASSERT_TRUE(effect);
  EXPECT_FALSE(effect->activeSelf());
  ASSERT_TRUE(playUntil([&] { return playerHealth() < health0; }, 1.0f));
  const double hitAt = engine().time().time();
  EXPECT_FLOAT_EQ(playerHealth(), health0 - s->ShootDamage);
  EXPECT_TRUE(effect->activeInHierarchy());
  // The player steps into the bullet while its effect shows: it struck already.
  play(0.5f);
  obj("Player")->setPosition(bullet->position() + Vec3(0.0f, -1.0f, 0.3f));
  play(1.4f);
  EXPECT_TRUE(p->isSpawned(bullet));
  EXPECT_TRUE(effect->activeInHierarchy()) << "the effect shows until the bullet goes back";
  EXPECT_FLOAT_EQ(playerHealth(), health0 - s->ShootDamage) << "a bullet strikes once";
  ASSERT_TRUE(playUntil([&] { return !p->isSpawned(bullet); }, 0.2f));
  EXPECT_NEAR(engine().time().time() - hitAt, 2.0, 0.03);

  // Nothing: straight up, back after 10 s. The reused bullet's effect is hidden again.
  const double shotAt = engine().time().time();
  shootAt("Sky");
  bullet = spawnedBullet();
  ASSERT_TRUE(bullet);
  EXPECT_FALSE(bullet->findChild("HitEffect")->activeSelf());
  play(9.9f);
  EXPECT_TRUE(p->isSpawned(bullet));
  ASSERT_TRUE(playUntil([&] { return !p->isSpawned(bullet); }, 0.2f));
  EXPECT_NEAR(engine().time().time() - shotAt, 10.0, 0.03);
  EXPECT_FLOAT_EQ(playerHealth(), health0 - s->ShootDamage);
  EXPECT_EQ(log->count(LogLevel::Error, ""), 0) << log->dump();
}

// Nothing seen: no bullet and no sound; the second muzzle shoots without a sound.
TEST_F(ShooterTest, NoAimPointNoShotAndTheSecondMuzzleIsSilent) {
  loadShooterStreet({0, 0, 60}, Json::array({rifle("Rifle", {0, 0, 0}, still())}));
  ShootingBehaviour* s = shooter("Rifle");
  AudioSource* source = s->Source.get();
  ASSERT_TRUE(source && s->Clip);
  s->InstantiateBullet();
  s->InstantiateBullet1();
  EXPECT_EQ(pool()->spawnedCount(), 0);
  EXPECT_FALSE(source->isPlaying());

  s->View->Target = obj("Player");
  s->InstantiateBullet1();
  EXPECT_EQ(pool()->spawnedCount(), 1) << "the target itself is aimed at without a LookAt";
  EXPECT_FALSE(source->isPlaying());
  s->InstantiateBullet();
  EXPECT_EQ(pool()->spawnedCount(), 2);
  EXPECT_TRUE(source->isPlaying());
}

// Through the whole loop: the shooter sees the player, attacks, its clips' events fire
// bullets that hurt; then the body it aimed at (or that body's parent) goes off: on its
// next shot it patrols again and has forgotten the target.
TEST_F(ShooterTest, ShootsWhatItSeesAndGivesUpWhenTheBodyIsSwitchedOff) {
  for (bool parentOff : {false, true}) {
    SCOPED_TRACE(parentOff ? "the body's parent switched off" : "the body switched off");
    makeEngine(EngineConfig{.dataRoot = root_});
    installPhysics(engine());
    ASSERT_TRUE(installRender(engine(), RenderOptions{}));
    installAnim(engine());
    installNav(engine());
    installAudio(engine(), true);
    Json hero = Json::parse(R"({"name": "Hero", "position": [0, 0, 8]})");
    Json street = streetJson({0, 0, 0});
    Json body = street[2];  // the player's body, with its aiming point
    street.erase(2);
    hero["children"] = Json::array({body});
    street.push_back(hero);
    street.push_back(Json{{"template", "BulletPool"}});
    street.push_back(rifle("Rifle", {0, 0, 0}, Json{{"accuracy", 1.0}, {"AttackRange", 12.0}, {"AttackDelay", 1.0}}));
    ASSERT_TRUE(loadSceneText(Json{{"objects", street}}.dump()));
    step();
    ShootingBehaviour* s = shooter("Rifle");
    GameObject* player = obj("Hero/Player");
    ASSERT_TRUE(s && player);
    const float health0 = playerHealth();
    ASSERT_TRUE(playUntil([&] { return playerHealth() <= health0 - 2 * s->ShootDamage; }, 8.0f)) << log->dump();
    EXPECT_EQ(s->AttackState, State::Attack);
    EXPECT_EQ(s->View->Target.get(), player);

    (parentOff ? obj("Hero") : player)->setActive(false);
    ASSERT_TRUE(playUntil([&] { return s->AttackState == State::Patrol; }, 4.0f));
    EXPECT_FALSE(s->View->Target);
    EXPECT_FALSE(s->View->LookAt);
    EXPECT_TRUE(s->View->enabled());
    EXPECT_TRUE(s->Tracker->enabled());
    const float health1 = playerHealth();
    play(3.0f);
    EXPECT_EQ(s->AttackState, State::Patrol) << "the switched-off body is not seen again";
    EXPECT_EQ(playerHealth(), health1);
  }
}

// The attack states' fallback: shots at their times while the clip has no events, and
// none of its own once the clip's events fire them.
TEST_F(ShooterTest, FallbackShotsFireOnlyForClipsWithoutEvents) {
  Json silent = {{"name", "Shoot"}, {"duration", 1.0}, {"loop", false}, {"joints", Json::object()}};
  Json loud = silent;
  loud["events"] = Json::parse(R"([{"time": 0.3, "op": "InstantiateBullet"}])");
  writeResource("anim/test_shooter/silent", silent);
  writeResource("anim/test_shooter/loud", loud);
  for (const char* clip : {"silent", "loud"}) {
    Json graph = Json::parse(R"({"layers": [{"name": "Base", "default": "Attack1", "states": [
      {"name": "Attack1", "hooks": [{"type": "FallbackShots", "fields": {"slot": "Shoot", "shots": [
        {"time": 0.2, "op": "InstantiateBullet"}, {"time": 0.5, "op": "InstantiateBullet1"}, {"time": 1.0, "op": "InstantiateBullet"}]}}]}]}]})");
    graph["layers"][0]["states"][0]["clip"] = std::string("anim/test_shooter/") + clip;
    writeResource(std::string("anim/test_shooter/graph_") + clip, graph);
  }
  loadShooterStreet({0, 0, 60}, Json::parse(R"([
    {"name": "Silent", "components": [{"type": "Animator", "fields": {"controller": "anim/test_shooter/graph_silent"}},
                                      {"type": "ShooterTestShotCounter"}]},
    {"name": "Loud", "components": [{"type": "Animator", "fields": {"controller": "anim/test_shooter/graph_loud"}},
                                    {"type": "ShooterTestShotCounter"}]}])"));
  auto* silentShots = obj("Silent")->getComponent<ShotCounter>();
  auto* loudShots = obj("Loud")->getComponent<ShotCounter>();
  play(0.4f);
  EXPECT_EQ(silentShots->first, 1);
  EXPECT_EQ(silentShots->second, 0);
  play(0.4f);
  EXPECT_EQ(silentShots->second, 1);
  play(1.0f);
  EXPECT_EQ(silentShots->first, 2) << "the shot at the clip's very end comes too";
  EXPECT_EQ(silentShots->second, 1) << "a one-shot state holding its end fires nothing more";
  EXPECT_EQ(loudShots->first, 1) << "the clip's own event only";
  EXPECT_EQ(loudShots->second, 0);

  // Re-entering the state starts its shots again.
  obj("Silent")->getComponent<Animator>()->play("Attack1", 0, 0.0f);
  play(0.6f);
  EXPECT_EQ(silentShots->first, 3);
  EXPECT_EQ(silentShots->second, 2);
}

// A particle stream of bullets: its hit effect goes where the particles strike and plays.
TEST_F(ShooterTest, BulletScriptPutsTheHitEffectWhereTheStreamStrikes) {
  setParticleRaycast([](Engine& e, Vec3 from, Vec3 to, uint32_t mask) -> std::optional<ParticleRayHit> {
    PhysicsWorld* physics = e.system<PhysicsWorld>();
    const Vec3 d = to - from;
    if (!physics || glm::length(d) <= 0.0f) return std::nullopt;
    auto hit = physics->raycast(from, glm::normalize(d), glm::length(d), LayerMask(mask), QueryTriggers::Ignore);
    if (!hit || !hit->object()) return std::nullopt;
    return ParticleRayHit{hit->point, hit->normal, hit->object()};
  });
  struct Unwire {
    ~Unwire() { setParticleRaycast(nullptr); }
  } unwire;
  loadShooterStreet({0, 0, 60}, Json::parse(R"([
    {"name": "Wall", "position": [0, 1, 5.2], "components": [{"type": "BoxShape", "fields": {"size": [6, 4, 0.4]}}]},
    {"name": "Gun", "position": [0, 1, 0], "components": [
      {"type": "ParticleEffect", "fields": {"speed": 20, "spread": 0, "emissionRate": 20, "lifetime": 2, "collide": true}},
      {"type": "BulletScript", "fields": {"hitEffect": "Spark"}}]},
    {"name": "Spark", "components": [{"type": "ParticleEffect", "fields": {"playOnAwake": false, "looping": false, "burst": 5}}]}])"));
  auto* spark = obj("Spark")->getComponent<ParticleEffect>();
  EXPECT_FALSE(spark->isPlaying());
  play(1.0f);
  EXPECT_TRUE(spark->isPlaying());
  EXPECT_NEAR(obj("Spark")->position().z, 5.0f, 0.01f) << "on the wall's face";
  EXPECT_NEAR(obj("Spark")->position().y, 1.0f, 0.01f);
}

// The game's shooter templates on their models: they load whole, their muzzles are the
// models' own, and a shot leaves the muzzle as a pooled bullet. (Until the models are in the
// data folder there is nothing to check.)
TEST_F(EnemyTest, ShooterTemplatesLoadOnTheirModels) {
  registerAudioComponents();
  for (const char* model : {"enemy_rifle", "enemy_gunner", "bullet"})
    if (!std::filesystem::exists(defaultDataRoot() / "resources" / "models" / (std::string(model) + ".glb")))
      GTEST_SKIP() << "models/" << model << " is not in the data folder yet";
  installAudio(engine(), true);
  Json objects = streetJson({0, 0, 8});
  objects.push_back(Json{{"template", "BulletPool"}});
  objects.push_back(Json{{"template", "EnemyRifle"}, {"name", "Rifle"}, {"position", {-2, 0, 0}}});
  objects.push_back(Json{{"template", "EnemyGunner"}, {"name", "Gunner"}, {"position", {2, 0, 0}}});
  ASSERT_TRUE(loadSceneText(Json{{"objects", objects}}.dump()));
  step();
  for (const char* name : {"Rifle", "Gunner"}) {
    SCOPED_TRACE(name);
    auto* s = obj(name)->getComponent<ShootingBehaviour>();
    ASSERT_TRUE(s && s->LookObject && s->LookObject1);
    EXPECT_EQ(s->LookObject->name(), "Muzzle.A");
    EXPECT_EQ(s->LookObject1->name(), "Muzzle.B");
    s->View->Target = obj("Player");
    s->InstantiateBullet();
    s->InstantiateBullet1();
  }
  EXPECT_EQ(SpawnPool::find(engine(), "VBullet")->spawnedCount(), 4);
  EXPECT_EQ(log->count(LogLevel::Error, ""), 0) << log->dump();
}

}  // namespace
}  // namespace ts::test
