#pragma once
// data/project.json: the scene list (build index -> scene name), tags, layer names, time
// settings, and the sections other modules read (physics, input, ...).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/json.h"

namespace ts {

class Project {
 public:
  // Reads the file; missing or damaged: error line, defaults (no scenes, default tags).
  bool load(const std::filesystem::path& file);

  const std::vector<std::string>& scenes() const { return scenes_; }
  // Build index of a scene name, -1 when it is not in the list.
  int sceneIndex(std::string_view name) const;
  const std::vector<std::string>& tags() const { return tags_; }
  bool hasTag(std::string_view tag) const;
  // Layer name of 0..31 ("" when unnamed).
  std::string layerName(int layer) const;
  // -1 when no layer has that name.
  int layerByName(std::string_view name) const;
  float fixedStep() const { return fixedStep_; }
  int maxStepsPerFrame() const { return maxSteps_; }
  // A whole section ("physics", "input"); an empty object when absent.
  const Json& section(std::string_view name) const;
  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
  Json doc_ = Json::object();
  std::vector<std::string> scenes_;
  std::vector<std::string> tags_ = {"Untagged"};
  std::vector<std::string> layers_ = std::vector<std::string>(32);
  float fixedStep_ = 0.02f;
  int maxSteps_ = 8;
};

}  // namespace ts
