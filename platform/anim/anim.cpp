/*
 * Steps the animators each frame and teaches the resource system to load clips, controllers and
 * override sets. AnimSystem keeps handles, not ownership: an animator destroyed without remove
 * leaves an empty handle, which the next walk or remove sweeps out. The loaders return null with a
 * reason in the error text, while a bad slot in an override set costs only that slot.
 */
#include "platform/anim/anim.h"

#include <algorithm>

#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"

namespace ts {

void AnimSystem::add(Animator* animator) {
  // Adding an animator twice would update it twice per frame, so a known one is ignored.
  for (const auto& r : animators_)
    if (r.get() == animator) return;
  animators_.emplace_back(animator);
}

void AnimSystem::remove(Animator* animator) {
  // Drops empty handles in the same pass.
  animators_.erase(std::remove_if(animators_.begin(), animators_.end(),
                                  [animator](const Ref<Animator>& r) { return !r || r.get() == animator; }),
                   animators_.end());
}

void AnimSystem::onAnimate(Engine&, float dt) {
  // A copy, so that animators switched on or off by hooks and events do not break the walk.
  walk_ = animators_;
  lastCount_ = 0;
  bool stale = false;
  for (const auto& r : walk_) {
    Animator* a = r.get();
    if (!a) {
      stale = true;
      continue;
    }
    // Tested at the animator's turn, so one switched off by an earlier animator in this frame is
    // skipped. One added during the walk waits for the next frame.
    if (!a->isActiveAndEnabled()) continue;
    a->update(dt);
    ++lastCount_;
  }
  // Cleans the live list and not the copy, so animators added during the walk are kept.
  if (stale)
    animators_.erase(std::remove_if(animators_.begin(), animators_.end(), [](const Ref<Animator>& r) { return !r; }),
                     animators_.end());
}

namespace {

std::shared_ptr<void> loadOverrideSet(const std::filesystem::path& file, std::string& error) {
  auto parsed = readJsonFile(file, &error);
  if (!parsed) return nullptr;
  Json doc = std::move(*parsed);
  if (!doc.is_object() || !doc.contains("overrides") || !doc["overrides"].is_object()) {
    error = "an override set is {\"overrides\": {\"Slot\": \"clip path\", ...}}";
    return nullptr;
  }
  auto set = std::make_shared<AnimOverrideSet>();
  Engine* engine = Engine::currentOrNull();
  for (const auto& [slot, path] : doc["overrides"].items()) {
    if (!path.is_string()) {
      Log::warn("override set \"", file.string(), "\", slot \"", slot, "\": expected a clip path; skipped");
      continue;
    }
    // With no current engine no clip can be loaded, so every slot is skipped and the set comes
    // back empty.
    std::shared_ptr<AnimClip> clip = engine ? engine->resources().load<AnimClip>(path.get<std::string>()) : nullptr;
    if (!clip) {
      Log::warn("override set \"", file.string(), "\", slot \"", slot, "\": clip \"", path.get<std::string>(),
                "\" cannot be loaded; the graph's clip stays");
      continue;
    }
    set->set(slot, clip);
  }
  return set;
}

}  // namespace

void registerAnimComponents() {
  registerComponent<Animator>("Animator");
  // Clips, controllers and override sets share the .json extension; the type asked for decides
  // which loader runs.
  Resources::registerLoader<AnimClip>(AssetLoaderInfo{
      {".json"}, [](const std::filesystem::path& f, std::string& err) -> std::shared_ptr<void> {
        return loadAnimClipFile(f, err);
      }});
  // "models/hero#Walk": an animation of a model file. The file is read by the render
  // module's model loader (ModelAnimations), once for every clip of it.
  Resources::registerPartLoader<AnimClip>(
      {".glb"}, [](Resources& resources, const AssetPart& part, std::string& err) -> std::shared_ptr<void> {
        // Goes through the resource system, so clips of the same model share one ModelAnimations.
        auto anims = resources.load<ModelAnimations>(part.path);
        if (!anims) return nullptr;  // the model file said why
        // Collected for the messages below, so that a wrong clip name is answered with the names
        // that exist.
        std::string names;
        for (const auto& a : anims->animations) names += (names.empty() ? "" : ", ") + a.name;
        // "models/hero" without "#Walk" ends here: a model file alone does not say which clip is
        // meant.
        if (part.part.empty()) {
          err = "a model file holds its clips by name: \"" + part.path + "#ClipName\" (clips: " +
                (names.empty() ? "none" : names) + ")";
          return nullptr;
        }
        if (const ModelAnimation* a = anims->find(part.part)) return makeModelClip(*a, anims->file);
        // Looked through before the general message, so a clip that is in the file but was refused
        // is reported with its reason.
        for (const auto& [name, why] : anims->refused)
          if (name == part.part) {
            err = "its animation \"" + name + "\" is left out: " + why;
            return nullptr;
          }
        err = "no animation \"" + part.part + "\" (clips: " + (names.empty() ? "none" : names) + ")";
        return nullptr;
      });
  Resources::registerLoader<AnimController>(AssetLoaderInfo{
      {".json"}, [](const std::filesystem::path& f, std::string& err) -> std::shared_ptr<void> {
        return loadAnimControllerFile(f, err);
      }});
  Resources::registerLoader<AnimOverrideSet>(AssetLoaderInfo{{".json"}, loadOverrideSet});
}

AnimSystem& installAnim(Engine& engine) {
  // A repeated call returns the system already installed, which the engine owns; a second one
  // would keep its own separate list of animators.
  if (auto* s = engine.system<AnimSystem>()) return *s;
  return engine.addSystem(std::make_unique<AnimSystem>());
}

}  // namespace ts
