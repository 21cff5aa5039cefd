// The player's combat through the real loop: the virtual attack and special buttons, the
// hero's graph with its attack-state hooks, the hit boxes as trigger shapes on the joints
// of a dynamic body (real physics and triggers), the damage protocol, the attack-type
// buttons, the props the body knocks loose and the camera shake.
//
// The test hero's graph and clips are small JSON files: "Melee1" swings the right fist
// joint 1.1 m forward into the enemy in front of the hero; "Special1" and "Special2" play
// nothing and only run their hooks.

#include <fstream>
#include <string>

#include "combat/combat.h"
#include "platform/anim/anim.h"
#include "platform/audio/audio.h"
#include "platform/input/on_screen_controls.h"
#include "platform/ui/ui.h"
#include "tests/heroes/heroes_fixture.h"

namespace ts::test {
namespace {

constexpr float kStep = 0.02f;  // one physics step a frame

class PlayerCombatTest : public EngineTest {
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
    const fs::path anim = root / "resources" / "anim" / "ptest";
    fs::create_directories(anim);
    fs::copy(fs::path(TS_SOURCE_DATA_DIR) / "project.json", root / "project.json");
    std::ofstream(anim / "idle.json") << R"({"duration": 1, "joints": {}})";
    std::ofstream(anim / "punch.json") << R"({"name": "Melee1", "duration": 0.6, "loop": false, "joints": {
      "Hips/RightHand": {"position": [[0, 0.3, 0, 0.4], [0.1, 0.3, 0, 1.5], [0.4, 0.3, 0, 1.5], [0.5, 0.3, 0, 0.4]]}}})";
    std::ofstream(anim / "hero.json") << R"({
      "parameters": {"Melee": "bool", "Sword": "bool", "Shoot": "bool", "Special": "int", "SpecialBase": "int"},
      "layers": [{"name": "Base", "default": "Grounded", "states": [
        {"name": "Grounded", "clip": "anim/ptest/idle", "transitions": [
          {"to": "Melee1", "when": [["Melee"]], "duration": 0},
          {"to": "Special1", "when": [["SpecialBase", "==", 1]], "duration": 0},
          {"to": "Special2", "when": [["SpecialBase", "==", 2]], "duration": 0}]},
        {"name": "Melee1", "clip": "anim/ptest/punch", "hooks": ["AttackBehaviour"],
         "transitions": [{"to": "Grounded", "exitTime": 1, "duration": 0}]},
        {"name": "Special1", "hooks": ["AnimatorBehaviourSpecial"], "transitions": [{"to": "Grounded", "exitTime": 0.5, "duration": 0}]},
        {"name": "Special2", "hooks": ["AnimatorBehaviourSpecial"], "transitions": [{"to": "Grounded", "exitTime": 0.5, "duration": 0}]}]}]})";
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
    engine().random().setSeed(7);
  }
  void TearDown() override {
    EngineTest::TearDown();
    resetAllSingles();
  }

  // A robot body on layer 10 at the origin facing +Z: a dynamic body, its capsule, the
  // test graph and a PlayerController. Its first child is the rig's Hips with two fists,
  // each a trigger sphere and a HitBoxDamage: the right one at rest 0.4 m in front, the
  // left one (a special hit box) 0.9 m in front. The blow Melee1 uses the right fist (25),
  // special 1 the left fist (40), special 2 the right fist (60).
  static Json hero(const std::string& name, float x) {
    Json h = Json::parse(R"({"layer": 10, "components": [
      {"type": "PhysicsBody", "fields": {"mass": 80, "useGravity": false,
        "freezeRotationX": true, "freezeRotationY": true, "freezeRotationZ": true}},
      {"type": "CapsuleShape", "fields": {"height": 2, "radius": 0.4, "center": [0, 1, 0]}},
      {"type": "Animator", "fields": {"controller": "anim/ptest/hero"}},
      {"type": "PlayerController", "fields": {
        "EnemyLayer": 9, "maxSpecialState": 2, "mainCam": "Cam",
        "BaseAttackAnimationOverrideController": [{"ClipName": "Melee1", "Type": "RightHand", "Damage": 25}],
        "SpecialAnimationOverrideController": [
          {"ClipName": "Special1", "Type": "LeftHand", "Damage": 40},
          {"ClipName": "Special2", "Type": "RightHand", "Damage": 60}]}}],
      "children": [
        {"name": "Hips", "position": [0, 1, 0], "children": [
          {"name": "RightHand", "position": [0.3, 0, 0.4], "components": [
            {"type": "SphereShape", "fields": {"radius": 0.15, "isTrigger": true}},
            {"type": "HitBoxDamage", "fields": {"Type": "RightHand"}}]},
          {"name": "LeftHand", "position": [-0.3, 0, 0.9], "components": [
            {"type": "SphereShape", "fields": {"radius": 0.15, "isTrigger": true}},
            {"type": "HitBoxDamage", "fields": {"Type": "LeftHand", "IsSpecial": true}}]}]},
        {"name": "Sword"}]})");
    h["name"] = name;
    h["position"] = Json::array({x, 0, 0});
    h["components"][3]["fields"]["Sword"] = name + "/Sword";
    return h;
  }
  // An enemy on layer 9 that records the damage it gets: a kinematic box `size` m across.
  static Json enemy(const std::string& name, Vec3 at, float size) {
    Json e = Json::parse(R"({"layer": 9, "components": [
      {"type": "PhysicsBody", "fields": {"isKinematic": true}},
      {"type": "HeroesTestDamageLog"}]})");
    e["name"] = name;
    e["position"] = Json::array({at.x, at.y, at.z});
    e["components"].push_back(Json{{"type", "BoxShape"}, {"fields", {{"size", {size, size, size}}}}});
    return e;
  }
  // The hero "Hero", the roster (its special button), the camera rig, the HUD's attack and
  // aim buttons, the enemy in the right fist's swing and the one at the left fist.
  Json scene(Json extra = Json::array()) {
    Json objects = Json::parse(R"([
      {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
        {"name": "Special", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]},
        {"name": "Fire", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "OnScreenButton", "fields": {"buttonName": "FireBullets"}}]},
        {"name": "Aim", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]}]},
      {"name": "Cam", "position": [0, 3, -6], "components": [{"type": "ShakeObject"}]},
      {"name": "Form"}, {"name": "FormCam"},
      {"name": "Change", "components": [{"type": "Transformation"}]},
      {"name": "Roster", "components": [{"type": "Manager", "fields": {"SpecialButton": "Canvas/Special", "Players": [
        {"status": true, "useSpecial": true, "Player": "Hero", "Camera": "Cam", "TransformedObject": "Form",
         "TransformedCamera": "FormCam", "TransformScript": "Change"}]}}]}
    ])");
    Json h = hero("Hero", 0.0f);
    h["components"][3]["fields"]["fireButton"] = "Canvas/Fire";
    h["components"][3]["fields"]["fireModeBtn"] = "Canvas/Aim";
    objects.push_back(h);
    objects.push_back(enemy("Enemy", {0.3f, 1.0f, 1.5f}, 0.6f));
    objects.push_back(enemy("Enemy2", {-0.3f, 1.0f, 0.9f}, 0.3f));
    for (const Json& e : extra) objects.push_back(e);
    return Json{{"objects", objects}};
  }
  bool load(const Json& doc) {
    if (!loadSceneText(doc.dump(), "player_scene.json")) return false;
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
  PlayerController& control(const std::string& hero = "Hero") { return *obj(hero)->getComponent<PlayerController>(); }
  Animator& animator(const std::string& hero = "Hero") { return *obj(hero)->getComponent<Animator>(); }
  std::vector<float>& damage(const std::string& enemy = "Enemy") { return obj(enemy)->getComponent<DamageLog>()->amounts; }
  bool shapeOn(const std::string& path) { return obj(path)->getComponent<Collider>()->enabled(); }
  HitBoxDamage& box(const std::string& path) { return *obj(path)->getComponent<HitBoxDamage>(); }
  int lines(const std::string& text) {
    int n = 0;
    for (const LogLine& l : log->lines())
      if (l.text == text) ++n;
    return n;
  }

  Input* input = nullptr;
};

// At the start the controller found the fists, in order, and switched their shapes off.
TEST_F(PlayerCombatTest, TheHitBoxesAreTheShapesUnderTheFirstChildAndStartOff) {
  ASSERT_TRUE(load(scene()));
  PlayerController& c = control();
  ASSERT_EQ(c.HitBox.size(), 2u);
  ASSERT_EQ(c.HitBoxDamageCache.size(), 2u);
  EXPECT_EQ(&c.HitBox[1]->gameObject(), obj("Hero/Hips/LeftHand"));
  EXPECT_EQ(c.HitBoxDamageCache[0].get(), &box("Hero/Hips/RightHand"));
  EXPECT_EQ(box("Hero/Hips/LeftHand").Control.get(), &c) << "the hit box found its controller above it";
  EXPECT_FALSE(shapeOn("Hero/Hips/RightHand"));
  EXPECT_FALSE(shapeOn("Hero/Hips/LeftHand"));
  EXPECT_EQ(c.anime.get(), &animator());
  EXPECT_EQ(c.GiveIndex(ColliderType::LeftHand), 1);
  EXPECT_EQ(c.GiveIndex(ColliderType::Sword), 0) << "no sword hit box: the first one";
  EXPECT_EQ(log->count(LogLevel::Error), 0) << log->dump();
}

// Holding the attack button with the gun sends the gun's damage to the target on every
// frame it is held; letting go stops the stream and resets the aim node's first child.
TEST_F(PlayerCombatTest, HoldingTheGunSendsItsDamageEveryFrame) {
  Json extra = Json::parse(R"([{"name": "Gun", "components": [{"type": "ParticleEffect", "fields": {"playOnAwake": false}}],
                               "children": [{"name": "Tip", "position": [0, 0, 2]}]}])");
  Json doc = scene(extra);
  Json& fields = doc["objects"][6]["components"][3]["fields"];
  fields["Attack"] = "Shoot";
  fields["Target"] = "Enemy";
  fields["bullets"] = "Gun";
  fields["bulletSpawnPoint"] = "Gun";
  ASSERT_TRUE(load(doc));
  ParticleEffect* gun = obj("Gun")->getComponent<ParticleEffect>();
  EXPECT_EQ(gun->emissionRate, 5.0f) << "fireRate";
  constexpr int kFrames = 7;
  input->setVirtualButton("FireBullets", true);
  step(kFrames, kStep);
  EXPECT_EQ(damage(), std::vector<float>(kFrames, 30.0f));
  EXPECT_EQ(lines("Damage30"), kFrames);
  EXPECT_TRUE(control().groundShooting);
  EXPECT_TRUE(animator().getBool("Shoot"));
  EXPECT_TRUE(gun->isEmitting());
  EXPECT_FALSE(Manager::Instance()->attack) << "the gun does not arm the hit boxes";
  input->setVirtualButton("FireBullets", false);
  step(3, kStep);
  EXPECT_EQ(damage().size(), static_cast<size_t>(kFrames));
  EXPECT_FALSE(control().groundShooting);
  EXPECT_FALSE(animator().getBool("Shoot"));
  EXPECT_FALSE(gun->isEmitting());
  EXPECT_EQ(obj("Gun/Tip")->localPosition(), Vec3(0.0f));
}

// A held attack button plays the blow: its hook switches the right fist on with the blow's
// damage, the fist on its animated joint swings into the enemy and deals one hit for the
// whole blow although the button re-arms the flag every frame; the blow's end switches
// the fist off and ends a slowed blow. The next blow hits again.
TEST_F(PlayerCombatTest, AHeldAttackButtonPlaysTheBlowAndItsFistHitsOncePerEntry) {
  ASSERT_TRUE(load(scene()));
  input->setVirtualButton("FireBullets", true);
  step(2, kStep);
  ASSERT_TRUE(animator().isCurrentState("Melee1")) << animator().currentState().name << log->dump();
  EXPECT_TRUE(Manager::Instance()->attack);
  EXPECT_TRUE(shapeOn("Hero/Hips/RightHand"));
  EXPECT_FALSE(shapeOn("Hero/Hips/LeftHand"));
  EXPECT_EQ(box("Hero/Hips/RightHand").DamageAmount, 25.0f);
  EXPECT_EQ(box("Hero/Hips/RightHand").LayerNumber, 9) << "the controller's EnemyLayer";
  EXPECT_TRUE(damage().empty()) << "the fist has not reached the enemy yet";
  control().ShowTrail(0.5f);
  EXPECT_EQ(engine().time().timeScale(), 0.5f);
  play(0.3f);
  EXPECT_EQ(damage(), std::vector<float>{25.0f}) << "one hit for the whole blow";
  EXPECT_EQ(control().Target.get(), obj("Enemy"));
  EXPECT_EQ(lines("Damage25"), 1);
  input->setVirtualButton("FireBullets", false);
  play(1.5f);
  EXPECT_TRUE(animator().isCurrentState("Grounded"));
  EXPECT_FALSE(shapeOn("Hero/Hips/RightHand")) << "off when the blow ends";
  EXPECT_EQ(engine().time().timeScale(), 1.0f) << "the blow's end ends the slow motion";
  input->setVirtualButton("FireBullets", true);
  play(0.4f);
  EXPECT_EQ(damage(), (std::vector<float>{25.0f, 25.0f})) << "the next blow hits again";
  EXPECT_TRUE(damage("Enemy2").empty());
}

// One hit per arming of the roster's flag: two fists entering enemies in the same physics
// step deal one hit, an unarmed entry deals none, and only the hit box's layer counts.
TEST_F(PlayerCombatTest, OneHitPerArmingOfTheAttackFlag) {
  Json extra = Json::array({enemy("Enemy3", {0.35f, 1.0f, 0.5f}, 0.2f)});
  ASSERT_TRUE(load(scene(extra)));
  PlayerController& c = control();
  HitBoxDamage& left = box("Hero/Hips/LeftHand");
  left.IsSpecial = false;
  for (HitBoxDamage* b : {&box("Hero/Hips/RightHand"), &left}) {
    b->DamageAmount = 10.0f;
    b->LayerNumber = 9;
  }
  Manager::Instance()->attack = true;
  c.HitBox[0]->setEnabled(true);
  c.HitBox[1]->setEnabled(true);
  step(1, kStep);
  EXPECT_EQ(damage("Enemy3").size() + damage("Enemy2").size(), 1u) << "both fists touched, one hit";
  EXPECT_FALSE(Manager::Instance()->attack);
  // Out and in again without arming: nothing.
  c.HitBox[0]->setEnabled(false);
  c.HitBox[1]->setEnabled(false);
  step(1, kStep);
  c.HitBox[0]->setEnabled(true);
  step(1, kStep);
  EXPECT_EQ(damage("Enemy3").size() + damage("Enemy2").size(), 1u) << "unarmed";
  // Armed, but the enemy is not on the hit box's layer.
  c.HitBox[0]->setEnabled(false);
  step(1, kStep);
  box("Hero/Hips/RightHand").LayerNumber = 10;
  Manager::Instance()->attack = true;
  c.HitBox[0]->setEnabled(true);
  step(1, kStep);
  EXPECT_EQ(damage("Enemy3").size() + damage("Enemy2").size(), 1u) << "another layer";
  EXPECT_TRUE(Manager::Instance()->attack) << "a miss keeps the flag";
}

// Two special attacks of the same number before the special state ends leave two listeners
// on its hit box, and one armed hit then sends the special damage twice. The state's hook
// switches the box on, clears "SpecialBase", and at the state's end takes the listeners off
// but leaves the box on.
TEST_F(PlayerCombatTest, TwoSpecialsOfTheSameNumberSendTheSpecialDamageTwice) {
  ASSERT_TRUE(load(scene()));
  PlayerController& c = control();
  const Vec3 camAt = obj("Cam")->position();
  c.SpecialAttack(1);
  c.SpecialAttack(1);
  EXPECT_EQ(box("Hero/Hips/LeftHand").TriggerEnter.runtimeCount(), 2);
  EXPECT_EQ(animator().getInteger("SpecialBase"), 1);
  EXPECT_EQ(obj("Cam")->getComponent<ShakeObject>()->shakeAmount, 0.08f);
  Manager::Instance()->attack = true;  // a special does not arm the flag itself
  step(1, kStep);
  EXPECT_TRUE(animator().isCurrentState("Special1"));
  EXPECT_EQ(animator().getInteger("SpecialBase"), 0);
  EXPECT_TRUE(shapeOn("Hero/Hips/LeftHand"));
  EXPECT_EQ(box("Hero/Hips/LeftHand").LayerNumber, 9);
  step(1, kStep);
  EXPECT_EQ(damage("Enemy2"), (std::vector<float>{40.0f, 40.0f}));
  EXPECT_EQ(lines("Special Damage40"), 2);
  EXPECT_NE(obj("Cam")->position(), camAt) << "the camera shook";
  play(1.0f);
  EXPECT_TRUE(animator().isCurrentState("Grounded"));
  EXPECT_EQ(box("Hero/Hips/LeftHand").TriggerEnter.runtimeCount(), 0);
  EXPECT_TRUE(shapeOn("Hero/Hips/LeftHand")) << "the special hit box stays on";
}

// The heroes' fists deal both the blows and the specials: a special on a blow's hit box (not
// marked IsSpecial) deals the special's own damage while it plays, and the box deals the
// blows' damage again once the special is over.
TEST_F(PlayerCombatTest, ASpecialOnABlowsHitBoxDealsTheSpecialsDamage) {
  Json extra = Json::array({enemy("Enemy3", {0.35f, 1.0f, 0.5f}, 0.2f)});  // at the right fist
  ASSERT_TRUE(load(scene(extra)));
  PlayerController& c = control();
  HitBoxDamage& right = box("Hero/Hips/RightHand");
  ASSERT_FALSE(right.IsSpecial);
  right.DamageAmount = 25.0f;
  c.SpecialAttack(2);
  Manager::Instance()->attack = true;
  step(2, kStep);
  ASSERT_TRUE(animator().isCurrentState("Special2"));
  EXPECT_EQ(damage("Enemy3"), std::vector<float>{60.0f});
  EXPECT_EQ(lines("Special Damage60"), 1);
  EXPECT_EQ(lines("Damage25"), 0) << "not the blow's damage";
  play(1.5f);
  ASSERT_TRUE(animator().isCurrentState("Grounded"));
  EXPECT_FALSE(right.IsSpecial) << "a blow's box again";
  c.HitBox[0]->setEnabled(false);
  step(1, kStep);
  Manager::Instance()->attack = true;
  c.HitBox[0]->setEnabled(true);
  step(1, kStep);
  EXPECT_EQ(damage("Enemy3"), (std::vector<float>{60.0f, 25.0f}));
  EXPECT_EQ(lines("Damage25"), 1);
}

// The special button of the roster runs this hero's SpecialAttack; with maxSpecialState 1 it
// is always special 1. A number without an entry is an error line and no special.
TEST_F(PlayerCombatTest, TheRostersSpecialButtonStartsARandomSpecial) {
  ASSERT_TRUE(load(scene()));
  PlayerController& c = control();
  Button* special = obj("Canvas/Special")->getComponent<Button>();
  int seen[3] = {0, 0, 0};
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(special->click());
    ++seen[c.chacheIndexforSpecial];
  }
  EXPECT_EQ(seen[0], 0);
  EXPECT_GT(seen[1], 5);
  EXPECT_GT(seen[2], 5);
  c.maxSpecialState = 1;
  for (int i = 0; i < 20; ++i) {
    special->click();
    EXPECT_EQ(c.chacheIndexforSpecial, 1);
    EXPECT_EQ(animator().getInteger("SpecialBase"), 1);
  }
  c.RemoveAllListenerForSpecial();
  EXPECT_EQ(box("Hero/Hips/LeftHand").TriggerEnter.runtimeCount(), 0);
  c.SpecialAttack(3);
  EXPECT_TRUE(log->hasError("PlayerController on \"Hero\": special attack 3 has no entry in field "
                            "\"SpecialAnimationOverrideController\" (2 entries); no special attack"))
      << log->dump();
  EXPECT_EQ(c.chacheIndexforSpecial, 1);
  EXPECT_EQ(box("Hero/Hips/LeftHand").TriggerEnter.runtimeCount(), 0);
}

// A special state's hook binds to the hit box of the special in progress at its first
// entry and keeps it when the state is entered again for another special number.
TEST_F(PlayerCombatTest, ASpecialHookKeepsItsFirstBinding) {
  ASSERT_TRUE(load(scene()));
  PlayerController& c = control();
  c.SpecialAttack(1);
  step(1, kStep);
  ASSERT_TRUE(animator().isCurrentState("Special1"));
  auto* hook = static_cast<AnimatorBehaviourSpecial*>(animator().hooks("Special1").at(0));
  EXPECT_EQ(hook->Controller.get(), &c);
  EXPECT_EQ(hook->HitBoxNumber, 1);
  play(1.0f);
  c.HitBox[1]->setEnabled(false);
  c.chacheIndexforSpecial = 2;  // special 2 uses the right fist
  animator().setInteger("SpecialBase", 1);
  step(1, kStep);
  ASSERT_TRUE(animator().isCurrentState("Special1"));
  EXPECT_EQ(hook->HitBoxNumber, 1);
  EXPECT_EQ(hook->Damage.get(), &box("Hero/Hips/LeftHand"));
  EXPECT_TRUE(shapeOn("Hero/Hips/LeftHand"));
  EXPECT_FALSE(shapeOn("Hero/Hips/RightHand"));
}

// Each hero has its own animator: its hooks arm its own fists, even with another hero's
// controller first in the scene.
TEST_F(PlayerCombatTest, HooksArmTheirOwnBodysHitBoxes) {
  Json doc = scene();
  doc["objects"].insert(doc["objects"].begin(), hero("Other", 5.0f));
  ASSERT_TRUE(load(doc));
  ASSERT_EQ(world().findFirst<PlayerController>(), &control("Other")) << "the other hero comes first in the scene";
  control().SpecialAttack(1);
  step(1, kStep);
  auto* hook = static_cast<AnimatorBehaviourSpecial*>(animator().hooks("Special1").at(0));
  EXPECT_EQ(hook->Controller.get(), &control());
  EXPECT_TRUE(shapeOn("Hero/Hips/LeftHand"));
  EXPECT_FALSE(shapeOn("Other/Hips/LeftHand"));
  input->setVirtualButton("FireBullets", true);
  step(2, kStep);
  auto* blow = static_cast<AttackBehaviour*>(animator("Other").hooks("Melee1").at(0));
  EXPECT_EQ(blow->Controller.get(), &control("Other"));
  EXPECT_TRUE(shapeOn("Other/Hips/RightHand"));
}

// The attack type and its buttons: 0, 1 and 2 set the type, another number keeps it; every
// call refreshes the buttons and the sword. A drop-down list sets it by its index, a change
// of type leaves the aim mode, and the fist/sword switch goes between fists and sword.
TEST_F(PlayerCombatTest, UpdateEnumSetsTheTypeAndRefreshesTheButtons) {
  Json extra = Json::parse(R"([
    {"name": "Types", "components": [{"type": "RectTransform"}, {"type": "Dropdown", "fields": {
      "options": ["Fists", "Gun", "Sword"],
      "onValueChanged": [{"target": "Hero", "component": "PlayerController", "op": "UpdateEnum"}]}}]},
    {"name": "Switch", "components": [{"type": "SwapppingBetweenAttacks", "fields": {"Player": "Hero", "Anim": "Hero"}}]}])");
  ASSERT_TRUE(load(scene(extra)));
  PlayerController& c = control();
  struct Case {
    AttackType before;
    int drop;
    AttackType after;
    bool aim, fire, sword;
  } cases[] = {
      {AttackType::Melee, 1, AttackType::Shoot, true, false, false},
      {AttackType::Shoot, 2, AttackType::Sword, false, true, true},
      {AttackType::Sword, 0, AttackType::Melee, false, true, true},  // the fists leave the sword as it is
      {AttackType::Shoot, 5, AttackType::Shoot, true, false, false},
      {AttackType::Sword, -1, AttackType::Sword, false, true, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.drop);
    c.Attack = k.before;
    any("Canvas/Aim")->setActive(!k.aim);
    any("Canvas/Fire")->setActive(!k.fire);
    any("Hero/Sword")->setActive(k.after == AttackType::Melee ? k.sword : !k.sword);
    c.UpdateEnum(k.drop);
    EXPECT_EQ(c.Attack, k.after);
    EXPECT_EQ(any("Canvas/Aim")->activeSelf(), k.aim);
    EXPECT_EQ(any("Canvas/Fire")->activeSelf(), k.fire);
    EXPECT_EQ(any("Hero/Sword")->activeSelf(), k.sword);
  }
  c.Attack = AttackType::Melee;
  c.WeaponSwitch();
  EXPECT_FALSE(any("Hero/Sword")->activeSelf()) << "fists: the sword goes away";
  c.Attack = AttackType::Sword;
  c.WeaponSwitch();
  EXPECT_TRUE(any("Hero/Sword")->activeSelf());

  obj("Types")->getComponent<Dropdown>()->setValue(1);
  EXPECT_EQ(c.Attack, AttackType::Shoot);
  c.GroundShootingMode();
  ASSERT_TRUE(c.shootingMode);
  obj("Types")->getComponent<Dropdown>()->setValue(2);
  EXPECT_EQ(c.Attack, AttackType::Sword);
  EXPECT_FALSE(c.shootingMode) << "a new type leaves the aim mode";

  SwapppingBetweenAttacks* sw = obj("Switch")->getComponent<SwapppingBetweenAttacks>();
  sw->SwapPower();
  EXPECT_EQ(c.Attack, AttackType::Melee);
  sw->SwapPower();
  EXPECT_EQ(c.Attack, AttackType::Sword);
  c.Attack = AttackType::Shoot;
  sw->SwapPower();
  EXPECT_EQ(c.Attack, AttackType::Shoot) << "the switch leaves the gun alone";
}

// A street prop the body walks into is knocked loose: it gets a body and a push along the
// hero's heading, and is removed 6 s after the first knock; a second knock pushes again
// without putting the removal off.
TEST_F(PlayerCombatTest, PropsTheBodyWalksIntoAreKnockedLoose) {
  Json extra = Json::parse(R"([{"name": "Crate", "tag": "Props", "position": [0, 1, 1.2], "components": [
    {"type": "MeshFilter", "fields": {"primitive": "Box"}}, {"type": "MeshRenderer"}, {"type": "MeshShape"}]}])");
  Json doc = scene(extra);
  doc["objects"].erase(doc["objects"].begin() + 7, doc["objects"].begin() + 9);  // no enemies
  ASSERT_TRUE(load(doc));
  GameObject* crate = obj("Crate");
  PhysicsBody& body = *obj("Hero")->getComponent<PhysicsBody>();
  body.setVelocity({0, 0, 2});
  double firstKnock = -1.0;
  for (int i = 0; i < 100 && firstKnock < 0.0; ++i) {
    step(1, kStep);
    if (crate->getComponent<PhysicsBody>()) firstKnock = engine().time().time();
  }
  ASSERT_GE(firstKnock, 0.0) << "the crate was never knocked";
  EXPECT_TRUE(crate->getComponent<MeshShape>()->convex());
  step(2, kStep);
  EXPECT_GT(crate->getComponent<PhysicsBody>()->velocity().z, 3.0f) << "pushed along the hero's heading";
  play(1.0f);
  // Back against the hero, at rest: a second knock.
  body.setVelocity({0, 0, 0});
  crate->setPosition(obj("Hero")->position() + Vec3(0, 1, 0.85f));
  crate->getComponent<PhysicsBody>()->setVelocity({0, 0, 0});
  step(3, kStep);
  EXPECT_GT(crate->getComponent<PhysicsBody>()->velocity().z, 3.0f) << "a second push";
  while (engine().time().time() < firstKnock + 5.9) step(1, kStep);
  EXPECT_TRUE(obj("Crate"));
  play(0.2f);
  EXPECT_FALSE(obj("Crate")) << "removed 6 s after the first knock";
  EXPECT_EQ(log->count(LogLevel::Warning), 0) << log->dump();
}

// The camera shake: seeded offsets in x and y only, none larger than the shake's amount,
// for the shake's duration; the same seed shakes the same way.
TEST_F(PlayerCombatTest, TheCameraShakesForItsDurationTheSameWayForTheSameSeed) {
  ASSERT_TRUE(load(scene()));
  GameObject* cam = obj("Cam");
  ShakeObject* shake = cam->getComponent<ShakeObject>();
  auto run = [&] {
    cam->setPosition({0, 3, -6});
    engine().random().setSeed(11);
    shake->ShakeCamera(0.1f, 0.1f);
    std::vector<Vec3> path;
    for (int i = 0; i < 10; ++i) {
      const Vec3 before = cam->position();
      step(1, kStep);
      const Vec3 jolt = cam->position() - before;
      EXPECT_LE(glm::length(jolt), 0.1f + 1e-5f);
      EXPECT_EQ(jolt.z, 0.0f);
      path.push_back(cam->position());
    }
    return path;
  };
  const std::vector<Vec3> first = run();
  EXPECT_NE(first[0], Vec3(0, 3, -6));
  EXPECT_EQ(first[5], first[9]) << "still after 0.1 s (six frames)";
  EXPECT_NE(first[4], first[3]);
  EXPECT_EQ(run(), first);
}

}  // namespace
}  // namespace ts::test
