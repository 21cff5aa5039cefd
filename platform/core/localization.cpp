/*
 * Turns English texts into the current language through one process-wide table, read from a JSON
 * file under the game's resources. Choosing a language and naming the data folder may come in
 * either order: whichever call comes second finds both known and loads the table. Lookups fall
 * back to the English text, so a failed load shows up as a warning and untranslated labels, not as
 * an error to the caller.
 */
#include "platform/core/localization.h"

#include <filesystem>
#include <optional>
#include <unordered_map>

#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"

namespace ts {

namespace {

struct State {
  std::string language = "en";
  int revision = 0;
  std::optional<std::filesystem::path> dataRoot;
  std::unordered_map<std::string, std::string> table;  // English -> current language
};

State& state() {
  static State s;
  return s;
}

// Reads the table of the current language; a fault keeps English (an empty table).
void loadTable() {
  State& s = state();
  // Emptied before the early returns below, so that a switch back to English or a table that fails
  // to load leaves none of the former language's entries behind.
  s.table.clear();
  if (s.language == "en" || !s.dataRoot) return;
  const std::string path = "lang/" + s.language;
  Resources res(*s.dataRoot);
  const auto file = res.resolve(path, {".json"});
  if (!file) {
    Log::warn("localization: no table \"", (res.resourcesDir() / (path + ".json")).string(), "\" for \"",
              s.language, "\"; texts stay in English");
    return;
  }
  std::string error;
  const auto doc = readJsonFile(*file, &error);
  if (!doc) {
    Log::warn("localization: table \"", file->string(), "\" is damaged (", error, "); texts stay in English");
    return;
  }
  if (!doc->is_object()) {
    Log::warn("localization: table \"", file->string(),
              "\" must be an object mapping English texts to translations; texts stay in English");
    return;
  }
  for (const auto& [english, value] : doc->items()) {
    if (!value.is_string() || value.get<std::string>().empty()) {
      // A blank or non-text entry would blank the label: that text stays in English.
      Log::warn("localization: table \"", file->string(), "\" entry \"", english,
                "\" must be a non-empty text; it stays in English");
      continue;
    }
    s.table.emplace(english, value.get<std::string>());
  }
}

}  // namespace

bool Localization::setLanguage(std::string_view code) {
  State& s = state();
  if (code != "en" && code != "zh") {
    Log::warn("localization: unknown language \"", code, "\" (known: en, zh); staying with \"", s.language, "\"");
    return false;
  }
  if (s.language != code) {
    s.language = std::string(code);
    loadTable();
    // Raised even when the load failed: the former table is emptied by then, so labels may still
    // need new texts.
    ++s.revision;
  }
  return true;
}

const std::string& Localization::language() { return state().language; }

std::string Localization::tr(std::string_view english) {
  const State& s = state();
  if (s.table.empty()) return std::string(english);
  auto it = s.table.find(std::string(english));
  return it != s.table.end() ? it->second : std::string(english);
}

int Localization::revision() { return state().revision; }

void Localization::useResources(const Resources& resources) {
  State& s = state();
  // Naming the same folder again does not reread a table edited on disk. Before the first call the
  // optional is empty and so differs from every path.
  if (s.dataRoot == resources.dataRoot()) return;
  s.dataRoot = resources.dataRoot();
  if (s.language != "en") {
    loadTable();
    ++s.revision;
  }
}

std::string Localization::format(std::string_view pattern, std::initializer_list<std::string_view> args) {
  const std::string p = tr(pattern);
  std::string out;
  out.reserve(p.size());
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i] == '{' && i + 1 < p.size() && p[i + 1] == '{') {
      out += '{';
      ++i;
      continue;
    }
    if (p[i] == '{') {
      const size_t close = p.find('}', i);
      // Leaves room for one or two digits: for "{12}" close - i is 3 and n becomes 1, then 12.
      // "{}", "{name}" and an index without an argument are copied as they stand. Arguments go
      // straight to the output, so braces inside them are not scanned.
      if (close != std::string::npos && close > i + 1 && close - i <= 3) {
        bool digits = true;
        size_t n = 0;
        for (size_t j = i + 1; j < close; ++j) {
          digits = digits && p[j] >= '0' && p[j] <= '9';
          n = n * 10 + static_cast<size_t>(p[j] - '0');
        }
        if (digits && n < args.size()) {
          out += *(args.begin() + n);
          i = close;
          continue;
        }
      }
    }
    out += p[i];
  }
  return out;
}

size_t Localization::entryCount() { return state().table.size(); }

}  // namespace ts
