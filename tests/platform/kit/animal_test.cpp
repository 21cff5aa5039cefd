// The animal walks and runs on real physics under the virtual input, stops when its
// input is off, and its attack triggers follow the damage rule.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/anim/anim.h"
#include "platform/input/input.h"
#include "platform/kit/animal.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "tests/support/test_engine.h"

namespace ts {
namespace {

// Records every "RecieveDamage" its object gets.
struct KitDamageProbe : Component {
  std::vector<float> hits;
  void RecieveDamage(float amount) { hits.push_back(amount); }
  // The trigger finds its receiver by this exact spelling, so the registered name must keep it
  // letter by letter.
  static void reflect(Reflect<KitDamageProbe>& r) { r.op("RecieveDamage", &KitDamageProbe::RecieveDamage); }
};

// An animal facing +Z with a bite trigger in front of its head.
std::string animalJson(const std::string& name, const std::string& position, bool kinematic = false) {
  // The name and position are pasted in unquoted, so the position must be JSON array text such as
  // "[0, 0.36, 0]". At that height the capsule of radius 0.35 starts 0.01 above the ground. The
  // bite's sphere sits 0.9 ahead with radius 0.3 and so covers z 0.6 to 1.2. A kinematic body
  // stays where it is placed, which keeps the bite still.
  return R"({"name": ")" + name + R"(", "position": )" + position + R"(, "components": [
      {"type": "PhysicsBody", "fields": {"mass": 40, "isKinematic": )" + (kinematic ? "true" : "false") + R"(}},
      {"type": "CapsuleShape", "fields": {"height": 1.4, "radius": 0.35, "direction": "Z"}},
      {"type": "AnimalController", "fields": {"cameraRelative": false, "attackStrength": 25}}],
    "children": [{"name": "Bite", "position": [0, 0.1, 0.9], "components": [
      {"type": "SphereShape", "fields": {"radius": 0.3, "isTrigger": true}},
      {"type": "AnimalAttackTrigger", "fields": {"damageMultiplier": 2}}]}]})";
}

// The box is 1 high and centred at y -0.5, so its top lies at y = 0 and the heights in these tests
// are heights above ground.
const char* kGround =
    R"({"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxShape", "fields": {"size": [200, 1, 200]}}]})";

class AnimalTest : public test::EngineTest {
 protected:
  // The component types have to be registered before a test loads its scene, because the JSON
  // refers to them by name.
  void SetUp() override {
    EngineTest::SetUp();
    registerPhysicsComponents();
    registerAnimComponents();
    registerAnimalComponents();
    registerComponent<KitDamageProbe>("KitDamageProbe");
    installPhysics(engine());
    installAnim(engine());
    input = &installInput(engine());
  }
  Input* input = nullptr;
};

TEST_F(AnimalTest, WalksAndRunsUnderInputAndStopsWhenItsInputIsOff) {
  ASSERT_TRUE(loadSceneText(std::string(R"({"objects": [)") + kGround + "," + animalJson("Wolf", "[0, 0.36, 0]") + "]}"));
  auto* wolf = world().find("Wolf")->getComponent<AnimalController>();
  // Lets the animal drop the last bit and settle, so the readings below start from rest.
  step(20);
  EXPECT_TRUE(wolf->isGrounded());
  EXPECT_NEAR(wolf->speed(), 0.0f, 0.05f);

  input->setVirtualAxis("Vertical", 1.0f);
  step(60);
  // The camera plays no part (cameraRelative is false), so "Vertical" drives along world +Z, and
  // the position check below looks at z.
  EXPECT_NEAR(wolf->speed(), wolf->walkSpeed, 0.05f);
  EXPECT_GT(wolf->gameObject().position().z, 1.5f);
  input->setVirtualButton("Fire2", true);
  step(60);
  EXPECT_NEAR(wolf->speed(), wolf->runSpeed, 0.05f) << "the run button runs";
  input->setVirtualButton("Fire2", false);

  // Turning: "Horizontal" alone turns it to face +X and walks it that way.
  input->setVirtualAxis("Vertical", 0.0f);
  input->setVirtualAxis("Horizontal", 1.0f);
  step(60);
  EXPECT_GT(wolf->gameObject().forward().x, 0.99f);
  EXPECT_GT(wolf->body()->velocity().x, wolf->walkSpeed - 0.1f);
  EXPECT_GT(wolf->gameObject().up().y, 0.999f) << "stays upright";

  // Jump: leaves the ground and lands again.
  input->setVirtualButton("Jump", true);
  // Standing, the body's centre is at about 0.36. Six frames after the press it must be above 0.6,
  // which only a real jump reaches.
  step(6);
  EXPECT_FALSE(wolf->isGrounded());
  EXPECT_GT(wolf->gameObject().position().y, 0.6f);
  input->setVirtualButton("Jump", false);
  step(90);
  EXPECT_TRUE(wolf->isGrounded());

  // Input off with the axis still held: it slows to a halt and stays put.
  wolf->SetInputEnabled(false);
  // "Horizontal" is still 1 here, so the halt comes from the switched-off input and not from a
  // released axis.
  step(30);
  EXPECT_NEAR(wolf->speed(), 0.0f, 0.01f);
  const Vec3 stopped = wolf->gameObject().position();
  step(60);
  // Measures the distance over 60 more frames, which catches a slow creep that the speed tolerance
  // would let through.
  EXPECT_LT(glm::distance(stopped, wolf->gameObject().position()), 0.01f);
}

// What an attack trigger sends, by what it touches and whether an animal owns it.
struct StrikeCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  bool ownedByAnimal;          // the trigger hangs below an animal
  const char* targetJson;      // the object it touches
  const char* probePath;       // where the damage probe sits ("" when none)
  // Running totals, not hits per attack. The test reads indices 0, 1 and 2, so each case must give
  // three entries.
  std::vector<size_t> hitsAfter;  // probe hits: before any attack, after one, after two
  // Checked against every recorded hit; it has no effect in a case where nothing is hit.
  float amount;
  bool errorWithoutReceiver;
};

class AnimalStrikeTest : public AnimalTest, public ::testing::WithParamInterface<StrikeCase> {};

TEST_P(AnimalStrikeTest, SendsTheDamageOncePerAttackNeverToTheAnimalsSide) {
  const StrikeCase& c = GetParam();
  // Both strikers put the trigger at the same world position: 0.36 + 0.1 = 0.46 up and 0.9 ahead.
  // The cases therefore differ only in whether an AnimalController sits above the trigger.
  std::string striker = c.ownedByAnimal
      ? animalJson("Wolf", "[0, 0.36, 0]", true)
      : R"({"name": "Wolf", "position": [0, 0.46, 0.9], "components": [
          {"type": "PhysicsBody", "fields": {"isKinematic": true}},
          {"type": "SphereShape", "fields": {"radius": 0.3, "isTrigger": true}},
          {"type": "AnimalAttackTrigger", "fields": {"damageMultiplier": 2}}]})";
  ASSERT_TRUE(loadSceneText(std::string(R"({"objects": [)") + kGround + "," + striker + "," + c.targetJson + "]}"));
  // Null when the trigger stands alone, as that "Wolf" has no AnimalController. The loop then just
  // lets time pass, and the count must not grow.
  auto* wolf = world().find("Wolf")->getComponent<AnimalController>();
  KitDamageProbe* probe = *c.probePath ? world().find(c.probePath)->getComponent<KitDamageProbe>() : nullptr;
  auto hits = [&] { return probe ? probe->hits.size() : size_t{0}; };

  step(10);
  // A trigger below an animal does nothing by touch alone, while a loose one has already struck on
  // contact.
  EXPECT_EQ(hits(), c.hitsAfter[0]) << "before any attack";
  for (size_t attack = 1; attack <= 2; ++attack) {
    if (wolf) wolf->Attack();
    step(60);  // longer than one attack: it stays inside the trigger all along
    // The target never leaves the trigger between attacks, so the second hit shows that a new
    // attack strikes again without a new contact, and that the 60 frames of one attack add no
    // repeats.
    EXPECT_EQ(hits(), c.hitsAfter[attack]) << "after attack " << attack;
  }
  if (probe) {
    for (float h : probe->hits) EXPECT_FLOAT_EQ(h, c.amount);
  }
  EXPECT_EQ(log->hasError("RecieveDamage"), c.errorWithoutReceiver) << log->dump();
}

// The targets are boxes of 0.4 centred at z 1.3, so they begin at z 1.1 and overlap the bite,
// which reaches 1.2. Ally's paw lands on the same spot, as 5 - 5 = 0 and 0.36 + 0.1 = 0.46, so
// only its owner can explain the missing hits. The amounts are 25 * 2 = 50 with an animal and the
// bare multiplier 2 without.
INSTANTIATE_TEST_SUITE_P(Cases, AnimalStrikeTest, ::testing::Values(
    StrikeCase{"EnemyStruckOncePerAttackForMultiplierTimesStrength", true,
               R"({"name": "Enemy", "position": [0, 0.46, 1.3], "components": [
                   {"type": "BoxShape", "fields": {"size": [0.4, 0.4, 0.4]}}, {"type": "KitDamageProbe"}]})",
               "Enemy", {0, 1, 2}, 50.0f, false},
    StrikeCase{"WithoutAnAnimalTheMultiplierAloneOncePerContact", false,
               R"({"name": "Enemy", "position": [0, 0.46, 1.3], "components": [
                   {"type": "BoxShape", "fields": {"size": [0.4, 0.4, 0.4]}}, {"type": "KitDamageProbe"}]})",
               "Enemy", {1, 1, 1}, 2.0f, false},
    StrikeCase{"NothingToAPartOfAnotherAnimal", true,
               R"({"name": "Ally", "position": [5, 0.36, 0], "components": [
                   {"type": "PhysicsBody", "fields": {"isKinematic": true}},
                   {"type": "AnimalController", "fields": {"cameraRelative": false}}],
                 "children": [{"name": "Paw", "position": [-5, 0.1, 1.3], "components": [
                   {"type": "BoxShape", "fields": {"size": [0.4, 0.4, 0.4]}}, {"type": "KitDamageProbe"}]}]})",
               "Ally/Paw", {0, 0, 0}, 0.0f, false},
    StrikeCase{"ATargetWithoutReceiverIsAnErrorLine", true,
               R"({"name": "Crate", "position": [0, 0.46, 1.3], "components": [
                   {"type": "BoxShape", "fields": {"size": [0.4, 0.4, 0.4]}}]})",
               "", {0, 0, 0}, 0.0f, true}),
    [](const ::testing::TestParamInfo<StrikeCase>& i) { return std::string(i.param.name); });

TEST_F(AnimalTest, RunningOutOfLifeDiesOnceAndStopsIt) {
  ASSERT_TRUE(loadSceneText(std::string(R"({"objects": [)") + kGround + "," + animalJson("Wolf", "[0, 0.36, 0]") + "]}"));
  auto* wolf = world().find("Wolf")->getComponent<AnimalController>();
  input->setVirtualAxis("Vertical", 1.0f);
  step(30);
  // Makes sure it is really moving first; otherwise the zero speed after death would prove
  // nothing.
  ASSERT_GT(wolf->speed(), 1.0f);
  // Life is set directly, with no damage sent, so the controller has to notice the empty value
  // during its own update. The axis stays held, so death alone must stop the animal.
  wolf->life = 0.0f;
  step(30);
  EXPECT_TRUE(wolf->isDead());
  EXPECT_NEAR(wolf->speed(), 0.0f, 0.01f);
  wolf->Attack();
  EXPECT_FALSE(wolf->isAttacking()) << "the dead do not attack";
}

// The shipped wolf: its graph plays walk, attack and death from the controller's parameters.
TEST_F(AnimalTest, TheDemoAnimalsGraphFollowsSpeedActionAndDeath) {
  registerRenderComponents();  // the wolf's meshes
  ASSERT_TRUE(loadSceneText(std::string(R"({"objects": [)") + kGround + "]}"));
  auto tpl = engine().resources().templateByName("DemoAnimal");
  ASSERT_TRUE(tpl);
  // Starts above the ground and drops onto it; the ten frames below give it time to land before
  // its state is read.
  GameObject* obj = world().instantiate(*tpl, Vec3(0, 0.5f, 0), identityQuat());
  ASSERT_TRUE(obj) << log->dump();
  auto* wolf = obj->getComponent<AnimalController>();
  auto* anim = obj->getComponent<Animator>();
  ASSERT_TRUE(wolf && anim && wolf->animator() == anim);
  // The scene has no camera, so the input is taken along the world axes.
  wolf->cameraRelative = false;
  step(10);
  EXPECT_TRUE(anim->isCurrentState("Locomotion")) << anim->currentState().name;

  input->setVirtualAxis("Vertical", 1.0f);
  step(60);
  // The graph's parameter is about 0.5 at a walk. The blend rests on that value, so a change to
  // how the controller feeds "Speed" also changes which clip is seen.
  EXPECT_NEAR(anim->getFloat("Speed"), 0.5f, 0.02f) << "walking speed blends the walk clip";
  input->setVirtualAxis("Vertical", 0.0f);

  input->setVirtualButton("FireBullets", true);
  step(3);
  // Let go before the attack is over, so a button still held cannot be what keeps "Action" set or
  // starts another attack.
  input->setVirtualButton("FireBullets", false);
  EXPECT_TRUE(wolf->isAttacking());
  EXPECT_TRUE(anim->getBool("Action"));
  // Three frames in, the graph may still be blending over, so the attack counts as either the
  // current or the next state.
  EXPECT_TRUE(anim->isCurrentState("Attack") || anim->nextState().isName("Attack"));
  step(60);
  EXPECT_FALSE(anim->getBool("Action"));
  EXPECT_TRUE(anim->isCurrentState("Locomotion")) << anim->currentState().name;

  wolf->life = 0.0f;
  step(30);
  EXPECT_TRUE(anim->isCurrentState("Death"));
  // Covers the whole test from loading the template to the death state, so a single warning along
  // the way fails it.
  EXPECT_EQ(log->count(LogLevel::Warning), 0) << log->dump();
  EXPECT_EQ(log->count(LogLevel::Error), 0) << log->dump();
}

}  // namespace
}  // namespace ts
