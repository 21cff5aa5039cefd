#pragma once
// Scenes: the project's scene list, loads by name or build index (at the start of the next
// frame, or in the background over several frames), the active scene, and the
// scene-loaded notification.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/json.h"
#include "platform/core/scene_file.h"

namespace ts {

class Engine;

// A background load. progress() climbs to 0.9 while the scene is read and built; it stays
// there until activation is allowed, then the scene replaces the old one at the start of
// a frame and progress() is 1.
class AsyncLoad {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  bool failed() const { return failed_; }
  bool allowSceneActivation = true;
  const std::string& sceneName() const { return name_; }

 private:
  friend class SceneManager;
  std::string name_;
  std::string file_;
  int stage_ = 0;
  float progress_ = 0.0f;
  bool done_ = false;
  bool failed_ = false;
  std::optional<std::string> text_;
  std::optional<Json> doc_;
  BuiltObjects built_;
};

class SceneManager {
 public:
  explicit SceneManager(Engine& engine);
  ~SceneManager();

  // Replaces the scene at the start of the next frame.
  void loadScene(std::string_view name);
  void loadScene(int buildIndex);
  // Starts a background load.
  std::shared_ptr<AsyncLoad> loadSceneAsync(std::string_view name);
  std::shared_ptr<AsyncLoad> loadSceneAsync(int buildIndex);
  // Loads at once (start-up, tests). `nameOrFile` is a scene name (data/scenes/NAME.json)
  // or a path to a scene file. False, with error lines, when it does not load; the world
  // is then unchanged.
  bool loadNow(std::string_view nameOrFile);

  const std::string& activeSceneName() const { return activeName_; }
  // Build index of the active scene; -1 for scenes outside the list.
  int activeSceneIndex() const { return activeIndex_; }
  // Scene loads that failed since start (the loop driver exits non-zero on any).
  int failedLoads() const { return failedLoads_; }

  // Called after every scene load with the scene's name and build index.
  int addSceneLoadedListener(std::function<void(const std::string&, int)> fn);
  void removeSceneLoadedListener(int id);

  // ---- Engine side: runs the loads that came due (the frame's scene-load phase). ----
  void processPending();

 private:
  std::optional<std::string> fileFor(std::string_view nameOrFile, std::string* sceneName) const;
  bool activate(const std::string& name, BuiltObjects built);
  void fail(const std::string& what);

  Engine& engine_;
  std::string activeName_;
  int activeIndex_ = -1;
  int failedLoads_ = 0;
  std::optional<std::string> pending_;
  std::vector<std::shared_ptr<AsyncLoad>> async_;
  std::vector<std::pair<int, std::function<void(const std::string&, int)>>> listeners_;
  int nextListener_ = 1;
};

}  // namespace ts
