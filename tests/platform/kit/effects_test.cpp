// The effect packages in a headless engine stepped frame by frame: the weapon trail
// follows its emit flag, the blood overlay fades the shared amounts and draws its
// vignette, and the effect projectile's first collision deals its blow once.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/kit/blood_overlay.h"
#include "platform/kit/effect_projectile.h"
#include "platform/kit/weapon_trail.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/cpu_draw2d.h"
#include "tests/platform/ui/ui_fixture.h"

namespace ts::test {
namespace {

// ---- Weapon trail ----

class WeaponTrailTest : public EngineTest {
 protected:
  // Both component sets must be registered before a test loads scene text that names WeaponTrail
  // or TrailRibbon.
  void SetUp() override {
    EngineTest::SetUp();
    registerRenderComponents();
    registerWeaponTrailComponents();
  }
  // Swings the blade sideways by 0.1 m a frame for `frames` frames.
  void swing(GameObject* blade, int frames) {
    // Each move comes before its step, so every frame sees the blade at a new place. Without
    // movement between frames, the point counts below would say nothing about the path.
    for (int i = 0; i < frames; ++i) {
      blade->translate({0.1f, 0, 0}, Space::World);
      step();
    }
  }
};

TEST_F(WeaponTrailTest, RecordsTheTipOnlyWhileEmitIsSetThenFadesOut) {
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"name": "Blade", "components": [{"type": "WeaponTrail", "fields": {"lifetime": 0.25}}]}]})"));
  GameObject* blade = world().find("Blade");
  auto* trail = blade->getComponent<WeaponTrail>();
  ASSERT_NE(trail->ribbon(), nullptr) << "a ribbon is added on the node";
  swing(blade, 10);
  EXPECT_TRUE(trail->ribbon()->points().empty()) << "off until the game turns it on";

  trail->emit = true;  // the game writes the flag directly
  swing(blade, 10);
  // Ten emitting frames should give about one point each, and the bound of 9 leaves room for one
  // frame to be missed. The count is kept as the upper limit for the check after switching off.
  const size_t lit = trail->ribbon()->points().size();
  EXPECT_GE(lit, 9u);
  EXPECT_TRUE(trail->ribbon()->emit);

  trail->setEmit(false);
  // Three frames are 0.05 s, well under the 0.25 s lifetime, so older points may still be there.
  // That is why the next check only sets an upper limit.
  swing(blade, 3);
  EXPECT_LE(trail->ribbon()->points().size(), lit) << "no new points once off";
  swing(blade, 20);  // 0.33 s > lifetime
  EXPECT_TRUE(trail->ribbon()->points().empty()) << "the ribbon fades away";

  // Switching the weapon off while emitting leaves no streak when it comes back.
  trail->setEmit(true);
  swing(blade, 5);
  // Five frames are about 0.08 s, so the points are still young when the blade goes off. No step
  // runs between here and the check, so the switching itself has to clear them; ageing cannot. Any
  // point left over would be joined to the new place 50 m away.
  blade->setActive(false);
  blade->setPosition({50, 0, 0});
  blade->setActive(true);
  EXPECT_TRUE(trail->ribbon()->points().empty());
  EXPECT_EQ(log->count(LogLevel::Error), 0) << log->dump();
}

TEST_F(WeaponTrailTest, DrivesTheRibbonOnItsTipAndKeepsTheRibbonsOwnLook) {
  // The tip field holds the path from the scene root, not from Hand. The tip already carries a
  // ribbon with its own width and lifetime, which the trail must take over instead of adding one.
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"name": "Hand", "components": [{"type": "WeaponTrail", "fields": {"tip": "Hand/Sword/Tip", "emit": true}}],
     "children": [{"name": "Sword", "children": [{"name": "Tip", "position": [0, 1, 0],
       "components": [{"type": "TrailRibbon", "fields": {"width": 0.1, "lifetime": 2}}]}]}]}]})"));
  GameObject* hand = world().find("Hand");
  GameObject* tip = world().find("Hand/Sword/Tip");
  auto* trail = hand->getComponent<WeaponTrail>();
  ASSERT_EQ(trail->ribbon(), tip->getComponent<TrailRibbon>());
  EXPECT_EQ(hand->getComponent<TrailRibbon>(), nullptr);
  EXPECT_FLOAT_EQ(trail->ribbon()->width, 0.1f);
  swing(hand, 5);
  ASSERT_FALSE(trail->ribbon()->points().empty());
  // Swinging changes x only, so height tells the two nodes apart: the tip stays at y = 1 and the
  // hand at y = 0.
  EXPECT_NEAR(trail->ribbon()->points().back().position.y, 1.0f, 1e-4f) << "the tip's path, not the hand's";
  // By operation name, as scene listeners call it.
  EXPECT_TRUE(trail->callOperation("SetEmit", Value(false)));
  // No step has run since the call, so the operation must pass the flag to the ribbon at once. A
  // direct write to the trail's emit, as in the test above, is only checked after frames have run.
  EXPECT_FALSE(trail->ribbon()->emit);
}

// ---- Blood overlay ----

class BloodOverlayTest : public UiTest {
 protected:
  // The blood amounts are static and outlive any one engine, so they are cleared before the
  // overlays load; a value from an earlier test would otherwise shift every number here. Two
  // overlays with the same speed are loaded so that a fade applied once per overlay would show up.
  void SetUp() override {
    UiTest::SetUp();
    registerRenderComponents();
    registerBloodOverlayComponents();
    BloodOverlay::resetAmounts();
    const std::string full = R"({"anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [0, 0], "offsetMax": [0, 0]})";
    ASSERT_TRUE(loadCanvas("[" + widget("Blood", full, R"({"type": "BloodOverlay", "fields": {"fadeSpeed": 0.5}})") +
                           "," + widget("Blood2", full, R"({"type": "BloodOverlay", "fields": {"fadeSpeed": 0.5}})") +
                           "]"));
    step();
  }
  void TearDown() override {
    BloodOverlay::resetAmounts();
    UiTest::TearDown();
  }
  // A hit as the player's health code scores it: amount += strength x damage / health.
  static void hit(float damage, float health) {
    // With strength 3, a hit of 20 on 100 health adds 0.6, while 50 on 100 would add 1.5 and is
    // cut to 1.
    BloodOverlay::BloodAmount = std::clamp(BloodOverlay::BloodAmount + 3.0f * damage / health, 0.0f, 1.0f);
  }
};

TEST_F(BloodOverlayTest, AHitRaisesTheAmountWhichFadesToTheMinimumAndNeverBelow) {
  EXPECT_EQ(BloodOverlay::shownAmount(), 0.0f);
  hit(20, 100);
  BloodOverlay::MinBloodAmount = 0.6f * 20 / 100;  // health 80 of 100
  EXPECT_NEAR(BloodOverlay::shownAmount(), 0.6f, 1e-6f);
  // Two overlays are up, yet the shared amount fades at one overlay's speed.
  step(30);  // 0.5 s at 0.5 per second
  // 0.6 less 0.5 s x 0.5 is 0.35. If both overlays faded the amount, it would lose 0.5 and already
  // be resting on the 0.12 floor.
  EXPECT_NEAR(BloodOverlay::BloodAmount, 0.35f, 1e-4f);
  // The remaining 0.23 takes about 28 frames to fade, so most of these 120 frames run with the
  // amount at the floor, where an overshoot would be caught.
  for (int i = 0; i < 120; ++i) {
    step();
    ASSERT_GE(BloodOverlay::BloodAmount, BloodOverlay::MinBloodAmount) << "frame " << i;
  }
  EXPECT_FLOAT_EQ(BloodOverlay::BloodAmount, 0.12f) << "rests on the floor";

  // Healing lowers the floor, and the amount follows it down.
  BloodOverlay::MinBloodAmount = 0.0f;
  // Fading 0.12 at 0.5 per second takes 0.24 s, about 15 frames, so 30 are enough.
  step(30);
  EXPECT_NEAR(BloodOverlay::BloodAmount, 0.0f, 1e-6f);

  // Paused game time freezes the fade.
  hit(50, 100);
  EXPECT_FLOAT_EQ(BloodOverlay::BloodAmount, 1.0f) << "clamped";
  engine().time().setTimeScale(0.0f);
  // At normal time scale these 60 frames would take 0.5 off the amount.
  step(60);
  EXPECT_FLOAT_EQ(BloodOverlay::BloodAmount, 1.0f);
}

TEST_F(BloodOverlayTest, DrawsARedEdgeVignetteOnlyWhileThereIsBloodAndLetsTapsThrough) {
  // Every call paints on a fresh black canvas, so what one drawing leaves behind cannot add to the
  // next and the colours can be compared.
  auto drawn = [&] {
    CpuDraw2D d(1280, 720, Color{0, 0, 0, 1});
    ui->draw(d);
    return d;
  };
  CpuDraw2D clean = drawn();
  EXPECT_EQ(clean.pixel(2, 2).r, 0.0f) << "no blood: nothing drawn";

  // The amount is set with no step before drawing, so the overlay has to read the shared value as
  // it draws.
  BloodOverlay::BloodAmount = 1.0f;
  CpuDraw2D bloody = drawn();
  Color corner = bloody.pixel(2, 2);
  EXPECT_GT(corner.r, 0.3f);
  EXPECT_LT(corner.g, 0.05f);
  EXPECT_LT(bloody.pixel(640, 360).r, 0.02f) << "the middle of the screen stays clear";

  BloodOverlay::BloodAmount = 0.0f;
  BloodOverlay::MinBloodAmount = 0.3f;
  EXPECT_GT(drawn().pixel(2, 2).r, 0.05f) << "the floor alone shows too";
  // A floor of 0.3 must look weaker than the full amount of 1 sampled at the same corner pixel.
  EXPECT_LT(drawn().pixel(2, 2).r, corner.r);

  EXPECT_EQ(ui->hitTest({640, 360}), nullptr) << "the overlay never catches the pointer";
  EXPECT_EQ(log->count(LogLevel::Error), 0) << log->dump();
}

// ---- Effect projectile ----

class DamageProbe : public Component {
 public:
  // Keeps every blow in order, so a test can check both how many arrived and how strong they were.
  std::vector<float> received;
  // Keep this spelling: the operation is registered under it, and the test for objects that take
  // no damage looks for the same text in the log.
  void RecieveDamage(float amount) { received.push_back(amount); }
  static void reflect(Reflect<DamageProbe>& r) { r.op("RecieveDamage", &DamageProbe::RecieveDamage); }
};

class EffectProjectileTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    registerPhysicsComponents();
    registerRenderComponents();
    registerEffectProjectileComponents();
    registerComponent<DamageProbe>("EffectsTestDamageProbe");
    // Physics is installed on the current engine only. A test that makes another engine has to
    // install it again before loading its scene.
    installPhysics(engine());
  }
  // A shot at the origin flying along +Z at 20 m/s, and `targets` (scene objects text).
  bool loadShot(const std::string& targets) {
    // The text ends the shot with a comma and then appends the targets, so `targets` must hold at
    // least one object and no trailing comma. A test that wants nothing to hit still passes an
    // empty object.
    return loadSceneText(R"({"objects": [
      {"name": "Shot", "position": [0, 1, 0], "components": [
        {"type": "PhysicsBody", "fields": {"useGravity": false}},
        {"type": "SphereShape", "fields": {"radius": 0.2}},
        {"type": "EffectProjectile", "fields": {"speed": 20}}]},)" + targets + "]}");
  }
  // Steps until the shot is gone (at most two seconds).
  void flyOut() {
    // A target face 4.5 m away is reached in about 0.23 s, or 14 frames. The limit only stops a
    // shot that never goes away from hanging the test.
    for (int i = 0; i < 120 && world().find("Shot"); ++i) step();
  }
};

TEST_F(EffectProjectileTest, FirstCollisionSendsTheBlowOnceSpawnsTheImpactAndRemovesTheShot) {
  // Two targets side by side: the shot meets both in one step, yet strikes only once.
  ASSERT_TRUE(loadShot(R"(
    {"name": "Left", "position": [-0.5, 1, 5], "components": [
      {"type": "BoxShape", "fields": {"size": [1, 2, 1]}}, {"type": "EffectsTestDamageProbe"}]},
    {"name": "Right", "position": [0.5, 1, 5], "components": [
      {"type": "BoxShape", "fields": {"size": [1, 2, 1]}}, {"type": "EffectsTestDamageProbe"}]})"));
  step();
  EXPECT_NEAR(world().find("Shot")->getComponent<PhysicsBody>()->velocity().z, 20.0f, 1e-3f);
  flyOut();
  EXPECT_EQ(world().find("Shot"), nullptr) << "the shot is replaced";
  // Which of the two targets is struck first is left open, so both lists are joined and only the
  // total is checked.
  std::vector<float> all = world().find("Left")->getComponent<DamageProbe>()->received;
  for (float f : world().find("Right")->getComponent<DamageProbe>()->received) all.push_back(f);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0], 1000000.0f);

  GameObject* impact = world().find("Shot Impact");
  ASSERT_NE(impact, nullptr);
  // The box is 1 m deep and centred at z = 5, so its near face is at 4.5. The shot covers about
  // 0.33 m a frame and has a radius of 0.2, hence the wide tolerance.
  EXPECT_NEAR(impact->position().z, 4.5f, 0.4f) << "at the struck face, within a step of travel";
  EXPECT_LT(impact->forward().z, -0.9f) << "facing back out of the surface";
  auto* fx = impact->getComponent<ParticleEffect>();
  ASSERT_NE(fx, nullptr);
  EXPECT_GT(fx->particles().size(), 0u) << "the burst played";
  EXPECT_EQ(log->count(LogLevel::Error), 0) << log->dump();
  step(120);  // past the impact's lifetime
  EXPECT_EQ(world().find("Shot Impact"), nullptr);
}

TEST_F(EffectProjectileTest, StrikingAnObjectThatTakesNoDamageGivesAnErrorLine) {
  ASSERT_TRUE(loadShot(R"(
    {"name": "Crate", "position": [0, 1, 5], "components": [{"type": "BoxShape", "fields": {"size": [2, 2, 1]}}]})"));
  flyOut();
  EXPECT_EQ(world().find("Shot"), nullptr);
  // A missing damage operation gives exactly one error, and the shot is still removed.
  EXPECT_EQ(log->count(LogLevel::Error), 1) << log->dump();
  EXPECT_TRUE(log->hasError("RecieveDamage")) << log->dump();
}

TEST_F(EffectProjectileTest, TheShippedShotFliesWithItsGlowAndKills) {
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"name": "Enemy", "position": [0, 1, 8], "components": [
      {"type": "CapsuleShape", "fields": {"radius": 0.4, "height": 1.8}}, {"type": "EffectsTestDamageProbe"}]}]})"));
  auto tpl = engine().resources().loadTemplate("fx/effect_projectile");
  ASSERT_NE(tpl, nullptr) << log->dump();
  GameObject* shot = world().instantiate(*tpl, Vec3(0, 1, 0), identityQuat());
  ASSERT_NE(shot, nullptr) << log->dump();
  // The raw pointer must not be used once the shot is destroyed. The reference reads as empty from
  // then on, so the loop below can watch it safely.
  ObjectRef shotRef(shot);
  step(10);
  ASSERT_TRUE(shotRef) << "still on its way after 10 frames";
  auto* glow = shot->getComponentInChildren<ParticleEffect>();
  ASSERT_NE(glow, nullptr);
  EXPECT_GT(glow->particles().size(), 0u);
  for (int i = 0; i < 60 && shotRef; ++i) step();
  EXPECT_FALSE(shotRef);
  // Comparing the whole list checks the amount and also that there was only one blow.
  EXPECT_EQ(world().find("Enemy")->getComponent<DamageProbe>()->received, std::vector<float>{1000000.0f});
  EXPECT_EQ(log->count(LogLevel::Error), 0) << log->dump();
}

TEST_F(EffectProjectileTest, AnImpactTemplateReplacesTheSparkBurst) {
  // A data folder of our own with one impact template in it.
  auto root = tmp / "data";
  std::filesystem::create_directories(root / "templates");
  std::filesystem::copy_file(defaultDataRoot() / "project.json", root / "project.json");
  // The temporary stream closes at the end of this statement, so the template is fully on disk
  // before the new engine is made.
  std::ofstream(root / "templates" / "EffectsTestBoom.json") << R"({"objects": [{"name": "Boom"}]})";
  EngineConfig c;
  c.dataRoot = root;
  // This replaces the engine from SetUp, so physics has to be installed again on the new one. The
  // component types are not registered a second time.
  makeEngine(c);
  installPhysics(engine());
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"name": "Shot", "position": [0, 1, 0], "components": [
      {"type": "PhysicsBody", "fields": {"useGravity": false}}, {"type": "SphereShape", "fields": {"radius": 0.2}},
      {"type": "EffectProjectile", "fields": {"speed": 20, "impactTemplate": "EffectsTestBoom", "impactLifetime": 0}}]},
    {"name": "Target", "position": [0, 1, 5], "components": [
      {"type": "BoxShape", "fields": {"size": [2, 2, 1]}}, {"type": "EffectsTestDamageProbe"}]}]})"));
  flyOut();
  GameObject* boom = world().find("Boom");
  ASSERT_NE(boom, nullptr) << log->dump();
  EXPECT_NEAR(boom->position().z, 4.5f, 0.4f);
  EXPECT_EQ(world().find("Shot Impact"), nullptr) << "no spark burst besides the template";
  step(200);
  EXPECT_NE(world().find("Boom"), nullptr) << "an impact lifetime of 0 keeps it";
}

TEST_F(EffectProjectileTest, AShotThatHitsNothingRemovesItselfAfterItsLifetime) {
  ASSERT_TRUE(loadShot(R"({"name": "Nothing"})"));
  // Changed before the first step, so the whole flight uses it: 0.5 s is 30 frames, which puts the
  // shot still alive at frame 20 and gone by frame 40.
  world().find("Shot")->getComponent<EffectProjectile>()->lifetime = 0.5f;
  step(20);
  EXPECT_NE(world().find("Shot"), nullptr);
  step(20);
  EXPECT_EQ(world().find("Shot"), nullptr);
  EXPECT_EQ(world().find("Shot Impact"), nullptr) << "no impact without a hit";
}

}  // namespace
}  // namespace ts::test
