// HitReaction on a small character in the real loop: a flash of its renderers and their
// exact colours after it, the shove away from the player and its stop at a wall, the
// hit-stop and whose time scale wins after it, and no reaction to nothing or on a corpse.

#include "combat/hit_reaction.h"

#include <gtest/gtest.h>

#include "platform/audio/audio.h"
#include "platform/render/components.h"
#include "platform/render/material.h"
#include "tests/combat/enemy_fixture.h"

namespace ts::test {
namespace {

struct DummyOptions {
  bool agent = true;
  bool player = true;
  bool wall = false;
  Json fields = Json::object();  // HitReaction fields
  bool behaviour = false;        // a BaseBehaviour beside it
};

class HitReactionTest : public EnemyTest {
 protected:
  void SetUp() override {
    registerAudioComponents();
    EnemyTest::SetUp();
    installAudio(engine(), true);
  }
  // The player at the origin, the character 3 m ahead of it along +z (facing the player),
  // with two coloured parts; the wall, when asked, its face 0.8 m behind the character.
  void load(const DummyOptions& o) {
    Json reaction = {{"hitSound", "sfx/enemy_hit"}};
    for (auto& [k, v] : o.fields.items()) reaction[k] = v;
    Json comps = Json::array({Json{{"type", "HitReaction"}, {"fields", reaction}},
                              Json{{"type", "AudioSource"}, {"fields", {{"playOnStart", false}}}}});
    if (o.agent) comps.push_back(Json{{"type", "NavAgent"}, {"fields", {{"radius", 0.4}}}});
    if (o.behaviour) comps.push_back(Json{{"type", "BaseBehaviour"}, {"fields", {{"Health", 50}}}});
    Json dummy = {{"name", "Dummy"}, {"layer", 9}, {"position", {0, 0, 3}}, {"rotation", {0, 180, 0}},
                  {"components", comps},
                  {"children", Json::parse(R"([
      {"name": "Torso", "position": [0, 1, 0], "components": [{"type": "MeshFilter", "fields": {"primitive": "Box"}},
        {"type": "MeshRenderer", "fields": {"materials": [{"color": [0.8, 0.2, 0.1]}]}}], "children": [
        {"name": "Head", "position": [0, 0.8, 0], "components": [{"type": "MeshFilter", "fields": {"primitive": "Box"}},
          {"type": "MeshRenderer", "fields": {"materials": [{"color": [0.1, 0.3, 0.9, 1.0]}]}}]}]}])")}};
    Json objects = Json::parse(R"([
      {"name": "Ground", "position": [0, -0.1, 0], "components": [{"type": "NavSurface", "fields": {"size": [40, 0.2, 40]}}]}
    ])");
    if (o.player) objects.push_back(Json::parse(R"({"name": "Hero", "tag": "Player", "layer": 10, "position": [0.0, 0, 0]})"));
    objects.push_back(dummy);
    if (o.wall)
      objects.push_back(Json::parse(R"({"name": "Wall", "position": [0, 1, 4.05], "components": [
        {"type": "BoxShape", "fields": {"size": [6, 2, 0.5]}}]})"));
    ASSERT_TRUE(loadSceneText(Json{{"objects", objects}}.dump()));
    step(3, 0.02f);
  }
  GameObject* dummy() { return obj("Dummy"); }
  HitReaction* reaction() { return dummy()->getComponent<HitReaction>(); }
  MeshRendererBase* part(const char* path) { return obj(path)->getComponent<MeshRendererBase>(); }
  void hit(float damage) { ASSERT_TRUE(dummy()->sendMessage("RecieveDamage", damage)); }
  float scale() { return engine().time().timeScale(); }
};

TEST_F(HitReactionTest, FlashWhitensEveryPartAndGivesTheirOwnMaterialsBack) {
  load({.fields = {{"hitStopTime", 0.2}}});  // the flash runs on real time, through a hit-stop too
  MeshRendererBase* torso = part("Dummy/Torso");
  MeshRendererBase* head = part("Dummy/Torso/Head");
  auto torsoOwn = torso->sharedMaterials();
  auto headOwn = head->sharedMaterials();
  const Color torsoColor = torsoOwn[0]->color;
  const Color headColor = headOwn[0]->color;
  const Color white = reaction()->flashColor;

  hit(10.0f);
  EXPECT_EQ(torso->sharedMaterial()->color, white);
  EXPECT_EQ(head->sharedMaterial()->color, white);
  step(2, 0.02f);
  hit(10.0f);  // a second blow mid-flash must not keep the flash as the part's own look
  step(3, 0.02f);
  EXPECT_EQ(torso->sharedMaterial()->color, white) << "still within the second flash";
  step(2, 0.02f);
  EXPECT_FALSE(reaction()->flashing());
  EXPECT_EQ(torso->sharedMaterials(), torsoOwn) << "the very materials it had";
  EXPECT_EQ(head->sharedMaterials(), headOwn);
  EXPECT_EQ(torso->sharedMaterial()->color, torsoColor);
  EXPECT_EQ(head->sharedMaterial()->color, headColor);
  EXPECT_TRUE(dummy()->getComponent<AudioSource>()->isPlaying()) << "the hit sound";
}

TEST_F(HitReactionTest, FlashOfAPartGivenOtherMaterialsMeanwhileLeavesThem) {
  load({});
  MeshRendererBase* torso = part("Dummy/Torso");
  hit(10.0f);
  auto mine = std::make_shared<Material>();
  mine->color = Color{0, 1, 0, 1};
  torso->setSharedMaterial(mine);
  step(6, 0.02f);
  EXPECT_EQ(torso->sharedMaterial(), mine);
}

TEST_F(HitReactionTest, KnockBackGoesAwayFromThePlayerAndStopsShortOfAWall) {
  struct Case {
    const char* name;
    bool agent, player, wall;
    float expectZ;  // where the character stands after the shove (it starts at 3)
  };
  // The wall's face is at z 3.8; the shove keeps the agent's radius (0.4) or the bare gap
  // from it, whichever is larger.
  const Case cases[] = {
      {"agent, open street", true, true, false, 3.6f},
      {"no agent, open street", false, true, false, 3.6f},
      {"no player: along its back", false, false, false, 3.6f},
      {"agent, wall behind", true, true, true, 3.8f - 0.4f},
      {"no agent, wall behind", false, true, true, 3.8f - HitReaction::kWallGap},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load({.agent = c.agent, .player = c.player, .wall = c.wall, .fields = {{"knockBack", 0.6}, {"hitStopTime", 0}}});
    Vec3 start = dummy()->position();
    hit(20.0f);
    step(1, 0.02f);
    float early = dummy()->position().z;
    EXPECT_GT(early, start.z) << "the shove is under way";
    step(15, 0.02f);
    Vec3 end = dummy()->position();
    EXPECT_NEAR(end.z, c.expectZ, 0.03f);
    EXPECT_NEAR(end.x, start.x, 0.01f);
    if (c.wall) {
      step(30, 0.02f);
      EXPECT_NEAR(dummy()->position().z, c.expectZ, 0.03f) << "it stays where it stopped";
    }
  }
}

TEST_F(HitReactionTest, HitStopSlowsTheGameAndGivesBackTheScaleItFound) {
  load({.fields = {{"hitStopScale", 0.05}, {"hitStopTime", 0.05}}});
  hit(10.0f);
  EXPECT_FLOAT_EQ(scale(), 0.05f);
  step(2, 0.02f);
  EXPECT_FLOAT_EQ(scale(), 0.05f) << "0.04 s of real time";
  step(1, 0.02f);
  EXPECT_FLOAT_EQ(scale(), 1.0f);

  // A game already slowed goes back to its own slowness; a second blow within the stop
  // does not take the stop's scale for the game's.
  engine().time().setTimeScale(0.5f);
  hit(10.0f);
  step(1, 0.02f);
  hit(10.0f);
  step(4, 0.02f);
  EXPECT_FLOAT_EQ(scale(), 0.5f);

  // A sword blow sets its own scale during the stop: it keeps it.
  engine().time().setTimeScale(1.0f);
  hit(10.0f);
  step(1, 0.02f);
  engine().time().setTimeScale(0.3f);
  step(5, 0.02f);
  EXPECT_FLOAT_EQ(scale(), 0.3f);

  // A character removed mid-stop does not leave the game slowed.
  engine().time().setTimeScale(1.0f);
  hit(10.0f);
  world().destroy(dummy());
  step(1, 0.02f);
  EXPECT_FLOAT_EQ(scale(), 1.0f);
}

TEST_F(HitReactionTest, NoHitStopWhenItsTimeIsZero) {
  load({.fields = {{"hitStopTime", 0}}});
  hit(10.0f);
  EXPECT_FLOAT_EQ(scale(), 1.0f);
  EXPECT_TRUE(reaction()->flashing());
}

TEST_F(HitReactionTest, NothingForABlowOfNothingOrOnACorpse) {
  for (bool corpse : {false, true}) {
    SCOPED_TRACE(corpse ? "a dead character" : "0 damage");
    load({.behaviour = true});
    const Color torsoColor = part("Dummy/Torso")->sharedMaterial()->color;
    Vec3 start = dummy()->position();
    if (corpse) dummy()->getComponent<BaseBehaviour>()->Dead();
    hit(corpse ? 20.0f : 0.0f);
    EXPECT_FALSE(reaction()->flashing());
    EXPECT_FALSE(reaction()->hitStopping());
    EXPECT_EQ(part("Dummy/Torso")->sharedMaterial()->color, torsoColor);
    EXPECT_FLOAT_EQ(scale(), 1.0f);
    EXPECT_FALSE(dummy()->getComponent<AudioSource>()->isPlaying());
    step(10, 0.02f);
    EXPECT_NEAR(glm::length(dummy()->position() - start), 0.0f, 1e-4f);
  }
}

}  // namespace
}  // namespace ts::test
