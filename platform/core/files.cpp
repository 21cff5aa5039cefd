#include "platform/core/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace ts {

namespace {

// One read at the file's size (models, fonts and scenes are megabytes at start-up, and a
// stream copy grows and copies its buffer several times over), then whatever the size did
// not tell: files the system gives no size for (/proc) and a file that grew meanwhile.
template <class Buffer>
std::optional<Buffer> readWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  Buffer out;
  // The size from the file system: a stream opened at its end cannot seek back on /proc.
  std::error_code ec;
  const uintmax_t size = fs::is_regular_file(path, ec) ? fs::file_size(path, ec) : 0;
  if (!ec && size > 0) {
    out.resize(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size));
    out.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  }
  if (!in.bad() && !in.eof()) {
    in.clear();
    char chunk[1 << 14];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
      out.insert(out.end(), chunk, chunk + in.gcount());
  }
  if (in.bad()) return std::nullopt;
  return out;
}

// Flushes a folder's entries (a rename or a new name in it) to disk. A file system that
// cannot flush folders (EINVAL) keeps them in order by itself.
bool syncFolder(const fs::path& dir) {
  const fs::path d = dir.empty() ? fs::path(".") : dir;
  int fd = ::open(d.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int rc;
  do rc = ::fsync(fd);
  while (rc != 0 && errno == EINTR);
  const bool ok = rc == 0 || errno == EINVAL;
  const int saved = errno;
  ::close(fd);
  errno = saved;
  return ok;
}

// A name no other write uses: the process, a count within it and a random part, so that
// neither a second write of this run nor the leftover of a killed run with the same
// process id is ever opened again (O_EXCL refuses an existing name, link or not).
int createTemporary(const fs::path& path, fs::path& tmp) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 16; ++attempt) {
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".tmp%ld.%u.%08x", static_cast<long>(::getpid()), counter++,
                  static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    tmp = path;
    tmp += suffix;
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

std::optional<std::string> readFile(const fs::path& path) { return readWhole<std::string>(path); }

std::optional<std::vector<uint8_t>> readFileBytes(const fs::path& path) {
  return readWhole<std::vector<uint8_t>>(path);
}

bool writeFileAtomic(const fs::path& path, std::string_view content, std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    return false;
  };
  std::error_code ec;
  const fs::path dir = path.parent_path();
  if (!dir.empty() && fs::create_directories(dir, ec) && !syncFolder(dir.parent_path()))
    return fail("cannot flush the new folder " + dir.string());
  // The temporary file sits next to the target so that the rename cannot cross devices.
  fs::path tmp;
  int fd = createTemporary(path, tmp);
  if (fd < 0) return fail("cannot create " + tmp.string());
  const char* p = content.data();
  size_t left = content.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      int saved = errno;
      ::close(fd);
      ::unlink(tmp.c_str());
      errno = saved;
      return fail("cannot write " + tmp.string());
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) {
    int saved = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    errno = saved;
    return fail("cannot flush " + tmp.string());
  }
  if (::close(fd) != 0) {
    ::unlink(tmp.c_str());
    return fail("cannot close " + tmp.string());
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    int saved = errno;
    ::unlink(tmp.c_str());
    errno = saved;
    return fail("cannot rename " + tmp.string() + " to " + path.string());
  }
  // Until the folder is flushed the rename itself may be lost to a power cut, bringing
  // back the old file (or none) after the caller was told the write was done.
  if (!syncFolder(dir)) return fail("cannot flush the folder of " + path.string());
  return true;
}

// Matches on the name up to ".tmp", whatever process number follows: for "settings.json" it
// removes "settings.json.tmp412" but leaves "settings.json.corrupt".
std::vector<fs::path> removeStaleTemporaries(const fs::path& path) {
  std::vector<fs::path> removed;
  const std::string prefix = path.filename().string() + ".tmp";
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    if (p.filename().string().rfind(prefix, 0) != 0 || !it->is_regular_file(ec)) continue;
    std::error_code rm;
    if (fs::remove(p, rm)) removed.push_back(p);
  }
  return removed;
}

std::optional<Json> readJsonFile(const fs::path& path, std::string* error) {
  auto text = readFile(path);
  if (!text) {
    if (error) *error = "cannot read the file";
    return std::nullopt;
  }
  std::string why;
  auto doc = parseJson(*text, &why);
  if (!doc && error) *error = why;
  return doc;
}

fs::path moveFileAside(const fs::path& path) {
  fs::path aside = path;
  aside += ".corrupt";
  std::error_code ec;
  fs::rename(path, aside, ec);
  if (!ec) syncFolder(path.parent_path());
  return aside;
}

bool deleteFile(const fs::path& path) {
  std::error_code ec;
  fs::remove(path, ec);
  // Success means the file is gone, so deleting one that never existed also returns true.
  return !fs::exists(path, ec);
}

fs::path defaultDataDir() {
  // A variable that is set but empty counts as unset.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "titanshift";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/titanshift";
  return fs::current_path() / ".titanshift";
}

DataRootPlaces dataRootPlaces() {
  DataRootPlaces p;
  if (const char* env = std::getenv("TITANSHIFT_DATA"); env && *env) p.environment = env;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) p.program = exe;
#ifdef TS_INSTALL_DATA_DIR
  p.installed = TS_INSTALL_DATA_DIR;
#endif
#ifdef TS_DEV_DATA_DIR
  p.source = TS_DEV_DATA_DIR;
#endif
  return p;
}

DataRootLookup findDataRoot(const DataRootPlaces& places) {
  DataRootLookup out;
  auto tryFolder = [&](const fs::path& dir) {
    if (dir.empty() || out.found) return;
    const fs::path clean = dir.lexically_normal();
    if (std::find(out.looked.begin(), out.looked.end(), clean) != out.looked.end()) return;
    out.looked.push_back(clean);
    std::error_code ec;
    if (fs::is_regular_file(clean / "project.json", ec)) out.found = clean;
  };
  if (!places.environment.empty()) {
    out.fromEnvironment = true;
    tryFolder(fs::path(places.environment));
    return out;
  }
  if (!places.program.empty()) {
    const fs::path bin = places.program.parent_path();
    tryFolder(bin / ".." / "share" / "titanshift");
    // A build tree: "data" in the program's folder or any folder above it
    // (build/app/titanshift finds the source tree's data).
    for (fs::path dir = bin; !dir.empty() && dir != dir.root_path(); dir = dir.parent_path()) tryFolder(dir / "data");
  }
  tryFolder(places.installed);
  tryFolder(places.source);
  return out;
}

std::string dataRootError(const DataRootLookup& lookup) {
  if (lookup.fromEnvironment && !lookup.looked.empty())
    return "cannot find the game's data folder: TITANSHIFT_DATA names \"" + lookup.looked.front().string() +
           "\", which holds no project.json";
  std::string where;
  for (const fs::path& p : lookup.looked) where += (where.empty() ? "" : ", ") + ("\"" + p.string() + "\"");
  if (where.empty()) where = "nowhere (the program's own folder is unknown)";
  return "cannot find the game's data folder (a folder holding project.json); looked in " + where +
         "; set TITANSHIFT_DATA to the data folder";
}

fs::path defaultDataRoot() {
  DataRootLookup lookup = findDataRoot(dataRootPlaces());
  if (lookup.found) return *lookup.found;
  return lookup.looked.empty() ? fs::current_path() / "data" : lookup.looked.front();
}

}  // namespace ts
