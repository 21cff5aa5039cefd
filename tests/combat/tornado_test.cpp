// The tornado power in the real loop, with real physics and triggers: the reach and who is
// let go, the pull by mass, the orbit and the rise with its cap, the two ways out (six
// seconds after touching the volume, or 50 m up), the roster's transform button while the
// whirlwind holds something, the flying look, a caught enemy's parts, steering, and the
// thrown tornado against enemies and props.

#include "combat/tornado.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "combat/player_controller.h"
#include "heroes/roster.h"
#include "platform/audio/audio.h"
#include "platform/render/components.h"
#include "platform/render/effects.h"
#include "platform/render/material.h"
#include "platform/ui/controls.h"
#include "tests/combat/enemy_fixture.h"

namespace ts::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct CrateOptions {
  std::string name = "Crate";
  Vec3 position{0.0f};
  float mass = 0.0f;  // 0: no body of its own
  int layer = 9;
  bool fly = true;    // carries a TornadoFlyActivator
  Json fly_fields = Json::object();
};

// A loose object: a small sphere on `layer`, with its own gravity-free body when `mass` is set.
Json crateJson(const CrateOptions& o) {
  Json comps = Json::array({Json{{"type", "SphereShape"}, {"fields", {{"radius", 0.25}}}}});
  if (o.mass > 0)
    comps.push_back(Json{{"type", "PhysicsBody"}, {"fields", {{"mass", o.mass}, {"useGravity", false}}}});
  if (o.fly) comps.push_back(Json{{"type", "TornadoFlyActivator"}, {"fields", o.fly_fields}});
  return Json{{"name", o.name},
              {"layer", o.layer},
              {"position", {o.position.x, o.position.y, o.position.z}},
              {"components", comps}};
}

// The whirlwind at the origin: a trigger sphere of `volume` m around `centre` and a Tornado
// pulling layer 9.
Json tornadoJson(Json fields = Json::object(), float volume = 1.0f, Vec3 centre = Vec3(0.0f)) {
  Json f = {{"LayersToPull", {9}}};
  for (auto& [k, v] : fields.items()) f[k] = v;
  return Json{{"name", "Tornado"},
              {"components",
               Json::array({Json{{"type", "SphereShape"},
                                 {"fields", {{"radius", volume}, {"isTrigger", true}, {"center", {centre.x, centre.y, centre.z}}}}},
                            Json{{"type", "Tornado"}, {"fields", f}}})}};
}

class TornadoTest : public EnemyTest {
 protected:
  void SetUp() override {
    registerAudioComponents();
    EnemyTest::SetUp();
    installAudio(engine(), true);
  }
  bool load(const Json& objects) { return loadSceneText(Json{{"objects", objects}}.dump()); }
  Tornado& tornado() { return *obj("Tornado")->getComponent<Tornado>(); }
  bool held(const std::string& name) { return tornado().isHeld(obj(name)); }
  // The pulled-map entry of that object: -1 none, 0 false, 1 true.
  int pulled(const std::string& name) {
    const bool* e = tornado().pulledEntry(obj(name));
    return e ? static_cast<int>(*e) : -1;
  }
  // Degrees that `p` lies around the vertical axis through the origin.
  static float yawAround(Vec3 p) { return glm::degrees(std::atan2(p.x, p.z)); }
};

TEST_F(TornadoTest, HeldObjectsAreLetGoBeyondTheReachFromTheVolumesCentre) {
  // The volume sits 5 m above the tornado's origin; the reach is measured from its centre,
  // the catching from the origin, so objects 20 m from the centre, above it or level with it,
  // are out of the catch but on the edge of the reach.
  Json objects = Json::array({tornadoJson({}, 1.0f, Vec3(0, 5, 0))});
  float x = 0;
  for (const char* n : {"Exact", "Hair", "FarA", "FarB", "Near"})
    objects.push_back(crateJson({.name = n, .position = {x++, 0, 10}, .mass = 1}));  // apart: no shoves
  ASSERT_TRUE(load(objects));
  step(1, kFrame);
  for (const char* n : {"Exact", "Hair", "FarA", "FarB", "Near"}) {
    EXPECT_TRUE(held(n)) << n;
    EXPECT_TRUE(log->hasInfo(std::string(n) + " (SphereShape) is Added")) << log->dump();
  }
  ASSERT_EQ(tornado().thisCollider->bounds().center, Vec3(0, 5, 0));
  obj("Exact")->setPosition({0, 25, 0});
  obj("Hair")->setPosition({0, 5, std::nextafter(20.0f, 30.0f)});
  obj("FarA")->setPosition({0, 40, 0});
  obj("FarB")->setPosition({0, 41, 0});  // next to FarA in the hold list: both go in one frame
  step(1, kFrame);
  EXPECT_TRUE(held("Exact")) << "exactly the reach away stays held";
  EXPECT_FALSE(held("Hair"));
  EXPECT_FALSE(held("FarA"));
  EXPECT_FALSE(held("FarB"));
  EXPECT_TRUE(held("Near"));
  for (const char* n : {"Hair", "FarA", "FarB"}) EXPECT_EQ(pulled(n), 0) << n << ": its entry stays";
  EXPECT_EQ(tornado().objectsToPullIn.size(), 2u);
}

TEST_F(TornadoTest, HeldObjectsArePulledInByTheirMassAndNeverPastTheTornado) {
  struct Case {
    float mass;       // 0: the tornado gives it a body of 1 kg without gravity
    float perFrame;   // metres toward the tornado per frame at 60 fps
  } cases[] = {{2, 0.2f / 60}, {0, 0.1f / 60}, {10, 1.0f / 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mass);
    ASSERT_TRUE(load(Json::array({tornadoJson(), crateJson({.position = {0, 0, 10}, .mass = c.mass})})));
    for (int f = 1; f <= 30; ++f) {
      step(1, kFrame);
      EXPECT_NEAR(obj("Crate")->position().z, 10.0f - c.perFrame * f, 1e-4f) << "frame " << f;
    }
    PhysicsBody* body = obj("Crate")->getComponent<PhysicsBody>();
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->useGravity());
    EXPECT_FLOAT_EQ(obj("Crate")->position().y, 0.0f) << "nothing else moves it";
  }
  // A fast pull stops at the tornado, not beyond it.
  ASSERT_TRUE(load(Json::array({tornadoJson({{"pullInSpeed", 1000}}, 0.01f), crateJson({.position = {0, 0, 2}, .mass = 1})})));
  step(1, kFrame);
  EXPECT_EQ(obj("Crate")->position(), Vec3(0.0f));
}

TEST_F(TornadoTest, PulledObjectsOrbitAndRiseByTheirMassUpToAMetreAFrame) {
  struct Case {
    float mass;
    float degrees;  // orbit per frame at 60 fps
    float rise;     // metres per frame
  } cases[] = {{1, 200.0f / 60, 10.0f / 60}, {10, 2000.0f / 60, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mass);
    // Already inside the volume: caught once the tornado starts pulling its layer.
    ASSERT_TRUE(load(Json::array({tornadoJson({{"LayersToPull", Json::array()}}, 3.0f),
                                  crateJson({.position = {0, 0, 1}, .mass = c.mass})})));
    step(3, kFrame);
    tornado().LayersToPull = LayerMask::of(9);
    for (int i = 0; i < 10 && pulled("Crate") != 1; ++i) step(1, kFrame);
    ASSERT_EQ(pulled("Crate"), 1);
    step(1, kFrame);  // the activator's first spin
    GameObject* crate = obj("Crate");
    const Vec3 before = crate->position();
    const float orbit = glm::length(Vec3(before.x, 0, before.z));
    const float yawBefore = crate->eulerAngles().y;
    step(1, kFrame);
    const Vec3 after = crate->position();
    float turned = yawAround(after) - yawAround(before);
    if (turned < -180) turned += 360;
    EXPECT_NEAR(turned, c.degrees, 1e-2f);
    float spun = crate->eulerAngles().y - yawBefore;
    if (spun < -180) spun += 360;
    EXPECT_NEAR(spun, c.degrees, 1e-2f) << "it faces round as it goes";
    EXPECT_NEAR(after.y - before.y, c.rise, 1e-4f);
    EXPECT_NEAR(glm::length(Vec3(after.x, 0, after.z)), orbit, 1e-4f) << "the orbit keeps its radius";
    EXPECT_TRUE(crate->getComponent<TornadoFlyActivator>()->activated);
  }
}

TEST_F(TornadoTest, AnObjectThatTouchesTheVolumeIsRemovedSixSecondsLater) {
  ASSERT_TRUE(load(Json::array({tornadoJson({{"pullInSpeed", 10}}),
                                crateJson({.position = {0, 0, 3}, .mass = 1, .fly_fields = {{"movingUpSpeed", 0}}})})));
  int touched = -1;
  for (int f = 0; f < 60 && touched < 0; ++f) {
    step(1, kFrame);
    if (pulled("Crate") == 1) touched = f;
  }
  ASSERT_GE(touched, 0) << "the pull brings it to the volume";
  step(static_cast<int>(6.0f / kFrame) - 2, kFrame);
  ASSERT_NE(obj("Crate"), nullptr) << "still spinning just before six seconds";
  EXPECT_TRUE(held("Crate"));
  step(4, kFrame);
  EXPECT_EQ(obj("Crate"), nullptr);
  EXPECT_TRUE(tornado().objectsToPullIn.empty());
  EXPECT_TRUE(tornado().objectsPulled.empty()) << "the routine forgets it";
}

TEST_F(TornadoTest, AnObjectCaughtInsideTheVolumeSpinsUntilItIsFiftyMetresUp) {
  // Inside from the start, so it never enters: the stay step marks it and no removal starts.
  ASSERT_TRUE(load(Json::array({tornadoJson({{"LayersToPull", Json::array()}}, 2.0f),
                                crateJson({.position = {0, 0, 1}, .mass = 1, .fly_fields = {{"movingUpSpeed", 1}}})})));
  step(3, kFrame);
  tornado().LayersToPull = LayerMask::of(9);
  step(static_cast<int>(8.0f / kFrame), kFrame);
  GameObject* crate = obj("Crate");
  ASSERT_NE(crate, nullptr) << "no six-second removal for an object that never entered";
  EXPECT_EQ(pulled("Crate"), 1);
  EXPECT_NEAR(crate->position().y, 8.0f, 0.05f) << "1 m/s for a 1 kg crate";
  EXPECT_GT(crate->position().y, 2.0f) << "above the volume now: a pulled object keeps spinning outside it";
  crate->setPosition(crate->position() + Vec3(0, 49.99f - crate->position().y, 0));
  step(1, kFrame);
  ASSERT_NE(obj("Crate"), nullptr) << "below 50 m when its frame began";
  EXPECT_GE(crate->position().y, 50.0f);
  step(1, kFrame);
  EXPECT_EQ(obj("Crate"), nullptr) << "50 m up it is gone";
  EXPECT_TRUE(tornado().objectsToPullIn.empty());
}

TEST_F(TornadoTest, TheTransformButtonIsOffInEveryFrameTheTornadoHoldsSomething) {
  // The roster comes first in the scene, so its frame step runs before the tornado's.
  Json objects = Json::parse(R"([
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Transform", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]}]},
    {"name": "Roster", "components": [{"type": "Manager", "fields": {"TransformButton": "Canvas/Transform"}}]}
  ])");
  objects.push_back(tornadoJson({}, 0.5f));
  objects.push_back(crateJson({.position = {0, 0, 25}, .mass = 1}));
  ASSERT_TRUE(load(objects));
  Button* button = obj("Canvas/Transform")->getComponent<Button>();
  auto check = [&](int frames, const char* phase) {
    for (int f = 0; f < frames; ++f) {
      step(1, kFrame);
      const bool holding = !tornado().objectsToPullIn.empty();
      ASSERT_EQ(Manager::Instance()->pullingObjects, holding) << phase << " frame " << f;
      ASSERT_EQ(button->isInteractable(), !holding) << phase << " frame " << f;
    }
  };
  check(5, "out of reach");
  EXPECT_TRUE(button->isInteractable());
  obj("Crate")->setPosition({0, 0, 19.9f});
  check(5, "caught");
  EXPECT_FALSE(button->isInteractable());
  EXPECT_FALSE(button->click()) << "no change of form while the tornado pulls";
  obj("Crate")->setPosition({0, 0, 30});
  check(5, "let go");
  EXPECT_TRUE(button->isInteractable());
  // Caught again, then the tornado goes: the button comes back.
  obj("Crate")->setPosition({0, 0, 10});
  check(2, "caught again");
  ASSERT_FALSE(button->isInteractable());
  world().destroy(obj("Tornado"));
  step(2, kFrame);
  EXPECT_FALSE(Manager::Instance()->pullingObjects);
  EXPECT_TRUE(button->isInteractable()) << "a removed tornado holds nothing";
}

TEST_F(TornadoTest, ActivateSwapsTheLookForTheFlyingModelOnce) {
  ASSERT_TRUE(load(Json::parse(R"([
    {"name": "Bot", "components": [{"type": "TornadoFlyActivator", "fields": {"flyingObj": "Bot/Flying"}}], "children": [
      {"name": "Body", "components": [{"type": "SkinnedMeshRenderer", "fields": {"primitive": "Box", "materials": [{"color": [0.8, 0.2, 0.1, 1]}]}}]},
      {"name": "Arm", "components": [{"type": "SkinnedMeshRenderer", "fields": {"primitive": "Box", "materials": [{"color": [0.1, 0.8, 0.1, 1]}]}}]},
      {"name": "Flying", "active": false, "components": [{"type": "MeshFilter", "fields": {"primitive": "Sphere"}},
        {"type": "MeshRenderer", "fields": {"materials": [{"color": [1, 1, 1, 1]}]}}]}]}
  ])")));
  step(1, kFrame);
  auto* body = obj("Bot/Body")->getComponent<SkinnedMeshRenderer>();
  auto* arm = obj("Bot/Arm")->getComponent<SkinnedMeshRenderer>();
  GameObject* flyingObj = obj("Bot")->findChild("Flying");
  auto* flying = flyingObj->getComponentInChildren<MeshRenderer>(true);
  const std::shared_ptr<Material> bodyPaint = body->sharedMaterial();
  auto* fly = obj("Bot")->getComponent<TornadoFlyActivator>();
  fly->Activate();
  EXPECT_TRUE(fly->activated);
  EXPECT_FALSE(body->enabled());
  EXPECT_FALSE(arm->enabled());
  EXPECT_TRUE(flyingObj->activeSelf());
  ASSERT_NE(flying->sharedMaterial(), nullptr);
  EXPECT_NE(flying->sharedMaterial(), bodyPaint) << "a copy of the body's paint, not the shared one";
  EXPECT_EQ(flying->sharedMaterial()->color, bodyPaint->color);
  // The second call finds the look swapped and leaves everything as it is now.
  body->setEnabled(true);
  flyingObj->setActive(false);
  fly->Activate();
  EXPECT_TRUE(body->enabled());
  EXPECT_FALSE(flyingObj->activeSelf());
}

TEST_F(TornadoTest, ACaughtEnemyStopsWalkingLookingAndThinking) {
  Json tornado = tornadoJson({}, 0.5f);
  tornado["position"] = {0, 0, 14};
  loadStreet({0, 0, 40}, Json::array({enemyJson({.position = {0, 0, 0}}), tornado}));
  step(1, kFrame);
  BaseBehaviour* ai = enemy();
  ASSERT_NE(ai, nullptr);
  EXPECT_TRUE(held("Enemy"));
  EXPECT_TRUE(log->hasInfo("Enemy (CapsuleShape) is Added")) << log->dump();
  GameObject* e = obj("Enemy");
  EXPECT_FALSE(e->getComponent<Animator>()->enabled());
  EXPECT_FALSE(e->getComponent<NavAgent>()->enabled());
  EXPECT_FALSE(e->getComponent<CircuitFollower>()->enabled());
  EXPECT_FALSE(e->getComponent<FieldOfView>()->enabled());
  EXPECT_FALSE(ai->enabled());
  EXPECT_FALSE(ai->isInvoking());
  const State state = ai->AttackState;
  const int rampages = log->count(LogLevel::Info, "Rampage");
  play(3.0f);
  EXPECT_EQ(ai->AttackState, state) << "its state routine no longer ticks";
  EXPECT_EQ(log->count(LogLevel::Info, "Rampage"), rampages);
  EXPECT_TRUE(e->getComponent<PhysicsBody>()->isKinematic()) << "it keeps its own body";
}

TEST_F(TornadoTest, TheMovementAxesSteerTheTornadoInItsOwnAxes) {
  Json tornado = tornadoJson({{"LayersToPull", Json::array()}});
  tornado["rotation"] = {0, 90, 0};  // facing +x: its right is -z
  tornado["components"].push_back(Json{{"type", "TornadoControl"}, {"fields", {{"movementSpeed", 3}}}});
  ASSERT_TRUE(load(Json::array({tornado})));
  step(1, kFrame);
  input->setVirtualAxis("Vertical", 1.0f);
  input->setVirtualAxis("Horizontal", 0.5f);
  step(1, kFrame);  // the axes land at the start of this frame
  const Vec3 p = obj("Tornado")->position();
  EXPECT_NEAR(p.x, 3.0f * kFrame, 1e-5f);
  EXPECT_NEAR(p.z, -1.5f * kFrame, 1e-5f);
  EXPECT_NEAR(p.y, 0.0f, 1e-6f);
}

// The thrown whirlwind: a gravity-free body with a trigger, sent along +z.
Json thrownJson() {
  return Json::parse(R"({"name": "Thrown", "components": [
    {"type": "PhysicsBody", "fields": {"mass": 10, "useGravity": false}},
    {"type": "SphereShape", "fields": {"radius": 0.6, "isTrigger": true}},
    {"type": "AudioSource", "fields": {"playOnStart": false}},
    {"type": "ThrowableTornado"}]})");
}

TEST_F(TornadoTest, AThrownTornadoGrowsDamagesEnemiesAndKnocksPropsAway) {
  Json objects = Json::array({thrownJson()});
  // A prop on the enemies' layer takes both; a plain enemy only the damage; a prop without a
  // mesh collider neither flies nor goes.
  objects.push_back(Json::parse(R"({"name": "Barrel", "tag": "Props", "layer": 9, "position": [0, 0, 4], "components": [
    {"type": "MeshFilter", "fields": {"primitive": "Box"}}, {"type": "MeshRenderer"}, {"type": "MeshShape"},
    {"type": "HeroesTestDamageLog"}]})"));
  objects.push_back(Json::parse(R"({"name": "Grunt", "layer": 9, "position": [0, 0, 8], "components": [
    {"type": "PhysicsBody", "fields": {"isKinematic": true}}, {"type": "CapsuleShape"}, {"type": "HeroesTestDamageLog"}]})"));
  objects.push_back(Json::parse(R"({"name": "Bench", "tag": "Props", "position": [0, 0, 12], "components": [
    {"type": "BoxShape"}, {"type": "HeroesTestDamageLog"}]})"));
  ASSERT_TRUE(load(objects));
  step(1, kFrame);
  GameObject* thrown = obj("Thrown");
  EXPECT_NEAR(thrown->localScale().x, 0.2f, 0.01f) << "it starts small";
  thrown->getComponent<PhysicsBody>()->addForce({0, 0, 100}, ForceMode::Impulse);  // 10 m/s
  play(0.6f);
  EXPECT_NEAR(thrown->localScale().x, 0.2f + 0.8f * 0.6f, 0.05f) << "it grows over a second";
  ASSERT_EQ(obj("Barrel")->getComponent<DamageLog>()->amounts, std::vector<float>{50.0f});
  PhysicsBody* barrel = obj("Barrel")->getComponent<PhysicsBody>();
  ASSERT_NE(barrel, nullptr) << "the prop gets a body";
  EXPECT_TRUE(obj("Barrel")->getComponent<MeshShape>()->convex());
  EXPECT_GT(barrel->velocity().z, 5.0f) << "knocked along the tornado's forward (10 N·s on 1 kg)";
  play(1.0f);
  EXPECT_NEAR(thrown->localScale().x, 1.0f, 1e-4f);
  EXPECT_EQ(obj("Grunt")->getComponent<DamageLog>()->amounts, std::vector<float>{50.0f});
  EXPECT_TRUE(obj("Bench")->getComponent<DamageLog>()->amounts.empty()) << "not on layer 9";
  EXPECT_EQ(obj("Bench")->getComponent<PhysicsBody>(), nullptr) << "no mesh collider: not knocked";
  play(5.0f);
  EXPECT_EQ(obj("Barrel"), nullptr) << "the prop goes six seconds after the knock";
  EXPECT_NE(obj("Bench"), nullptr);
  EXPECT_NE(obj("Grunt"), nullptr);
}

// The committed templates (tools/scenes/make_tornado.py), as a level uses them.
class TornadoTemplateTest : public TornadoTest {
 protected:
  // The pictures and sounds the templates name; a template naming a missing one is refused.
  std::string missingArt() {
    std::string missing;
    for (const char* f : {"fx/tornado_swirl.png", "fx/tornado_dust.png", "sfx/tornado_loop.wav", "sfx/tornado_throw.wav"})
      if (!std::filesystem::exists(engine().resources().resourcesDir() / f)) missing += std::string(" ") + f;
    return missing;
  }
};

TEST_F(TornadoTemplateTest, TheSteeredTornadoCatchesEnemiesAndPropsUnderAColumnThatRises) {
  if (const std::string m = missingArt(); !m.empty()) GTEST_SKIP() << "the templates' art is not there yet:" << m;
  Json objects = Json::parse(R"([{"template": "Tornado", "position": [0, 0, 0]}])");
  objects.push_back(crateJson({.name = "Enemy", .position = {0, 1, 12}, .layer = 9}));
  objects.push_back(crateJson({.name = "Prop", .position = {6, 1, 0}, .layer = 8}));
  objects.push_back(crateJson({.name = "Wall", .position = {-6, 1, 0}, .layer = 0}));
  ASSERT_TRUE(load(objects));
  step(90, kFrame);
  EXPECT_EQ(log->count(LogLevel::Error), 0) << log->dump();
  EXPECT_TRUE(held("Enemy"));
  EXPECT_TRUE(held("Prop"));
  EXPECT_FALSE(held("Wall")) << "the world's layer is not pulled";
  for (const char* layer : {"Tornado/Core", "Tornado/Veil"}) {
    const auto& ps = obj(layer)->getComponent<ParticleEffect>()->particles();
    ASSERT_FALSE(ps.empty()) << layer;
    float top = 0;
    for (const Particle& p : ps) top = std::max(top, p.position.y);
    EXPECT_GT(top, 4.0f) << layer << ": the column climbs";
  }
}

TEST_F(TornadoTemplateTest, AHeroThrowsTheSmallTornadoAlongItsForward) {
  if (const std::string m = missingArt(); !m.empty()) GTEST_SKIP() << "the templates' art is not there yet:" << m;
  ASSERT_TRUE(load(Json::parse(R"([
    {"name": "Hero", "layer": 10, "rotation": [0, 90, 0], "components": [
      {"type": "PlayerController", "fields": {"throwableTornado": "ThrowableTornado", "spawnPoint": "Hero/Hand"}}],
     "children": [{"name": "Hand", "position": [0, 1, 1]}]},
    {"name": "Grunt", "layer": 9, "position": [10, 0, 0], "components": [
      {"type": "PhysicsBody", "fields": {"isKinematic": true}}, {"type": "CapsuleShape", "fields": {"center": [0, 1, 0]}},
      {"type": "HeroesTestDamageLog"}]}
  ])")));
  step(1, kFrame);
  ASSERT_TRUE(obj("Hero")->getComponent<PlayerController>()->callOperation("ThrowTornado"));
  GameObject* thrown = obj("ThrowableTornado");
  ASSERT_NE(thrown, nullptr);
  const Vec3 start = thrown->position();
  play(0.5f);
  const Vec3 moved = thrown->position() - start;
  EXPECT_NEAR(moved.x, 5.0f, 0.5f) << "100 N·s on 10 kg, along the hero's forward";
  EXPECT_NEAR(moved.y, 0.0f, 0.01f) << "no gravity on it";
  play(1.0f);
  EXPECT_EQ(obj("Grunt")->getComponent<DamageLog>()->amounts, std::vector<float>{50.0f});
  play(4.0f);
  EXPECT_EQ(obj("ThrowableTornado"), nullptr) << "gone five seconds after the throw";
  EXPECT_EQ(log->count(LogLevel::Error), 0) << log->dump();
}

}  // namespace
}  // namespace ts::test
