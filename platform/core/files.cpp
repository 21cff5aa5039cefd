#include "platform/core/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace ts {

std::optional<std::string> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // One read into a string of the file's size: copying through a string stream was
  // some 7% of the cold start (the models are megabytes). Files of no known size (pipes,
  // /proc) are read as they come.
  std::error_code ec;
  const auto size = fs::is_regular_file(path, ec) ? fs::file_size(path, ec) : 0;
  if (ec || size == 0) {
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return s.str();
  }
  std::string out(static_cast<size_t>(size), '\0');
  in.read(out.data(), static_cast<std::streamsize>(size));
  if (in.bad()) return std::nullopt;
  out.resize(static_cast<size_t>(in.gcount()));  // shorter when it shrank meanwhile
  return out;
}

bool writeFileAtomic(const fs::path& path, std::string_view content, std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    return false;
  };
  std::error_code ec;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  // The temporary file sits next to the target so that the rename cannot cross devices.
  fs::path tmp = path;
  tmp += ".tmp" + std::to_string(::getpid());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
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
  return true;
}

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
  return aside;
}

bool deleteFile(const fs::path& path) {
  std::error_code ec;
  fs::remove(path, ec);
  return !fs::exists(path, ec);
}

fs::path defaultDataDir() {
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
