#pragma once
// Project resources loaded by path, relative to data/resources (no extension needed):
// texts, JSON records, templates and every asset type a module registers a loader for.
// Loaded assets are cached per path. A path may name a part of a file after '#'
// ("models/hero#Walk": the clip "Walk" of the model file models/hero.glb) for the asset
// types whose loader reads parts.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/json.h"
#include "platform/core/reflect.h"

namespace ts {

// A parsed template (or scene) document: {"objects": [...]}. Templates have one root.
struct Template {
  std::string name;  // resource path or template name
  std::string file;  // file it came from, for messages
  Json doc;
  // Whether a trial build found errors (done once, by the first scene that names it).
  enum class Check { Unchecked, Checking, Good, Bad };
  mutable Check check = Check::Unchecked;
  mutable std::vector<std::string> errors;
};

class Resources;

// The file an asset path names and the part of it after '#' ("" for the whole file).
struct AssetPart {
  std::filesystem::path file;  // the file found
  std::string path;            // its resource path, without the part
  std::string part;
};

struct AssetLoaderInfo {
  std::vector<std::string> extensions;  // tried in order when the path has none
  // Loads the file; on failure returns nullptr and sets `error`.
  std::function<std::shared_ptr<void>(const std::filesystem::path& file, std::string& error)> load;
  // Files whose parts this type reads ("path#part"), tried in order; a path without a part
  // that no `extensions` file answers also comes here, with an empty part.
  std::vector<std::string> partExtensions;
  // Loads a part (other assets of the same file come through `resources`, so that they
  // are read once); on failure returns nullptr and sets `error`, or leaves it empty when
  // the failure was an asset of the file that reported itself.
  std::function<std::shared_ptr<void>(Resources& resources, const AssetPart& part, std::string& error)> loadPart;
  // True when `load` may run on a helper thread: it reads its file and builds what it
  // returns, touching nothing shared. Such files can be read ahead (Resources::readAhead).
  bool anyThread = false;
};

class Resources {
 public:
  explicit Resources(std::filesystem::path dataRoot);
  ~Resources();
  Resources(const Resources&) = delete;
  Resources& operator=(const Resources&) = delete;

  const std::filesystem::path& dataRoot() const { return root_; }
  std::filesystem::path resourcesDir() const { return root_ / "resources"; }
  std::filesystem::path scenesDir() const { return root_ / "scenes"; }
  std::filesystem::path templatesDir() const { return root_ / "templates"; }

  // The file a resource path names: exact, or with one of `extensions` appended.
  std::optional<std::filesystem::path> resolve(std::string_view path,
                                               const std::vector<std::string>& extensions) const;
  // Whole text of a resource (.json, .txt, .xml or exact name).
  std::optional<std::string> loadText(std::string_view path) const;
  // A JSON resource; nullopt and an error line naming the file when it does not parse.
  std::optional<Json> loadJson(std::string_view path) const;
  // Resource paths (without extension) of the files directly in a folder, sorted.
  std::vector<std::string> list(std::string_view folder) const;

  // A template stored as a resource (data/resources/PATH.json); nullptr and an error line
  // when missing or damaged.
  std::shared_ptr<const Template> loadTemplate(std::string_view path);
  // A template from data/templates/NAME.json (the ones scene fields name).
  std::shared_ptr<const Template> templateByName(std::string_view name);

  // An asset of a type whose loader is registered; cached. nullptr and an error line
  // when it is missing or cannot be loaded.
  template <class T>
  std::shared_ptr<T> load(std::string_view path) {
    return std::static_pointer_cast<T>(loadAny(typeid(T), path));
  }
  std::shared_ptr<void> loadAny(const std::type_info& type, std::string_view path);
  // Resource path an already loaded asset came from ("" when unknown).
  std::string pathOf(const void* asset) const;

  // Starts reading, on a few helper threads, what a scene's text names, itself or through
  // the templates it names, in the order it names them: files of the kinds that allow it
  // (models, sounds) and the JSON of those templates. Their loads then take what was read
  // (or wait for it, or read it themselves when no helper has started it yet); results and
  // log lines are the same as without. Nothing is read ahead when the process may run on
  // one core only.
  void readAhead(std::string_view sceneText);

  template <class T>
  static void registerLoader(AssetLoaderInfo info) {
    loaders()[std::type_index(typeid(T))] = std::move(info);
  }
  // Adds the reading of parts of other files to T's loader (its own files stay as they are).
  template <class T>
  static void registerPartLoader(std::vector<std::string> extensions, decltype(AssetLoaderInfo::loadPart) load) {
    AssetLoaderInfo& info = loaders()[std::type_index(typeid(T))];
    info.partExtensions = std::move(extensions);
    info.loadPart = std::move(load);
  }
  static bool hasLoader(const std::type_info& t) { return loaders().count(std::type_index(t)) > 0; }

 private:
  static std::unordered_map<std::type_index, AssetLoaderInfo>& loaders();
  std::shared_ptr<const Template> templateFromFile(const std::filesystem::path& file, std::string name);
  std::shared_ptr<const Template> templateFromDoc(const std::filesystem::path& file, std::string name,
                                                  std::optional<Json> doc);

  std::filesystem::path root_;
  std::unordered_map<std::string, std::shared_ptr<void>> cache_;  // type:path -> asset
  std::unordered_map<const void*, std::string> paths_;
  std::unordered_map<std::string, std::shared_ptr<const Template>> templates_;
  struct ReadAhead;
  std::unique_ptr<ReadAhead> ahead_;  // the helper threads, when a scene started them
};

// Asset fields: the resource path as text, or null.
void readAssetJson(const Json& j, const std::type_info& type, std::shared_ptr<void>& out,
                   LoadContext& ctx);
template <class T>
struct Codec<std::shared_ptr<T>> {
  static void read(const Json& j, std::shared_ptr<T>& v, LoadContext& ctx) {
    std::shared_ptr<void> any;
    readAssetJson(j, typeid(T), any, ctx);
    v = std::static_pointer_cast<T>(any);
  }
  static Json write(const std::shared_ptr<T>& v, SaveContext& ctx) {
    if (!v) return nullptr;
    return ctx.resources().pathOf(v.get());
  }
};

// A template field names a template in data/templates ("Bullet"); null for none.
struct TemplateRef {
  std::shared_ptr<const Template> tpl;
  explicit operator bool() const { return tpl != nullptr; }
  const Template* operator->() const { return tpl.get(); }
  const Template& operator*() const { return *tpl; }
};
template <>
struct Codec<TemplateRef> {
  static void read(const Json& j, TemplateRef& v, LoadContext& ctx);
  static Json write(const TemplateRef& v, SaveContext& ctx);
};

}  // namespace ts
