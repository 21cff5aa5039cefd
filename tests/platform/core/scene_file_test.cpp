// Scene and template files: reflection, references, templates, round trips and errors.

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/test_engine.h"

namespace ts {

// Feeds scene and template JSON to the engine's loader and checks either the world it builds or
// the error lines it logs. The component and record types come first: each lists its fields or
// operations in a static reflect function, and the fixture registers the components by name before
// a test loads anything. Tests that need templates or project scenes go on to build a data folder
// of their own with a fresh engine on it. Tests that expect a failure share one helper that loads
// a broken document and returns the logged errors as text.
enum class Mood { Calm = 0, Angry = 1 };
template <>
struct EnumNames<Mood> {
  // The names a file may use for a Mood, in the order the unknown-member error lists them:
  // "Sleepy" is answered with "one of: Calm, Angry".
  static constexpr std::pair<const char*, Mood> members[] = {{"Calm", Mood::Calm}, {"Angry", Mood::Angry}};
};

namespace {

struct Spawn {
  int PlayerIndex = 0;
  ObjectRef SpawnPoint;
  // The names given here are the keys in the JSON. Errors put them behind the path of the lists
  // around them, so a bad PlayerIndex in the first spawn of the first level is reported as
  // "Levels[0].Spawns[0].PlayerIndex".
  static void reflect(Reflect<Spawn>& r) { r.field("PlayerIndex", &Spawn::PlayerIndex).field("SpawnPoint", &Spawn::SpawnPoint); }
};

// A record that itself holds a list of records, so loading Everything::Levels has to go through
// two lists and two record types before it reaches a plain value or a reference.
struct LevelRec {
  std::string Title;
  std::vector<Spawn> Spawns;
  bool isTimeBased = false;
  static void reflect(Reflect<LevelRec>& r) {
    r.field("Title", &LevelRec::Title).field("Spawns", &LevelRec::Spawns).field("isTimeBased", &LevelRec::isTimeBased);
  }
};

class Target : public Component {
 public:
  int hits = 0;
  // Adds instead of assigning, so the total shows how often it ran: one call with 4 gives 4, while
  // a doubled call would give 8.
  void Hit(int n) { hits += n; }
  static void reflect(Reflect<Target>& r) { r.op("Hit", &Target::Hit); }
};

// Carries the field kinds that the tests load, save and break. The defaults of flag, count, speed
// and mood differ from the values in kScene, so a field that was silently skipped fails its check.
class Everything : public Component {
 public:
  bool flag = false;
  int count = 0;
  float speed = 1.5f;
  std::string label;
  Vec3 offset{0.0f};
  Quat turn = identityQuat();
  Color tint;
  Mood mood = Mood::Calm;
  std::vector<int> numbers;
  std::vector<LevelRec> Levels;
  ObjectRef other;
  // Written in a file as the path of an object, like an ObjectRef, but resolved to the Target
  // component on that object. Loading fails if the object exists and has no such component.
  Ref<Target> target;
  EventList onFire;
  static void reflect(Reflect<Everything>& r) {
    r.field("flag", &Everything::flag).field("count", &Everything::count).field("speed", &Everything::speed);
    r.field("label", &Everything::label).field("offset", &Everything::offset).field("turn", &Everything::turn);
    r.field("tint", &Everything::tint).field("mood", &Everything::mood).field("numbers", &Everything::numbers);
    r.field("Levels", &Everything::Levels).field("other", &Everything::other).field("target", &Everything::target);
    r.field("onFire", &Everything::onFire);
  }
};

// A derived component keeps its base's fields and operations.
class Derived : public Target {
 public:
  float extra = 0;
  static void reflect(Reflect<Derived>& r) {
    // Brings in what Target reflects. This is how the type information of a Derived can find
    // "Hit", which this function does not list itself.
    r.base<Target>();
    r.field("extra", &Derived::extra);
  }
};

// Names a template that the game instantiates later (a pool's prefab, a wave's enemy).
class Spawner : public Component {
 public:
  TemplateRef enemy;
  static void reflect(Reflect<Spawner>& r) { r.field("enemy", &Spawner::enemy); }
};

// Holder comes first but refers to Points/A, Points/B and Dummy, which stand later in the text, so
// references can be resolved only once those objects exist. B is inactive and must still be found.
// Dummy has a Target and also a Derived, which is a Target by inheritance, so a reference to its
// Target has two candidates.
const char* kScene = R"({"objects": [
  {"name": "Holder", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": 2, "components": [
    {"type": "Everything", "fields": {
      "flag": true, "count": 7, "speed": 0.1, "label": "金币不足", "offset": [1, 0, -1], "turn": [0, 45, 0],
      "tint": "#FF8000", "mood": "Angry", "numbers": [1, 2, 3],
      "Levels": [{"Title": "One", "isTimeBased": true, "Spawns": [{"PlayerIndex": 1, "SpawnPoint": "Points/A"}]}],
      "other": "Points/B", "target": "Dummy",
      "onFire": [{"target": "Dummy", "component": "Target", "op": "Hit", "arg": 4}]}}]},
  {"name": "Points", "children": [{"name": "A", "position": [5, 0, 0]}, {"name": "B", "active": false}]},
  {"name": "Dummy", "layer": 9, "tag": "Player", "components": [{"type": "Target"}, {"type": "Derived", "enabled": false, "fields": {"extra": 2}}]}
]})";

class SceneFileTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    registerComponent<Everything>("Everything");
    registerComponent<Target>("Target");
    registerComponent<Derived>("Derived");
    registerComponent<Spawner>("Spawner");
  }
  // A data folder of our own with the real project file and the given templates.
  void useDataRoot(const std::vector<std::pair<std::string, std::string>>& templates) {
    // An output file stream does not create missing folders, so the folders are made before
    // anything is written to them. ProjectScenesLoadByNameAndIndex later puts its own files into
    // scenes.
    auto root = tmp / "data";
    std::filesystem::create_directories(root / "templates");
    std::filesystem::create_directories(root / "resources");
    std::filesystem::create_directories(root / "scenes");
    // The copied project file supplies the scene list, with Menus at index 0 and GamePlay at 1. By
    // default copy_file fails when the target exists, so this helper can run only once in a given
    // tmp folder.
    std::filesystem::copy_file(defaultDataRoot() / "project.json", root / "project.json");
    // The stream is a temporary that ends with the statement, so each template is flushed and
    // closed before the engine is made.
    for (auto& [name, text] : templates) std::ofstream(root / "templates" / (name + ".json")) << text;
    EngineConfig c;
    c.dataRoot = root;
    // SetUp registered its component types before this engine existed. The template tests
    // therefore register the types they use again after calling this helper.
    makeEngine(c);
  }
  // Expects the load to fail and returns the error lines it logged, one per line of text. The log
  // is cleared first, so an error from an earlier case cannot satisfy a later one. The file is
  // called bad.json each time, which lets callers check that an error names its file. If the load
  // succeeds, the test is marked as failed but the collected text is still returned.
  std::string errorsFor(const std::string& json) {
    log->clear();
    std::ofstream(tmp / "bad.json") << json;
    // loadNow finishes within the call, so no frame has to be stepped before the log is read.
    EXPECT_FALSE(engine().scenes().loadNow((tmp / "bad.json").string()));
    std::string all;
    for (const auto& l : log->lines())
      if (l.level == LogLevel::Error) all += l.text + "\n";
    return all;
  }
};

TEST_F(SceneFileTest, EveryFieldKindLoads) {
  // Stops the test if loading fails, because the lines below use the objects they look up without
  // checking each one.
  ASSERT_TRUE(loadSceneText(kScene));
  GameObject* h = world().find("Holder");
  auto* e = h->getComponent<Everything>();
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->flag);
  EXPECT_EQ(e->count, 7);
  EXPECT_FLOAT_EQ(e->speed, 0.1f);
  EXPECT_EQ(e->label, "金币不足");
  // The green part of "#FF8000" is hexadecimal 80, which is 128, so the channel becomes 128 / 255,
  // about 0.502.
  EXPECT_NEAR(e->tint.g, 128 / 255.0f, 1e-6f);
  EXPECT_EQ(e->mood, Mood::Angry);
  EXPECT_EQ(e->numbers, (std::vector<int>{1, 2, 3}));
  ASSERT_EQ(e->Levels.size(), 1u);
  EXPECT_TRUE(e->Levels[0].isTimeBased);
  EXPECT_EQ(e->Levels[0].Spawns[0].SpawnPoint.get(), world().find("Points/A"));
  EXPECT_EQ(e->other->name(), "B") << "references reach inactive objects too";
  // Of the two candidates on Dummy, the reference must pick the same component that
  // getComponent<Target> returns.
  EXPECT_EQ(e->target.get(), world().find("Dummy")->getComponent<Target>());
  EXPECT_NEAR(h->eulerAngles().y, 90.0f, 1e-3f);
  // A single number for "scale" applies to all three axes, so 2 becomes (2, 2, 2).
  EXPECT_EQ(h->localScale(), Vec3(2.0f));
  GameObject* d = world().find("Dummy");
  EXPECT_EQ(d->layer(), 9);
  EXPECT_TRUE(d->compareTag("Player"));
  auto* derived = d->getComponent<Derived>();
  EXPECT_FALSE(derived->enabled());
  EXPECT_FLOAT_EQ(derived->extra, 2.0f);
  EXPECT_NE(derived->typeInfo().op("Hit"), nullptr);
  // The entry from the file names the object, the component type and the operation. Invoking the
  // list calls Hit(4) on Dummy's Target, taking hits from 0 to 4.
  e->onFire.invoke();
  EXPECT_EQ(e->target->hits, 4);
}

// Compares two saves with each other and not with kScene: the saved form has to be stable after
// one pass, but it need not match the hand-written text.
TEST_F(SceneFileTest, SavingAndLoadingAgainGivesTheSameDocument) {
  ASSERT_TRUE(loadSceneText(kScene));
  std::vector<const GameObject*> roots(world().roots().begin(), world().roots().end());
  Json first = SceneBuilder::save(engine(), roots);
  ASSERT_TRUE(loadSceneText(first.dump(2), "again.json"));
  // The second load replaced the objects that roots points to, so the list is gathered again
  // before saving.
  std::vector<const GameObject*> roots2(world().roots().begin(), world().roots().end());
  Json second = SceneBuilder::save(engine(), roots2);
  EXPECT_EQ(first.dump(2), second.dump(2));
  // Two saves that had both lost a reference would still be equal, so one deeply nested reference
  // is followed as well.
  EXPECT_EQ(world().find("Holder")->getComponent<Everything>()->Levels[0].Spawns[0].SpawnPoint->name(), "A");
}

TEST_F(SceneFileTest, EachKindOfLoadingErrorNamesItsPlace) {
  struct Case {
    const char* json;
    const char* expect;
  };
  // Each entry pairs a document with a piece of the error it must cause. The number cases fail at
  // different limits: 1e999 is too large even for a double, 1e300 fits a double but not a float,
  // and 99999999999 is above the 32-bit maximum of 2147483647. Layer 4294967305 is 2^32 + 9, so
  // cutting it to 32 bits before the range check would turn it into the valid layer 9.
  const Case cases[] = {
      {"{\"objects\": [ {\"name\": \"A\",, } ]}", "line 1, column"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})", "object \"A\": unknown component type \"Nope\""},
      {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"cuont": 1}}]}]})",
       "object \"A\", component \"Everything\", field \"cuont\": unknown field"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"count": "many"}}]}]})",
       "field \"count\": expected a whole number, got the text \"many\""},
      {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"mood": "Sleepy"}}]}]})",
       "field \"mood\": unknown member \"Sleepy\" (one of: Calm, Angry)"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"other": "Ghost"}}]}]})",
       "field \"other\": no object at path \"Ghost\""},
      {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"Levels": [{"Spawns": [{"PlayerIndex": 1.5}]}]}}]}]})",
       "field \"Levels[0].Spawns[0].PlayerIndex\": expected a whole number"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"target": "A"}}]}]})",
       "field \"target\": object \"A\" has no component"},
      {R"({"objects": [{"name": "A", "tag": "Enemyy"}]})", "unknown tag \"Enemyy\""},
      {R"({"objects": [{"name": "A", "colour": 1}]})", "unknown object member \"colour\""},
      {R"({"objects": [{"name": "A", "template": "Missing"}]})", "template \"Missing\" cannot be loaded"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"onFire": [{"target": "A", "component": "Target", "op": "Hit"}]}}]}]})",
       ""},
      {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"onFire": [{"target": "A", "component": "Target", "op": "Miss"}]}}]}]})",
       "component Target has no operation \"Miss\""},
      {R"({"things": []})", "unknown document member \"things\""},
      // Damaged numbers and nesting are errors, never a crash.
      {R"({"objects": [{"name": "A", "position": [1e999, 0, 0]}]})", "not valid JSON"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"count": 99999999999}}]}]})",
       "field \"count\": whole number out of range"},
      {R"({"objects": [{"name": "A", "layer": 4294967305}]})", "expected a layer number 0..31"},
      {R"({"objects": [{"name": "A", "scale": 1e300}]})", "number out of range"},
  };
  for (const Case& c : cases) {
    if (!*c.expect) continue;
    std::string errs = errorsFor(c.json);
    EXPECT_NE(errs.find(c.expect), std::string::npos) << "case " << c.json << "\ngot:\n" << errs;
    EXPECT_NE(errs.find("bad.json"), std::string::npos) << "errors name the file";
  }
  // A failed load leaves the world as it was and counts as a failure.
  EXPECT_TRUE(world().roots().empty());
  EXPECT_GT(engine().scenes().failedLoads(), 0);
}

TEST_F(SceneFileTest, TemplatesAreCopiedWithTheirReferencesRemapped) {
  // Brain refers to "Turret/Barrel" by the root name used inside the template. The scene renames
  // the roots to Left and Right, so the reference has to be resolved within each copy and not by
  // looking up that path in the world.
  useDataRoot({{"Turret", R"({"objects": [{"name": "Turret", "children": [
      {"name": "Barrel", "position": [0, 1, 0]},
      {"name": "Brain", "components": [{"type": "Everything", "fields": {"other": "Turret/Barrel"}}]}]}]})"}});
  registerComponent<Everything>("Everything");
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"template": "Turret", "name": "Left", "position": [-3, 0, 0]},
    {"template": "Turret", "name": "Right", "position": [3, 0, 0]},
    {"name": "Aim", "components": [{"type": "Everything", "fields": {"other": "Right/Barrel"}}]}
  ]})"));
  auto* left = world().find("Left/Brain")->getComponent<Everything>();
  auto* right = world().find("Right/Brain")->getComponent<Everything>();
  EXPECT_EQ(left->other.get(), world().find("Left/Barrel"));
  EXPECT_EQ(right->other.get(), world().find("Right/Barrel"));
  // An object outside the template reaches into a placed copy by the name the scene gave it, not
  // by the template's name.
  EXPECT_EQ(world().find("Aim")->getComponent<Everything>()->other.get(), world().find("Right/Barrel"));
  // Barrel's position is relative to its parent: Right stands at x = 3 and Barrel adds 0, so its
  // world x is 3.
  EXPECT_FLOAT_EQ(world().find("Right/Barrel")->position().x, 3.0f);

  // Run-time instantiation from a template and from a live object.
  auto tpl = engine().resources().templateByName("Turret");
  ASSERT_NE(tpl, nullptr);
  GameObject* third = world().instantiate(*tpl, Vec3(0, 0, 9), identityQuat());
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->findChild("Brain")->getComponent<Everything>()->other.get(), third->findChild("Barrel"));
  GameObject* aim = world().find("Aim");
  GameObject* copy = world().clone(*aim);
  EXPECT_EQ(copy->getComponent<Everything>()->other.get(), world().find("Right/Barrel"))
      << "a copy keeps references to objects outside it";
  // Here the reference points inside the copied tree, so it moves to the copy's own Barrel, unlike
  // Aim's reference, which stays on the original.
  GameObject* copyLeft = world().clone(*world().find("Left"));
  EXPECT_EQ(copyLeft->findChild("Brain")->getComponent<Everything>()->other.get(), copyLeft->findChild("Barrel"));
}

TEST_F(SceneFileTest, DeepNestingIsRefusedBeforeItIsBuilt) {
  std::string deep = R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"numbers": )";
  // With 100000 nested arrays, code that recursed once per level could run out of stack, so the
  // depth has to be refused before the value is walked.
  deep += std::string(100000, '[') + std::string(100000, ']') + "}}]}]}";
  EXPECT_NE(errorsFor(deep).find("nested deeper than 128 levels"), std::string::npos);
  // Objects nested through children count too.
  std::string tall = R"({"objects": [)";
  // Each child adds an object and an array. Together with the outer object and its list that makes
  // 2 + 140 * 2 = 282 JSON levels, so the limit of 128 is passed whether objects or brackets are
  // counted.
  for (int i = 0; i < 140; ++i) tall += R"({"name": "N", "children": [)";
  for (int i = 0; i < 140; ++i) tall += "]}";
  tall += "]}";
  EXPECT_NE(errorsFor(tall).find("deeper than 128"), std::string::npos);
}

// Every template a scene can instantiate is built once when the scene loads: a bad one
// stops the load there, with its own file, object and field named, rather than making
// a pool or a wave spawn nothing in the middle of a level.
TEST_F(SceneFileTest, TemplatesAScenesFieldsNameAreCheckedAtLoad) {
  // Broken fails in its child Gun, and Outer reaches Broken only through a spawner's field. Loop
  // and Loop2 place each other as children, which could never finish building, while Splitter only
  // names itself in a field.
  useDataRoot({
      {"Grunt", R"({"objects": [{"name": "Grunt", "components": [{"type": "Everything", "fields": {"count": 3}}]}]})"},
      {"Broken", R"({"objects": [{"name": "Broken", "children": [
          {"name": "Gun", "components": [{"type": "Everything", "fields": {"cuont": 3}}]}]}]})"},
      // A spawner that names its own template is fine: nothing is built in a loop.
      {"Splitter", R"({"objects": [{"name": "Splitter", "components": [{"type": "Spawner", "fields": {"enemy": "Splitter"}}]}]})"},
      {"Loop", R"({"objects": [{"name": "Loop", "children": [{"template": "Loop2"}]}]})"},
      {"Loop2", R"({"objects": [{"name": "Loop2", "children": [{"template": "Loop"}]}]})"},
      {"Outer", R"({"objects": [{"name": "Outer", "components": [{"type": "Spawner", "fields": {"enemy": "Broken"}}]}]})"},
  });
  registerComponent<Everything>("Everything");
  registerComponent<Spawner>("Spawner");

  std::string errs = errorsFor(R"({"objects": [{"name": "Wave", "components": [{"type": "Spawner", "fields": {"enemy": "Broken"}}]}]})");
  // The error has two halves: the scene field that named the template, checked here, and the fault
  // inside the template's own file, checked next.
  EXPECT_NE(errs.find("object \"Wave\", component \"Spawner\", field \"enemy\": template \"Broken\" cannot be built"),
            std::string::npos) << errs;
  EXPECT_NE(errs.find("Broken.json\": object \"Broken/Gun\", component \"Everything\", field \"cuont\": unknown field"),
            std::string::npos) << errs;
  // Through another template's field too.
  errs = errorsFor(R"({"objects": [{"name": "Boss", "components": [{"type": "Spawner", "fields": {"enemy": "Outer"}}]}]})");
  EXPECT_NE(errs.find("template \"Outer\" cannot be built"), std::string::npos) << errs;
  EXPECT_NE(errs.find("field \"cuont\""), std::string::npos) << errs;

  // A template that places itself, through another, is refused with the chain.
  errs = errorsFor(R"({"objects": [{"template": "Loop"}]})");
  EXPECT_NE(errs.find("template \"Loop\" places itself (Loop -> Loop2 -> Loop)"), std::string::npos) << errs;

  // This scene loads although Broken.json and Loop.json are in the same folder, because it does
  // not reach them through a placement or a field.
  ASSERT_TRUE(loadSceneText(R"({"objects": [
      {"name": "Wave", "components": [{"type": "Spawner", "fields": {"enemy": "Grunt"}}]},
      {"name": "Cell", "components": [{"type": "Spawner", "fields": {"enemy": "Splitter"}}]}]})"));
  auto* cell = world().find("Cell")->getComponent<Spawner>();
  GameObject* child = world().instantiate(*cell->enemy);
  ASSERT_NE(child, nullptr);
  // The new object's spawner refers to the same template as Cell's, so instantiating Splitter
  // again from the child would use the same source.
  EXPECT_EQ(child->getComponent<Spawner>()->enemy.tpl, cell->enemy.tpl);
}

TEST_F(SceneFileTest, BackgroundLoadReachesNinetyPercentBeforeActivating) {
  std::ofstream(tmp / "next.json") << R"({"objects": [{"name": "NextThing"}]})";
  world().createObject("OldThing");
  std::vector<std::string> loaded;
  engine().scenes().addSceneLoadedListener([&](const std::string& n, int) { loaded.push_back(n); });
  auto op = engine().scenes().loadSceneAsync((tmp / "next.json").string());
  // Must be cleared before the first step, or the load could activate the new scene during the
  // loop below.
  op->allowSceneActivation = false;
  std::vector<float> seen;
  // Six frames are enough for progress to climb to 0.9 and wait there. The first reading has to be
  // lower, which shows that the value moves and is not fixed.
  for (int i = 0; i < 6; ++i) {
    step();
    seen.push_back(op->progress());
  }
  EXPECT_FLOAT_EQ(seen.back(), 0.9f);
  EXPECT_LT(seen.front(), 0.9f);
  EXPECT_FALSE(op->isDone());
  EXPECT_NE(world().find("OldThing"), nullptr) << "the old scene stays until activation";
  op->allowSceneActivation = true;
  step();
  EXPECT_TRUE(op->isDone());
  EXPECT_FLOAT_EQ(op->progress(), 1.0f);
  EXPECT_EQ(world().find("OldThing"), nullptr);
  EXPECT_NE(world().find("NextThing"), nullptr);
  // The listener gets the file name without folder or extension, and the one-element list also
  // shows that it ran exactly once.
  EXPECT_EQ(loaded, (std::vector<std::string>{"next"}));
}

TEST_F(SceneFileTest, ProjectScenesLoadByNameAndIndex) {
  useDataRoot({});
  // The scene files are written after the engine was made, which works because a scene is read
  // when its load runs. Their names must match the scene list in the copied project file.
  std::ofstream(tmp / "data/scenes/Menus.json") << R"({"objects": [{"name": "MenuRoot"}]})";
  std::ofstream(tmp / "data/scenes/GamePlay.json") << R"({"objects": [{"name": "PlayRoot"}]})";
  engine().scenes().loadScene(1);
  EXPECT_EQ(world().find("PlayRoot"), nullptr) << "a load waits for the start of the next frame";
  step();
  EXPECT_NE(world().find("PlayRoot"), nullptr);
  EXPECT_EQ(engine().scenes().activeSceneName(), "GamePlay");
  EXPECT_EQ(engine().scenes().activeSceneIndex(), 1);
  engine().scenes().loadScene("Menus");
  step();
  EXPECT_EQ(engine().scenes().activeSceneIndex(), 0);
  engine().scenes().loadScene(7);
  // No step comes before this check: a bad index is reported by the call itself, although a valid
  // load waits for the next frame.
  EXPECT_TRUE(log->hasError("outside the project's scene list"));
}

}  // namespace
}  // namespace ts
