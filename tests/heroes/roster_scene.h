/*
 * Turns a handful of settings into a JSON scene and runs it in the engine for the roster tests.
 * build() writes the named objects and the managers, whose fields point at those objects by name
 * or by path, such as "Canvas/Swap", so renaming an object on one side breaks the link.
 * RosterTest::load() hands the dumped text to the scene loader and steps one frame, after which
 * the manager accessors can be used. GameManager's CurrentPlayer and CurrentLevel take effect at
 * the level start, so a test sets them before load().
 */
#pragma once
// A small gameplay scene for the roster and the change of form: heroes with a robot body,
// a transformed body (hero 2's is an animal, the others carry a plain body; hero 0's
// camera is the vehicle camera), their camera rigs and controls, a change object each,
// the giant, the HUD buttons, the health component and the per-level configuration.
// Everything runs through the real loop: physics, routines, the animator and audio.

#include <string>
#include <vector>

#include "combat/combat.h"
#include "platform/anim/anim.h"
#include "platform/audio/audio.h"
#include "platform/ui/ui.h"
#include "tests/heroes/heroes_fixture.h"

namespace ts::test {

// The defaults give four available heroes, of whom the first and last have a special attack, and
// four levels, of which the fourth uses the giant.
struct RosterScene {
  // status and useSpecial are matched to heroes by index: a missing entry counts as false, extra
  // entries are ignored.
  int heroes = 4;
  std::vector<bool> status = {true, true, true, true};
  std::vector<bool> useSpecial = {true, false, false, true};
  // usesGiant of levels 1, 2, ...
  std::vector<bool> usesGiant = {false, false, false, true};
  // Seconds handed to the change objects; a test that waits for a change must play longer than
  // this.
  float delay = 2.5f;
  float playerHealth = 300.0f;
  bool changeScale = false;
  // Tags the change objects "Player" (an orbit camera would take them without the hold).
  bool changeObjectsTagged = false;

  // Prefix of a hero's object names: hero(2) + "FormCam" is "Hero2FormCam", the same string in the
  // object and in the Players entry.
  static std::string hero(int i) { return "Hero" + std::to_string(i); }

  // A brace list of name-value pairs becomes a JSON object and other lists become arrays, so the
  // depth of the braces decides what the loader sees.
  Json build() const {
    Json objects = Json::array();
    // The box is 1 m thick with its centre at y = -0.5, so its top is at 0; a robot box 2 m high
    // centred at y = 1 just stands on it.
    objects.push_back({{"name", "Ground"},
                       {"position", {0, -0.5, 0}},
                       {"components", {{{"type", "BoxShape"}, {"fields", {{"size", {400, 1, 400}}}}}}}});
    const Json frozen = {{"freezeRotationX", true}, {"freezeRotationY", true}, {"freezeRotationZ", true}};
    Json players = Json::array();
    for (int i = 0; i < heroes; ++i) {
      const std::string h = hero(i);
      // Robots stand 10 m apart and their transformed bodies 20 m away along Z, so they do not
      // overlap when several are on.
      const float x = 10.0f * static_cast<float>(i);
      objects.push_back({{"name", h},
                         {"tag", "Player"},
                         {"layer", 10},
                         {"position", {x, 1, 0}},
                         {"components",
                          {{{"type", "PhysicsBody"}, {"fields", frozen}},
                           {{"type", "BoxShape"}, {"fields", {{"size", {1, 2, 1}}}}}}}});
      objects.push_back({{"name", h + "Cam"}});
      objects.push_back({{"name", h + "Controls"}});
      Json form = {{"name", h + "Form"}, {"tag", "Player"}, {"layer", 10}, {"active", false}, {"position", {x, 1, 20}}};
      if (i == 2)
        form["components"] = {{{"type", "PhysicsBody"}, {"fields", frozen}},
                              {{"type", "CapsuleShape"}},
                              {{"type", "AnimalController"}, {"fields", {{"inputEnabled", false}}}}};
      else
        form["components"] = {{{"type", "PhysicsBody"}, {"fields", {{"mass", 1200}}}},
                              {{"type", "BoxShape"}, {"fields", {{"size", {2, 1, 4}}}}}};
      objects.push_back(form);
      Json formCam = {{"name", h + "FormCam"}, {"active", false}};
      if (i == 0) formCam["components"] = {{{"type", "VehicleCamera"}, {"fields", {{"playerVehicle", nullptr}}}}};
      objects.push_back(formCam);
      objects.push_back({{"name", h + "FormControls"}, {"active", false}});
      objects.push_back(changeObject(h + "Change", false));
      // The attack icons alternate between two sprites, so neighbours in the roster differ and a
      // swap between them must change the icon.
      players.push_back({{"Name", h},
                         {"status", i < static_cast<int>(status.size()) && status[static_cast<size_t>(i)]},
                         {"useSpecial", i < static_cast<int>(useSpecial.size()) && useSpecial[static_cast<size_t>(i)]},
                         {"Player", h},
                         {"Camera", h + "Cam"},
                         {"PlayerControls", h + "Controls"},
                         {"TransformedObject", h + "Form"},
                         {"TransformedCamera", h + "FormCam"},
                         {"TransformedControls", h + "FormControls"},
                         {"TransformScript", h + "Change"},
                         {"Attack", i % 2 == 0 ? "ui/disc" : "ui/button_rounded"}});
    }
    objects.push_back({{"name", "GiantBody"},
                       {"tag", "Player"},
                       {"layer", 10},
                       {"active", false},
                       {"components",
                        {{{"type", "PhysicsBody"}, {"fields", frozen}},
                         {{"type", "BoxShape"}, {"fields", {{"size", {3, 6, 3}}}}}}}});
    objects.push_back({{"name", "GiantCam"}, {"active", false}});
    objects.push_back({{"name", "GiantControls"}, {"active", false}});
    objects.push_back(changeObject("GiantChange", true));

    Json hud = Json::array();
    for (const char* b : {"Special", "Transform", "Swap", "Giant", "GiantSpecial", "GiantSwapAttack"})
      hud.push_back({{"name", b}, {"components", {{{"type", "RectTransform"}}, {{"type", "Image"}}, {{"type", "Button"}}}}});
    for (const char* i : {"Attack", "HealthBar"})
      hud.push_back({{"name", i}, {"components", {{{"type", "RectTransform"}}, {{"type", "Image"}}}}});
    objects.push_back({{"name", "Canvas"},
                       {"components", {{{"type", "RectTransform"}}, {{"type", "Canvas"}}}},
                       {"children", hud}});

    Json levels = Json::array();
    // Entry l describes level l + 1, so usesGiant[3] is level 4. vector<bool> hands out a proxy,
    // hence the cast to bool before the value goes into JSON.
    for (size_t l = 0; l < usesGiant.size(); ++l)
      levels.push_back({{"LevelName", "Level " + std::to_string(l + 1)}, {"usesGiant", static_cast<bool>(usesGiant[l])}});
    // Manager must stay the first component, because the broken-scene test edits components[0] to
    // reach its fields. HealthManager shares the object, so both references of LevelManager name
    // "Roster".
    objects.push_back(
        {{"name", "Roster"},
         {"components",
          {{{"type", "Manager"},
            {"fields",
             {{"Players", players},
              {"Giant",
               {{"Name", "Giant"},
                {"useSpecial", true},
                {"useSwapAttack", false},
                {"TransformedObject", "GiantBody"},
                {"TransformedCamera", "GiantCam"},
                {"TransformedControls", "GiantControls"},
                {"TransformScript", "GiantChange"},
                {"SpecialButton", "Canvas/GiantSpecial"},
                {"SwapingAttack", "Canvas/GiantSwapAttack"}}},
              {"CurrentType", "Transformer"},
              {"SpecialButton", "Canvas/Special"},
              {"AttackButton", "Canvas/Attack"},
              {"TransformButton", "Canvas/Transform"},
              {"TransformedSpriteToCar", "ui/minimap_arrow"},
              {"TransformedSpriteToTransformer", "ui/minimap_dot"}}}},
           {{"type", "HealthManager"},
            {"fields", {{"playerHealth", playerHealth}, {"playerHealthSlider", "Canvas/HealthBar"}}}}}}});
    objects.push_back({{"name", "Config"},
                       {"components",
                        {{{"type", "LevelManager"},
                          {"fields",
                           {{"Levels", levels},
                            {"Reference", "Roster"},
                            {"HealthReference", "Roster"},
                            {"GiantTransform", "Canvas/Giant"},
                            {"SwapButton", "Canvas/Swap"},
                            {"CarTransform", "Canvas/Transform"},
                            {"SpecialAttackGiant", "Canvas/GiantSpecial"}}}}}}});
    return Json{{"objects", objects}};
  }

 private:
  // Makes a change object without references to bodies, cameras or controls; for a hero, the
  // roster fills those in when a transform is pressed.
  Json changeObject(const std::string& name, bool giant) const {
    Json o = {{"name", name},
              {"active", false},
              {"components",
               {{{"type", "Animator"}, {"fields", {{"controller", "anim/robot/transform"}}}},
                {{"type", "AudioSource"}, {"fields", {{"clip", "sfx/level_complete"}, {"playOnStart", false}}}},
                {{"type", "Transformation"},
                 {"fields",
                  {{"delay", delay},
                   {"IsMegaTransform", giant},
                   {"ChangeScale", changeScale},
                   {"maxScale", 1.5},
                   {"minScale", 0.5},
                   {"time", 2},
                   {"MegaTransformButton", "Canvas/Giant"},
                   {"SwapButton", "Canvas/Swap"}}}}}}};
    if (changeObjectsTagged) o["tag"] = "Player";
    return o;
  }
};

class RosterTest : public HeroesTest {
 public:
  // Component types are registered before the base SetUp; animation and audio are installed after
  // it, since they need engine(). CurrentPlayer counts from 1, so 1 is Hero0; level 4 is the
  // default level with a giant.
  void SetUp() override {
    registerUiComponents();
    registerAnimComponents();
    registerAudioComponents();
    registerCombatComponents();
    HeroesTest::SetUp();
    installAnim(engine());
    installAudio(engine(), true);
    GameManager::Instance().CurrentPlayer = 1;
    GameManager::Instance().CurrentLevel = 4;
  }

  // Loads the scene and runs its first frame (the start steps).
  bool load(const RosterScene& scene = {}) {
    if (!loadSceneText(scene.build().dump(), "roster_scene.json")) return false;
    step(1, 0.02f);
    return true;
  }
  // An object by name, on or off.
  GameObject* any(const std::string& path) {
    // Goes through the roots itself, so objects that are off are found too, and passes over
    // destroyed ones that may bear the same name. "Canvas/Swap" splits into root "Canvas" and
    // child path "Swap"; without a slash, substr(0, npos) is the whole name.
    const auto slash = path.find('/');
    for (GameObject* r : world().roots()) {
      if (r->isDestroyed() || r->name() != path.substr(0, slash)) continue;
      return slash == std::string::npos ? r : r->findChild(path.substr(slash + 1));
    }
    return nullptr;
  }
  // True only if the parents are on too. A name that is not in the scene also gives false, so a
  // mistyped one passes EXPECT_FALSE.
  bool on(const std::string& path) {
    GameObject* o = any(path);
    return o && o->activeInHierarchy();
  }
  // These accessors dereference without a check: call them after load(), and change() only with
  // the name of a change object.
  Manager& roster() { return *Manager::Instance(); }
  LevelManager& levels() { return *LevelManager::Instance(); }
  HealthManager& health() { return *HealthManager::instance(); }
  Transformation& change(const std::string& name) { return *any(name)->getComponent<Transformation>(); }
};

}  // namespace ts::test
