/*
 * Turns resource and template names into files under the data root and hands out their contents as
 * text, JSON, parsed templates or typed assets. A name is checked, resolved to a file, then passed
 * to a reader or to the loader registered for the asset type. Templates and assets that load are
 * kept in maps, so a repeated request returns the same shared object, while text and JSON are read
 * again on each call. The codec functions at the end connect JSON fields to these lookups and
 * report a failed load at the field.
 */
#include "platform/core/resources.h"

#include <algorithm>

#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/scene_file.h"

namespace ts {

Resources::Resources(std::filesystem::path dataRoot) : root_(std::move(dataRoot)) {}

// A function-local static is built on first use, so loaders can be registered during static
// initialisation. The table is shared by all Resources instances and must hold a type before that
// type is loaded.
std::unordered_map<std::type_index, AssetLoaderInfo>& Resources::loaders() {
  static std::unordered_map<std::type_index, AssetLoaderInfo> l;
  return l;
}

static bool safeResourcePath(std::string_view path) {
  // Resource paths stay inside the data folder.
  if (path.empty() || path.front() == '/') return false;
  std::filesystem::path p(path);
  // Whole components are compared: "ui/../x" is refused, while "a..b" passes.
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}

std::optional<std::filesystem::path> Resources::resolve(std::string_view path,
                                                        const std::vector<std::string>& extensions) const {
  if (!safeResourcePath(path)) return std::nullopt;
  // With an error_code, a failing file query counts as no match instead of throwing.
  std::error_code ec;
  auto base = resourcesDir() / std::filesystem::path(path);
  // Extensions win over the exact name: "ui/menu" with {".json"} tries "ui/menu.json", then
  // "ui/menu". They are appended, not swapped, so "hero.v2" becomes "hero.v2.json".
  for (const auto& ext : extensions) {
    auto f = base;
    f += ext;
    if (std::filesystem::is_regular_file(f, ec)) return f;
  }
  if (std::filesystem::is_regular_file(base, ec)) return base;
  return std::nullopt;
}

std::optional<std::string> Resources::loadText(std::string_view path) const {
  auto f = resolve(path, {".json", ".txt", ".xml"});
  if (!f) return std::nullopt;
  return readFile(*f);
}

std::optional<Json> Resources::loadJson(std::string_view path) const {
  auto f = resolve(path, {".json"});
  // A missing file is not logged, so callers can probe for optional resources; only a file that
  // was found but not read is.
  if (!f) return std::nullopt;
  std::string err;
  auto doc = readJsonFile(*f, &err);
  if (!doc) Log::error("resource \"", f->string(), "\": ", err);
  return doc;
}

std::vector<std::string> Resources::list(std::string_view folder) const {
  std::vector<std::string> out;
  // Empty means the resources folder itself, which the path check would refuse.
  if (!folder.empty() && !safeResourcePath(folder)) return out;
  std::string prefix(folder);
  while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
  std::error_code ec;
  auto dir = resourcesDir() / prefix;
  if (!std::filesystem::is_directory(dir, ec)) return out;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    if (!e.is_regular_file()) continue;
    auto stem = e.path().stem().string();
    out.push_back(prefix.empty() ? stem : prefix + "/" + stem);
  }
  std::sort(out.begin(), out.end());
  // "a.json" and "a.txt" both give "a". unique drops only neighbours, so the sort must come first.
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::shared_ptr<const Template> Resources::templateFromFile(const std::filesystem::path& file, std::string name) {
  auto text = readFile(file);
  if (!text) {
    Log::error("template \"", name, "\": cannot read \"", file.string(), "\"");
    return nullptr;
  }
  auto doc = SceneBuilder::parse(*text, file.string());
  if (!doc) return nullptr;
  auto objs = doc->find("objects");
  if (objs == doc->end() || !objs->is_array() || objs->size() != 1) {
    Log::error("template \"", file.string(), "\": needs exactly one root object in \"objects\"");
    return nullptr;
  }
  auto t = std::make_shared<Template>();
  t->name = std::move(name);
  t->file = file.string();
  // Moved last, because objs points into *doc and is unusable afterwards.
  t->doc = std::move(*doc);
  return t;
}

std::shared_ptr<const Template> Resources::loadTemplate(std::string_view path) {
  // The "res:" and "tpl:" prefixes let both kinds share templates_ without a clash when a resource
  // and a template have the same name.
  std::string key = "res:" + std::string(path);
  if (auto it = templates_.find(key); it != templates_.end()) return it->second;
  auto f = resolve(path, {".json"});
  if (!f) {
    Log::error("template resource \"", path, "\" not found under \"", resourcesDir().string(), "\"");
    return nullptr;
  }
  auto t = templateFromFile(*f, std::string(path));
  // Failures are not cached, so a later call tries the file again.
  if (t) templates_[key] = t;
  return t;
}

std::shared_ptr<const Template> Resources::templateByName(std::string_view name) {
  std::string key = "tpl:" + std::string(name);
  if (auto it = templates_.find(key); it != templates_.end()) return it->second;
  if (!safeResourcePath(name)) {
    Log::error("template name \"", name, "\" is not a plain name");
    return nullptr;
  }
  auto f = templatesDir() / (std::string(name) + ".json");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(f, ec)) {
    Log::error("template \"", name, "\" not found: no file \"", f.string(), "\"");
    return nullptr;
  }
  auto t = templateFromFile(f, std::string(name));
  if (t) templates_[key] = t;
  return t;
}

std::shared_ptr<void> Resources::loadAny(const std::type_info& type, std::string_view path) {
  // The type is part of the key, so one path can be loaded as several asset types. The path keeps
  // its '#' part, so each part is cached separately.
  std::string key = std::string(type.name()) + ":" + std::string(path);
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  auto l = loaders().find(std::type_index(type));
  if (l == loaders().end()) {
    Log::error("resource \"", path, "\": no loader for this kind of asset");
    return nullptr;
  }
  const AssetLoaderInfo& info = l->second;
  const size_t hash = path.find('#');
  // "models/hero#Walk" gives "models/hero" here and "Walk" as the part below. Without '#', hash is
  // npos and substr keeps the whole path.
  const std::string_view filePath = path.substr(0, hash);
  std::optional<std::filesystem::path> f;
  bool asPart = hash != std::string_view::npos;
  if (asPart) {
    if (!info.loadPart) {
      Log::error("resource \"", path, "\": this kind of asset has no parts to name after '#'");
      return nullptr;
    }
    f = resolve(filePath, info.partExtensions);
  } else {
    if (info.load) f = resolve(path, info.extensions);
    // No file of the type's own matched, so the part loader gets the path with an empty part.
    if (!f && info.loadPart && (f = resolve(path, info.partExtensions))) asPart = true;
  }
  if (!f) {
    Log::error("resource \"", filePath, "\" not found under \"", resourcesDir().string(), "\"");
    return nullptr;
  }
  std::string err;
  std::shared_ptr<void> asset;
  if (asPart) {
    AssetPart part{*f, std::string(filePath),
                   hash == std::string_view::npos ? std::string() : std::string(path.substr(hash + 1))};
    asset = info.loadPart(*this, part, err);
  } else {
    asset = info.load(*f, err);
  }
  if (!asset) {
    // An empty reason: the part's file itself did not load, which was reported already.
    if (!err.empty() || !asPart) Log::error("resource \"", f->string(), "\" cannot be loaded: ", err);
    return nullptr;
  }
  // Stored after the loader returns, since loadPart receives this object and may add other assets
  // to cache_ meanwhile.
  cache_[key] = asset;
  // cache_ keeps the asset alive, so its address stays a valid key. The full path is kept, '#'
  // part included, so a saved field loads the same asset again.
  paths_[asset.get()] = std::string(path);
  return asset;
}

std::string Resources::pathOf(const void* asset) const {
  auto it = paths_.find(asset);
  return it == paths_.end() ? std::string() : it->second;
}

void readAssetJson(const Json& j, const std::type_info& type, std::shared_ptr<void>& out, LoadContext& ctx) {
  // Cleared first, so every early return leaves the field empty rather than holding its old asset.
  out.reset();
  if (j.is_null()) return;
  if (!j.is_string()) {
    ctx.error("expected a resource path (text) or null, got " + detail::jsonTypeName(j));
    return;
  }
  std::string path = j.get<std::string>();
  // Empty text means no asset, like null, and is not an error.
  if (path.empty()) return;
  if (!Resources::hasLoader(type)) {
    ctx.error("no loader for this kind of asset (\"" + path + "\")");
    return;
  }
  LogCapture quiet;  // the loader's own line is replaced by one that names the field
  out = ctx.resources().loadAny(type, path);
  if (!out) ctx.error("resource \"" + path + "\" cannot be loaded" +
                      (quiet.lines().empty() ? std::string() : ": " + quiet.lines().back().text));
}

void Codec<TemplateRef>::read(const Json& j, TemplateRef& v, LoadContext& ctx) {
  v.tpl.reset();
  if (j.is_null()) return;
  if (!j.is_string()) {
    ctx.error("expected a template name (text) or null, got " + detail::jsonTypeName(j));
    return;
  }
  LogCapture quiet;
  v.tpl = ctx.resources().templateByName(j.get<std::string>());
  if (!v.tpl) {
    ctx.error("template \"" + j.get<std::string>() + "\" cannot be loaded" +
              (quiet.lines().empty() ? std::string() : ": " + quiet.lines().back().text));
    return;
  }
  // The result is not used: the field keeps its template even when the check returns false.
  ctx.checkTemplate(*v.tpl);
}

Json Codec<TemplateRef>::write(const TemplateRef& v, SaveContext&) {
  if (!v.tpl) return nullptr;
  return v.tpl->name;
}

}  // namespace ts
