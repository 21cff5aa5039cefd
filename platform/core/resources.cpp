/*
 * Turns asset paths and template names into loaded objects, caching each success so that a second
 * request for the same key returns the same object. A path is checked, resolved to a file, loaded
 * by the loader registered for the C++ type, then cached; templates go through a parser and a
 * shape check instead. Calling readAhead with the scene text first is optional: it queues jobs
 * under the same keys the loads use, and a load takes its job if there is one or else reads the
 * file itself. The caches have no lock, so loads belong on one thread; helper threads touch only
 * the jobs.
 */
#include "platform/core/resources.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_set>

#ifdef __linux__
#include <sched.h>
#endif

#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/scene_file.h"

namespace ts {

// Files read ahead of their loads: assets, and the JSON of templates. A job is queued, then
// taken by a helper or by the load that needs it first; a load that finds it running waits.
struct Resources::ReadAhead {
  // `started` and `done` change under the mutex `m`. The result fields are written without it by
  // whichever thread set `started`, so another thread may read them only after seeing `done` under
  // the lock.
  struct Job {
    std::function<void(Job&)> work;
    bool started = false, done = false;
    std::shared_ptr<void> asset;
    std::string error;
    std::optional<Json> doc;  // a template's
    std::vector<LogLine> lines;  // what the work logged, written when it is taken
  };

  // Guards jobs, queue, stop and the jobs' flags. `helpers` is outside it: the helpers themselves
  // never touch that vector.
  std::mutex m;
  std::condition_variable cv;
  std::unordered_map<std::string, std::shared_ptr<Job>> jobs;  // type:path, as the cache
  std::deque<std::shared_ptr<Job>> queue;
  std::vector<std::thread> helpers;
  bool stop = false;

  // A helper in the middle of a job finishes it before join returns; jobs still queued are
  // dropped, because help tests `stop` before it looks at the queue. Joining here keeps the mutex
  // and queue alive until the last helper has left.
  ~ReadAhead() {
    {
      std::lock_guard<std::mutex> l(m);
      stop = true;
    }
    cv.notify_all();
    for (auto& t : helpers) t.join();
  }

  // Runs with no lock held. The job's log lines go into the job instead of the log, and the hold
  // must be lifted again because the thread goes on to other work, which may be the scene build
  // itself.
  static void run(Job& job) {
    Log::holdOnThisThread(&job.lines);
    job.work(job);
    Log::holdOnThisThread(nullptr);
  }

  void help() {
    std::unique_lock<std::mutex> l(m);
    for (;;) {
      cv.wait(l, [&] { return stop || !queue.empty(); });
      if (stop) return;
      auto job = queue.front();
      queue.pop_front();
      // take removes a job from `jobs` but not from `queue`, so a job that a load ran itself still
      // turns up here and has to be skipped.
      if (job->started) continue;
      job->started = true;
      l.unlock();
      run(*job);
      l.lock();
      job->done = true;
      // Idle helpers and waiting loads share this one condition variable; waking a single thread
      // could pick a helper and leave the load asleep.
      cv.notify_all();
    }
  }

  // The job for `key`, finished (nullptr when none was queued).
  std::shared_ptr<Job> take(const std::string& key) {
    // Three cases: no job gives nullptr, an unstarted job runs right here on the calling thread,
    // and a running one is waited for. Waiting for an unstarted job instead would put the load
    // behind everything queued before it.
    std::unique_lock<std::mutex> l(m);
    auto it = jobs.find(key);
    if (it == jobs.end()) return nullptr;
    auto job = it->second;
    // Each job is handed out once; a later take of the key finds nothing. That is also why the
    // branch below need not set `done`: with the entry gone, no other load can come to wait for
    // this job.
    jobs.erase(it);
    if (!job->started) {
      job->started = true;
      l.unlock();
      run(*job);
      return job;
    }
    cv.wait(l, [&] { return job->done; });
    return job;
  }
};

Resources::Resources(std::filesystem::path dataRoot) : root_(std::move(dataRoot)) {}
// Defined here because destroying `ahead_` needs the full ReadAhead type.
Resources::~Resources() = default;

// A static inside the function exists from the first call on, so loaders can be registered during
// static initialisation whatever the order of the source files.
std::unordered_map<std::type_index, AssetLoaderInfo>& Resources::loaders() {
  static std::unordered_map<std::type_index, AssetLoaderInfo> l;
  return l;
}

static bool safeResourcePath(std::string_view path) {
  // Resource paths stay inside the data folder.
  if (path.empty() || path.front() == '/') return false;
  std::filesystem::path p(path);
  // Whole path components are compared: "a/../b" is refused even though it would end up inside the
  // folder, while "a..b" is an ordinary name.
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}

// Extensions are appended, never substituted, and tried in the given order before the bare name.
// With {".json"}, "ui/menu.v2" tries "ui/menu.v2.json" and then "ui/menu.v2". The error_code
// overloads make a missing file a plain false rather than an exception.
std::optional<std::filesystem::path> Resources::resolve(std::string_view path,
                                                        const std::vector<std::string>& extensions) const {
  if (!safeResourcePath(path)) return std::nullopt;
  std::error_code ec;
  auto base = resourcesDir() / std::filesystem::path(path);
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

// A missing file gives nullopt silently, so callers can probe for optional files; a file that
// exists but does not parse is logged as well.
std::optional<Json> Resources::loadJson(std::string_view path) const {
  auto f = resolve(path, {".json"});
  if (!f) return std::nullopt;
  std::string err;
  auto doc = readJsonFile(*f, &err);
  if (!doc) Log::error("resource \"", f->string(), "\": ", err);
  return doc;
}

// Lists one folder without its subfolders, as paths without extension that the load functions
// accept. An unknown or refused folder gives an empty list.
std::vector<std::string> Resources::list(std::string_view folder) const {
  std::vector<std::string> out;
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
  // Directory order is unspecified, so sorting makes the result repeatable. It also brings equal
  // names together for unique: "a.png" and "a.json" both become "a" and are listed once.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::shared_ptr<const Template> Resources::templateFromFile(const std::filesystem::path& file, std::string name) {
  auto text = readFile(file);
  if (!text) {
    Log::error("template \"", name, "\": cannot read \"", file.string(), "\"");
    return nullptr;
  }
  return templateFromDoc(file, std::move(name), SceneBuilder::parse(*text, file.string()));
}

// Common end of both ways to a template, the direct read and the job parsed ahead. An empty `doc`
// returns nullptr without a log line of its own.
std::shared_ptr<const Template> Resources::templateFromDoc(const std::filesystem::path& file, std::string name,
                                                           std::optional<Json> doc) {
  if (!doc) return nullptr;
  auto objs = doc->find("objects");
  if (objs == doc->end() || !objs->is_array() || objs->size() != 1) {
    Log::error("template \"", file.string(), "\": needs exactly one root object in \"objects\"");
    return nullptr;
  }
  auto t = std::make_shared<Template>();
  t->name = std::move(name);
  t->file = file.string();
  // Moves the document out, so `objs` must not be used after this.
  t->doc = std::move(*doc);
  return t;
}

std::shared_ptr<const Template> Resources::loadTemplate(std::string_view path) {
  // The "res:" and "tpl:" prefixes keep resource paths and plain template names apart in the one
  // map, so "Enemy" can exist in both folders.
  std::string key = "res:" + std::string(path);
  if (auto it = templates_.find(key); it != templates_.end()) return it->second;
  auto f = resolve(path, {".json"});
  if (!f) {
    Log::error("template resource \"", path, "\" not found under \"", resourcesDir().string(), "\"");
    return nullptr;
  }
  auto t = templateFromFile(*f, std::string(path));
  // Failures are not cached; the next request tries the file again.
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
  std::shared_ptr<const Template> t;
  if (auto job = ahead_ ? ahead_->take(key) : nullptr) {
    // The held lines are written now, on the loading thread, so they appear where a direct load
    // would have logged them.
    for (const LogLine& line : job->lines) Log::write(line.level, line.text);
    t = templateFromDoc(f, std::string(name), std::move(job->doc));
  } else {
    t = templateFromFile(f, std::string(name));
  }
  if (t) templates_[key] = t;
  return t;
}

std::shared_ptr<void> Resources::loadAny(const std::type_info& type, std::string_view path) {
  // Must be built exactly as readAhead builds its keys, or jobs would never be found. The type is
  // part of it because one path can name assets of different kinds.
  std::string key = std::string(type.name()) + ":" + std::string(path);
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  auto l = loaders().find(std::type_index(type));
  if (l == loaders().end()) {
    Log::error("resource \"", path, "\": no loader for this kind of asset");
    return nullptr;
  }
  const AssetLoaderInfo& info = l->second;
  // For "models/car#Wheel", hash is 10, filePath is "models/car" and the part name is "Wheel".
  // Without '#', hash is npos and filePath is the whole path.
  const size_t hash = path.find('#');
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
    // A whole-file match wins. Only when there is none does a path without '#' fall back to the
    // part loader, which then receives an empty part name.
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
  } else if (auto job = ahead_ ? ahead_->take(key) : nullptr) {
    for (const LogLine& line : job->lines) Log::write(line.level, line.text);
    asset = std::move(job->asset);
    err = std::move(job->error);
  } else {
    asset = info.load(*f, err);
  }
  if (!asset) {
    // An empty reason: the part's file itself did not load, which was reported already.
    if (!err.empty() || !asPart) Log::error("resource \"", f->string(), "\" cannot be loaded: ", err);
    return nullptr;
  }
  cache_[key] = asset;
  // Keyed by address, which stays unique while the cache holds the asset. If a loader returns one
  // object for two paths, the later path is the one pathOf reports.
  paths_[asset.get()] = std::string(path);
  return asset;
}

namespace {

unsigned usableCores() {
#ifdef __linux__
  // The affinity mask counts the cores this process may run on: pinned to 2 of 16, it gives 2. The
  // fallback may return 0 for unknown, which readAhead treats as too few.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
#endif
  return std::thread::hardware_concurrency();
}

// The quoted texts of a JSON text, in order (escapes left as they are: names and paths
// have none).
std::vector<std::string_view> quotedTexts(std::string_view text) {
  // The views point into `text`, which must outlive them. Keys and values come out alike:
  // {"a":"b/c"} gives a and b/c.
  std::vector<std::string_view> out;
  size_t at = 0;
  while ((at = text.find('"', at)) != std::string_view::npos) {
    size_t end = at + 1;
    while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
    // An unclosed quote ends the scan. A backslash as the last character moves `end` one past the
    // size, hence >= and not ==.
    if (end >= text.size()) break;
    out.push_back(text.substr(at + 1, end - at - 1));
    at = end + 1;
  }
  return out;
}

}  // namespace

// Guesses from quoted texts alone, without parsing the scene: a text that equals a template's file
// name or looks like a path to an existing asset becomes a job. A wrong guess costs only the work,
// since its result stays unused until a load asks for that key.
void Resources::readAhead(std::string_view sceneText) {
  const unsigned cores = usableCores();
  if (cores < 2) return;
  std::vector<std::pair<std::string, const AssetLoaderInfo*>> kinds;
  for (const auto& [type, info] : loaders())
    if (info.anyThread && info.load) kinds.emplace_back(type.name(), &info);
  if (kinds.empty()) return;
  // The loader map has no fixed order; sorting by type name keeps the job order the same from run
  // to run.
  std::sort(kinds.begin(), kinds.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  std::set<std::string, std::less<>> templateNames;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(templatesDir(), ec))
    if (e.path().extension() == ".json") templateNames.insert(e.path().stem().string());

  std::vector<std::pair<std::string, std::shared_ptr<ReadAhead::Job>>> found;
  std::unordered_set<std::string> seen, seenTemplates;
  // Depth first, so that files come in the order the build meets them.
  std::function<void(std::string_view)> scan = [&](std::string_view text) {
    for (std::string_view q : quotedTexts(text)) {
      if (templateNames.count(q)) {
        // Also ends the recursion when templates name each other, as when A names B and B names A.
        if (!seenTemplates.insert(std::string(q)).second) continue;
        const std::filesystem::path file = templatesDir() / (std::string(q) + ".json");
        auto text = readFile(file);
        if (!text) continue;
        // A template that is already loaded needs no job, but its text is still scanned below for
        // assets that may not be cached.
        if (!templates_.count("tpl:" + std::string(q))) {
          auto job = std::make_shared<ReadAhead::Job>();
          // The text was read for the scan anyway, so the job only parses. It owns a copy because
          // the local one is gone by the time a helper runs.
          job->work = [text = *text, file](ReadAhead::Job& j) { j.doc = SceneBuilder::parse(text, file.string()); };
          found.emplace_back("tpl:" + std::string(q), std::move(job));
        }
        scan(*text);
        continue;
      }
      const std::string_view path = q.substr(0, q.find('#'));
      // Only texts with a '/' count as asset paths, which spares a file lookup for each ordinary
      // key and word.
      if (path.find('/') == std::string_view::npos || path.size() > 200 || !seen.insert(std::string(path)).second)
        continue;
      for (const auto& [typeName, info] : kinds) {
        std::string key = typeName + ":" + std::string(path);
        if (cache_.count(key)) continue;
        if (auto f = resolve(path, info->extensions)) {
          auto job = std::make_shared<ReadAhead::Job>();
          job->work = [load = info->load, file = *f](ReadAhead::Job& j) { j.asset = load(file, j.error); };
          found.emplace_back(std::move(key), std::move(job));
        }
      }
    }
  };
  scan(sceneText);
  if (found.empty()) return;

  if (!ahead_) ahead_ = std::make_unique<ReadAhead>();
  {
    std::lock_guard<std::mutex> l(ahead_->m);
    // A key still waiting from an earlier call keeps its first job and is not queued twice. The
    // lock is needed because helpers from that call may be running.
    for (auto& [key, job] : found)
      if (ahead_->jobs.emplace(key, job).second) ahead_->queue.push_back(job);
  }
  // The scene's own build reads too; a few helpers beside it, never every core.
  const size_t want = std::min<size_t>({cores - 1, 3, found.size()});
  while (ahead_->helpers.size() < want) ahead_->helpers.emplace_back([a = ahead_.get()] { a->help(); });
  ahead_->cv.notify_all();
}

std::string Resources::pathOf(const void* asset) const {
  auto it = paths_.find(asset);
  return it == paths_.end() ? std::string() : it->second;
}

// `out` is cleared first, so null, an empty text and every error leave the field empty rather than
// with its old asset.
void readAssetJson(const Json& j, const std::type_info& type, std::shared_ptr<void>& out, LoadContext& ctx) {
  out.reset();
  if (j.is_null()) return;
  if (!j.is_string()) {
    ctx.error("expected a resource path (text) or null, got " + detail::jsonTypeName(j));
    return;
  }
  std::string path = j.get<std::string>();
  if (path.empty()) return;
  if (!Resources::hasLoader(type)) {
    ctx.error("no loader for this kind of asset (\"" + path + "\")");
    return;
  }
  LogCapture quiet;  // the loader's own line is replaced by one that names the field
  out = ctx.resources().loadAny(type, path);
  // The last captured line serves as the reason, put behind the field's own message.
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
  // Unlike for assets, an empty text is an error here, because templateByName refuses it.
  v.tpl = ctx.resources().templateByName(j.get<std::string>());
  if (!v.tpl) {
    ctx.error("template \"" + j.get<std::string>() + "\" cannot be loaded" +
              (quiet.lines().empty() ? std::string() : ": " + quiet.lines().back().text));
    return;
  }
  // The result is not used: the reference stays set even if the check fails, and the check itself
  // reports the errors.
  ctx.checkTemplate(*v.tpl);
}

Json Codec<TemplateRef>::write(const TemplateRef& v, SaveContext&) {
  if (!v.tpl) return nullptr;
  return v.tpl->name;
}

}  // namespace ts
