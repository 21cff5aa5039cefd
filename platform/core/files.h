#pragma once
// Whole-file access and the persistent data directory.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/json.h"

namespace ts {

namespace fs = std::filesystem;

// Reads the whole file; nullopt when it cannot be read.
std::optional<std::string> readFile(const fs::path& path);
// The same as bytes, for decoders that take them (fonts, sounds).
std::optional<std::vector<uint8_t>> readFileBytes(const fs::path& path);
// Writes the whole file atomically: a temporary file of its own ("<name>.tmp<pid>.<n>.<x>",
// created new, never an existing name) in the same directory, flushed to disk, renamed over
// the target, and the directory flushed so that the rename outlasts a power cut. On failure
// `error` (when given) says why, and the old file is untouched (unless only the last step,
// flushing the directory, failed: the new file is then in place but maybe not yet on disk).
bool writeFileAtomic(const fs::path& path, std::string_view content, std::string* error = nullptr);
// Removes the "<name>.tmp*" files beside `path`: temporaries of atomic writes that a kill
// or a crash stopped before their rename. Call it when the file is first opened in a run,
// before anything writes it. Returns the paths removed.
std::vector<fs::path> removeStaleTemporaries(const fs::path& path);
// Reads and parses a whole JSON file (parseJson: nesting bounded, never throws); nullopt
// with `error` ("cannot read the file", or parseJson's "line L, column C: ...") when
// either fails.
std::optional<nlohmann::ordered_json> readJsonFile(const fs::path& path, std::string* error = nullptr);
// Moves a damaged file out of the way as "<name>.corrupt" (replacing an older one), so
// that it is kept for a look instead of being written over. Returns the new path.
fs::path moveFileAside(const fs::path& path);
// Deletes the file; true when it is gone afterwards.
bool deleteFile(const fs::path& path);

// $XDG_DATA_HOME/titanshift, else ~/.local/share/titanshift.
fs::path defaultDataDir();
// The data folder shipped with the game (the one holding project.json), looked for in turn:
// $TITANSHIFT_DATA when set (and then nowhere else: a wrong override is an error, not a
// quiet fallback); "../share/titanshift" beside the program (an installed game, wherever
// its prefix went); "data" in the program's folder or one above it (a build tree); the
// prefix the build was configured for; the source tree's data folder (development builds).
struct DataRootPlaces {
  std::string environment;     // $TITANSHIFT_DATA; "" when unset
  fs::path program;            // the running program's file; "" unknown
  fs::path installed;          // <prefix>/share/titanshift of the build; "" none
  fs::path source;             // the source tree's data folder; "" none
};
struct DataRootLookup {
  std::optional<fs::path> found;
  std::vector<fs::path> looked;  // every folder tried, in order
  bool fromEnvironment = false;  // $TITANSHIFT_DATA named the one folder tried
};
// The places of this run: the environment, /proc/self/exe and the build's folders.
DataRootPlaces dataRootPlaces();
DataRootLookup findDataRoot(const DataRootPlaces& places);
// The one line for a lookup that found nothing, naming every folder tried.
std::string dataRootError(const DataRootLookup& lookup);
// findDataRoot(dataRootPlaces()): the folder found, else the first one tried.
fs::path defaultDataRoot();

}  // namespace ts
