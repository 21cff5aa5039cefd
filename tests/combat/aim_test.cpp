// The gun's aim mode through the real loop: a hero body standing on the ground (real
// physics, ThirdPersonUserControl and ThirdPersonCharacter), its camera rig with the chase
// camera, the look camera and the shaker, the HUD's buttons, and enemies that the aim ray
// finds. The aim-mode button is clicked as a player clicks it.

#include <fstream>
#include <string>

#include "combat/combat.h"
#include "heroes/follow_camera.h"
#include "heroes/smooth_mouse_look.h"
#include "heroes/third_person.h"
#include "platform/anim/anim.h"
#include "platform/audio/audio.h"
#include "platform/core/settings.h"
#include "platform/input/on_screen_controls.h"
#include "platform/ui/ui.h"
#include "tests/heroes/heroes_fixture.h"

namespace ts::test {
namespace {

constexpr float kStep = 0.02f;  // one physics step a frame

bool sameRotation(Quat a, Quat b) { return std::abs(glm::dot(a, b)) > 0.9999f; }

class AimTest : public EngineTest {
 protected:
  void SetUp() override {
    registerHeroesTestComponents();
    registerUiComponents();
    registerInputWidgetComponents();
    registerAnimComponents();
    registerAudioComponents();
    registerCombatComponents();
    resetAllSingles();
    EngineTest::SetUp();
    namespace fs = std::filesystem;
    const fs::path root = tmp / "data";
    const fs::path anim = root / "resources" / "anim" / "aimtest";
    fs::create_directories(anim);
    fs::copy(fs::path(TS_SOURCE_DATA_DIR) / "project.json", root / "project.json");
    fs::create_directories(root / "resources" / "ui");
    fs::copy(fs::path(TS_SOURCE_DATA_DIR) / "resources" / "ui" / "disc.png", root / "resources" / "ui" / "disc.png");
    std::ofstream(anim / "idle.json") << R"({"duration": 1, "joints": {}})";
    std::ofstream(anim / "hero.json") << R"({
      "parameters": {"Forward": "float", "Turn": "float", "Jump": "float", "JumpLeg": "float", "OnGround": "bool",
                     "Melee": "bool", "Sword": "bool", "Shoot": "bool", "Aim": "bool", "Special": "int", "SpecialBase": "int"},
      "layers": [{"name": "Base", "default": "Grounded", "states": [{"name": "Grounded", "clip": "anim/aimtest/idle"}]}]})";
    EngineConfig config;
    config.dataRoot = root;
    makeEngine(config);
    installPhysics(engine());
    input = &installInput(engine());
    ASSERT_TRUE(installRender(engine(), RenderOptions{}));
    installUi(engine());
    installAnim(engine());
    installAudio(engine(), true);
    GameManager::Instance().CurrentPlayer = 1;
    engine().random().setSeed(11);
  }
  void TearDown() override {
    EngineTest::TearDown();
    resetAllSingles();
  }

  // The hero at the origin facing +Z on a ground box, the gun (Grip, then Muzzle along +Z)
  // in front of its chest, its pitch node and, behind the right shoulder, the camera's
  // anchor; the rig "Cam" 5 m behind with FollowCamera on and SmoothMouseLook off; the HUD;
  // the enemy "Enemy", a 3 m box 12 m ahead on layer 9, "Side", one to the right, and on the
  // way to "Enemy" the trigger volume "Fist" (an enemy's hit box, also on layer 9).
  // `crossHair`: the controller's crosshair (the HUD one by default).
  Json scene(const std::string& crossHair = "Canvas/Crosshair") {
    Json doc = Json::parse(R"({"objects": [
      {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxShape", "fields": {"size": [60, 1, 60]}}]},
      {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
        {"name": "AimPad", "active": false, "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "TouchPad"}]},
        {"name": "Crosshair", "active": false, "components": [
          {"type": "RectTransform", "fields": {"anchoredPosition": [0, 30], "sizeDelta": [64, 64]}},
          {"type": "Image", "fields": {"raycastTarget": false}}]},
        {"name": "Fire", "components": [{"type": "RectTransform"}, {"type": "Image"},
          {"type": "OnScreenButton", "fields": {"buttonName": "FireBullets"}}]},
        {"name": "Aim", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]},
        {"name": "Missile", "active": false, "components": [{"type": "RectTransform"}, {"type": "Image"}]},
        {"name": "Jump", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
        {"name": "Transform", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]},
      {"name": "Cam", "position": [0, 2, -5], "components": [
        {"type": "Camera"},
        {"type": "FollowCamera", "fields": {"Target": "Hero", "distance": 5, "height": 1.5}},
        {"type": "SmoothMouseLook", "enabled": false, "fields": {"playerObj": "Hero"}},
        {"type": "ShakeObject"}]},
      {"name": "Hero", "layer": 10, "components": [
        {"type": "PhysicsBody", "fields": {"mass": 80}},
        {"type": "CapsuleShape", "fields": {"height": 2, "radius": 0.4, "center": [0, 1, 0]}},
        {"type": "Animator", "fields": {"controller": "anim/aimtest/hero"}},
        {"type": "ThirdPersonUserControl", "fields": {"m_Cam": "Cam"}},
        {"type": "ThirdPersonCharacter", "fields": {"Mask": [0]}},
        {"type": "PlayerController", "fields": {
          "Attack": "Shoot", "mainCam": "Cam", "gunMesh": "Hero/Hips/Spine/Gun", "crossHair": "",
          "bullets": "Hero/Hips/Spine/Gun/Muzzle/Bullets", "bulletSpawnPoint": "Hero/Hips/Spine/Gun/Muzzle",
          "layerMask": [0, 9], "fireButton": "Canvas/Fire", "touchPannal": "Canvas/AimPad", "fireModeBtn": "Canvas/Aim",
          "missileButton": "Canvas/Missile", "TransformBtn": "Canvas/Transform", "jumpBtn": "Canvas/Jump",
          "overRideSprite": "ui/disc", "playerUperBody": "Hero/Hips/Spine",
          "playerUperRightArm": "Hero/Hips/Spine/UpperArm.R", "playerUperLeftArm": "Hero/Hips/Spine/UpperArm.L",
          "uperBodyRotation": [0, 4, 0], "uperRightArmRotation": [-90, 0, 0], "uperLeftArmRotation": [-80, 0, 25],
          "dumyUperRotation": "Hero/AimPitch", "camTargetObject": ["Hero", "Hero/AimAnchor"], "camShakeBackSpeed": 6}}],
        "children": [
          {"name": "Hips", "position": [0, 1, 0], "children": [
            {"name": "Spine", "position": [0, 0.2, 0], "children": [
              {"name": "UpperArm.R", "position": [0.6, 0.5, 0]},
              {"name": "UpperArm.L", "position": [-0.6, 0.5, 0]},
              {"name": "Gun", "active": false, "position": [0.4, 0.3, 0.5], "children": [
                {"name": "Grip"},
                {"name": "Muzzle", "position": [0, 0, 0.3], "children": [
                  {"name": "Bullets", "components": [{"type": "ParticleEffect", "fields": {"playOnAwake": false}}]}]}]}]}]},
          {"name": "AimPitch", "position": [0, 1.6, 0]},
          {"name": "AimAnchor", "position": [0.75, 2, -2.3]}]},
      {"name": "Enemy", "layer": 9, "position": [0, 1.5, 12], "components": [
        {"type": "BoxShape", "fields": {"size": [3, 3, 3]}}, {"type": "HeroesTestDamageLog"}]},
      {"name": "Side", "layer": 9, "position": [12, 1.5, 0], "components": [
        {"type": "BoxShape", "fields": {"size": [3, 3, 3]}}, {"type": "HeroesTestDamageLog"}]},
      {"name": "Fist", "layer": 9, "position": [0, 1.5, 6], "components": [
        {"type": "BoxShape", "fields": {"size": [4, 3, 0.5], "isTrigger": true}}, {"type": "HeroesTestDamageLog"}]}
    ]})");
    doc["objects"][3]["components"][5]["fields"]["crossHair"] = crossHair;
    return doc;
  }
  bool load(const Json& doc) {
    if (!loadSceneText(doc.dump(), "aim_scene.json")) return false;
    step(1, kStep);
    return true;
  }
  void play(float seconds) { step(static_cast<int>(seconds / kStep + 0.5f), kStep); }
  GameObject* obj(const std::string& path) { return world().find(path); }
  // The same for an object that may be off.
  GameObject* any(const std::string& path) {
    const auto slash = path.find('/');
    for (GameObject* r : world().roots())
      if (!r->isDestroyed() && r->name() == path.substr(0, slash))
        return slash == std::string::npos ? r : r->findChild(path.substr(slash + 1));
    return nullptr;
  }
  bool shown(const std::string& path) { return any(path)->activeSelf(); }
  PlayerController& control() { return *obj("Hero")->getComponent<PlayerController>(); }
  // The camera rig, wherever it hangs.
  GameObject& rig() { return *control().mainCam; }
  bool followOn() { return rig().getComponent<FollowCamera>()->enabled(); }
  bool lookOn() { return rig().getComponent<SmoothMouseLook>()->enabled(); }
  // The aim-mode button, clicked as the player clicks it.
  void clickAim() { ASSERT_TRUE(obj("Canvas/Aim")->getComponent<Button>()->click()); }
  std::vector<float>& damage(const std::string& enemy = "Enemy") {
    return any(enemy)->getComponent<DamageLog>()->amounts;
  }
  int lines(const std::string& text) {
    int n = 0;
    for (const LogLine& l : log->lines())
      if (l.text == text) ++n;
    return n;
  }

  Input* input = nullptr;
};

// Entering hangs the rig on the anchor with the look camera, shows the aim HUD and the gun
// and hides jump and transform; while aiming the bones take their aim pose, the hero turns
// with the camera and a shake settles back. Leaving gives everything back: the chase camera
// behind the hero, the buttons, zeroed bones, and, with the gun, no attack button.
TEST_F(AimTest, EnteringAndLeavingSwapTheCamerasTheButtonsAndThePose) {
  ASSERT_TRUE(load(scene()));
  PlayerController& c = control();
  play(0.5);  // the body settles on the ground and the chase camera behind it
  ASSERT_TRUE(followOn());
  ASSERT_FALSE(lookOn());
  EXPECT_TRUE(shown("Canvas/Aim")) << "the gun shows the aim-mode button";
  EXPECT_FALSE(shown("Canvas/Fire")) << "the gun's attack button waits for the aim mode";

  clickAim();
  EXPECT_TRUE(c.shootingMode);
  EXPECT_FALSE(followOn());
  EXPECT_TRUE(lookOn());
  EXPECT_EQ(rig().parent(), any("Hero/AimAnchor"));
  EXPECT_EQ(rig().localPosition(), Vec3(0.0f));
  EXPECT_FALSE(c.tpu->takeHorizontalInput);
  EXPECT_TRUE(obj("Hero")->getComponent<Animator>()->getBool("Aim"));
  for (const char* on : {"Canvas/AimPad", "Canvas/Crosshair", "Canvas/Fire", "Hero/Hips/Spine/Gun"}) EXPECT_TRUE(shown(on)) << on;
  for (const char* off : {"Canvas/Jump", "Canvas/Transform", "Canvas/Missile"}) EXPECT_FALSE(shown(off)) << off;
  EXPECT_EQ(obj("Canvas/Aim")->getComponent<Image>()->overrideSprite, c.overRideSprite);
  ASSERT_NE(c.overRideSprite, nullptr);

  // The look is frozen for its first second; then a drag turns the camera and the hero
  // with it, upright.
  play(1.1f);
  EXPECT_TRUE(sameRotation(any("Hero/Hips/Spine/UpperArm.R")->localRotation(), eulerToQuat(Vec3(-90, 0, 0))));
  EXPECT_TRUE(sameRotation(any("Hero/Hips/Spine/UpperArm.L")->localRotation(), eulerToQuat(Vec3(-80, 0, 25))));
  input->setVirtualAxis("Mouse X", 1.0f);
  input->setVirtualAxis("Mouse Y", 0.5f);
  play(0.3f);
  input->setVirtualAxis("Mouse X", 0.0f);
  input->setVirtualAxis("Mouse Y", 0.0f);
  play(0.5f);
  const Vec3 hero = obj("Hero")->eulerAngles();
  EXPECT_GT(hero.y, 20.0f) << "the hero turned right with the camera";
  EXPECT_LT(hero.y, 180.0f);
  EXPECT_NEAR(hero.y, rig().eulerAngles().y, 1.0f);
  EXPECT_TRUE(hero.x < 0.01f || hero.x > 359.99f) << "no pitch on the body";
  EXPECT_NEAR(c.orbitX, hero.y, 1.0f);
  const float pitch = any("Hero/AimPitch")->eulerAngles().x;
  EXPECT_GT(pitch, 200.0f) << "the view looks up (a pitch below 0), and the pitch node with it";
  const Vec3 spine = any("Hero/Hips/Spine")->localEulerAngles();
  EXPECT_NEAR(spine.x, pitch, 0.5f) << "the upper body bends with the camera's pitch";
  EXPECT_NEAR(spine.y, 4.0f, 0.5f) << "around the scene's angle";

  // A shake knocks the hanging rig off its anchor; it eases back.
  rig().getComponent<ShakeObject>()->ShakeCamera(0.3f, 0.2f);
  play(0.1f);
  EXPECT_GT(glm::length(rig().localPosition()), 0.05f);
  play(1.2f);
  EXPECT_LT(glm::length(rig().localPosition()), 0.01f);

  clickAim();
  EXPECT_FALSE(c.shootingMode);
  EXPECT_TRUE(followOn());
  EXPECT_FALSE(lookOn());
  EXPECT_EQ(rig().parent(), nullptr);
  EXPECT_TRUE(c.tpu->takeHorizontalInput);
  EXPECT_FALSE(obj("Hero")->getComponent<Animator>()->getBool("Aim"));
  for (const char* off : {"Canvas/AimPad", "Canvas/Crosshair", "Canvas/Fire", "Canvas/Missile", "Hero/Hips/Spine/Gun"})
    EXPECT_FALSE(shown(off)) << off;
  for (const char* on : {"Canvas/Jump", "Canvas/Transform", "Canvas/Aim"}) EXPECT_TRUE(shown(on)) << on;
  EXPECT_EQ(obj("Canvas/Aim")->getComponent<Image>()->overrideSprite, nullptr);
  for (const char* bone : {"Hero/AimPitch", "Hero/Hips/Spine/UpperArm.R", "Hero/Hips/Spine/UpperArm.L"})
    EXPECT_TRUE(sameRotation(any(bone)->localRotation(), identityQuat())) << bone;
  EXPECT_TRUE(sameRotation(any("Hero/Hips/Spine")->localRotation(), identityQuat())) << "the upper body's own pose";
  c.UpdateUIAccordingToType();
  EXPECT_FALSE(shown("Canvas/Fire")) << "with the gun the attack button stays hidden outside the aim mode";

  // The chase camera takes the rig back behind the hero, who faces where it aimed.
  play(1.5f);
  const Vec3 behind = obj("Hero")->position() - obj("Hero")->forward() * 5.0f;
  EXPECT_LT(glm::length(Vec2(rig().position().x - behind.x, rig().position().z - behind.z)), 0.6f);
  EXPECT_EQ(log->count(LogLevel::Error), 0) << log->dump();
}

// The aim ray picks what gunfire damages: the enemy under the crosshair, where the gun's
// aim node then points. A ray that meets nothing keeps the last target, which the gun goes
// on damaging; once that enemy is destroyed the target reads as gone and the gun's damage
// reaches nobody.
TEST_F(AimTest, TheAimRayPicksTheTargetAndKeepsItWhenItHitsNothing) {
  ASSERT_TRUE(load(scene()));
  PlayerController& c = control();
  play(0.3f);
  clickAim();
  play(0.1f);
  ASSERT_EQ(c.Target.get(), any("Enemy")) << "the ray passes the trigger volume on its way";
  ASSERT_TRUE(c.hit.has_value());
  // The crosshair (a little above the middle of the screen) marks the point of the enemy's
  // face that the camera sees through it; the muzzle turned to it.
  GameObject* muzzle = any("Hero/Hips/Spine/Gun/Muzzle");
  const Ray sight = rig().getComponent<Camera>()->screenPointToRay(Vec2(640.0f, 360.0f - 30.0f));
  const Vec3 marked = sight.at((10.5f - sight.origin.z) / sight.direction.z);
  EXPECT_GT(marked.y, rig().position().y + 0.4f);
  EXPECT_LT(angleBetween(muzzle->forward(), marked - muzzle->position()), 0.5f);

  input->setVirtualButton("FireBullets", true);
  play(0.1f);
  const size_t hits = damage().size();
  EXPECT_GE(hits, 4u);
  // The enemy steps out of the line: the ray meets nothing, the target stays.
  any("Enemy")->setPosition(Vec3(-30.0f, 1.5f, 12.0f));
  play(0.1f);
  EXPECT_FALSE(c.hit.has_value());
  EXPECT_EQ(c.Target.get(), any("Enemy"));
  EXPECT_EQ(damage().size(), hits + 5) << "gunfire still reaches the last target, once a frame";

  world().destroy(any("Enemy"));
  play(0.1f);
  EXPECT_EQ(c.Target.get(), nullptr) << "a destroyed target reads as gone";
  EXPECT_GE(lines("Damage30"), static_cast<int>(hits) + 10);
  input->setVirtualButton("FireBullets", false);
  play(0.1f);
  EXPECT_TRUE(damage("Side").empty());
  EXPECT_TRUE(damage("Fist").empty());
  EXPECT_EQ(log->count(LogLevel::Error), 0) << log->dump();
}

// The aim node turns to the crosshair, but never more than 80 degrees off the camera's
// forward: beyond that it straightens out (a crosshair that is an object in the world).
TEST_F(AimTest, TheAimNodeStraightensOutBeyondEightyDegrees) {
  struct Case {
    Vec3 mark;
    bool turned;
  } cases[] = {{{0.5f, 2.5f, 20.0f}, true}, {{-12.0f, 3.0f, 0.5f}, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mark.x);
    Json doc = scene("Mark");
    doc["objects"].push_back(Json{{"name", "Mark"}, {"position", {k.mark.x, k.mark.y, k.mark.z}}});
    ASSERT_TRUE(load(doc));
    play(0.3f);
    clickAim();
    play(0.06f);
    GameObject* muzzle = any("Hero/Hips/Spine/Gun/Muzzle");
    if (k.turned)
      EXPECT_LT(angleBetween(muzzle->forward(), k.mark - muzzle->position()), 0.5f);
    else
      EXPECT_TRUE(sameRotation(muzzle->localRotation(), identityQuat()));
    EXPECT_EQ(control().Target.get(), any("Enemy"));
  }
}

// The missile button shows while aiming only when the setting "bazokaActivated" holds 1.
TEST_F(AimTest, TheMissileButtonFollowsTheBazookaSetting) {
  struct Case {
    int value;  // -1: the key is not there
    bool shows;
  } cases[] = {{-1, false}, {0, false}, {2, false}, {1, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.value);
    if (k.value < 0) engine().settings().remove("bazokaActivated");
    else engine().settings().setInt("bazokaActivated", k.value);
    ASSERT_TRUE(load(scene()));
    play(0.1f);
    EXPECT_FALSE(shown("Canvas/Missile"));
    clickAim();
    EXPECT_EQ(shown("Canvas/Missile"), k.shows);
    clickAim();
    EXPECT_FALSE(shown("Canvas/Missile"));
  }
}

// A new attack type while aiming leaves the aim mode. Switching the body off keeps it
// aiming, but hands the shared HUD back (and the aim-mode button no longer reaches it);
// switched on again it puts the aim HUD back up.
TEST_F(AimTest, ANewTypeLeavesTheAimModeAndSwitchingTheBodyOffKeepsIt) {
  ASSERT_TRUE(load(scene()));
  PlayerController& c = control();
  play(0.3f);
  clickAim();
  c.UpdateEnum(0);
  EXPECT_FALSE(c.shootingMode);
  EXPECT_EQ(c.Attack, AttackType::Melee);
  EXPECT_TRUE(followOn());
  EXPECT_EQ(rig().parent(), nullptr);
  EXPECT_TRUE(shown("Canvas/Fire")) << "the fists' attack button";
  EXPECT_FALSE(shown("Canvas/Aim"));
  EXPECT_FALSE(shown("Canvas/Crosshair"));

  c.UpdateEnum(1);
  clickAim();
  ASSERT_TRUE(c.shootingMode);
  obj("Hero")->setActive(false);
  step(1, kStep);
  EXPECT_TRUE(c.shootingMode) << "going off does not leave the aim mode";
  EXPECT_FALSE(shown("Canvas/Crosshair"));
  EXPECT_FALSE(shown("Canvas/AimPad"));
  EXPECT_TRUE(shown("Canvas/Jump"));
  EXPECT_TRUE(shown("Canvas/Transform"));
  clickAim();
  EXPECT_TRUE(c.shootingMode) << "the button answers the body that is on";
  any("Hero")->setActive(true);
  step(1, kStep);
  EXPECT_TRUE(shown("Canvas/Crosshair"));
  EXPECT_TRUE(shown("Canvas/Fire"));
  EXPECT_FALSE(shown("Canvas/Jump"));
  clickAim();
  EXPECT_FALSE(c.shootingMode);
  EXPECT_EQ(log->count(LogLevel::Error), 0) << log->dump();
}

}  // namespace
}  // namespace ts::test
