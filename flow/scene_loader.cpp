/*
 * Checks a build index against the project's scene list before passing it to the scene manager,
 * and registers the five button operations by name.
 */
#include "flow/scene_loader.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/project.h"
#include "platform/core/scene_manager.h"

namespace ts {

void SceneLoader::load(int buildIndex) {
  const int count = static_cast<int>(engine().project().scenes().size());
  // With three scenes, 0 to 2 pass and 3 is logged; an empty list refuses every index.
  if (buildIndex < 0 || buildIndex >= count) {
    Log::error("SceneLoader on \"", gameObject().path(), "\": LoadScene", buildIndex, ": the project lists ", count,
               " scene(s) (build index 0 to ", count - 1, "); nothing is loaded");
    return;
  }
  engine().scenes().loadScene(buildIndex);
}

void SceneLoader::reflect(Reflect<SceneLoader>& r) {
  using C = SceneLoader;
  r.op("LoadScene0", &C::LoadScene0);
  r.op("LoadScene1", &C::LoadScene1);
  r.op("LoadScene2", &C::LoadScene2);
  r.op("LoadScene3", &C::LoadScene3);
  r.op("LoadScene4", &C::LoadScene4);
}

}  // namespace ts
