#pragma once
// Scene and template files: JSON documents in the engine's own format (docs/SCENE_FORMAT.md).
// Building a document makes its objects detached from the world; the caller adopts them
// (scene load, instantiation) or drops them (a failed load leaves the world untouched).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/json.h"
#include "platform/core/object.h"

namespace ts {

class Engine;

// Objects nest at most this deep in one document, templates placed in it included.
inline constexpr int kMaxObjectDepth = 128;

struct BuiltObjects {
  std::vector<std::unique_ptr<GameObject>> objects;  // every object, parents first
  std::vector<GameObject*> roots;
};

class SceneBuilder {
 public:
  // Parses document text; nullopt and an error line naming the file, line and column.
  static std::optional<Json> parse(const std::string& text, const std::string& file);
  // Builds every object of the document. On any error: error lines (file, object path,
  // component, field), nothing built, false.
  static bool build(Engine& engine, const Json& doc, const std::string& file, BuiltObjects& out);
  // The same, handing the error lines to the caller instead of the log.
  static bool buildDocument(Engine& engine, const Json& doc, const std::string& file, BuiltObjects& out,
                            std::vector<std::string>& errors);
  // Writes objects (and everything below them) as a document. References to objects
  // outside the written set are written as handles (usable only in this process) when
  // `allowExternal`, else as null.
  static Json save(Engine& engine, const std::vector<const GameObject*>& roots,
                   bool allowExternal = false);

  class Context;  // the loading context of one document (scene_file.cpp)
};

}  // namespace ts
