/*
 * Carries out scene requests by building the new scene completely and only then swapping it into
 * the world. loadScene notes a name in pending_ and loadSceneAsync queues an AsyncLoad;
 * processPending later works through both, while loadNow does all the work in one call. Either
 * route finds the file, reads it, parses it and builds detached objects before activate touches
 * the old scene. A failure in any of those steps goes through fail, which counts it and asks the
 * application to quit.
 */
#include "platform/core/scene_manager.h"

#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/core/log.h"

namespace ts {

SceneManager::SceneManager(Engine& engine) : engine_(engine) {}
SceneManager::~SceneManager() = default;

// An argument that ends in ".json" or contains '/' is used as a path, and the scene is named after
// the file's stem: "x/b.json" gives "b". Anything else is a name looked up in the scenes
// directory. An empty argument returns before *sceneName is written.
std::optional<std::string> SceneManager::fileFor(std::string_view nameOrFile, std::string* sceneName) const {
  std::filesystem::path p;
  const bool isFile = nameOrFile.ends_with(".json") || nameOrFile.find('/') != std::string_view::npos;
  if (isFile) {
    p = std::filesystem::path(nameOrFile);
    *sceneName = p.stem().string();
  } else {
    if (nameOrFile.empty()) return std::nullopt;
    p = engine_.resources().scenesDir() / (std::string(nameOrFile) + ".json");
    *sceneName = std::string(nameOrFile);
  }
  // With an error_code, a failing file system query returns false instead of throwing, so it ends
  // up as "not found".
  std::error_code ec;
  if (!std::filesystem::is_regular_file(p, ec)) return std::nullopt;
  return p.string();
}

void SceneManager::fail(const std::string& what) {
  Log::error(what);
  ++failedLoads_;
  // A game whose scene does not load cannot go on; the loop exits non-zero.
  engine_.application().quit(1);
}

bool SceneManager::activate(const std::string& name, BuiltObjects built) {
  // Systems hear of the unload while the old scene's objects are still in the world. The name and
  // index change before adopt, so code that runs during adoption already reads the new scene.
  for (auto& s : engine_.systems()) s->onSceneUnload(engine_);
  engine_.world().unloadScene();
  activeName_ = name;
  activeIndex_ = engine_.project().sceneIndex(name);
  engine_.world().adopt(std::move(built.objects), built.roots);
  Log::info("scene \"", name, "\" loaded");
  engine_.profile().sceneLoaded = true;
  // Iterating over a copy lets a listener add or remove listeners. One added during this round
  // first hears of the next load; one removed during it is still called this time.
  auto listeners = listeners_;
  for (auto& [id, fn] : listeners) fn(activeName_, activeIndex_);
  return true;
}

bool SceneManager::loadNow(std::string_view nameOrFile) {
  std::string name;
  auto file = fileFor(nameOrFile, &name);
  if (!file) {
    fail("scene \"" + std::string(nameOrFile) + "\" not found (looked for \"" +
         (nameOrFile.ends_with(".json") ? std::string(nameOrFile)
                                        : (engine_.resources().scenesDir() / (std::string(nameOrFile) + ".json")).string()) +
         "\")");
    return false;
  }
  auto text = readFile(*file);
  if (!text) {
    fail("scene \"" + *file + "\" cannot be read");
    return false;
  }
  engine_.resources().readAhead(*text);
  auto doc = SceneBuilder::parse(*text, *file);
  if (!doc) {
    fail("scene \"" + name + "\" not loaded");
    return false;
  }
  BuiltObjects built;
  if (!SceneBuilder::build(engine_, *doc, *file, built)) {
    fail("scene \"" + name + "\" not loaded");
    return false;
  }
  return activate(name, std::move(built));
}

// There is a single slot: a second request before the next processPending replaces the first.
void SceneManager::loadScene(std::string_view name) { pending_ = std::string(name); }

// A bad index fails here and not on the next frame, and leaves an earlier pending request in
// place. With three scenes, 0 to 2 are accepted.
void SceneManager::loadScene(int buildIndex) {
  const auto& list = engine_.project().scenes();
  if (buildIndex < 0 || buildIndex >= static_cast<int>(list.size())) {
    fail("scene build index " + std::to_string(buildIndex) + " is outside the project's scene list (0.." +
         std::to_string(static_cast<int>(list.size()) - 1) + ")");
    return;
  }
  pending_ = list[static_cast<size_t>(buildIndex)];
}

std::shared_ptr<AsyncLoad> SceneManager::loadSceneAsync(std::string_view name) {
  auto a = std::make_shared<AsyncLoad>();
  a->name_ = std::string(name);
  async_.push_back(a);
  return a;
}

std::shared_ptr<AsyncLoad> SceneManager::loadSceneAsync(int buildIndex) {
  const auto& list = engine_.project().scenes();
  if (buildIndex < 0 || buildIndex >= static_cast<int>(list.size())) {
    auto a = std::make_shared<AsyncLoad>();
    // The caller still gets a non-null load that is already finished, so polling isDone() ends. It
    // never enters async_.
    a->failed_ = a->done_ = true;
    fail("scene build index " + std::to_string(buildIndex) + " is outside the project's scene list");
    return a;
  }
  return loadSceneAsync(list[static_cast<size_t>(buildIndex)]);
}

int SceneManager::addSceneLoadedListener(std::function<void(const std::string&, int)> fn) {
  int id = nextListener_++;
  listeners_.emplace_back(id, std::move(fn));
  return id;
}

void SceneManager::removeSceneLoadedListener(int id) {
  std::erase_if(listeners_, [id](const auto& p) { return p.first == id; });
}

void SceneManager::processPending() {
  if (pending_) {
    // The slot is emptied before the load, so a loadScene call made by a listener during
    // activation survives until the next processPending.
    std::string name = std::move(*pending_);
    pending_.reset();
    loadNow(name);
  }
  // Background loads advance one stage a frame: read (0.3), parse (0.6), build (0.9),
  // then activate once allowed (1.0).
  for (size_t i = 0; i < async_.size(); ++i) {
    // Holding a shared_ptr copy keeps the load valid if a listener run by activate starts another
    // load and async_ reallocates. The loop rereads the size, so such a load gets its first stage
    // in this same pass.
    auto a = async_[i];
    if (a->done_) continue;
    auto failAsync = [&](const std::string& what) {
      a->failed_ = a->done_ = true;
      fail(what);
    };
    switch (a->stage_) {
      case 0: {
        std::string name;
        auto file = fileFor(a->name_, &name);
        if (!file) {
          failAsync("scene \"" + a->name_ + "\" not found");
          break;
        }
        a->file_ = *file;
        // A load requested by path carries that path in name_ until here, then the plain scene
        // name.
        a->name_ = name;
        a->text_ = readFile(*file);
        if (!a->text_) {
          failAsync("scene \"" + *file + "\" cannot be read");
          break;
        }
        engine_.resources().readAhead(*a->text_);
        a->progress_ = 0.3f;
        a->stage_ = 1;
        break;
      }
      case 1:
        a->doc_ = SceneBuilder::parse(*a->text_, a->file_);
        a->text_.reset();
        if (!a->doc_) {
          failAsync("scene \"" + a->name_ + "\" not loaded");
          break;
        }
        a->progress_ = 0.6f;
        a->stage_ = 2;
        break;
      case 2:
        if (!SceneBuilder::build(engine_, *a->doc_, a->file_, a->built_)) {
          failAsync("scene \"" + a->name_ + "\" not loaded");
          break;
        }
        a->doc_.reset();
        a->progress_ = 0.9f;
        a->stage_ = 3;
        break;
      case 3:
        // Checked again on each call; the built objects wait outside the world and other loads
        // carry on.
        if (!a->allowSceneActivation) break;
        activate(a->name_, std::move(a->built_));
        a->progress_ = 1.0f;
        a->done_ = true;
        break;
    }
  }
  // Only the manager's share is dropped; a caller holding the pointer can still read the result.
  std::erase_if(async_, [](const auto& a) { return a->done_; });
}

}  // namespace ts
