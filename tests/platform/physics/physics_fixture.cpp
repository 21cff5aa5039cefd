/*
 * Turns contact callbacks into text records and builds the engine that the physics tests run on.
 * Each callback passes through add, which stamps it with the current physics step and appends it
 * to entries; count, kinds and summary then read that list. Set-up registers the component types
 * before any scene names them.
 */
#include "tests/platform/physics/physics_fixture.h"

#include <filesystem>
#include <fstream>

namespace ts::test {

void ContactLog::add(const char* kind, Collider& other, Collider* self) {
  Entry e;
  e.kind = kind;
  e.other = other.gameObject().name();
  if (self) e.self = self->gameObject().name();
  e.step = (*engine().system<PhysicsWorld>()).stepCount();
  entries.push_back(e);
  if (mirror) mirror->push_back(e);
}

std::vector<std::string> ContactLog::kinds() const {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.kind);
  return out;
}

int ContactLog::count(const std::string& kind) const {
  int n = 0;
  for (const auto& e : entries) n += e.kind == kind;
  return n;
}

std::string ContactLog::summary() const {
  std::string out;
  // Each pass consumes one run of equal neighbours: an enter, three stays and an exit give
  // "TriggerEnter Ball, TriggerStay Ball*3, TriggerExit Ball".
  for (size_t i = 0; i < entries.size();) {
    size_t j = i;
    while (j < entries.size() && entries[j].kind == entries[i].kind && entries[j].other == entries[i].other) ++j;
    if (!out.empty()) out += ", ";
    out += entries[i].kind + " " + entries[i].other;
    if (j - i > 1) out += "*" + std::to_string(j - i);
    i = j;
  }
  return out;
}

void PhysicsTest::SetUp() {
  EngineTest::SetUp();
  registerPhysicsComponents();
  registerComponent<ContactLog>("ContactLog");
  installPhysics(engine());
}

void PhysicsTest::useProjectPhysics(const std::string& physicsJson) {
  auto root = tmp / "data";
  std::filesystem::create_directories(root);
  Json project = Json::parse(std::ifstream(defaultDataRoot() / "project.json"));
  project["physics"] = Json::parse(physicsJson);
  // The temporary stream closes at the end of this statement, so the file is complete before
  // makeEngine is given its folder.
  std::ofstream(root / "project.json") << project.dump(2);
  EngineConfig c;
  c.dataRoot = root;
  makeEngine(c);
  installPhysics(engine());
}

}  // namespace ts::test
