/*
 * Turns the project's JSON file into plain settings and answers lookups on them. load() copies
 * scenes, tags, layers and time settings into members and keeps the whole parsed document in doc_,
 * from which section() hands out parts uninterpreted. A rejected entry is logged and makes load()
 * return false, yet the entries around it are still taken, so a false result can leave a partly
 * filled project.
 */
#include "platform/core/project.h"

#include <algorithm>

#include "platform/core/files.h"
#include "platform/core/log.h"

namespace ts {

bool Project::load(const std::filesystem::path& file) {
  file_ = file;
  auto text = readFile(file);
  if (!text) {
    Log::error("project file \"", file.string(), "\" cannot be read");
    return false;
  }
  std::string why;
  auto doc = parseJson(*text, &why);
  if (!doc) {
    Log::error("project file \"", file.string(), "\": ", why);
    doc_ = Json::object();
    return false;
  }
  doc_ = std::move(*doc);
  bool ok = true;
  auto bad = [&](const std::string& field, const std::string& what) {
    Log::error("project file \"", file.string(), "\", field \"", field, "\": ", what);
    ok = false;
  };
  if (auto it = doc_.find("scenes"); it != doc_.end()) {
    if (!it->is_array()) bad("scenes", "expected a list of scene names");
    else
      for (const auto& s : *it) {
        if (s.is_string()) scenes_.push_back(s.get<std::string>());
        else bad("scenes", "expected a scene name");
      }
  }
  if (auto it = doc_.find("tags"); it != doc_.end() && it->is_array()) {
    tags_.clear();
    for (const auto& t : *it)
      if (t.is_string()) tags_.push_back(t.get<std::string>());
    // A new GameObject starts with the tag "Untagged", so a list that leaves it out gets it added
    // at the front.
    if (!hasTag("Untagged")) tags_.insert(tags_.begin(), "Untagged");
  }
  if (auto it = doc_.find("layers"); it != doc_.end() && it->is_object()) {
    for (const auto& [k, v] : it->items()) {
      // A key that is not a number makes stoi throw, which leaves n at -1 for the range check
      // below to reject, as it does "32".
      int n = -1;
      try {
        n = std::stoi(k);
      } catch (...) {
      }
      if (n < 0 || n > 31 || !v.is_string()) bad("layers." + k, "expected a layer number 0..31 with a name");
      else layers_[static_cast<size_t>(n)] = v.get<std::string>();
    }
  }
  if (auto t = doc_.find("time"); t != doc_.end() && t->is_object()) {
    if (auto f = t->find("fixedStep"); f != t->end()) {
      if (f->is_number() && f->get<double>() > 0) fixedStep_ = f->get<float>();
      else bad("time.fixedStep", "expected a positive number of seconds");
    }
    if (auto m = t->find("maxStepsPerFrame"); m != t->end()) {
      if (m->is_number_integer() && m->get<int>() > 0) maxSteps_ = m->get<int>();
      else bad("time.maxStepsPerFrame", "expected a positive whole number");
    }
  }
  return ok;
}

int Project::sceneIndex(std::string_view name) const {
  for (size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i] == name) return static_cast<int>(i);
  return -1;
}

bool Project::hasTag(std::string_view tag) const {
  return std::find(tags_.begin(), tags_.end(), tag) != tags_.end();
}

std::string Project::layerName(int layer) const {
  if (layer < 0 || layer > 31) return "";
  return layers_[static_cast<size_t>(layer)];
}

int Project::layerByName(std::string_view name) const {
  // Unnamed layers hold "", so an empty name must not be compared or it would match the first
  // unnamed slot.
  for (size_t i = 0; i < layers_.size(); ++i)
    if (!name.empty() && layers_[i] == name) return static_cast<int>(i);
  return -1;
}

// The result refers into doc_ or to one shared empty object; do not hold it across another load(),
// which replaces doc_.
const Json& Project::section(std::string_view name) const {
  static const Json kEmpty = Json::object();
  auto it = doc_.find(name);
  return it == doc_.end() ? kEmpty : *it;
}

}  // namespace ts
