#pragma once
// The shooting enemies' world for tests: the enemy fixture's engine on a data folder of its
// own, whose templates are the game's shooter, bullet, pool and spawn-effect templates with
// their model files left out (the muzzles become plain objects on the template's own paths),
// plus a small test graph and clips; every other resource is the game's.

#include <filesystem>
#include <fstream>
#include <string>

#include "combat/enemies_area.h"
#include "combat/shooting_behaviour.h"
#include "platform/audio/audio.h"
#include "platform/kit/pool.h"
#include "tests/combat/enemy_fixture.h"

namespace ts::test {

// Answers the shot operations and counts them (the clip-event tests' animated object).
struct ShotCounter : Component {
  int first = 0;
  int second = 0;
  void InstantiateBullet() { ++first; }
  void InstantiateBullet1() { ++second; }
  static void reflect(Reflect<ShotCounter>& r) {
    r.op("InstantiateBullet", &ShotCounter::InstantiateBullet).op("InstantiateBullet1", &ShotCounter::InstantiateBullet1);
  }
};

inline Json readJsonFile(const std::filesystem::path& p) {
  std::ifstream in(p);
  return Json::parse(in);
}

// `o` gains the objects on `path` (below it, "/"-separated) that it lacks; the last one is
// placed at `leaf`.
inline void addPath(Json& o, const std::string& path, Vec3 leaf) {
  Json* at = &o;
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string name = path.substr(start, end - start);
    if (!at->contains("children")) (*at)["children"] = Json::array();
    Json* next = nullptr;
    for (Json& c : (*at)["children"])
      if (c.value("name", "") == name) next = &c;
    if (!next) {
      (*at)["children"].push_back(Json{{"name", name}});
      next = &(*at)["children"].back();
    }
    at = next;
    start = end + 1;
  }
  (*at)["position"] = {leaf.x, leaf.y, leaf.z};
}

// Stands in for the art a template names that is not in the data folder yet: sounds and
// pictures by ones that are there, model clips by none.
inline void standInMissingArt(Json& j, const std::filesystem::path& resources) {
  if (j.is_object() || j.is_array()) {
    for (Json& v : j) standInMissingArt(v, resources);
    return;
  }
  if (!j.is_string()) return;
  const std::string path = j.get<std::string>();
  auto there = [&](const std::string& p, std::initializer_list<const char*> exts) {
    for (const char* e : exts)
      if (std::filesystem::exists(resources / (p + e))) return true;
    return false;
  };
  if (path.rfind("sfx/", 0) == 0 && !there(path, {".wav"})) j = "sfx/gun_shot";
  else if (path.rfind("fx/", 0) == 0 && !there(path, {".png"})) j = "fx/spark";
  else if (path.rfind("models/", 0) == 0 && !there(path.substr(0, path.find('#')), {".glb"})) j = nullptr;
}

class ShooterTest : public EnemyTest {
 protected:
  void SetUp() override {
    registerAudioComponents();
    registerComponent<ShotCounter>("ShooterTestShotCounter");
    EnemyTest::SetUp();
    const std::filesystem::path real = defaultDataRoot();
    root_ = tmp / "data";
    std::filesystem::create_directories(root_ / "templates");
    std::filesystem::create_directories(root_ / "resources");
    std::filesystem::copy_file(real / "project.json", root_ / "project.json");
    // Each resource folder is a real folder of links to the shipped entries, so the files
    // a test writes (materials, graphs) land in this run's copy and never in the source
    // tree, where tests running side by side would overwrite each other's.
    for (const auto& dir : std::filesystem::directory_iterator(real / "resources")) {
      const auto mine = root_ / "resources" / dir.path().filename();
      if (!dir.is_directory()) {
        std::filesystem::create_symlink(dir.path(), mine);
        continue;
      }
      std::filesystem::create_directories(mine);
      for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        std::filesystem::create_symlink(e.path(), mine / e.path().filename());
    }
    std::filesystem::create_directories(root_ / "resources" / "anim" / "test_shooter");

    for (const char* name : {"EnemyRifle", "EnemyGunner", "Bullet", "BulletPool", "SpawnFx"}) {
      Json doc = readJsonFile(real / "templates" / (std::string(name) + ".json"));
      Json& top = doc["objects"][0];
      top.erase("model");
      standInMissingArt(doc, real / "resources");
      if (top.contains("components"))
        for (Json& c : top["components"]) {
          if (c["type"] != "ShootingBehaviour") continue;
          // The muzzles stand at chest height, 0.5 m ahead, on the template's own paths.
          const std::string prefix = top["name"].get<std::string>() + "/";
          for (const char* field : {"LookObject", "LookObject1"})
            addPath(top, c["fields"][field].get<std::string>().substr(prefix.size()), {0.0f, 1.4f, 0.5f});
        }
      writeTemplate(name, doc);
    }
    // A spawned kind without a shooter.
    writeTemplate("NoShooter", Json::parse(R"({"objects": [{"name": "NoShooter", "components": [{"type": "CircuitFollower"}]}]})"));

    EngineConfig c;
    c.dataRoot = root_;
    makeEngine(c);
    installPhysics(engine());
    input = &installInput(engine());
    ASSERT_TRUE(installRender(engine(), RenderOptions{}));
    installAnim(engine());
    installNav(engine());
    installAudio(engine(), true);
  }

  void writeTemplate(const std::string& name, const Json& doc) {
    std::ofstream(root_ / "templates" / (name + ".json")) << doc.dump(1);
  }
  void writeResource(const std::string& path, const Json& doc) {
    std::ofstream(root_ / "resources" / (path + ".json")) << doc.dump(1);
  }
  // A template of the test data folder, to change and write back.
  Json readTemplate(const std::string& name) { return readJsonFile(root_ / "templates" / (name + ".json")); }

  // The street (the enemy fixture's: ground, circuit "Patrol", the player with its aiming
  // point, the health component) and the bullet pool, with `more`.
  void loadShooterStreet(Vec3 player, const Json& more) {
    Json objects = streetJson(player);
    objects.push_back(Json{{"template", "BulletPool"}});
    for (const Json& o : more) objects.push_back(o);
    ASSERT_TRUE(loadSceneText(Json{{"objects", objects}}.dump()));
    step();
  }
  SpawnPool* pool() { return SpawnPool::find(engine(), ShootingBehaviour::kBulletPool); }
  ShootingBehaviour* shooter(const std::string& path) {
    GameObject* o = obj(path);
    return o ? o->getComponent<ShootingBehaviour>() : nullptr;
  }

  std::filesystem::path root_;
};

}  // namespace ts::test
